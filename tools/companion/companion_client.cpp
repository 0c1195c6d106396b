/*
 * Questions another window by synchronous messages and gathers the answers into one record.
 * Messages go through Send, which returns -1 when the call fails or gets no answer within 30
 * seconds. Texts travel as global atoms: SendPath adds and deletes the atom of an outgoing path,
 * while FetchEntry reads each incoming one and hands it back with the next call.
 */
#include "companion_client.h"

namespace companion {

namespace {
constexpr UINT kAttach = WM_USER + 900;
constexpr UINT kQuerySoundOnly = kAttach + 1;
constexpr UINT kQuerySound = kAttach + 2;
constexpr UINT kNextProperty = kAttach + 3;
constexpr UINT kSaveSound = kAttach + 4;
constexpr UINT kCopyTif = kAttach + 5;
constexpr DWORD kTimeout = 30000;

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kTimeout, &result)) return -1;
    return static_cast<LRESULT>(result);
}
}  // namespace

HWND FindCompanionWindow() { return FindWindowA("VERARIZ_WND", "VERARIZ_WND"); }

bool Attach(HWND window, LPARAM value) { return Send(window, kAttach, 0, value) == 1; }

LRESULT SendPath(HWND window, UINT message, const std::string& path) {
    const ATOM atom = GlobalAddAtomA(path.c_str());
    if (atom == 0) return -1;
    const LRESULT result = Send(window, message, atom, 0);
    GlobalDeleteAtom(atom);
    return result;
}

EntryData FetchEntry(HWND window, const std::string& wavPath, const std::string& tifPath) {
    EntryData data;
    data.soundOnly = Send(window, kQuerySoundOnly, 0, 0);
    data.hasSound = Send(window, kQuerySound, 0, 0);
    ATOM previous = 0;
    for (int call = 0; call < 10; ++call) {
        const ATOM atom = static_cast<ATOM>(Send(window, kNextProperty, previous, 0));
        previous = atom;
        if (atom == 0) break;
        char text[256] = {};
        // The name has to be read before the next call, which returns this atom to its source for
        // deletion. Atom names have at most 255 bytes, so the buffer also holds the closing zero.
        GlobalGetAtomNameA(atom, text, sizeof text);
        if (data.properties.size() == 9) data.extraProperty = true;
        else data.properties.push_back(text);
    }
    // The last atom handed out goes back with one more call, as the source deletes what it gets.
    if (previous != 0) Send(window, kNextProperty, previous, 0);
    data.saveSound = SendPath(window, kSaveSound, wavPath);
    data.copyTif = SendPath(window, kCopyTif, tifPath);
    return data;
}

}  // namespace companion
