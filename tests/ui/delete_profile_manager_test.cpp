// Deleting, erasing, the camera information dialog and the About dialog, end to end: the built
// module through Wine's Source Manager, the camera emulator on COM1, a gallery of three pictures
// on drive D:, and real mouse and key input.
// Arguments: the module to install, the run's work folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/manager_window.h"
#include "receive.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using namespace managerwindow;

using twainapp::Capture;
using twainapp::MessageBoxRecord;
using twainapp::Session;
using twainapp::TakeMessageBoxes;

// Both are filled by main before the tests run; the path helpers and the skin comparison depend on
// them.
std::string Work;    // the run's folder, as a Windows path
std::string Module;  // the installed module, for its skin bitmaps

// These texts are compared with the recorded boxes character by character, so they have to match
// the module's wording exactly, the space before the question mark included.
const char kDeleteOnClose[] = "The pictures that are marked for deletion will be deleted.";
const char kDeleteOnCloseFailed[] = "There was problem erasing data that are marked for deletion.";
const char kDeleteOnChange[] =
    "The pictures that are marked for deletion will be deleted upon changing image source.";
const char kEraseQuestion[] = "Do you want to erase all data ?";

// A folder counts as existing too, and an error in reading the attributes counts as missing.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
std::string CardFile(const std::string& name) { return Work + "\\card\\RI97\\CTG_0001\\" + name; }

std::vector<std::string> LogLines(const std::string& text) {
    // The log is opened anew on each call, so lines that the emulator has added since the last
    // call are seen. The text may stand anywhere in a line, and a log that cannot be opened gives
    // an empty list.
    std::ifstream in(Work + "\\emulator.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

// A field's text, as the window's caption is read.
std::string Text(HWND control) { return Caption(control); }

// An image for whoever looks at the run afterwards. A window that cannot be captured is passed
// over, and no check depends on the picture.
void Screenshot(HWND window, const std::string& name) {
    Capture capture;
    if (twainapp::CaptureClient(window, &capture)) twainapp::WritePng(twainapp::ArtefactPath(name), capture);
}

// Pixels of the capture at x, y that differ from skin bitmap `id` of the module.
int DifferingFromSkin(const Capture& capture, UINT id, int x, int y) {
    // Loaded as data, the module runs none of its code; its resources are all that is wanted. A
    // module or bitmap that cannot be read gives -1, so a check for 0 differing pixels fails
    // instead of passing.
    HMODULE module = LoadLibraryExA(Module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return -1;
    int differing = -1;
    // Type 2 is RT_BITMAP. Such a resource has no file header: it starts with the
    // BITMAPINFOHEADER, then come the palette and the pixels.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    const auto* header = found != nullptr ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)))
                                          : nullptr;
    if (header != nullptr && header->biBitCount == 8) {
        const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
        // A biClrUsed of 0 means the full palette of an 8-bit bitmap, 256 entries. The pixels
        // start right after the palette, so a wrong count would shift the whole image.
        const int used = header->biClrUsed != 0 ? static_cast<int>(header->biClrUsed) : 256;
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(colours + used);
        const int width = header->biWidth, height = header->biHeight;
        // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) / 4 * 4 =
        // 8.
        const int stride = (width + 3) / 4 * 4;
        differing = 0;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                // The rows are stored from the bottom up. With a height of 10, screen row 0 is
                // read from stored row 9.
                const RGBQUAD c = colours[pixels[(height - 1 - j) * stride + i]];
                if (capture.At(x + i, y + j) != RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)) ++differing;
            }
    }
    FreeLibrary(module);
    return differing;
}

// Carries the owner into the enumeration callback and the window found back out, through the
// single LPARAM that EnumWindows passes on.
struct FindOwned {
    HWND owner;
    HWND found;
};
BOOL CALLBACK FindOwnedPopup(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<FindOwned*>(data);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    // "#32770" is the system's class for dialogs. Visibility and owner are checked as well, so a
    // hidden dialog or one of another window is not taken.
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == find->owner && std::string(cls) == "#32770") {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

class DeleteProfile : public ::testing::Test {
protected:
    // The answer is set before anything opens, so a box that appears on the way is answered too.
    // Boxes recorded during the opening are dropped at the end, so that a test counts its own.
    void SetUp() override {
        twainapp::SetMessageBoxAnswer(IDOK);
        ASSERT_TRUE(session.OpenManager());
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        AskFirstCapability(session);
        StorePort(session, "1");
        TakeMessageBoxes();
    }
    void TearDown() override {
        // A test may have left Cancel as the answer, which would keep marked pictures and their
        // window; OK is put back before the session ends.
        twainapp::SetMessageBoxAnswer(IDOK);
        // The window is null if the test never enabled the source, and gone if Exit closed it;
        // IsWindow is false for both, and the source is then not disabled again.
        if (IsWindow(window)) session.DisableSource(FALSE);
        session.CloseSource();
        session.PumpEvents(50);
        TakeMessageBoxes();
    }

    void Enable() { managerwindow::EnableMainWindow(session, &window); }

    // A failed ASSERT in this helper ends the helper and not the test. The pump's return value is
    // dropped, so a message to the application that arrives within these 80 ms is lost to the
    // caller.
    void Click(HWND target, POINT point) {
        ASSERT_TRUE(twainapp::ClickAt(target, point.x, point.y));
        session.PumpEvents(80);
    }
    void Key(WORD key) {
        ASSERT_TRUE(twainapp::PressKey(key));
        session.PumpEvents(80);
    }
    void AltKey(WORD key) {
        // Alt has to be down before the key and up after it for the dialog to see a mnemonic, so
        // events are pumped once the whole chord is sent.
        ASSERT_TRUE(twainapp::SendKey(VK_MENU, false));
        ASSERT_TRUE(twainapp::PressKey(key));
        ASSERT_TRUE(twainapp::SendKey(VK_MENU, true));
        session.PumpEvents(80);
    }
    void Type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            // The low byte of VkKeyScanA is the virtual key; the high byte, the Shift state, is
            // dropped. The text therefore has to consist of characters typed without Shift, such
            // as "brevik" or "1990".
            ASSERT_TRUE(twainapp::PressKey(static_cast<WORD>(VkKeyScanA(*c) & 0xFF)));
            session.PumpEvents(20);
        }
        session.PumpEvents(60);
    }

    bool PumpUntil(const std::function<bool()>& done, DWORD deadline = 60000) {
        return managerwindow::PumpUntil(session, done, deadline);
    }
    // Waits first, so that boxes still on their way are counted, then takes the record. Boxes that
    // came since the last take are included, so a test that counts has to know what was taken
    // before.
    std::vector<MessageBoxRecord> Boxes(DWORD settle = 300) {
        session.PumpEvents(settle);
        std::vector<MessageBoxRecord> boxes = TakeMessageBoxes();
        return boxes;
    }
    bool CaptionIs(const std::string& text, DWORD deadline = 60000) {
        return PumpUntil([&] { return Caption(window) == text; }, deadline);
    }

    // The camera's gallery: Camera, and the caption names it.
    void LoadCamera() {
        // The caption shows that the source has changed; the pause after it gives the gallery time
        // to settle before cells are clicked or captured.
        Click(window, kCameraButton);
        ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
        session.PumpEvents(800);
    }
    // Cells 0 and 2 selected (a click, then a Ctrl+click) and marked.
    void MarkFirstAndThird() {
        Click(window, CellCentre(0));
        // Ctrl is held for the second click alone. The short pumps let the window see the key go
        // down and up, so the click on Mark is not taken as a Ctrl+click. Cells 0 and 2 are
        // pictures 51 and 55.
        ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, false));
        session.PumpEvents(30);
        Click(window, CellCentre(2));
        ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, true));
        session.PumpEvents(30);
        Click(window, kMarkButton);
        session.PumpEvents(200);
    }
    // The messages the source sends the application, once some have come.
    std::vector<TW_UINT16> WaitForMessages(DWORD deadline = 30000) {
        std::vector<TW_UINT16> messages;
        // Ends with the first batch of messages, or empty at the deadline. The unsigned
        // subtraction stays right when the tick count wraps round to 0.
        for (DWORD start = GetTickCount(); messages.empty() && GetTickCount() - start < deadline;)
            for (TW_UINT16 m : session.PumpEvents(50)) messages.push_back(m);
        return messages;
    }
    HWND OwnedDialog() {
        FindOwned find{window, nullptr};
        // EnumWindows also returns FALSE when the callback stops it early, so its result says
        // nothing here; found stays null if no dialog matched.
        EnumWindows(FindOwnedPopup, reinterpret_cast<LPARAM>(&find));
        return find.found;
    }
    HWND WaitForOwnedDialog() {
        HWND dialog = nullptr;
        // The assignment inside the condition keeps the handle found by the last poll. After 60
        // seconds without a dialog the result is null, which the callers assert against.
        PumpUntil([&] { return (dialog = OwnedDialog()) != nullptr; }, 60000);
        return dialog;
    }

    Session session;
    // Null until Enable fills it. The handle is kept after the window is destroyed, so tests ask
    // IsWindow and not whether it is null.
    HWND window = nullptr;
};

// The five pictures of the card with their thumbnails, by number. The sound files numbered
// between them belong to no picture of this gallery (only catalog galleries join memos) and
// must stay whatever is deleted.
const int kNumbers[] = {51, 53, 55, 57, 59};
// The result is true when both files are there; the count tells the other states apart: 0 for a
// picture that is gone, 1 for a deletion that stopped half-way.
bool PictureOnCard(int n, int* files) {
    char name[2][16];
    std::snprintf(name[0], sizeof name[0], "AUT_%04d.JPG", n);
    std::snprintf(name[1], sizeof name[1], "THM_%04d.JPG", n);
    *files = 0;
    for (auto& f : name) *files += Exists(CardFile(f)) ? 1 : 0;
    return *files == 2;
}
bool StraySoundsStay() {
    for (int n : {52, 54, 56, 58, 60}) {
        char name[16];
        std::snprintf(name, sizeof name, "AUT_%04d.WAV", n);
        if (!Exists(CardFile(name))) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Marks, with the camera's card
// ---------------------------------------------------------------------------

TEST_F(DeleteProfile, MarksAndCancelKeepTheGalleryAndTheSource) {
    Enable();
    LoadCamera();
    MarkFirstAndThird();
    Screenshot(window, "delete_marked_cells.png");
    // Set after the marking and before the first click that asks. It stays in force for the
    // question on changing the source, the one on Exit and the one on disabling the source.
    twainapp::SetMessageBoxAnswer(IDCANCEL);
    Click(window, kPcButton);
    std::vector<MessageBoxRecord> boxes = Boxes(600);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kDeleteOnChange);
    EXPECT_EQ(boxes[0].caption, "Lumet - Camera");
    EXPECT_EQ(Caption(window), "Lumet - Camera") << "the source stays";
    Click(window, kExitButton);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kDeleteOnClose);
    EXPECT_TRUE(IsWindow(window)) << "Cancel keeps the window";
    for (int n : kNumbers) {
        int files = 0;
        EXPECT_TRUE(PictureOnCard(n, &files)) << n << ": " << files;
    }
    EXPECT_TRUE(StraySoundsStay());
    // The files alone could not show a request that was sent and refused; the emulator's log shows
    // that none was sent.
    EXPECT_TRUE(LogLines("FileDelete").empty());
    Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(window, &capture));
    // An empty cell is black at its centre, as the tests that clear the gallery check, so another
    // colour in cell 1 means that its picture is still drawn.
    EXPECT_NE(capture.At(CellCentre(1).x, CellCentre(1).y), RGB(0, 0, 0)) << "the gallery stays";
    // Left with Cancel again when the application disables the source: nothing goes.
    session.DisableSource(FALSE);
    session.CloseSource();
    session.PumpEvents(200);
    TakeMessageBoxes();
    for (int n : kNumbers) {
        int files = 0;
        EXPECT_TRUE(PictureOnCard(n, &files)) << n;
    }
}

TEST_F(DeleteProfile, ExitWithTwoOfFiveMarkedDeletesThemAndClosesTheWindow) {
    Enable();
    LoadCamera();
    MarkFirstAndThird();
    // ClickAt is called directly because Click pumps events and drops the messages it gets, and
    // the close request could be among them. WaitForMessages then does the pumping and keeps them.
    ASSERT_TRUE(twainapp::ClickAt(window, kExitButton.x, kExitButton.y));
    const std::vector<TW_UINT16> messages = WaitForMessages();
    std::vector<MessageBoxRecord> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kDeleteOnClose);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], MSG_CLOSEDSREQ);
    EXPECT_FALSE(IsWindow(window));
    int files = 0;
    for (int n : {51, 55}) {
        PictureOnCard(n, &files);
        EXPECT_EQ(files, 0) << n << ": the picture and its thumbnail are gone";
    }
    for (int n : {53, 57, 59}) EXPECT_TRUE(PictureOnCard(n, &files)) << n << " is untouched";
    EXPECT_TRUE(StraySoundsStay());
    // Two marked pictures with an image and a thumbnail each make four deletions.
    EXPECT_EQ(LogLines("DELETED").size(), 4u);
}

// The application takes one picture of the selection and then ends the session: the window's
// destruction deletes the marked picture, outside the acquired span, on the camera's card, and
// the same path on drive A: of the PC (the camera's own paths begin with A:) stays.
TEST_F(DeleteProfile, AcquiredOneThenEndedDeletesTheMarksOutsideTheSpanOnTheCard) {
    // Decoys with the names of the marked picture's files. If the deletion took the camera's A:
    // path for a path of the PC, these would go instead of the card's files.
    const std::string diskFolder = Work + "\\a\\RI97\\CTG_0001\\";
    for (const char* name : {"AUT_0059.JPG", "THM_0059.JPG"}) {
        std::ofstream(diskFolder + name, std::ios::binary) << "a file of the PC";
        ASSERT_TRUE(Exists(diskFolder + name)) << name;
    }
    Enable();
    LoadCamera();
    Click(window, CellCentre(4));
    // The mark goes on picture 59 before the selection changes. The plain click on cell 0 then
    // starts a new selection and the Shift+click extends it to cell 1, so the marked picture lies
    // outside what is acquired.
    Click(window, kMarkButton);
    Click(window, CellCentre(0));
    ASSERT_TRUE(twainapp::SendKey(VK_SHIFT, false));
    session.PumpEvents(30);
    Click(window, CellCentre(1));
    ASSERT_TRUE(twainapp::SendKey(VK_SHIFT, true));
    session.PumpEvents(30);
    // The first picture follows the press at once: the application waits for it from the press on.
    ASSERT_TRUE(twainapp::ClickAt(window, kAcquireButton.x, kAcquireButton.y));
    ASSERT_FALSE(session.PumpUntil(MSG_XFERREADY, 60000).empty())
        << "the first picture is ready; boxes: " << TakeMessageBoxes().size();
    // Wraps the session's call in the form the shared receiving code expects, so the transfer runs
    // through this session.
    const twainapp::TripletCall call = [&](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return session.Call(dg, dat, msg, data);
    };
    twainapp::ReceivedImage image;
    ASSERT_TRUE(twainapp::ReceiveImage(call, twainapp::XferMode::Native, Work + "\\first.bmp", &image));
    // Ends the transfer of the first of the two selected pictures; the second is never fetched, so
    // the session is closed with the acquisition unfinished.
    twainapp::EndTransfer(call);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // The application ends the session while the acquisition of the selection goes on.
    session.DisableSource(FALSE);
    session.CloseSource();
    session.PumpEvents(500);
    std::vector<MessageBoxRecord> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes[1].text : "");
    EXPECT_EQ(boxes[0].text, kDeleteOnClose);
    int files = 0;
    PictureOnCard(59, &files);
    EXPECT_EQ(files, 0) << "the marked picture and its thumbnail left the card";
    for (int n : {51, 53, 55, 57}) EXPECT_TRUE(PictureOnCard(n, &files)) << n << " stays";
    EXPECT_TRUE(StraySoundsStay());
    // One request for the image and one for the thumbnail: the acquired picture and the one still
    // waiting cause none.
    EXPECT_EQ(LogLines("FileDelete").size(), 2u);
    for (const char* name : {"AUT_0059.JPG", "THM_0059.JPG"}) EXPECT_TRUE(Exists(diskFolder + name)) << name;
}

// ---------------------------------------------------------------------------
// About
// ---------------------------------------------------------------------------

TEST_F(DeleteProfile, AboutClosesByOkOnlyWhenReleasedOverIt) {
    Enable();
    Click(window, kAboutButton);
    HWND about = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (about = FindWindowA("#32770", "About Lumet")) != nullptr; }, 10000));
    session.PumpEvents(300);
    RECT rect{};
    GetWindowRect(about, &rect);
    EXPECT_EQ(rect.right - rect.left, 326);
    EXPECT_EQ(rect.bottom - rect.top, 178);
    // The main window is disabled while the dialog is up, which makes it modal; the same check
    // after closing proves that it is given back.
    EXPECT_FALSE(IsWindowEnabled(window));
    ASSERT_TRUE(twainapp::BringToFront(about));
    session.PumpEvents(200);
    Screenshot(about, "about_dialog.png");
    Capture shown;
    ASSERT_TRUE(twainapp::CaptureClient(about, &shown));
    // Bitmap 1301 is OK at rest and 1300 is OK pressed, both drawn at 125, 125. Zero differing
    // pixels means an exact match.
    EXPECT_EQ(DifferingFromSkin(shown, 1301, 125, 125), 0) << "OK at rest";

    // Press on OK, move off, release outside: the normal look again, and the dialog stays.
    POINT ok{160, 136}, off{40, 20};
    // The mouse is moved in screen coordinates, so both points are converted from the dialog's
    // client area while it stays where it is.
    ClientToScreen(about, &ok);
    ClientToScreen(about, &off);
    auto moveTo = [&](POINT p) {
        INPUT move{};
        move.type = INPUT_MOUSE;
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        // Absolute mouse input runs from 0 to 65535 across the primary screen, and half the width
        // is added for rounding. On a screen 1024 wide, x = 1023 gives (1023 * 65535 + 512) / 1023
        // = 65535, the right edge.
        move.mi.dx = static_cast<LONG>((p.x * 65535 + w / 2) / (w - 1));
        move.mi.dy = static_cast<LONG>((p.y * 65535 + h / 2) / (h - 1));
        move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &move, sizeof move);
        session.PumpEvents(80);
    };
    // Press and release are separate, unlike in ClickAt, so that the pointer can move between
    // them; true releases and false presses.
    auto button = [&](bool up) {
        INPUT press{};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &press, sizeof press);
        session.PumpEvents(80);
    };
    moveTo(ok);
    button(false);
    Capture pressed;
    ASSERT_TRUE(twainapp::CaptureClient(about, &pressed));
    EXPECT_EQ(DifferingFromSkin(pressed, 1300, 125, 125), 0) << "OK pressed";
    moveTo(off);
    button(true);
    session.PumpEvents(200);
    ASSERT_TRUE(IsWindow(about)) << "a release off OK does not close";
    Capture released;
    ASSERT_TRUE(twainapp::CaptureClient(about, &released));
    EXPECT_EQ(DifferingFromSkin(released, 1301, 125, 125), 0) << "OK back at rest";

    // A press elsewhere and a release over OK closes it.
    button(false);
    moveTo(ok);
    button(true);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(about); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(window));

    // Enter, routed to the dialog, closes it on its release.
    Click(window, kAboutButton);
    ASSERT_TRUE(PumpUntil([&] { return (about = FindWindowA("#32770", "About Lumet")) != nullptr; }, 10000));
    ASSERT_TRUE(twainapp::BringToFront(about));
    session.PumpEvents(200);
    // Only the key's down half is sent, so the pressed look can be captured while the dialog waits
    // for the release.
    ASSERT_TRUE(twainapp::SendKey(VK_RETURN, false));
    session.PumpEvents(150);
    EXPECT_TRUE(IsWindow(about));
    Capture entered;
    ASSERT_TRUE(twainapp::CaptureClient(about, &entered));
    EXPECT_EQ(DifferingFromSkin(entered, 1300, 125, 125), 0) << "Enter presses OK";
    ASSERT_TRUE(twainapp::SendKey(VK_RETURN, true));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(about); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// ---------------------------------------------------------------------------
// A deletion that fails part-way (the emulator refuses the second delete)
// ---------------------------------------------------------------------------

TEST_F(DeleteProfile, FailingDeletionGivesString43EmptiesTheGalleryAndASecondExitCloses) {
    Enable();
    LoadCamera();
    MarkFirstAndThird();
    Click(window, kExitButton);
    std::vector<MessageBoxRecord> boxes = Boxes(800);
    // The question comes first and the failure second. The longer wait of 800 ms covers the
    // deletion that runs between the two.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kDeleteOnClose);
    EXPECT_EQ(boxes[1].text, kDeleteOnCloseFailed);
    ASSERT_TRUE(IsWindow(window)) << "the window stays";
    Screenshot(window, "delete_failed_empty_gallery.png");
    Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(window, &capture));
    for (int k : {0, 1, 4}) EXPECT_EQ(capture.At(CellCentre(k).x, CellCentre(k).y), RGB(0, 0, 0)) << "cell " << k;
    int files = 0;
    PictureOnCard(51, &files);
    EXPECT_EQ(files, 1) << "the image went, the thumbnail was refused";
    for (int n : {53, 55, 57, 59}) EXPECT_TRUE(PictureOnCard(n, &files)) << n;
    EXPECT_TRUE(StraySoundsStay());
    // The first request removed the image of 51 and the second, for its thumbnail, was refused.
    // The marked picture 55 was therefore never tried, and its two files are still there.
    EXPECT_EQ(LogLines("FileDelete").size(), 2u) << "nothing more after the failure";

    // Clicked without pumping, so that the close request reaches WaitForMessages. The first Exit
    // emptied the gallery and its marks with it, so this one has nothing to ask.
    ASSERT_TRUE(twainapp::ClickAt(window, kExitButton.x, kExitButton.y));
    const std::vector<TW_UINT16> messages = WaitForMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], MSG_CLOSEDSREQ);
    EXPECT_TRUE(TakeMessageBoxes().empty()) << "nothing is marked any more";
}

// ---------------------------------------------------------------------------
// Erase All
// ---------------------------------------------------------------------------

TEST_F(DeleteProfile, EraseAllOnTheCameraEmptiesTheCardInBatches) {
    Enable();
    LoadCamera();
    Click(window, CellCentre(0));
    Click(window, kEraseAllButton);
    std::vector<MessageBoxRecord> boxes = Boxes(1500);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kEraseQuestion);
    std::vector<std::string> batches = LogLines("EraseBatch");
    ASSERT_EQ(batches.size(), 2u);
    // The w4 values of the two batches are 5 and 2, which add up to 7, as many as the picture
    // numbers 51 to 57 checked below.
    EXPECT_NE(batches[0].find("w4=5"), std::string::npos) << batches[0];
    EXPECT_NE(batches[1].find("w4=2"), std::string::npos) << batches[1];
    for (int n = 51; n <= 57; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "AUT_%04d.JPG", n);
        EXPECT_FALSE(Exists(CardFile(name))) << name;
    }
    Screenshot(window, "erase_all_camera.png");
    Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(window, &capture));
    EXPECT_EQ(capture.At(CellCentre(0).x, CellCentre(0).y), RGB(0, 0, 0)) << "the gallery is empty";
    // The skin comparison tells where the focus is, because a focused button has a bitmap of its
    // own: 1210 is that of Exit, at 13, 386.
    EXPECT_EQ(DifferingFromSkin(capture, 1210, 13, 386), 0) << "the focus is on Exit";
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(DeleteProfile, EraseAllOnADiskGalleryDeletesItsFiles) {
    Enable();
    Click(window, kPcButton);
    HWND sources = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (sources = FindWindowA("#32770", "Choose One of the following.")) != nullptr; }));
    session.PumpEvents(300);
    Click(sources, POINT{70, 61});  // OK: the first, D:
    ASSERT_TRUE(CaptionIs("Lumet - D:")) << Caption(window);
    session.PumpEvents(500);
    const std::string folder = Work + "\\d\\RI97\\CTG_0001\\";
    // Checked beforehand, so that the missing file later on is the work of Erase All and not of an
    // incomplete folder.
    ASSERT_TRUE(Exists(folder + "AUT_0051.JPG"));
    // The log may already hold batches, so the count is taken before the erasing and compared
    // afterwards; equal counts mean that the camera got no request.
    const size_t batches = LogLines("EraseBatch").size();
    Click(window, CellCentre(0));
    Click(window, kEraseAllButton);
    std::vector<MessageBoxRecord> boxes = Boxes(800);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kEraseQuestion);
    for (const char* name : {"AUT_0051.JPG", "THM_0051.JPG", "AUT_0052.JPG", "THM_0052.JPG", "AUT_0053.JPG",
                             "THM_0053.JPG"})
        EXPECT_FALSE(Exists(folder + name)) << name;
    Screenshot(window, "erase_all_disk.png");
    EXPECT_EQ(LogLines("EraseBatch").size(), batches) << "the camera is not asked";
}

// ---------------------------------------------------------------------------
// The camera information dialog
// ---------------------------------------------------------------------------

TEST_F(DeleteProfile, CameraInformationShowsTheCameraAndSetsOwnerAndClock) {
    // The time zone is noted before the dialog opens and compared at the end. The text "(unset)"
    // stands for a missing variable, so that missing before and missing after compare as equal.
    const char* tzBefore = std::getenv("TZ");
    const std::string tz = tzBefore != nullptr ? tzBefore : "(unset)";
    const time_t probe = 1000000000;
    // Copied, because localtime returns a shared buffer that a later call overwrites; a kept
    // pointer would compare the second result with itself.
    const struct tm local = *std::localtime(&probe);
    Enable();
    Click(window, kCameraInfoButton);
    HWND profile = WaitForOwnedDialog();
    ASSERT_NE(profile, nullptr);
    session.PumpEvents(500);
    RECT main{}, rect{};
    GetWindowRect(window, &main);
    GetWindowRect(profile, &rect);
    EXPECT_EQ(rect.left - main.left, 23);
    EXPECT_EQ(rect.top - main.top, 82);
    EXPECT_EQ(rect.right - rect.left, 530);
    EXPECT_EQ(rect.bottom - rect.top, 308);
    EXPECT_FALSE(IsWindowEnabled(window));
    ASSERT_TRUE(twainapp::BringToFront(profile));
    session.PumpEvents(300);
    Screenshot(profile, "profile_dialog.png");

    // The fields: the owner and the camera's clock, 2001-05-03 00:00 on the locale's 12-hour
    // clock without leading zeros: 12 AM.
    HWND owner = GetDlgItem(profile, 103), year = GetDlgItem(profile, 104), month = GetDlgItem(profile, 105),
         day = GetDlgItem(profile, 106), hour = GetDlgItem(profile, 107), minute = GetDlgItem(profile, 108),
         amPm = GetDlgItem(profile, 109);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(Text(owner), "Owner");
    EXPECT_EQ(Text(year), "2001");
    // The month has no leading zero while the day and the minute have two digits, so the texts are
    // compared as shown and not as numbers.
    EXPECT_EQ(Text(month), "5");
    EXPECT_EQ(Text(day), "03");
    EXPECT_EQ(Text(hour), "12");
    EXPECT_EQ(Text(minute), "00");
    ASSERT_NE(amPm, nullptr) << "a 12-hour locale has the AM/PM list";
    EXPECT_EQ(SendMessageA(amPm, LB_GETCOUNT, 0, 0), 2);
    // Second edition: power and battery bitmaps, 94% giving level 9 (bitmap 1364).
    Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(profile, &capture));
    EXPECT_EQ(DifferingFromSkin(capture, 1361, 30, 140), 0) << "mains power";
    EXPECT_EQ(DifferingFromSkin(capture, 1364, 74, 146), 0) << "battery level 9";
    EXPECT_EQ(DifferingFromSkin(capture, 1358, 21, 257), 0) << "Close has the focus";
    int lettering = 0;  // the information lines in the second edition's colour
    for (int y = 240; y < 270; ++y)
        for (int x = 155; x < 520; ++x) lettering += capture.At(x, y) == RGB(0xB6, 0xB6, 0xAA) ? 1 : 0;
    // Text is checked by a number of pixels in its colour and not by an exact image, so small
    // differences in how the font is drawn do not matter.
    EXPECT_GT(lettering, 40);
    int white = 0;  // the battery text
    for (int y = 190; y < 205; ++y)
        for (int x = 74; x < 110; ++x) white += capture.At(x, y) == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 5);

    // A new owner and a year below the range: 1990 becomes 1996 when the focus moves on.
    AltKey('O');
    Type("brevik");
    AltKey('D');
    Type("1990");
    Key(VK_TAB);
    EXPECT_EQ(Text(year), "1996");
    EXPECT_EQ(Text(owner), "brevik");
    Screenshot(profile, "profile_dialog_edited.png");
    Click(profile, POINT{68, 240});  // Apply
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(profile); }, 10000));
    // The closed dialog does not prove that the log line is there yet, so the test waits for it
    // before reading its first entry.
    ASSERT_TRUE(PumpUntil([&] { return !LogLines("OWNER").empty(); }, 5000));
    EXPECT_NE(LogLines("OWNER")[0].find("OWNER \"brevik\""), std::string::npos);
    std::vector<std::string> clock = LogLines("CLOCK");
    ASSERT_EQ(clock.size(), 1u);
    // 1996-05-03 00:00 universal time; the running count is 0, so the adjustment is the time.
    EXPECT_NE(clock[0].find("adjust=831081600 running=0 time=831081600"), std::string::npos) << clock[0];
    EXPECT_TRUE(IsWindowEnabled(window));

    // The camera now holds them: opened again, the dialog shows them.
    Click(window, kCameraInfoButton);
    profile = WaitForOwnedDialog();
    ASSERT_NE(profile, nullptr);
    session.PumpEvents(500);
    EXPECT_EQ(Text(GetDlgItem(profile, 103)), "brevik");
    // The dialog is a new window, so the field handles of the first one are dead and are fetched
    // again.
    year = GetDlgItem(profile, 104);
    EXPECT_EQ(Text(year), "1996");
    // The minute timer's tick moves the shown clock on by a minute.
    PostMessageA(profile, WM_TIMER, 4, 0);
    session.PumpEvents(200);
    EXPECT_EQ(Text(GetDlgItem(profile, 108)), "01");
    // 2040 becomes 2035 on Enter in the field; Close then changes nothing on the camera.
    ASSERT_TRUE(twainapp::BringToFront(profile));
    session.PumpEvents(200);
    // Shift+Ctrl+Space draws the port's speed code as one white digit at 145, 255.
    Capture before;
    // Taken before the key chord, so that pixels which were white already are not counted as part
    // of the digit.
    ASSERT_TRUE(twainapp::CaptureClient(profile, &before));
    ASSERT_TRUE(twainapp::SendKey(VK_SHIFT, false));
    ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, false));
    ASSERT_TRUE(twainapp::PressKey(VK_SPACE));
    ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, true));
    ASSERT_TRUE(twainapp::SendKey(VK_SHIFT, true));
    session.PumpEvents(200);
    Capture diagnostic;
    ASSERT_TRUE(twainapp::CaptureClient(profile, &diagnostic));
    int digit = 0;
    for (int y = 255; y < 270; ++y)
        for (int x = 145; x < 154; ++x)
            digit += diagnostic.At(x, y) == RGB(255, 255, 255) && before.At(x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(digit, 3) << "the speed digit is drawn";
    Screenshot(profile, "profile_dialog_diagnostic.png");
    AltKey('D');
    Type("2040");
    session.PumpEvents(300);
    // Read before Enter corrects the year, so that a failing check can tell whether the typing or
    // the correction went wrong.
    std::string seen = Text(year);
    Screenshot(profile, "profile_dialog_2040.png");
    Key(VK_RETURN);
    EXPECT_EQ(Text(year), "2035") << Text(GetDlgItem(profile, 103)) << "|" << Text(GetDlgItem(profile, 105)) << "|"
                                  << Text(GetDlgItem(profile, 107)) << "|" << Text(GetDlgItem(profile, 108)) << " typed " << seen;
    Click(profile, POINT{68, 268});  // Close
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(profile); }, 10000));
    session.PumpEvents(300);
    // The single line is from the first Apply. The edited year 2035 was left by Close and never
    // reached the camera.
    EXPECT_EQ(LogLines("CLOCK").size(), 1u);
    EXPECT_TRUE(TakeMessageBoxes().empty());

    const char* tzAfter = std::getenv("TZ");
    EXPECT_EQ(tzAfter != nullptr ? tzAfter : "(unset)", tz) << "the host's time zone is untouched";
    const struct tm after = *std::localtime(&probe);
    EXPECT_EQ(after.tm_hour, local.tm_hour);
    EXPECT_EQ(after.tm_mday, local.tm_mday);
}

// Any edition, a camera whose clock is 2001-05-03 23:07 and whose card is 3 GiB, its gallery
// loaded: the dialog opens
// on Close without taking the activation, shows 11 with PM, the year whole in its field and the
// card's size; a year of 2040 applied becomes 2035 and reopens as 11 PM again.
TEST_F(DeleteProfile, CameraInformationOfAnEveningClockAndABigCard) {
    Enable();
    LoadCamera();  // the dialog then covers a picture of the gallery, which its background shows
    Click(window, kCameraInfoButton);
    HWND profile = WaitForOwnedDialog();
    ASSERT_NE(profile, nullptr);
    session.PumpEvents(500);
    HWND owner = GetDlgItem(profile, 103), year = GetDlgItem(profile, 104), hour = GetDlgItem(profile, 107),
         amPm = GetDlgItem(profile, 109);
    ASSERT_NE(amPm, nullptr) << "a 12-hour locale has the AM/PM list";
    EXPECT_NE(GetForegroundWindow(), profile) << "opened without being activated";
    EXPECT_NE(GetFocus(), owner) << "the owner field does not take the focus";
    // The two ends start out different, so a message that fills in neither of them fails the check
    // below instead of looking like an empty selection.
    DWORD from = 1, to = 0;
    SendMessageA(owner, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, to) << "nor is its text selected";
    // The edition is the name of the folder that holds the module: "C:/out/arden/module.ds" is cut
    // to "C:/out/arden" and then to "arden". It goes into the screenshot names and decides the
    // text colour below.
    const std::string edition = Module.substr(0, Module.find_last_of("/\\"));
    const std::string name = edition.substr(edition.find_last_of("/\\") + 1);
    ASSERT_TRUE(twainapp::BringToFront(profile));
    session.PumpEvents(300);
    Screenshot(profile, "profile_" + name + "_evening.png");
    EXPECT_NE(GetFocus(), owner) << "activated, the focus stays with Close";

    // The lambda captures by reference, so it reads the handles that profile, year, hour and amPm
    // hold at the time of the call. That lets it check the reopened dialog once they are assigned
    // again.
    auto checkEvening = [&](const char* wantYear) {
        EXPECT_EQ(Text(year), wantYear);
        EXPECT_EQ(Text(hour), "11");
        EXPECT_EQ(SendMessageA(amPm, LB_GETTOPINDEX, 0, 0), 1) << "the list shows PM";
        // The year's digits fit inside the field in the field's font.
        HDC dc = GetDC(year);
        // A new device context starts with the system font, so the field's own font is selected
        // for measuring and the old one put back before the release.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(year, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, wantYear, 4, &size);
        SelectObject(dc, old);
        ReleaseDC(year, dc);
        RECT room{};
        // EM_GETRECT gives the area the edit control draws its text in, which can be smaller than
        // the window, so the digits are measured against the space they really have.
        SendMessageA(year, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
        EXPECT_LE(size.cx, room.right - room.left) << "four digits in the year field";
        Capture capture;
        ASSERT_TRUE(twainapp::CaptureClient(profile, &capture));
        EXPECT_EQ(DifferingFromSkin(capture, 1358, 21, 257), 0) << "Close has the focus";
        EXPECT_EQ(DifferingFromSkin(capture, 1354, 21, 229), 0) << "Apply at rest";
        EXPECT_EQ(capture.At(331 + 29, 182 + 7), RGB(192, 192, 192)) << "the AM/PM list is light grey";
        // The edition named arden writes its information lines in its own colour, the others in
        // white; counting the wrong colour would find no size line.
        const COLORREF ink = name == "arden" ? RGB(0xB6, 0xB6, 0xAA) : RGB(255, 255, 255);
        int size3G = 0;  // the size line of the 3 GiB card
        for (int y = 255; y < 270; ++y)
            for (int x = 373; x < 520; ++x) size3G += capture.At(x, y) == ink ? 1 : 0;
        EXPECT_GT(size3G, 20) << "the size line is shown";
    };
    checkEvening("2001");

    AltKey('D');
    Type("2040");
    Key(VK_TAB);
    EXPECT_EQ(Text(year), "2035");
    Click(profile, POINT{68, 240});  // Apply
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(profile); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !LogLines("CLOCK").empty(); }, 5000));
    // 2035-05-03 23:07 universal time, the running count 0.
    EXPECT_NE(LogLines("CLOCK")[0].find("time=2061846420"), std::string::npos) << LogLines("CLOCK")[0];

    Click(window, kCameraInfoButton);
    profile = WaitForOwnedDialog();
    ASSERT_NE(profile, nullptr);
    session.PumpEvents(500);
    // These have to be assigned before the second check, because the lambda would otherwise ask
    // the destroyed fields of the first dialog.
    year = GetDlgItem(profile, 104);
    hour = GetDlgItem(profile, 107);
    amPm = GetDlgItem(profile, 109);
    ASSERT_TRUE(twainapp::BringToFront(profile));
    session.PumpEvents(300);
    Screenshot(profile, "profile_" + name + "_reopened.png");
    checkEvening("2035");
    Click(profile, POINT{68, 268});  // Close
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(profile); }, 10000));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// F1 in the dialog with no guide installed, the box read for a while before OK: one box, and one
// line of the debug log that says why.
TEST_F(DeleteProfile, CameraInformationShowsOneBoxForOneF1PressWithoutHelp) {
    Enable();
    Click(window, kCameraInfoButton);
    HWND profile = WaitForOwnedDialog();
    ASSERT_NE(profile, nullptr);
    session.PumpEvents(500);
    ASSERT_TRUE(twainapp::BringToFront(profile));
    session.PumpEvents(300);
    TakeMessageBoxes();
    // The box stays up for 400 ms before it is answered, which gives a second box for the same key
    // press time to appear. The wait of 1500 ms below is longer than that.
    twainapp::SetMessageBoxAnswerDelay(400);
    Key(VK_F1);
    std::vector<MessageBoxRecord> boxes = Boxes(1500);
    // The delay outlives the test if it is not put back, and boxes in later tests would be
    // answered late.
    twainapp::SetMessageBoxAnswerDelay(0);
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 tests for a beginning. The file name that follows in the
    // text is not compared.
    EXPECT_EQ(boxes[0].text.rfind("Help could not be shown. The user guide is the file ", 0), 0u) << boxes[0].text;
    std::ifstream log("c:\\twsrc.log", std::ios::binary);
    int helpLines = 0;
    for (std::string line; std::getline(log, line);) helpLines += line.rfind("Help: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(helpLines, 1);
    EXPECT_TRUE(IsWindow(profile)) << "the dialog stays";
}

// A silent camera: the port dialog opens; Cancel gives the window back as it was.
TEST_F(DeleteProfile, CameraInformationWithASilentCameraEndsInThePortDialog) {
    Enable();
    Click(window, kPcButton);
    HWND sources = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (sources = FindWindowA("#32770", "Choose One of the following.")) != nullptr; }));
    session.PumpEvents(300);
    Click(sources, POINT{70, 61});
    ASSERT_TRUE(CaptionIs("Lumet - D:"));
    Click(window, kCameraInfoButton);
    HWND port = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (port = FindWindowA("#32770", "Select Port")) != nullptr; }));
    session.PumpEvents(300);
    // The click goes to the button's own window, so its centre is taken from its own client area:
    // half the width and half the height.
    HWND cancel = GetDlgItem(port, IDCANCEL);
    RECT rect{};
    GetClientRect(cancel, &rect);
    Click(cancel, POINT{rect.right / 2, rect.bottom / 2});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(port); }, 10000));
    session.PumpEvents(500);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(Caption(window), "Lumet - D:");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // The disk gallery keeps its own storage: Erase All deletes its files on D:.
    Click(window, CellCentre(0));
    Click(window, kEraseAllButton);
    // The recorded boxes are not looked at here; the call gives the deletion time to finish and
    // clears the record.
    Boxes(800);
    EXPECT_FALSE(Exists(Work + "\\d\\RI97\\CTG_0001\\AUT_0051.JPG"));
    EXPECT_TRUE(LogLines("EraseBatch").empty());
}

}  // namespace

int main(int argc, char** argv) {
    // A result other than 0 ends the program with that code before any test runs. The arguments
    // are read after this call, which may change argc.
    if (int rc = manager::StartTests(&argc, argv, "ui_delete_profile_tests", "MODULE WORKDIR [gtest flags]", 2)) return rc;
    Module = argv[1];
    // The work folder is turned into a Windows path because the tests append backslash paths to
    // it; the module's path is used as it was given.
    Work = twainapp::WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
