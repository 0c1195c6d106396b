// The main window in-process, through DS_Entry: enabling and disabling, creation and
// destruction, the skin on screen, the status line, the Stop button, input purging and
// the keyboard hook driven by real input.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "../../pictures/image_library.h"
#include "frame_win32.h"
#include "twain_app.h"
#include "ui_win32.h"
#include "window_tools.h"
#include "../support/inprocess_helpers.h"
#include "../support/window_fixture.h"

namespace {

using twainapp::Capture;
using twainapp::TakeMessageBoxes;

// What the test's application window and its message loop saw.
std::vector<MSG> loopKeys;
// Filled by AppProc with the message numbers alone; Keys empties it together with the other two
// key logs.
std::vector<UINT> appWindowKeys;

// Records keys and still hands each message to DefWindowProcA, so the application window otherwise
// behaves like a plain one.
LRESULT CALLBACK AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) appWindowKeys.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window that records the keys sent to it and the routing flags they came with.
struct RoutedKey {
    UINT message;
    WPARAM key;
    // KeyRouteFlags copied at the moment of arrival: the global is back at 0 by the time a test
    // looks at the record.
    uint8_t flags;
};
// In order of arrival. Keys empties it before sending input, so indexes count from the first key
// of that call.
std::vector<RoutedKey> routedKeys;

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only keys the hook routes: those arrive while the routing flags say a key is in progress.
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST && (KeyRouteFlags & kRouteInProgress))
        routedKeys.push_back({message, wParam, KeyRouteFlags});
    return DefWindowProcA(window, message, wParam, lParam);
}

// One recorded help call. The texts are copied, so they stay valid after the caller's buffers are
// gone.
struct HelpRequest {
    std::string file;
    UINT command;
    // Filled only for HELP_PARTIALKEY and empty for other commands, such as HELP_QUIT.
    std::string key;
};
// Emptied in SetUp, and by tests that start a new count halfway through.
std::vector<HelpRequest> helpRequests;
BOOL helpShows = TRUE;  // what the recorded WinHelp answers

// Takes WinHelp's place through HelpCall, so a test sees the file, command and key without a help
// viewer starting. The data argument is read as text only for HELP_PARTIALKEY, where WinHelp
// defines it as a string pointer; for other commands it may be a plain number and must not be
// dereferenced.
BOOL WINAPI RecordHelp(HWND, LPCSTR file, UINT command, ULONG_PTR data) {
    HelpRequest request{file != nullptr ? file : "", command, ""};
    if (command == HELP_PARTIALKEY && data != 0) request.key = reinterpret_cast<const char*>(data);
    helpRequests.push_back(request);
    return helpShows;
}

// The source's folder, which a fresh prefix may not have yet, with its parent.
void MakeSourceFolder() {
    // CreateDirectoryA makes one level at a time, so the parent has to come first. The results are
    // ignored because either folder may exist already; a folder that is really absent shows when a
    // file cannot be created in it.
    const std::string folder = SourceFolder;
    CreateDirectoryA(folder.substr(0, folder.find_last_of('\\')).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
}

// CREATE_ALWAYS cuts an existing file to zero length, so the file is empty afterwards whether or
// not it was there before.
bool MakeEmptyFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Built from SourceBasePath at each call, so it follows the path the source has at that moment.
std::string HelpFile() { return std::string(SourceBasePath) + ".hlp"; }
std::string GuideFile() { return std::string(SourceFolder) + "\\guide.html"; }

// Registering a class name a second time fails, and the window is then created from the class
// registered first, with that class's procedure. Each class name must therefore go with one
// procedure only. The result is null when the window cannot be created.
HWND MakeWindow(const char* className, WNDPROC proc, const char* title) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = proc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = className;
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassA(&cls);
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120, nullptr, nullptr,
                           cls.hInstance, nullptr);
}

// Type 2 is RT_BITMAP. Such a resource has no file header and starts with its BITMAPINFOHEADER, so
// the size can be read in place. A missing bitmap gives 0 by 0, which DifferingPixels reports as
// -1.
SIZE SkinSize(UINT id) {
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    if (found == nullptr) return SIZE{0, 0};
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)));
    return SIZE{header->biWidth, header->biHeight};
}

// A skin colour as the source's window shows it: through its palette on a palette display.
COLORREF Shown(COLORREF colour) {
    // On a palette display this reads SourceDialog and the window palette, so it belongs after a
    // successful Enable; on other displays the colour comes back unchanged.
    return ModuleUi.PaletteDisplay ? ShownColour(SourceDialog, ModuleUi.WindowPalette, colour) : colour;
}

// How many pixels of the capture at x, y differ from the skin bitmap as the window shows it.
int DifferingPixels(const Capture& capture, UINT id, int x, int y) {
    const SIZE size = SkinSize(id);
    // A wrong bitmap number gives -1, so a comparison with 0 fails instead of passing on an empty
    // area.
    if (size.cx == 0) return -1;
    // Keeps the shown form of each skin colour, so the conversion runs once per distinct colour
    // and not once per pixel.
    std::map<COLORREF, COLORREF> shown;
    int differing = 0;
    for (int j = 0; j < size.cy; ++j)
        for (int i = 0; i < size.cx; ++i) {
            // Pixels beyond the capture's edge are skipped and not counted as differing. A capture
            // that is too small could match by accident, which is why the paint test checks its
            // size first.
            if (x + i >= capture.width || y + j >= capture.height) continue;
            const COLORREF skin = SkinPixel(id, i, j);
            auto found = shown.find(skin);
            if (found == shown.end()) found = shown.emplace(skin, Shown(skin)).first;
            if (capture.At(x + i, y + j) != found->second) ++differing;
        }
    return differing;
}

// No message box was shown; the texts of any that were.
::testing::AssertionResult NoBoxes() {
    // Taking the boxes also empties the record, so a second call reports only what was shown since
    // the first.
    auto boxes = TakeMessageBoxes();
    if (boxes.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const auto& box : boxes) failure << "[" << box.caption << "] " << box.text << "\n";
    return failure;
}

// True for a folder of that name as well as for a file.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Each test starts with the source open but not enabled and with an application window of its own,
// and ends with the source closed. Tests send operations through Call and read or set the module's
// globals directly, which works because the source runs in the same process. TearDown itself
// resets no flag such as SourceBusy or PendingRequest, so a test that sets one has to put it back.
class Window : public SourceWindowTest {
protected:
    void SetUp() override {
        // Set before the source is opened, so that help calls land in helpRequests from the start.
        HelpCall = RecordHelp;
        helpRequests.clear();
        app = MakeAppWindow("LmtUiTestApp", AppProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_NE(app, nullptr);
        AppIdentity.Id = 0;
        OpenSource();
        // Drops any box recorded so far, so that a test counts only its own.
        TakeMessageBoxes();
    }

    void TearDown() override {
        // A test may have closed the source itself, and then a second MSG_CLOSEDS would be out of
        // sequence. Closing comes before the application window is destroyed because that window
        // can be the source's parent.
        if (SourceState != kStateClosed) Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        if (recorder != nullptr) DestroyWindow(recorder);
        DestroyWindow(app);
        Pump(50);
        // Checked after every test: whatever state the test ended in, closing must have destroyed
        // the window and released its dialog state.
        EXPECT_EQ(SourceDialog, nullptr);
        EXPECT_EQ(ActiveSourceDialog, nullptr);
        EXPECT_EQ(Dialog, nullptr);
        TakeMessageBoxes();
    }

    // The loop's keys are recorded.
    void Seen(const MSG& msg) override {
        // Whether a key is in this log tells if the hook left it to the application or took it
        // away.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) loopKeys.push_back(msg);
    }

    // The parent is the window that enabling disables; null means that there is none. The middle
    // field, FALSE, asks for a window that is not modal.
    TW_UINT16 Enable(TW_BOOL showUI, HWND parent) {
        TW_USERINTERFACE ui{showUI, FALSE, parent};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // Names app as the parent in every case, even after an Enable that was given none.
    TW_UINT16 Disable(TW_BOOL showUI) {
        TW_USERINTERFACE ui{showUI, FALSE, app};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // Asks for the condition code of the last failure. Call it straight after the operation that
    // failed, before another one can replace the code.
    TW_UINT16 Status() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    // Real key input to the source's window, then the loop until it is handled.
    void Keys(std::initializer_list<std::pair<WORD, bool>> keys) {
        // Real input goes to the window in front, so the source's window has to be there first. A
        // failed ASSERT here leaves Keys only; the calling test goes on and meets empty or old
        // logs.
        ASSERT_TRUE(twainapp::BringToFront(SourceDialog)) << "the source's window must be in front for input";
        Pump(50);
        // Emptied after the window came to the front, so that messages from the activation do not
        // count. It also means that the logs never reach back past the latest Keys call.
        loopKeys.clear();
        routedKeys.clear();
        appWindowKeys.clear();
        // Each pair is a key and whether it goes up: {VK_TAB, false} presses, {VK_TAB, true}
        // releases. The loop runs between two inputs, so the hook has dealt with one before the
        // next arrives.
        for (auto [key, up] : keys) {
            ASSERT_TRUE(twainapp::SendKey(key, up));
            Pump(40);
        }
        Pump(100);
    }

    bool LoopSaw(WPARAM key) const {
        // A match on any key message is enough, down or up, so this says that a key got through
        // but not how often.
        for (const MSG& msg : loopKeys)
            if (msg.wParam == key) return true;
        return false;
    }

    // Enabling points ActiveSourceDialog at the source's own window, so a test that wants routed
    // keys in the recorder calls this after Enable. The new window may come to the front; Keys
    // brings the source's window back before it sends input.
    void UseRecorderAsActiveWindow() {
        recorder = MakeWindow("LmtUiRecorder", RecorderProc, "recorder");
        ActiveSourceDialog = recorder;
    }

    Capture CaptureWindow(const char* artefact) {
        // Gives pending paint messages time to be handled; without it the capture could show the
        // window before its last drawing.
        Pump(300);
        Capture capture;
        EXPECT_TRUE(twainapp::CaptureClient(SourceDialog, &capture));
        // Without a name the capture is only returned and no picture files are written.
        if (artefact != nullptr) {
            twainapp::WritePng(twainapp::ArtefactPath(std::string(artefact) + ".png"), capture);
            twainapp::WriteBmp(twainapp::ArtefactPath(std::string(artefact) + ".bmp"), capture);
        }
        return capture;
    }

    // Null unless a test asked for the recorder; TearDown destroys it.
    HWND recorder = nullptr;
};

TEST_F(Window, EnablingOpensTheCentredWindowWhateverShowUi) {
    // Both values must give the same window: showUI 0 does not suppress it.
    for (TW_BOOL showUI : {TW_BOOL(0), TW_BOOL(1)}) {
        SCOPED_TRACE(showUI);
        ASSERT_EQ(Enable(showUI, app), TWRC_SUCCESS);
        EXPECT_EQ(SourceState, kStateEnabled);
        ASSERT_NE(SourceDialog, nullptr);
        EXPECT_EQ(ActiveSourceDialog, SourceDialog);
        EXPECT_TRUE(IsWindowVisible(SourceDialog));
        EXPECT_FALSE(IsWindowEnabled(app));
        EXPECT_EQ(GetParent(SourceDialog), nullptr);
        RECT rect{};
        GetWindowRect(SourceDialog, &rect);
        EXPECT_EQ(rect.right - rect.left, 576);
        EXPECT_EQ(rect.bottom - rect.top, 452);
        // On a screen of 1024 by 768 the left edge is (1024 - 576) / 2 = 224 and the top edge (768
        // - 452) / 2 = 158.
        EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 576) / 2);
        EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 452) / 2);
        EXPECT_FALSE(GetWindowLongA(SourceDialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
        Pump(100);
        char caption[64] = {};
        GetWindowTextA(SourceDialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Lumet");
        EXPECT_TRUE(ImgLibStarted());
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->CurrentPicture, -1);
        EXPECT_EQ(Dialog->FocusedButton, kButtonAbout);
        for (int16_t i = 0; i < kMainButtonCount; ++i) {
            // No picture is loaded yet, so only Exit, Help and the buttons from About onwards may
            // be enabled.
            const bool always = i == kButtonExit || i == kButtonHelp || i >= kButtonAbout;
            EXPECT_EQ(Dialog->MainButtons[i].enabled, always ? 1u : 0u) << i;
        }
        EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
        EXPECT_STREQ(ModuleUi.MnemonicKeys, "AEMSXDOT");
        EXPECT_EQ(std::string(ModuleUi.HelpFilePath), std::string(SourceBasePath) + ".hlp");
        EXPECT_FALSE(ModuleUi.JapaneseLayout);
        // Up to 8 bits per pixel the three palettes must exist and thumbnails use 8 bits with 256
        // colours; above that there is no palette and they use 24 bits without a colour table.
        const bool palette = ScreenBits() <= 8;
        EXPECT_EQ(ModuleUi.PaletteDisplay, palette) << "the screen has " << ScreenBits() << " bits per pixel";
        EXPECT_EQ(ModuleUi.WindowPalette != nullptr, palette);
        EXPECT_EQ(ModuleUi.ThumbnailPalette != nullptr, palette);
        EXPECT_EQ(ModuleUi.SkinPalette != nullptr, palette);
        EXPECT_EQ(Dialog->LandscapeHeader.biBitCount, palette ? 8 : 24);
        EXPECT_EQ(Dialog->LandscapeHeader.biClrUsed, palette ? 256u : 0u);
        EXPECT_EQ(Dialog->PortraitHeader.biWidth, 60);
        EXPECT_EQ(ModuleUi.StopButtonLook, uint32_t{kBitmapStopNormal});
        RECT stop{};
        GetWindowRect(ModuleUi.StopButton, &stop);
        EXPECT_EQ(stop.right - stop.left, 0) << "the Stop button waits with zero size";

        ASSERT_EQ(Disable(showUI), TWRC_SUCCESS);
        // Disabling keeps the window, so the source is closed here and opened again below;
        // otherwise the second pass would reuse the first pass's window and not test its creation.
        EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        EXPECT_EQ(SourceDialog, nullptr);
        EXPECT_FALSE(ImgLibStarted());
        // A copy, so whatever the call writes into its argument stays out of SourceIdentity.
        TW_IDENTITY source = SourceIdentity;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    }
    EXPECT_TRUE(NoBoxes());
}

TEST_F(Window, EnablingWithoutAParentDisablesNothing) {
    ASSERT_EQ(Enable(FALSE, nullptr), TWRC_SUCCESS);
    EXPECT_TRUE(IsWindowVisible(SourceDialog));
    // The application does have a window, but it was not named as the parent and so has to stay
    // usable.
    EXPECT_TRUE(IsWindowEnabled(app));
    EXPECT_EQ(AppParentWindow, nullptr);
}

TEST_F(Window, DisablingHidesTheWindowOnlyWithShowUiZero) {
    ASSERT_EQ(Enable(TRUE, app), TWRC_SUCCESS);
    // Kept to tell a reused window from a new one: the handle has to stay the same through every
    // disable and enable below.
    HWND window = SourceDialog;
    ASSERT_EQ(Disable(TRUE), TWRC_SUCCESS);
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_TRUE(IsWindowVisible(window)) << "left on screen";
    EXPECT_TRUE(IsWindowEnabled(app));

    // Enabling again while the window exists shows and reuses it.
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    EXPECT_EQ(SourceDialog, window);
    EXPECT_FALSE(IsWindowEnabled(app));
    ASSERT_EQ(Disable(FALSE), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(SourceDialog, window) << "hidden, not destroyed";
    EXPECT_TRUE(IsWindowEnabled(app));

    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    EXPECT_EQ(SourceDialog, window);
    EXPECT_TRUE(IsWindowVisible(window)) << "a reused window comes back on screen";
    EXPECT_EQ(FindWindowA(nullptr, "Lumet"), window) << "one main window only";
    EXPECT_TRUE(NoBoxes());
}

TEST_F(Window, EnablingAndDisablingInTheWrongStateAreSequenceErrors) {
    // SetUp leaves the source open but not enabled, so MSG_DISABLEDS comes too early here.
    ASSERT_EQ(Disable(FALSE), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sample Source Error");
    EXPECT_EQ(boxes[0].text, "General failure in response to MSG_DISABLEDS.  DG DAT MSG is out of expected sequence.");

    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    HWND window = SourceDialog;
    for (int32_t state : {kStateEnabled, kStateXferReady}) {
        // Set by hand, so that the transfer-ready state can be checked without a transfer. The
        // refused call must leave both this value and the window as they were.
        SourceState = state;
        EXPECT_EQ(Enable(FALSE, app), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_SEQERROR);
        boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "General failure in response to MSG_ENABLEDS.  DG DAT MSG is out of expected sequence.");
        EXPECT_EQ(SourceDialog, window);
        EXPECT_EQ(SourceState, state);
    }
    TW_USERINTERFACE ui{};
    // The state is still transfer-ready here, yet an operation that DAT_USERINTERFACE does not
    // know must be reported as bad protocol and not as a sequence error.
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_GET, &ui), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
    boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "General failure in response to DAT_USERINTERFACE.  Bad protocol error.");
}

TEST_F(Window, WorkingFilesAreCreatedEmptyAndDeletedWithTheWindow) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    char folder[MAX_PATH] = {};
    // The path ends with a backslash, so prefix and number are appended directly: the first file
    // is SRCFF.TMP in that folder.
    GetTempPathA(MAX_PATH, folder);
    // In the order of ModuleUi.WorkingFiles, since both are read with the same index.
    const char* prefixes[] = {"SRC", "TMP", "DST", "THU"};
    for (int i = 0; i < kWorkingFileCount; ++i) {
        // The platform forms the name from the prefix and 255 in hexadecimal.
        EXPECT_EQ(lstrcmpiA(ModuleUi.WorkingFiles[i], (std::string(folder) + prefixes[i] + "FF.TMP").c_str()), 0)
            << ModuleUi.WorkingFiles[i];
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExA(ModuleUi.WorkingFiles[i], GetFileExInfoStandard, &data))
            << ModuleUi.WorkingFiles[i];
        EXPECT_EQ(data.nFileSizeLow, 0u);
    }
    ASSERT_EQ(Disable(FALSE), TWRC_SUCCESS);
    for (int i = 0; i < kWorkingFileCount; ++i)
        EXPECT_TRUE(FileExists(ModuleUi.WorkingFiles[i])) << "hiding keeps them";
    // The files live as long as the window does: disabling only hides it, and closing the source
    // destroys it and deletes them.
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    for (int i = 0; i < kWorkingFileCount; ++i)
        EXPECT_FALSE(FileExists(ModuleUi.WorkingFiles[i])) << ModuleUi.WorkingFiles[i];
}

TEST_F(Window, AWorkingFileThatCannotBeCreatedGivesString45AndACleanDestruction) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // A folder with the second working file's name makes that file impossible to create after
    // SRCFF.TMP has been made. Enabling therefore fails halfway, and the checks below cover the
    // undoing of what was already done.
    const std::string blocked = std::string(folder) + "TMPFF.TMP";
    ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);

    EXPECT_EQ(Enable(FALSE, app), TWRC_FAILURE);
    // Removed before any ASSERT can end the test; a folder left behind would make later enabling
    // fail too.
    RemoveDirectoryA(blocked.c_str());
    EXPECT_EQ(Status(), TWCC_LOWMEMORY);
    auto boxes = TakeMessageBoxes();
    // The window's own message comes first, then the general report that MSG_ENABLEDS failed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Lumet");
    EXPECT_EQ(boxes[0].text, "Initialization error.");
    EXPECT_EQ(boxes[1].caption, "Sample Source Error");
    EXPECT_EQ(boxes[1].text, ConditionMessage("General failure in response to MSG_ENABLEDS.  ", TWCC_LOWMEMORY));
    // A failed enabling has to leave the source as it was before: open, with no window, no dialog
    // state and the application usable. The second Enable below relies on that.
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_EQ(SourceDialog, nullptr);
    EXPECT_EQ(ActiveSourceDialog, nullptr);
    EXPECT_EQ(Dialog, nullptr);
    EXPECT_EQ(ModuleUi.StatusFont, nullptr);
    EXPECT_EQ(ModuleUi.StopButton, nullptr);
    EXPECT_FALSE(ImgLibStarted());
    EXPECT_FALSE(FileExists((std::string(folder) + "SRCFF.TMP").c_str())) << "the file made before is gone again";
    EXPECT_TRUE(IsWindowEnabled(app));
    EXPECT_EQ(FindWindowA(nullptr, "Lumet"), nullptr);

    // The next enabling succeeds.
    EXPECT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    EXPECT_TRUE(NoBoxes());
}

TEST_F(Window, PaintDrawsTheBackgroundAndEveryButtonInItsLook) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    Capture capture = CaptureWindow("main_window");
    ASSERT_GE(capture.width, 570);
    ASSERT_GE(capture.height, 420);
    EXPECT_EQ(capture.At(60, 300), Shown(RGB(198, 198, 198))) << "the face";
    EXPECT_EQ(capture.At(300, 15), RGB(192, 192, 192)) << "the status strip's grey, on every screen";
    EXPECT_EQ(capture.At(250, 100), RGB(0, 0, 0)) << "the gallery";
    EXPECT_EQ(DifferingPixels(capture, 1283, 142, 5), 0) << "the status strip";
    EXPECT_EQ(DifferingPixels(capture, 1158, 142, 25), 0) << "the header strip";
    for (int16_t i = 0; i < kMainButtonCount; ++i) {
        const ButtonDefinition& b = MainButtonDefinitions[i];
        const bool enabled = Dialog->MainButtons[i].enabled != 0;
        // With no picture loaded the focus is on About, so that button alone shows its focused
        // look. Being disabled is decided first, so a disabled button never counts as focused or
        // normal.
        const UINT look = !enabled ? b.disabled : i == kButtonAbout ? b.focused : b.normal;
        EXPECT_EQ(DifferingPixels(capture, look, b.left, b.top), 0) << "button " << i << " look " << look;
    }
}

TEST_F(Window, ShowStatusDrawsTheTextAndTheProgressBar) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    Pump(200);
    std::strcpy(Dialog->StatusText, "Loading picture #3");
    // As an acquisition shows it: the Stop button in view and running.
    MoveWindow(ModuleUi.StopButton, 467, 8, 81, 16, FALSE);
    ModuleUi.StopButtonLook = kBitmapStopNormal;
    ModuleUi.OperationRunning = true;
    ShowStatus(10);
    Capture capture = CaptureWindow("status_progress");
    EXPECT_EQ(DifferingPixels(capture, kBitmapStopNormal, 467, 8), 0) << "the Stop button";
    // The capture already holds the running state, so the button can go back to zero size before
    // the comparisons.
    ModuleUi.OperationRunning = false;
    MoveWindow(ModuleUi.StopButton, 0, 0, 0, 0, FALSE);
    EXPECT_EQ(DifferingPixels(capture, 1450, 320, 12), 0);
    EXPECT_EQ(DifferingPixels(capture, 1451, 452, 12), 0);
    // Ten steps light ten segments, 6 pixels apart: they start at 326 and the last one at 326 + 54
    // = 380. At 386 there must be none.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(DifferingPixels(capture, 1452, 326 + 6 * i, 13), 0) << "segment " << i;
    EXPECT_GT(DifferingPixels(capture, 1452, 326 + 6 * 10, 13), 0) << "the eleventh segment is not drawn";
    // Counts pure red pixels in the area left of the progress bar. Forty is a floor and not an
    // exact number, so the shapes of the letters may vary with the font.
    int red = 0;
    for (int y = 8; y < 25; ++y)
        for (int x = 164; x < 318; ++x)
            if (capture.At(x, y) == RGB(255, 0, 0)) ++red;
    EXPECT_GT(red, 40) << "the status text in red";

    // Without a step only the text is drawn, on a fresh strip.
    ShowStatus(-1);
    capture = CaptureWindow(nullptr);
    EXPECT_GT(DifferingPixels(capture, 1452, 326, 13), 0);
    EXPECT_GT(DifferingPixels(capture, 1450, 320, 12), 0);
}

// How many colours of the skin's table the system palette lacks; their list in `which`.
int SkinColoursMissingFromTheSystemPalette(std::string* which = nullptr) {
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1155), MAKEINTRESOURCEA(2));
    if (found == nullptr) return -1;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)));
    // In a bitmap resource the colour table follows the header directly, so it starts biSize bytes
    // in.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
    PALETTEENTRY system[256] = {};
    HDC screen = GetDC(nullptr);
    const UINT entries = GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(nullptr, screen);
    // An entry counts as held only when red, green and blue are all equal; a near colour does not
    // do. If the system palette cannot be read, entries is 0 and each colour of the table counts
    // as missing.
    int missing = 0;
    for (DWORD i = 0; i < header->biClrUsed; ++i) {
        bool held = false;
        for (UINT e = 0; e < entries && !held; ++e)
            held = system[e].peRed == table[i].rgbRed && system[e].peGreen == table[i].rgbGreen &&
                   system[e].peBlue == table[i].rgbBlue;
        missing += held ? 0 : 1;
        if (!held && which != nullptr)
            *which += " " + std::to_string(table[i].rgbRed) + "," + std::to_string(table[i].rgbGreen) + "," +
                      std::to_string(table[i].rgbBlue);
    }
    return missing;
}

// Another program's window and the palette it realises in the foreground: 236 reds.
struct PaletteThief {
    PaletteThief() {
        // LOGPALETTE already contains one entry, so the 256 added leave more room than the 236
        // written need.
        auto* palette = static_cast<LOGPALETTE*>(calloc(1, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)));
        palette->palVersion = 0x300;
        palette->palNumEntries = 236;
        // Red runs from 10 to 245, which still fits a byte, with blue fixed at 1, so the 236
        // entries are all different.
        for (int i = 0; i < 236; ++i) palette->palPalEntry[i] = PALETTEENTRY{BYTE(10 + i), 0, 1, 0};
        reds = CreatePalette(palette);
        // CreatePalette has made its own object from the entries, so the buffer is no longer
        // needed.
        free(palette);
        window = MakeWindow("LmtPaletteThief", DefWindowProcA, "another program");
    }
    ~PaletteThief() {
        if (window != nullptr) DestroyWindow(window);
        if (reds != nullptr) DeleteObject(reds);
    }
    // Returns how many entries the system had to change, or 0 when the window could not be brought
    // to the front. Being in front matters: a palette selected with FALSE is realised as a
    // foreground palette only for the active window.
    UINT Realise() {
        if (!twainapp::BringToFront(window)) return 0;
        HDC dc = GetDC(window);
        SelectPalette(dc, reds, FALSE);
        const UINT changed = RealizePalette(dc);
        ReleaseDC(window, dc);
        return changed;
    }
    HPALETTE reds = nullptr;
    HWND window = nullptr;
};

// On a palette display the window realises its palette, which holds the skin's colours; another
// window that takes the system palette gets it taken back when the source's window is active again.
TEST_F(Window, APaletteDisplayHoldsTheSkinColoursAndTakesThemBackFromAnotherWindow) {
    if (ScreenBits() > 8) GTEST_SKIP() << "for a palette display; this screen has " << ScreenBits() << " bits";
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    Pump(300);
    // Collects the colours that are lacking, so that a failure names them and not just their
    // number.
    std::string missing;
    EXPECT_EQ(SkinColoursMissingFromTheSystemPalette(&missing), 0) << "the window palette brings the skin's colours:"
                                                                   << missing;
    EXPECT_EQ(GetNearestPaletteIndex(ModuleUi.SkinPalette, RGB(198, 198, 198)), 2u) << "the skin palette is the table";
    // The window palette, realised in the foreground, carries every skin colour itself: the skin
    // palette drawn in the background then finds them all, whatever room the cube leaves.
    PALETTEENTRY skin[256] = {};
    const UINT skinColours = GetPaletteEntries(ModuleUi.SkinPalette, 0, 256, skin);
    EXPECT_GT(skinColours, 10u);
    EXPECT_LE(skinColours, 24u) << "the skin's colours fit the window palette's free entries";
    for (UINT i = 0; i < skinColours; ++i) {
        const COLORREF colour = RGB(skin[i].peRed, skin[i].peGreen, skin[i].peBlue);
        PALETTEENTRY entry{};
        // A nearest index is found for any colour, so the entry is read back and compared exactly;
        // only equality proves that the palette carries the skin colour itself.
        GetPaletteEntries(ModuleUi.WindowPalette, GetNearestPaletteIndex(ModuleUi.WindowPalette, colour), 1, &entry);
        EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), colour) << "skin colour " << i;
    }
    PALETTEENTRY cube{};
    // The cube starts at entry 10, with red counting by 36, green by 6 and blue by 1, each step
    // adding 51. Steps 5, 1, 2 give entry 10 + 180 + 6 + 2 = 198 and the colour 255, 51, 102.
    GetPaletteEntries(ModuleUi.WindowPalette, 10 + 36 * 5 + 6 * 1 + 2, 1, &cube);
    EXPECT_EQ(RGB(cube.peRed, cube.peGreen, cube.peBlue), RGB(255, 51, 102)) << "the cube where the dither reads it";

    // Created only now, because the checks above need the source's palette to be the one in the
    // foreground.
    PaletteThief thief;
    EXPECT_GT(thief.Realise(), 0u);
    Pump(300);
    EXPECT_GT(SkinColoursMissingFromTheSystemPalette(), 0) << "the other window took the system palette";

    ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    Pump(300);
    // The list is appended to, so colours from the first check have to be cleared out.
    missing.clear();
    EXPECT_EQ(SkinColoursMissingFromTheSystemPalette(&missing), 0) << "taken back on activation:" << missing;
    const Capture capture = CaptureWindow("palette_taken_back");
    EXPECT_EQ(DifferingPixels(capture, 1283, 142, 5), 0) << "the status strip";
    EXPECT_EQ(DifferingPixels(capture, 1158, 142, 25), 0) << "the header strip";
    EXPECT_EQ(capture.At(300, 15), RGB(192, 192, 192)) << "the status strip's grey";
}

// One course of events at the Stop button: a first message, perhaps a second one, and whether the
// running operation ends.
struct StopCase {
    const char* name;
    UINT first;
    WPARAM firstKey;
    // Sends the second message to the main window, as for a mouse released outside the button.
    bool releaseOnMainWindow;
    // WM_NULL means that no second message follows.
    UINT second;
    WPARAM secondKey;
    bool stops;
};

TEST_F(Window, TheStopButtonStopsOnAReleaseOverItOnly) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    Pump(200);
    const StopCase cases[] = {
        {"click", WM_LBUTTONDOWN, MK_LBUTTON, false, WM_LBUTTONUP, 0, true},
        {"release outside", WM_LBUTTONDOWN, MK_LBUTTON, true, WM_LBUTTONUP, 0, false},
        {"Enter", WM_KEYDOWN, VK_RETURN, false, WM_KEYUP, VK_RETURN, true},
        {"press only", WM_LBUTTONDOWN, MK_LBUTTON, false, WM_NULL, 0, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWindow(ModuleUi.StopButton, 467, 8, 81, 16, FALSE);
        ModuleUi.StopButtonLook = kBitmapStopNormal;
        ModuleUi.OperationRunning = true;
        // Posted and not sent, so the message waits in the queue until ShowProgress takes it; that
        // is the behaviour under test.
        PostMessageA(ModuleUi.StopButton, c.first, c.firstKey, MAKELPARAM(5, 5));
        ShowProgress(3);
        EXPECT_EQ(ModuleUi.StopButtonLook, uint32_t{kBitmapStopPressed});
        if (c.second != WM_NULL)
            PostMessageA(c.releaseOnMainWindow ? SourceDialog : ModuleUi.StopButton, c.second, c.secondKey,
                         MAKELPARAM(5, 5));
        // Handles the release, if there is one. With the press alone the button stays pressed and
        // the operation runs on; with a release outside the look returns to normal, but the
        // operation runs on as well.
        ShowProgress(4);
        EXPECT_EQ(ModuleUi.OperationRunning, !c.stops);
        EXPECT_EQ(ModuleUi.StopButtonLook, uint32_t{c.second == WM_NULL ? kBitmapStopPressed : kBitmapStopNormal});
        Capture capture = CaptureWindow(nullptr);
        EXPECT_EQ(DifferingPixels(capture, ModuleUi.StopButtonLook, 467, 8), 0) << "the look on screen";
    }
    ModuleUi.OperationRunning = false;
    MoveWindow(ModuleUi.StopButton, 0, 0, 0, 0, FALSE);
}

TEST_F(Window, ShowStatusWithoutAStepLeavesTheStopButtonAlone) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    ModuleUi.OperationRunning = true;
    // A release that ShowProgress would act on. ShowStatus(-1) must leave it in the queue, where
    // the PeekMessageA below finds it and also removes it.
    PostMessageA(ModuleUi.StopButton, WM_LBUTTONUP, 0, 0);
    ShowStatus(-1);
    EXPECT_TRUE(ModuleUi.OperationRunning);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, ModuleUi.StopButton, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << "still queued";
    ModuleUi.OperationRunning = false;
}

TEST_F(Window, PurgeInputDropsKeysClicksAndCloseRequestsOnly) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    // PeekMessageA reports paint messages too, so the window has to finish drawing first or they
    // would appear among the messages left over.
    Pump(200);
    // Seven messages that have to go, and WM_USER + 5, which has to stay and shows that the purge
    // does not simply empty the queue.
    for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(0x108), UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDBLCLK),
                         UINT(0x209), UINT(WM_CLOSE), UINT(WM_USER + 5)})
        PostMessageA(SourceDialog, message, 0, 0);
    // Follows the posting directly: running the loop in between would deliver the messages,
    // WM_CLOSE included, and close the window.
    PurgeInput();
    MSG msg;
    std::vector<UINT> left;
    while (PeekMessageA(&msg, SourceDialog, 0, 0, PM_REMOVE)) left.push_back(msg.message);
    EXPECT_EQ(left, std::vector<UINT>{WM_USER + 5});
    EXPECT_NE(SourceDialog, nullptr);
}

TEST_F(Window, TabAndF1AreTakenFromTheApplicationAndRoutedDownAndUp) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    UseRecorderAsActiveWindow();
    for (WORD key : {WORD(VK_TAB), WORD(VK_F1)}) {
        SCOPED_TRACE(key);
        Keys({{key, false}, {key, true}});
        EXPECT_FALSE(LoopSaw(key)) << "never reaches the application";
        ASSERT_EQ(routedKeys.size(), 2u);
        EXPECT_EQ(routedKeys[0].message, UINT(WM_KEYDOWN));
        EXPECT_EQ(routedKeys[0].key, key);
        // Two bits: 1 marks a routed key in progress and 2 a first press. A single press and its
        // release both carry 3.
        EXPECT_EQ(routedKeys[0].flags, 3);
        EXPECT_EQ(routedKeys[1].message, UINT(WM_KEYUP));
        EXPECT_EQ(routedKeys[1].flags, 3);
        // The flags are valid only while a routed key is being handled and must be cleared
        // afterwards; keys arriving without them are not taken as routed.
        EXPECT_EQ(KeyRouteFlags, 0);
    }
}

TEST_F(Window, AutoRepeatCarriesTheFirstPressBitOnTheFirstKeyDownAndItsKeyUpOnly) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    UseRecorderAsActiveWindow();
    // Several downs without an up in between are what a held key produces.
    Keys({{'G', false}, {'G', false}, {'G', false}, {'G', true}});
    ASSERT_EQ(routedKeys.size(), 4u);
    // The first down and the release carry 3; the two repeats carry 1, without the first-press
    // bit.
    const uint8_t expected[] = {3, 1, 1, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(routedKeys[i].flags, expected[i]) << i;
    EXPECT_TRUE(LoopSaw('G')) << "other keys reach the application too";
    EXPECT_EQ(KeyRouteFlags, 0);

    // While a message box is open no key is a first press.
    SourceBusy = true;
    Keys({{'G', false}, {'G', true}});
    // Reset before the checks, since an ASSERT that fails ends the test and would leave the source
    // busy.
    SourceBusy = false;
    ASSERT_EQ(routedKeys.size(), 2u);
    EXPECT_EQ(routedKeys[0].flags, 1);
    EXPECT_EQ(routedKeys[1].flags, 1);
}

TEST_F(Window, ShiftAndCtrlGoToTheApplicationAndSetModifierKeys) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    UseRecorderAsActiveWindow();
    // One change per call, so that ModifierKeys can be read in between while the key stays held:
    // Shift, then both, then Ctrl alone, then none.
    Keys({{VK_SHIFT, false}});
    EXPECT_EQ(ModifierKeys, kModifierShift);
    Keys({{VK_CONTROL, false}});
    EXPECT_EQ(ModifierKeys, kModifierShift | kModifierCtrl);
    Keys({{VK_SHIFT, true}});
    EXPECT_EQ(ModifierKeys, kModifierCtrl);
    Keys({{VK_CONTROL, true}});
    EXPECT_EQ(ModifierKeys, 0u);
    EXPECT_TRUE(LoopSaw(VK_SHIFT) || LoopSaw(VK_CONTROL));
    // All four changes in a single call, because each Keys call empties the logs; the checks below
    // then cover both modifiers at once.
    Keys({{VK_SHIFT, false}, {VK_SHIFT, true}, {VK_CONTROL, false}, {VK_CONTROL, true}});
    EXPECT_TRUE(routedKeys.empty()) << "never sent to the source's window";
    EXPECT_TRUE(LoopSaw(VK_SHIFT));
    EXPECT_TRUE(LoopSaw(VK_CONTROL));
}

TEST_F(Window, WithoutAWindowOnScreenTheApplicationKeepsItsKeys) {
    UseRecorderAsActiveWindow();
    // The recorder stays on screen and receives Tab as an ordinary focused window, but
    // RecorderProc keeps a key only while the routing flags are set. An empty routedKeys therefore
    // means that the hook did not route it.
    ActiveSourceDialog = nullptr;
    // No source window: the application's own window has Tab and Alt.
    twainapp::BringToFront(recorder);
    Pump(50);
    // Keys would bring the source's window to the front, so here the input is sent directly and
    // the log is emptied by hand.
    loopKeys.clear();
    ASSERT_TRUE(twainapp::PressKey(VK_TAB));
    Pump(150);
    EXPECT_TRUE(LoopSaw(VK_TAB));
    EXPECT_TRUE(routedKeys.empty());

    // A hidden source window does not take keys either.
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    ASSERT_EQ(Disable(FALSE), TWRC_SUCCESS);
    ASSERT_FALSE(IsWindowVisible(SourceDialog));
    twainapp::BringToFront(recorder);
    Pump(50);
    loopKeys.clear();
    routedKeys.clear();
    ASSERT_TRUE(twainapp::PressKey(VK_F1));
    Pump(150);
    EXPECT_TRUE(LoopSaw(VK_F1));
    EXPECT_TRUE(routedKeys.empty());
}

TEST_F(Window, F1OnTheMainWindowOpensHelpWithThePartialKey) {
    MakeSourceFolder();
    // With a help file present F1 goes to WinHelp; without one it would turn to the guide. The
    // content does not matter, because RecordHelp takes the call.
    ASSERT_TRUE(MakeEmptyFile(HelpFile()));
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    Keys({{VK_F1, false}, {VK_F1, true}});
    ASSERT_EQ(helpRequests.size(), 1u);
    EXPECT_EQ(helpRequests[0].command, UINT(HELP_PARTIALKEY));
    EXPECT_EQ(helpRequests[0].key, "About the Lumet TWAIN Driver Window");
    EXPECT_EQ(helpRequests[0].file, std::string(SourceBasePath) + ".hlp");

    // The Help button does the same; closing tells help the window is gone.
    helpRequests.clear();
    const ButtonDefinition& help = MainButtonDefinitions[kButtonHelp];
    // A point just inside the button's corner; the press and the release there together make a
    // click.
    const LPARAM at = MAKELPARAM(help.left + 3, help.top + 3);
    SendMessageA(SourceDialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(SourceDialog, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(helpRequests.size(), 1u);
    EXPECT_EQ(helpRequests[0].command, UINT(HELP_PARTIALKEY));
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // Deleted before the next ASSERT, because other tests need a folder without a help file.
    DeleteFileA(HelpFile().c_str());
    ASSERT_EQ(helpRequests.size(), 2u);
    EXPECT_EQ(helpRequests[1].command, UINT(HELP_QUIT));
    EXPECT_TRUE(NoBoxes());
}

TEST_F(Window, KeysFromOutsideTheHookAreIgnored) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    // Sent straight to the window, so the hook has not set the routing flags and the key must be
    // ignored.
    SendMessageA(SourceDialog, WM_KEYUP, VK_F1, 0);
    EXPECT_TRUE(helpRequests.empty());
    // This time F1 is real input and does pass the hook; only the pending request holds it back.
    ModuleUi.PendingRequest = kRequestCameraInfo;
    Keys({{VK_F1, false}, {VK_F1, true}});
    EXPECT_TRUE(helpRequests.empty()) << "not while a request is pending";
    ModuleUi.PendingRequest = kRequestIdle;
}

TEST_F(Window, AltXAndTheExitButtonCloseTheWindow) {
    // Pass 0 is Alt+X, pass 1 a click on Exit and pass 2 a posted WM_CLOSE. Each pass enables
    // again, since the one before destroyed the window.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
        HWND window = SourceDialog;
        if (way == 0) {
            Keys({{VK_MENU, false}, {'X', false}, {'X', true}, {VK_MENU, true}});
            EXPECT_FALSE(LoopSaw('X')) << "Alt keys are taken from the application";
        } else if (way == 1) {
            const ButtonDefinition& exit = MainButtonDefinitions[kButtonExit];
            const LPARAM at = MAKELPARAM(exit.left + 5, exit.top + 5);
            SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(window, WM_LBUTTONUP, 0, at);
        } else {
            PostMessageA(window, WM_CLOSE, 0, 0);
            Pump(100);
        }
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(SourceDialog, nullptr);
        EXPECT_EQ(ActiveSourceDialog, nullptr);
        EXPECT_EQ(SourceState, kStateEnabled) << "the window never changes the state";
        // The window is gone but the source still counts as enabled, so the application has to
        // disable it as usual; only this makes the application's window usable again.
        EXPECT_EQ(Disable(FALSE), TWRC_SUCCESS);
        EXPECT_TRUE(IsWindowEnabled(app));
    }
    EXPECT_TRUE(NoBoxes());
}

TEST_F(Window, CloseIsIgnoredWhileARequestIsPending) {
    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    ModuleUi.PendingRequest = kRequestCameraSource;
    // SendMessageA returns once the window has handled the message, so the result can be checked
    // at once.
    SendMessageA(SourceDialog, WM_CLOSE, 0, 0);
    EXPECT_NE(SourceDialog, nullptr);
    ModuleUi.PendingRequest = kRequestIdle;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Installed before the first test runs, so that boxes are recorded and answered and do not
    // wait for a person.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}

namespace {
std::vector<std::string> browsedUrls;
// Takes the place of the browser call and answers true, as if the page had been shown, so that no
// message box follows.
bool RecordBrowse(HWND, const char* url, const char*) {
    browsedUrls.push_back(url);
    return true;
}
}  // namespace

TEST_F(Window, WithoutAHelpFileF1OpensTheInstalledGuideAtTheWindowsSection) {
    const std::string guide = std::string(SourceFolder) + "\\guide.html";
    const std::string helpFile = std::string(SourceBasePath) + ".hlp";
    // F1 turns to the guide only without a help file, so one left in the folder would make this
    // test meaningless.
    ASSERT_FALSE(FileExists(helpFile.c_str()));
    // The twain_32 folder too: a fresh prefix may not have it yet.
    const std::string twainFolder = std::string(SourceFolder).substr(0, std::string(SourceFolder).find_last_of('\\'));
    CreateDirectoryA(twainFolder.c_str(), nullptr);
    CreateDirectoryA(SourceFolder, nullptr);
    HANDLE file = CreateFileA(guide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    browsedUrls.clear();
    BrowseCall = RecordBrowse;

    ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
    Keys({{VK_F1, false}, {VK_F1, true}});
    // Removed before the checks, so that a failure does not leave an installed guide for other
    // tests.
    DeleteFileA(guide.c_str());

    std::string expected = "file:///" + guide + "#the-window";
    for (char& c : expected) if (c == '\\') c = '/';
    ASSERT_EQ(browsedUrls.size(), 1u);
    EXPECT_EQ(browsedUrls[0], expected);
    EXPECT_TRUE(helpRequests.empty()) << "WinHelp is not called when only the guide is installed";
}

namespace {
// The system's way of opening the guide, before any test replaces it.
const auto SystemBrowse = BrowseCall;
// Answers that the page could not be opened, which must lead to the message box and the log line.
bool RecordFailingBrowse(HWND, const char*, const char*) { return false; }

std::string ReadLog() {
    std::string log;
    // Sharing for reading and writing lets the log be opened while something else still has it
    // open to write. Without a log the result is empty. The bytes come back unchanged, so expected
    // lines end in \r\n.
    HANDLE file = CreateFileA("c:\\twsrc.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return log;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) log.append(buffer, got);
    CloseHandle(file);
    return log;
}

// A program registered for .html files, or the registration removed.
void RegisterHtmlProgram(const std::string& command) {
    if (command.empty()) {
        // From the deepest key upwards, because RegDeleteKeyA does not remove a key that still has
        // subkeys.
        for (const char* key : {"LmtTestPage\\shell\\open\\command", "LmtTestPage\\shell\\open", "LmtTestPage\\shell",
                                "LmtTestPage", ".html"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
        return;
    }
    // The extension names a class and the class holds the open command; both entries are needed
    // before a program is found for .html files.
    RegSetValueA(HKEY_CLASSES_ROOT, ".html", REG_SZ, "LmtTestPage", 11);
    RegSetValueA(HKEY_CLASSES_ROOT, "LmtTestPage\\shell\\open\\command", REG_SZ, command.c_str(),
                 static_cast<DWORD>(command.size()));
}

// Whether the prefix has something registered for .html files or file addresses.
bool HtmlHasAProgram(const std::string& page) {
    char program[MAX_PATH] = {};
    HKEY key = nullptr;
    const bool fileProtocol = RegOpenKeyA(HKEY_CLASSES_ROOT, "file\\shell\\open\\command", &key) == ERROR_SUCCESS;
    if (key != nullptr) RegCloseKey(key);
    // FindExecutableA reports success with a value above 32. The page has to exist, or the answer
    // would only say that the file was not found.
    return fileProtocol || reinterpret_cast<INT_PTR>(FindExecutableA(page.c_str(), nullptr, program)) > 32;
}
}  // namespace

TEST_F(Window, WhenNeitherTheHelpFileNorTheGuideCanBeShownAMessageNamesTheGuideAndTheLogSaysWhy) {
    MakeSourceFolder();
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // A registered "browser" that ends at once with a failure, as a browser launcher does when it
    // finds no browser to hand the page to.
    const std::string failingBrowser = std::string(system) + "\\reg.exe";
    const std::string message = "Help could not be shown. The user guide is the file " + GuideFile() +
                                ": open it in a web browser, or install the driver again if it is missing.";
    struct Case {
        const char* what;
        bool helpFile, guide;
        BOOL winHelpShows;
        // Null stands for SystemBrowse, the source's real way of opening the page.
        bool (*browse)(HWND, const char*, const char*);
        bool failingProgram;
        // A line that must appear in the log, though others may surround it.
        std::string logged;
    };
    const Case cases[] = {
        {"nothing installed", false, false, TRUE, nullptr, false,
         "Help: neither the help file " + HelpFile() + " nor the user guide " + GuideFile() + " is installed\r\n"},
        {"WinHelp fails and there is no guide", true, false, FALSE, nullptr, false,
         "Help: WinHelp could not show " + HelpFile() + "\r\n"},
        {"the guide's browser cannot be started", false, true, TRUE, RecordFailingBrowse, false,
         "Help: the user guide " + GuideFile() + " could not be shown\r\n"},
        {"no program is registered for .html files", false, true, TRUE, nullptr, false,
         "Help: no program is registered for .html files (FindExecutable 31)\r\n"},
        // Last: the started program may keep the foreground from the next case's keys.
        {"the registered browser ends at once with a failure", false, true, TRUE, nullptr, true,
         "Help: the browser " + failingBrowser + " ended at once with code 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.guide && c.browse == nullptr && !c.failingProgram) {
            // Only where nothing at all would open the page: never start a real browser.
            MakeEmptyFile(GuideFile());
            // The page exists only for this question and is deleted again, so each case sets up
            // its own files from the same start.
            const bool registered = HtmlHasAProgram(GuideFile());
            DeleteFileA(GuideFile().c_str());
            if (registered) continue;
        }
        if (c.helpFile) {
            ASSERT_TRUE(MakeEmptyFile(HelpFile()));
        }
        if (c.guide) {
            ASSERT_TRUE(MakeEmptyFile(GuideFile()));
        }
        if (c.failingProgram) RegisterHtmlProgram("\"" + failingBrowser + "\" \"%1\"");
        helpShows = c.winHelpShows;
        BrowseCall = c.browse != nullptr ? c.browse : SystemBrowse;
        helpRequests.clear();
        ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
        Keys({{VK_F1, false}, {VK_F1, true}});
        // The box and the log are collected first, then the files, the registration and the
        // replaced calls are put back, and only then come the checks. An ASSERT that fails ends
        // the test, and anything not yet undone would reach the tests after it.
        const auto boxes = TakeMessageBoxes();
        const std::string log = ReadLog();
        EXPECT_EQ(Disable(FALSE), TWRC_SUCCESS);
        BrowseCall = SystemBrowse;
        helpShows = TRUE;
        RegisterHtmlProgram("");
        DeleteFileA(HelpFile().c_str());
        DeleteFileA(GuideFile().c_str());

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(helpRequests.size(), c.helpFile ? 1u : 0u) << "WinHelp is asked only for an installed help file";
    }
}

// A person reads the box before pressing OK: the box's own loop runs meanwhile, and the press that
// opened it still shows one box and one line of the log.
TEST_F(Window, OneHelpPressShowsOneBoxWhileThePersonReadsIt) {
    MakeSourceFolder();
    struct Case {
        const char* what;
        std::initializer_list<std::pair<WORD, bool>> keys;
    };
    const Case cases[] = {
        {"F1", {{VK_F1, false}, {VK_F1, true}}},
        {"Enter on the Help button", {{VK_RETURN, false}, {VK_RETURN, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Enable(FALSE, app), TWRC_SUCCESS);
        // Enter presses the button that has the focus, so the second case needs it on Help.
        Dialog->FocusedButton = kButtonHelp;
        // The log grows from case to case; cutting it at this length leaves only what the present
        // press wrote.
        const size_t logBefore = ReadLog().size();
        // Holds back the answer, so the box's own message loop runs with the key's release still
        // to come. The setting outlasts the test, which is why it goes back to 0 below.
        twainapp::SetMessageBoxAnswerDelay(400);
        Keys(c.keys);
        Pump(300);
        twainapp::SetMessageBoxAnswerDelay(0);
        const auto boxes = TakeMessageBoxes();
        const std::string log = ReadLog().substr(logBefore);
        EXPECT_EQ(Disable(FALSE), TWRC_SUCCESS);
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // text begins.
        EXPECT_EQ(boxes[0].text.rfind("Help could not be shown.", 0), 0u) << boxes[0].text;
        size_t lines = 0;
        // Counts the prefix that each help line of the log carries; going on from at + 1 keeps the
        // same hit from being found twice.
        for (size_t at = log.find("Help: "); at != std::string::npos; at = log.find("Help: ", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}
