// The hidden companion window "VERARIZ_WND", its global atom, and the messages through which a
// companion application attaches and fetches the data of each acquired entry.
#include <cstring>

#include "companion.h"
#include "frame_win32.h"

namespace {
constexpr const char* kCompanionName = "VERARIZ_WND";

// The property atoms handed out and not yet given back, one slot per reference.
ATOM HandedOut[kPropertyCount] = {};

void ForgetHandedOutAtoms() {
    for (ATOM& atom : HandedOut) {
        if (atom != 0) GlobalDeleteAtom(atom);
        atom = 0;
    }
}

// True when `atom` was handed out and not yet given back; its slot is freed.
bool TakeHandedOut(ATOM atom) {
    for (ATOM& slot : HandedOut) {
        if (slot == atom) {
            slot = 0;
            return true;
        }
    }
    return false;
}

// The atom's name as a file path the companion may have written: readable, not empty, a plain
// full path of a file, and outside the Windows folder, where the source keeps its own files.
bool CompanionFilePath(WPARAM wParam, char* path, size_t size) {
    const ATOM atom = static_cast<ATOM>(LOWORD(wParam));
    if (atom == 0) return false;
    char name[kPathSize + 1] = {};
    const UINT length = GlobalGetAtomNameA(atom, name, sizeof name);
    if (length == 0 || length >= kPathSize || !IsPlainFilePath(name)) return false;
    char* filePart = nullptr;
    const DWORD full = GetFullPathNameA(name, static_cast<DWORD>(size), path, &filePart);
    if (full == 0 || full >= size || !IsPlainFilePath(path)) return false;
    char windows[MAX_PATH] = {};
    const UINT windowsLength = GetWindowsDirectoryA(windows, sizeof windows);
    if (windowsLength == 0 || windowsLength >= sizeof windows || PathIsInside(path, windows)) return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

LRESULT NextProperty(WPARAM wParam) {
    // Only an atom this table handed out is deleted: another atom is the caller's own.
    const ATOM previous = static_cast<ATOM>(LOWORD(wParam));
    if (previous != 0 && TakeHandedOut(previous)) GlobalDeleteAtom(previous);
    ATOM atom = 0;
    if (PropertyIndex >= 0 && PropertyIndex < kPropertyCount) {
        char text[kPropertyTextSize + 1] = {};
        memcpy(text, PropertyTable[PropertyIndex], kPropertyTextSize);
        // An atom holds at most 255 characters.
        text[255] = '\0';
        atom = GlobalAddAtomA(text);
        if (atom != 0) {
            bool kept = false;
            for (ATOM& slot : HandedOut) {
                if (slot == 0) {
                    slot = atom;
                    kept = true;
                    break;
                }
            }
            if (!kept) {
                GlobalDeleteAtom(atom);
                atom = 0;
            }
        }
    }
    if (PropertyIndex < kPropertyCount) ++PropertyIndex;
    return atom;
}

LRESULT SaveSound(WPARAM wParam) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    LRESULT result = 1;
    char path[MAX_PATH] = {};
    if (CompanionFilePath(wParam, path, sizeof path) && CompanionSaveSound != nullptr && CompanionSaveSound(path))
        result = 0;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return result;
}

LRESULT CopyTif(WPARAM wParam) {
    char path[MAX_PATH] = {};
    if (!CompanionFilePath(wParam, path, sizeof path) || !IsTifName(path)) return 1;
    // Only a working copy that is there and whole, as the entry's finishing step wrote it.
    if (CompanionTifPath[0] == '\0') return 1;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(CompanionTifPath, GetFileExInfoStandard, &data)) return 1;
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow != CompanionTifSize || CompanionTifSize == 0) return 1;
    if (lstrcmpiA(path, CompanionTifPath) == 0) return 1;
    return CopyFileA(CompanionTifPath, path, FALSE) ? 0 : 1;
}

}  // namespace

bool CreateCompanionWindow() {
    ATOM existing = GlobalFindAtomA(kCompanionName);
    if (existing != 0) GlobalDeleteAtom(existing);
    GlobalAddAtomA(kCompanionName);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = VeRariz;
    windowClass.hInstance = ModuleInstance;
    windowClass.lpszClassName = kCompanionName;
    if (RegisterClassA(&windowClass) == 0) return false;
    CompanionWindow = CreateWindowExA(0, kCompanionName, kCompanionName, 0, 30, 0, 30, 0, nullptr, nullptr,
                                      ModuleInstance, nullptr);
    if (CompanionWindow == nullptr) return false;
    ShowWindow(CompanionWindow, SW_HIDE);
    return true;
}

void DestroyCompanionWindow() {
    if (CompanionWindow == nullptr) return;
    HWND window = CompanionWindow;
    CompanionWindow = nullptr;
    DestroyWindow(window);
    UnregisterClassA(kCompanionName, ModuleInstance);
}

void RefillPropertyTable() {
    ForgetHandedOutAtoms();
    PropertyIndex = 0;
}

// The companion window's procedure: a companion attaches, fetches its answers, properties and
// files, and detaches through the DTW_* messages (companion.h).
extern "C" LRESULT CALLBACK VeRariz(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            CompanionAttached = 0;
            AcquiredSoundOnly = 0;
            AcquiredHasSound = 0;
            PropertyIndex = 0;
            ForgetHandedOutAtoms();
            return 0;
        case DTW_ATTACH:
            CompanionAttached = static_cast<uint32_t>(lParam);
            return 1;
        case DTW_QUERYSOUNDONLY:
            return AcquiredSoundOnly;
        case DTW_QUERYSOUND:
            return AcquiredHasSound;
        case DTW_NEXTPROPERTY:
            return NextProperty(wParam);
        case DTW_SAVESOUND:
            return SaveSound(wParam);
        case DTW_COPYTIF:
            return CopyTif(wParam);
        case DTW_RESERVED:
            return 1;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
