#include "acquire_session.h"

#include <cstring>

#include "message_loop.h"
#include "window_points.h"
#include "window_tools.h"

namespace twainapp {

namespace {

// The source choice dialog and its OK button.
constexpr char kSourceChoiceCaption[] = "Choose One of the following.";
constexpr char kFolderChoiceCaption[] = "Select Folder";
constexpr POINT kChoiceOkButton{70, 61};

// One pass of the message loop; the longest time one message took, in ms.
DWORD PumpOnce(Session& session, std::vector<TW_UINT16>* twainMessages) {
    const TripletCall call = [&session](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return session.Call(DG, DAT, MSG, data);
    };
    DWORD longest = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const DWORD start = GetTickCount();
        const TW_UINT16 answered = RouteToSource(call, msg);
        if (answered != MSG_NULL && twainMessages != nullptr) twainMessages->push_back(answered);
        const DWORD took = GetTickCount() - start;
        if (took > longest) longest = took;
    }
    // With a registered callback the source's messages arrive there, between the loop's messages.
    for (TW_UINT16 called : TakeCallbackMessages())
        if (twainMessages != nullptr) twainMessages->push_back(called);
    return longest;
}

// Pumps until no message has kept the source busy for `quiet` ms (its requests and thumbnails
// run inside single messages), at most `deadline` ms.
void PumpUntilQuiet(Session& session, DWORD quiet, DWORD deadline) {
    const DWORD start = GetTickCount();
    DWORD calm = GetTickCount();
    while (GetTickCount() - start < deadline && GetTickCount() - calm < quiet) {
        if (PumpOnce(session, nullptr) > 100) calm = GetTickCount();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void Click(Session& session, HWND window, POINT point, WPARAM keys = 0) {
    const LPARAM at = MAKELPARAM(point.x, point.y);
    PostMessageA(window, WM_MOUSEMOVE, keys, at);
    PostMessageA(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, keys, at);
    PumpUntilQuiet(session, 300, 30000);
}

bool Fail(AcquireReport* report, const std::string& text) {
    report->error = text;
    for (auto& box : TakeMessageBoxes()) report->boxes.push_back(box);
    return false;
}

}  // namespace

HWND FindSourceWindow() {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr) {
        if (Caption(window).rfind("Lumet", 0) == 0 && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

void PumpSource(Session& session, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        PumpOnce(session, nullptr);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Lets the companion program fetch the entry just announced: its messages to the source's window
// are answered here while it works, and nothing else of the session runs meanwhile.
static void WaitForCompanion(const std::string& name) {
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, (name + ".ready").c_str());
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, (name + ".done").c_str());
    if (ready != nullptr && done != nullptr) {
        SetEvent(ready);
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 30000) {
            if (MsgWaitForMultipleObjects(1, &done, FALSE, 100, QS_SENDMESSAGE) == WAIT_OBJECT_0) break;
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    if (ready != nullptr) CloseHandle(ready);
    if (done != nullptr) CloseHandle(done);
}

bool RunAcquisition(Session& session, const AcquireOptions& options, AcquireReport* report) {
    *report = AcquireReport{};
    if (session.OpenSource() != TWRC_SUCCESS) return Fail(report, "the source could not be opened");
    const TripletCall call = [&session](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return session.Call(DG, DAT, MSG, data);
    };
    if (ChooseXferMech(call, options.mode) != TWRC_SUCCESS)
        return Fail(report, "the source refused the transfer mechanism");
    if (session.EnableSource(TRUE) != TWRC_SUCCESS) return Fail(report, "the source could not be enabled");
    PumpSource(session, 500);
    HWND window = FindSourceWindow();
    if (window == nullptr) return Fail(report, "the source's window did not open");

    // The image source, then the gallery with its first page of thumbnails.
    Click(session, window, options.camera ? kCameraButton : kPcButton);
    const DWORD start = GetTickCount();
    while (Caption(window).find(" - ") == std::string::npos && GetTickCount() - start < options.galleryTimeout) {
        PumpSource(session, 50);
        // Both galleries offered: a double click on the one wanted takes it.
        if (HWND folders = FindWindowA("#32770", kFolderChoiceCaption)) {
            PumpSource(session, 300);
            DoubleClickAt(folders, options.secondGallery ? 120 : 40, 60);
            PumpSource(session, 300);
        }
        // Several picture folders: the first one offered is taken.
        if (HWND choice = FindWindowA("#32770", kSourceChoiceCaption)) {
            PumpSource(session, 300);
            Click(session, choice, kChoiceOkButton);
        }
    }
    if (Caption(window).find(" - ") == std::string::npos) return Fail(report, "no gallery was loaded");
    PumpUntilQuiet(session, 1500, options.galleryTimeout);

    // Each picture turned by its clicks on Rotate, then all selected: first cell, Shift on the last.
    const int count = options.pictures < 1 ? 1 : options.pictures > 9 ? 9 : options.pictures;
    for (size_t i = 0; i < options.rotations.size() && int(i) < count; ++i)
        for (int turn = 0; turn < options.rotations[i] % 4; ++turn) {
            Click(session, window, CellCentre(int(i)));
            Click(session, window, kRotateButton);
        }
    Click(session, window, CellCentre(0));
    if (count > 1) Click(session, window, CellCentre(count - 1), MK_SHIFT);
    if (!options.screenshot.empty()) {
        Capture capture;
        if (CaptureClient(window, &capture)) WritePng(options.screenshot, capture);
    }
    for (auto& box : TakeMessageBoxes()) report->boxes.push_back(box);

    // Acquire; each announced image is received, and its transfer ended, as it comes.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kAcquireButton.x, kAcquireButton.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(kAcquireButton.x, kAcquireButton.y));
    const DWORD begun = GetTickCount();
    DWORD last = begun;
    DWORD calm = begun;
    bool held = false;
    // Messages of the source that came with a callback while a transfer was being ended, handled
    // next; the announcements among them are already in the events.
    std::vector<TW_UINT16> early;
    int earlyReady = 0;
    while (GetTickCount() - begun < options.timeout) {
        std::vector<TW_UINT16> messages;
        messages.swap(early);
        if (PumpOnce(session, &messages) > 100) calm = GetTickCount();
        for (TW_UINT16 message : messages) {
            if (message != MSG_XFERREADY || held) continue;
            if (earlyReady > 0) --earlyReady;
            else report->events.push_back("ready");
            if (!options.companionEvents.empty()) {
                WaitForCompanion(options.companionEvents);
                report->events.push_back("companion");
            }
            ReceivedImage image;
            const size_t k = report->images.size();
            const std::string& target = k < options.fileTargets.size() ? options.fileTargets[k] : options.fileTarget;
            const bool received = ReceiveImage(call, options.mode, target, &image, options.fileFormat);
            if (!received && !options.goOnAfterFailure) return Fail(report, image.error);
            report->events.push_back("image");
            report->bytes += image.bytes;
            report->images.push_back(std::move(image));
            last = calm = GetTickCount();
            if (!options.endTransfers) {
                held = true;
                continue;
            }
            const int pending = EndTransfer(call);
            for (TW_UINT16 called : TakeCallbackMessages()) {
                if (called == MSG_XFERREADY) {
                    report->events.push_back("ready");
                    ++earlyReady;
                }
                early.push_back(called);
            }
            report->events.push_back("end");
            if (pending == 0 && options.closeWhenNonePending) {
                // As applications do that end the session once no transfer is pending.
                session.DisableSource(TRUE);
                session.CloseSource();
                report->seconds = (GetTickCount() - begun) / 1000.0;
                for (auto& box : TakeMessageBoxes()) report->boxes.push_back(box);
                return true;
            }
        }
        for (auto& box : TakeMessageBoxes()) {
            report->boxes.push_back(box);
            calm = GetTickCount();
        }
        if (GetTickCount() - calm > options.quietMs) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    report->seconds = (last - begun) / 1000.0;
    return true;
}

}  // namespace twainapp
