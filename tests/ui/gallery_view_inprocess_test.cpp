// The gallery view and the buttons in the main window, in-process through DS_Entry, on a
// generated card loaded from a disk folder: the cells on screen (PNG artefacts), real keys and
// clicks, the Tab cycles, the focus rules and the mouse rules of the buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../../pictures/dither.h"
#include "../../ui/gallery_load_win32.h"
#include "cardgen.h"
#include "file_dialog.h"
#include "../../ui/buttons.h"
#include "../../ui/sound.h"
#include "frame_win32.h"
#include "gallery_view.h"
#include "companion.h"
#include "sound_win32.h"
#include "twain_app.h"
#include "ui_win32.h"
#include "window_tools.h"
#include "../support/inprocess_helpers.h"
#include "../support/window_fixture.h"

namespace {

using twainapp::Capture;
using twainapp::TakeMessageBoxes;

// Only the command is kept of a help call. The tests look at how many calls came and at this
// value, so the window, file and data arguments are dropped.
struct HelpRequest {
    UINT command;
};
// Shared by all tests of the process. SetUp empties it, so a count in a test covers only that
// test's own requests.
std::vector<HelpRequest> helpRequests;

// Stands in for WinHelp through HelpCall. It returns TRUE so that the caller takes the help as
// shown, while no help viewer opens and takes the foreground from the window under test.
BOOL WINAPI RecordHelp(HWND, LPCSTR, UINT command, ULONG_PTR) {
    helpRequests.push_back({command});
    return TRUE;
}

// A folder of the temporary folder with a generated first gallery of `count` pictures.
std::string CardWith(int count) {
    // GetTempPathA ends its result with a backslash, so the folder name below is appended without
    // a separator.
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The count is part of the name, so cards of different sizes never mix their files; every test
    // that asks for ten pictures uses the same folder, lmtview10.
    const std::string root = std::string(temp) + "lmtview" + std::to_string(count);
    // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. If the
    // writing fails, the root is returned all the same and the picture count check in LoadCard
    // reports it too.
    EXPECT_TRUE(cardgen::WriteFirstGallery(root, count, 0, "Lumet 100")) << root;
    return root;
}

// A colour as the source's window shows it through `palette` (on a palette display).
COLORREF Shown(COLORREF colour, HPALETTE palette = ModuleUi.WindowPalette) {
    if (!ModuleUi.PaletteDisplay) return colour;
    // The cache lives as long as the process and is keyed by palette and colour together, since
    // the same colour may be shown differently through another palette. The pixel loops ask for
    // thousands of colours, and each pair is worked out once.
    static std::map<std::pair<HPALETTE, COLORREF>, COLORREF> shown;
    auto found = shown.find({palette, colour});
    if (found == shown.end()) found = shown.emplace(std::pair{palette, colour}, ShownColour(SourceDialog, palette, colour)).first;
    return found->second;
}

// A skin bitmap's pixel as the window shows it.
COLORREF ShownSkinPixel(UINT id, int x, int y) { return Shown(SkinPixel(id, x, y)); }

// Pixel i, j (top row 0) of a rotation buffer as the screen shows it: 24-bit colours, or on a
// palette display cube palette indices drawn through the thumbnail palette.
COLORREF BufferPixel(const PictureRecord& picture, int rotation, int i, int j) {
    // Odd rotations are quarter turns, so their buffers are 60 wide and 80 high instead of 80 by
    // 60.
    const bool portrait = rotation % 2 == 1;
    const int width = portrait ? 60 : 80, height = portrait ? 80 : 60;
    if (ModuleUi.PaletteDisplay) {
        // Bitmap rows are padded to a multiple of four bytes. At one byte a pixel 80 and 60 are
        // multiples already, so the stride equals the width.
        const int stride = (width + 3) / 4 * 4;
        // The rows are stored bottom up, so the top row comes last: in a landscape buffer row 0
        // starts at (60 - 1 - 0) * 80 = byte 4720.
        const PaletteColour c = CubePaletteColour(picture.thumbnails[rotation][(height - 1 - j) * stride + i]);
        return Shown(RGB(c.red, c.green, c.blue), ModuleUi.ThumbnailPalette);
    }
    // Three bytes a pixel give 240 bytes for a landscape row and 180 for a portrait one; both
    // divide by four, so no padding is added.
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint8_t* p = picture.thumbnails[rotation] + (height - 1 - j) * stride + i * 3;
    // A 24-bit bitmap stores blue, green, red, so the bytes are taken in reverse for RGB.
    return RGB(p[2], p[1], p[0]);
}

// A hatch pixel over a thumbnail pixel: ORed colours, or on a palette display the hatch's own colour.
COLORREF Hatched(COLORREF thumbnail, COLORREF hatch) {
    // Meant for hatch pixels that are not black. Black ORed with a thumbnail leaves the thumbnail
    // as it is, and the callers skip those pixels.
    return ModuleUi.PaletteDisplay ? Shown(hatch) : (thumbnail | hatch);
}

// Compares a rectangle of the window with the top-left part of a skin bitmap, pixel by pixel. 0
// means an exact match, so a single wrong pixel is enough to fail a test that expects 0.
int DifferingPixels(const Capture& capture, UINT id, int x, int y, int width, int height) {
    int differing = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (capture.At(x + i, y + j) != ShownSkinPixel(id, i, j)) ++differing;
    return differing;
}

// Pixels of a rectangle in one colour.
int PixelsOf(const Capture& capture, COLORREF colour, int left, int top, int right, int bottom) {
    // The right and bottom edges are excluded, so left 14 to right 17 covers three columns.
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (capture.At(x, y) == colour) ++n;
    return n;
}

// Real pointer input at a client point of `window`.
bool MouseTo(HWND window, int x, int y) {
    // SendInput wants screen positions, so the client point is converted first. This uses the
    // window's present place; a window moved afterwards would be missed.
    POINT point{x, y};
    if (!ClientToScreen(window, &point)) return false;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute pointer positions run from 0 to 65535 across the primary screen. Adding half the
    // width brings the division nearer to the wanted pixel, and dividing by width - 1 maps the
    // last pixel to the end of the range: at width 1024, x = 1023 gives (1023 * 65535 + 512) /
    // 1023 = 65535.
    move.mi.dx = static_cast<LONG>((point.x * 65535 + width / 2) / (width - 1));
    move.mi.dy = static_cast<LONG>((point.y * 65535 + height / 2) / (height - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &move, sizeof move) == 1;
}
// The event carries no position and acts wherever the pointer is, so MouseTo has to come first.
// Every press needs its release, or the button stays down for the following input.
bool MouseButton(bool up) {
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    return SendInput(1, &press, sizeof press) == 1;
}

// Opens the source afresh for each test and closes it afterwards. Keys, Press, Tab and Click send
// real input, which needs the window in front; ClickWith sends the mouse messages straight to the
// window. Each of them pumps messages before it returns, so the state can be read at once.
class GalleryWindow : public SourceWindowTest {
protected:
    static std::string HelpFile() { return std::string(SourceFolder) + "\\LMT_32.hlp"; }

    void SetUp() override {
        // Set before the source opens, so that no help call can reach the real WinHelp.
        HelpCall = RecordHelp;
        helpRequests.clear();
        OpenAndEnable("LmtViewTestApp", FALSE);
        // A failed ASSERT inside OpenAndEnable leaves only that function. Without this check SetUp
        // would go on without an open window.
        if (HasFatalFailure()) return;
        // An installed help file, so that Help goes to (the recorded) WinHelp.
        const std::string folder = SourceFolder;
        // CreateDirectoryA makes one level at a time, so the parent comes first. The results are
        // ignored because the folders may exist already; a real failure shows when the file is
        // created.
        CreateDirectoryA(folder.substr(0, folder.find_last_of('\\')).c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        // An empty file is enough, because RecordHelp never opens it.
        HANDLE help = CreateFileA(HelpFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(help, INVALID_HANDLE_VALUE);
        CloseHandle(help);
        // The modifier state is a global of the process, so a key left down by an earlier test
        // must not turn this test's clicks into Ctrl or Shift clicks.
        ModifierKeys = 0;
        // Drops the boxes recorded while the source opened, so that a test sees only its own.
        TakeMessageBoxes();
    }

    void TearDown() override {
        DeleteFileA(HelpFile().c_str());
        // Some tests set SoundTimer to 1 by hand with no timer behind it. It is cleared before the
        // source closes, also when such a test stopped early, so that closing does not find a memo
        // playing.
        SoundTimer = 0;
        CompanionAttached = 0;
        // The source may never have opened if SetUp failed, so it is closed only when its state
        // says it is open.
        if (SourceState != kStateClosed) Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        DestroyWindow(app);
        // Lets the messages left by closing run before the checks below look at the globals.
        Pump(50);
        EXPECT_EQ(Dialog, nullptr);
        EXPECT_EQ(SoundMemo.owner, -1) << "the sound-memo list goes with the window";
        TakeMessageBoxes();
    }

    // Loads the gallery of a generated card from the disk and lets the window paint it.
    void LoadCard(int count) {
        const std::string root = CardWith(count);
        StorageMode = 0;
        Dialog->SourceFlags = 0;
        // The catalogue folder is RI97 below the card's root. The size limit cuts an overlong path
        // instead of writing past CatalogRoot.
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", root.c_str());
        LoadGallery();
        // Thumbnails are loaded as their cells are drawn, so the painting has to happen before a
        // test reads a thumbnail or its loaded flag.
        Pump(400);
        ASSERT_EQ(Dialog->PictureCount, count);
    }

    // Sends the events in order; the second value of a pair is true for a release. A key not
    // released here stays down for the next call, which the Ctrl and Enter tests use, so its
    // release must follow in a later call.
    void Keys(std::initializer_list<std::pair<WORD, bool>> keys) {
        // Input goes to the window in front, so the source's window is brought there first.
        ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
        Pump(30);
        for (auto [key, up] : keys) {
            ASSERT_TRUE(twainapp::SendKey(key, up));
            // Each event is handled before the next is sent, so a modifier has taken effect when
            // the key that depends on it arrives.
            Pump(30);
        }
        Pump(60);
    }
    void Press(WORD key) { Keys({{key, false}, {key, true}}); }
    void Tab(bool backwards = false) {
        // Shift goes down before Tab and up after it, so that both Tab events arrive with Shift
        // held.
        if (backwards) Keys({{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}});
        else Press(VK_TAB);
    }

    // A real click at a client point of the main window.
    void Click(int x, int y) {
        ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
        ASSERT_TRUE(MouseTo(SourceDialog, x, y));
        // The pointer move is handled first, so that hover and press handling see the pointer at
        // its new place.
        Pump(30);
        ASSERT_TRUE(MouseButton(false));
        Pump(30);
        ASSERT_TRUE(MouseButton(true));
        Pump(60);
    }

    // A click whose messages carry `keys` besides the left button.
    void ClickWith(WPARAM keys, int x, int y) {
        // SendMessageA returns only when the window has handled the message, so neither the
        // foreground nor the pointer's place matters. The release carries no MK_LBUTTON, since the
        // button is up by then.
        SendMessageA(SourceDialog, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
        SendMessageA(SourceDialog, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
        Pump(30);
    }

    Capture CaptureWindow(const char* artefact) {
        // Outstanding painting is finished first; a capture taken at once could still show the
        // former look.
        Pump(150);
        Capture capture;
        EXPECT_TRUE(twainapp::CaptureClient(SourceDialog, &capture));
        if (artefact != nullptr) twainapp::WritePng(twainapp::ArtefactPath(std::string(artefact) + ".png"), capture);
        return capture;
    }

    // The centre of a button's rectangle.
    POINT ButtonPoint(int16_t button) const {
        // Button rectangles are in client coordinates of the main window, so the point can go to
        // Click as it is.
        const ButtonDefinition& b = MainButtonDefinitions[button];
        return POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
};

// The page has three columns and three rows. Ten pictures need four rows, so the last page starts
// at row 1, its first cell holds picture 1 * 3 = 3, and the seven pictures 3 to 9 leave cells 7
// and 8 empty.
TEST_F(GalleryWindow, TenPicturesOpenOnTheLastPageWithFrameTextsAndThumbnails) {
    LoadCard(10);
    EXPECT_EQ(Dialog->TopRow, 1);
    EXPECT_EQ(Dialog->LastTopRow, 1);
    EXPECT_EQ(Dialog->CurrentPicture, 3);
    EXPECT_EQ(Dialog->FocusedButton, kFocusGallery);
    for (int i = 3; i < 10; ++i) EXPECT_EQ(Dialog->Pictures[i].thumbnailLoaded, 1) << "drawn cells load " << i;
    EXPECT_EQ(Dialog->Pictures[0].thumbnailLoaded, 0) << "cells off the page wait";
    EXPECT_STREQ(Dialog->Pictures[3].modelName, "Lumet 100");
    const Capture capture = CaptureWindow("gallery_loaded");

    // Cell 0 holds picture 3, selected and current: dark background, the thumbnail, the solid frame.
    const CellPoint selected = CellCorner(0);
    // The point (3, 50) lies left of the frame and the thumbnail, so it shows the cell's bare
    // background.
    EXPECT_EQ(capture.At(selected.x + 3, selected.y + 50), ShownSkinPixel(1156, 3, 50));
    // Guards the check above: if both backgrounds had the same colour here, the check could not
    // tell a selected cell from a plain one.
    EXPECT_NE(SkinPixel(1156, 3, 50), SkinPixel(1157, 3, 50));
    int matching = 0;
    // Samples every fifth pixel: 12 rows of 16 points, 192 in all. More than 150 must match.
    for (int j = 2; j < 58; j += 5)
        for (int i = 2; i < 78; i += 5)
            if (capture.At(selected.x + 19 + i, selected.y + 25 + j) == BufferPixel(Dialog->Pictures[3], 0, i, j))
                ++matching;
    EXPECT_GT(matching, 150) << "the thumbnail's pixels";
    // The strip is three columns by 50 rows. Two solid columns give 100 blue pixels and pass the
    // limit of 80; a single column gives 50 at most and fails.
    EXPECT_GT(PixelsOf(capture, RGB(0, 0, 255), selected.x + 14, selected.y + 30, selected.x + 17, selected.y + 80),
              2 * 40)
        << "a solid frame two pixels wide on the left";
    EXPECT_GT(PixelsOf(capture, RGB(255, 255, 255), selected.x + 9, selected.y + 9, selected.x + 30, selected.y + 24),
              3)
        << "the white number of a selected picture";

    // Cell 1 holds picture 4: black, grey texts, no frame.
    const CellPoint plain = CellCorner(1);
    EXPECT_EQ(capture.At(plain.x + 3, plain.y + 50), ShownSkinPixel(1157, 3, 50));
    // No frame around the thumbnail (whose own pixels may hold the blue on a palette display).
    EXPECT_EQ(PixelsOf(capture, RGB(0, 0, 255), plain.x, plain.y, plain.x + 118, plain.y + 116) -
                  PixelsOf(capture, RGB(0, 0, 255), plain.x + 19, plain.y + 25, plain.x + 99, plain.y + 85),
              0);
    EXPECT_GT(PixelsOf(capture, RGB(128, 128, 128), plain.x + 9, plain.y + 9, plain.x + 30, plain.y + 24), 3);
    EXPECT_GT(PixelsOf(capture, RGB(128, 128, 128), plain.x + 24, plain.y + 99, plain.x + 110, plain.y + 116), 10)
        << "the date and time";
    // Cells 7 and 8 are empty.
    int empty = 0;
    // The grid starts at (164, 42) and its cells are 118 by 116. The third row thus starts at 42 +
    // 2 * 116 = 274 and the second column at 164 + 118 = 282, and the right edge is 164 + 3 * 118
    // = 518. Bitmap 1285 is the empty grid, hence the subtraction of its origin.
    for (int y = 274; y < 390; ++y)
        for (int x = 283; x < 518; ++x) empty += capture.At(x, y) != ShownSkinPixel(1285, x - 164, y - 42);
    EXPECT_EQ(empty, 0) << "the empty grid";
    // A disk source: the PC button's red letters, the Camera button's black ones.
    const ButtonDefinition& pc = MainButtonDefinitions[kButtonPC];
    const ButtonDefinition& camera = MainButtonDefinitions[kButtonCamera];
    EXPECT_EQ(DifferingPixels(capture, 1274, pc.left, pc.top, pc.right - pc.left, pc.bottom - pc.top), 0);
    EXPECT_EQ(DifferingPixels(capture, 1265, camera.left, camera.top, camera.right - camera.left,
                              camera.bottom - camera.top),
              0);
    // The header line names the current picture in white.
    int name = 0, model = 0;
    for (int y = 25; y < 39; ++y)
        for (int x = 218; x < 320; ++x) {
            // The header bitmap lies at (142, 25). A white pixel counts only where the bitmap
            // itself is not white, so the count holds text and not background. The model name is
            // looked for 182 pixels further right.
            name += capture.At(x, y) == RGB(255, 255, 255) && SkinPixel(1158, x - 142, y - 25) != RGB(255, 255, 255);
            model += capture.At(x + 182, y) == RGB(255, 255, 255) &&
                     SkinPixel(1158, x + 182 - 142, y - 25) != RGB(255, 255, 255);
        }
    EXPECT_GT(name, 10) << "the file name";
    EXPECT_GT(model, 10) << "the model name";
}

// On a palette display each thumbnail is the portable ordered dither of its decoded picture,
// and its cell shows every dithered index through the thumbnail palette.
TEST_F(GalleryWindow, APaletteDisplayShowsThumbnailsAsTheDitherOfTheirPictures) {
    if (ScreenBits() > 8) GTEST_SKIP() << "for a palette display; this screen has " << ScreenBits() << " bits";
    LoadCard(10);
    ASSERT_TRUE(ModuleUi.PaletteDisplay);
    EXPECT_EQ(Dialog->LandscapeHeader.biBitCount, 8);
    // One byte a pixel without padding: 80 * 60 = 4800.
    EXPECT_EQ(Dialog->LandscapeHeader.biSizeImage, 4800u);
    // The working file "TMP" holds the last thumbnail decoded: picture 9's, the page's last.
    ASSERT_EQ(Dialog->Pictures[9].thumbnailLoaded, 1);
    std::ifstream file(ModuleUi.WorkingFiles[kWorkingTmp], std::ios::binary);
    const std::vector<uint8_t> decoded{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A bitmap file starts with a 14-byte file header and a 40-byte info header, 54 in all; the
    // pixels take 80 * 60 * 3 = 14400 bytes. The size is checked before the headers and pixels are
    // read from the buffer.
    ASSERT_GE(decoded.size(), 54u + 14400u);
    BmpInfoHeader source{};
    // The info header follows the 14-byte file header. It is copied out because that offset is not
    // aligned for its 32-bit fields.
    std::memcpy(&source, decoded.data() + 14, sizeof source);
    ASSERT_EQ(source.biBitCount, 24);
    ASSERT_EQ(source.biWidth, 80);
    std::vector<uint8_t> table(kDitherTableSize);
    BuildDitherTable(table.data());
    std::vector<uint8_t> dithered(4800);
    DitherRows(table.data(), decoded.data() + 54, dithered.data(), source, Dialog->LandscapeHeader);
    EXPECT_EQ(std::memcmp(dithered.data(), Dialog->Pictures[9].thumbnails[0], 4800), 0)
        << "the thumbnail is the portable dither of its picture";

    const Capture capture = CaptureWindow("gallery_dithered");
    // The page starts at picture 3, so picture 9 is in cell 6.
    const CellPoint cell = CellCorner(9 - 3);
    int differing = 0;
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 80; ++i)
            differing += capture.At(cell.x + 19 + i, cell.y + 25 + j) != BufferPixel(Dialog->Pictures[9], 0, i, j);
    EXPECT_EQ(differing, 0) << "every pixel of the cell is its dithered index through the thumbnail palette";
}

TEST_F(GalleryWindow, ArrowsAndPageKeysMoveScrollAndClampByRealKeys) {
    LoadCard(10);
    // A row holds three pictures, so Down adds three: 3, 6, 9. Picture 9 is alone in the last row,
    // and the third Down has nowhere to go.
    Press(VK_DOWN);
    EXPECT_EQ(Dialog->CurrentPicture, 6);
    Press(VK_DOWN);
    EXPECT_EQ(Dialog->CurrentPicture, 9);
    Press(VK_DOWN);
    EXPECT_EQ(Dialog->CurrentPicture, 9) << "Line Down is disabled on the last row: a beep";
    Press(VK_RIGHT);
    EXPECT_EQ(Dialog->CurrentPicture, 9);
    // From top row 1 a whole page up would pass the start, so the view stops at row 0 and its
    // first picture becomes current.
    Press(VK_PRIOR);
    EXPECT_EQ(Dialog->CurrentPicture, 0);
    EXPECT_EQ(Dialog->TopRow, 0);
    Press(VK_LEFT);
    EXPECT_EQ(Dialog->CurrentPicture, 0);
    Press(VK_END);
    EXPECT_EQ(Dialog->CurrentPicture, 3) << "the last page's first picture";
    EXPECT_EQ(Dialog->TopRow, 1);
    // Up goes from picture 3 to 0, which scrolls the view to row 0; Right then makes picture 1
    // current.
    Press(VK_UP);
    Press(VK_RIGHT);
    EXPECT_EQ(Dialog->CurrentPicture, 1);
    EXPECT_EQ(Dialog->TopRow, 0);
    Press(VK_HOME);
    EXPECT_EQ(Dialog->CurrentPicture, 1) << "Top is disabled on the first page: a beep";
    // Plain moves carry the selection along, so exactly one picture is selected after all of them.
    int selected = 0;
    for (int i = 0; i < 10; ++i) selected += Dialog->Pictures[i].selected ? 1 : 0;
    EXPECT_EQ(selected, 1);
    // The first page after the scroll: picture 1 (index 0) in cell 0, the selected index 1 in cell 1.
    const Capture capture = CaptureWindow("gallery_first_page");
    EXPECT_EQ(capture.At(CellCorner(0).x + 3, CellCorner(0).y + 50), ShownSkinPixel(1157, 3, 50));
    EXPECT_EQ(capture.At(CellCorner(1).x + 3, CellCorner(1).y + 50), ShownSkinPixel(1156, 3, 50));
}

TEST_F(GalleryWindow, CtrlArrowsWidenTheSpanAndCtrlSpaceTogglesTheCurrentPicture) {
    LoadCard(10);
    // Ctrl stays down after this call and is released only at the end of the third one, so the two
    // Space presses below are Ctrl+Space.
    Keys({{VK_CONTROL, false}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_RIGHT, false}, {VK_RIGHT, true}});
    EXPECT_EQ(Dialog->CurrentPicture, 5);
    EXPECT_EQ(Dialog->SelFirst, 3);
    // SelEnd is one past the last picture: a span from 3 to 5 is stored as 3 and 6. The span grows
    // without selecting the pictures in it.
    EXPECT_EQ(Dialog->SelEnd, 6);
    EXPECT_FALSE(Dialog->Pictures[4].selected != 0) << "passed over";
    EXPECT_FALSE(Dialog->Pictures[5].selected != 0);
    Keys({{VK_SPACE, false}, {VK_SPACE, true}});
    EXPECT_TRUE(Dialog->Pictures[5].selected != 0) << "Ctrl+Space selects";
    Keys({{VK_SPACE, false}, {VK_SPACE, true}, {VK_CONTROL, true}});
    EXPECT_FALSE(Dialog->Pictures[5].selected != 0) << "and deselects";
    Press(VK_SPACE);
    EXPECT_FALSE(Dialog->Pictures[5].selected != 0) << "Space alone does nothing";
    EXPECT_TRUE(Dialog->Pictures[3].selected != 0);
}

TEST_F(GalleryWindow, AClickOnAPictureGivesTheGalleryTheArrowKeys) {
    LoadCard(10);
    // From a button with the focus, whichever: the source pair, where Left and Right move between
    // Camera and PC, and Help.
    // The last click also activates the window: the application's window is in front before it.
    for (int16_t focused : {kButtonCamera, kButtonPC, kButtonHelp}) {
        SCOPED_TRACE(focused);
        SetButtonFocus(focused);
        // Each round clicks the same cell. Two clicks within the double-click time would make a
        // double click, and that starts an acquisition.
        Pump(GetDoubleClickTime() + 50);  // no double click
        const CellPoint cell = CellCorner(4);  // picture 7
        if (focused == kButtonHelp) {
            // Click would bring the source's window to the front itself, so this case sends its
            // own events: the press has to activate the window and select the picture at once.
            ASSERT_TRUE(twainapp::BringToFront(app));
            Pump(60);
            ASSERT_TRUE(MouseTo(SourceDialog, cell.x + 50, cell.y + 50));
            Pump(30);
            ASSERT_TRUE(MouseButton(false));
            Pump(30);
            ASSERT_TRUE(MouseButton(true));
            Pump(60);
        } else {
            Click(cell.x + 50, cell.y + 50);
        }
        ASSERT_EQ(Dialog->CurrentPicture, 7);
        EXPECT_EQ(Dialog->FocusedButton, kFocusGallery);
        // The keys go from 7 to 8, back over 7 to 6, and up one row to 3. With the focus still on
        // a button the arrows would not move the pictures this way.
        Press(VK_RIGHT);
        EXPECT_EQ(Dialog->CurrentPicture, 8) << "Right moves to the next picture";
        Press(VK_LEFT);
        Press(VK_LEFT);
        EXPECT_EQ(Dialog->CurrentPicture, 6);
        Press(VK_UP);
        EXPECT_EQ(Dialog->CurrentPicture, 3);
        EXPECT_EQ(Dialog->FocusedButton, kFocusGallery);
    }
}

TEST_F(GalleryWindow, ClicksSelectShiftClicksSpanAndCtrlClicksToggle) {
    LoadCard(10);
    const CellPoint c4 = CellCorner(4);  // picture 7
    Click(c4.x + 50, c4.y + 50);
    EXPECT_EQ(Dialog->CurrentPicture, 7);
    EXPECT_EQ(Dialog->FocusedButton, kFocusGallery);
    // Wine's X11 driver takes the modifier state of a pointer event from the X server, which never
    // saw keys sent as input; the clicks with Shift and Ctrl therefore carry their key flags directly.
    ClickWith(MK_SHIFT, CellCorner(0).x + 50, CellCorner(0).y + 50);  // picture 3
    EXPECT_EQ(Dialog->SelFirst, 3);
    EXPECT_EQ(Dialog->SelEnd, 8);
    int selected = 0;
    for (int i = 0; i < 10; ++i) selected += Dialog->Pictures[i].selected ? 1 : 0;
    EXPECT_EQ(selected, 5);
    ClickWith(MK_CONTROL, CellCorner(2).x + 50, CellCorner(2).y + 50);  // picture 5 out
    EXPECT_FALSE(Dialog->Pictures[5].selected != 0);
    // A click on the border between cells 0 and 1 takes the left one.
    Click(CellCorner(1).x, CellCorner(1).y + 50);
    EXPECT_EQ(Dialog->CurrentPicture, 3);
    // Empty cells are not hit.
    Click(CellCorner(8).x + 50, CellCorner(8).y + 50);
    EXPECT_EQ(Dialog->CurrentPicture, 3);
}

TEST_F(GalleryWindow, MarkHatchesTheSelectedCellsByOrAndRotateTurnsTheThumbnail) {
    LoadCard(10);
    Click(CellCorner(1).x + 50, CellCorner(1).y + 50);  // picture 4
    ASSERT_EQ(Dialog->CurrentPicture, 4);
    const POINT mark = ButtonPoint(kButtonMark);
    Click(mark.x, mark.y);
    EXPECT_EQ(Dialog->Pictures[4].markedForDeletion, 1);
    EXPECT_EQ(Dialog->MarkCancelLook, 1u);
    EXPECT_FALSE(Dialog->MainButtons[kButtonAcquire].enabled) << "nothing to acquire that is not marked";
    Capture capture = CaptureWindow("gallery_marked");
    const CellPoint cell = CellCorner(1);
    int ored = 0, hatched = 0;
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 80; ++i) {
            const COLORREF hatch = SkinPixel(1289, i, j);
            // A black hatch pixel leaves the thumbnail unchanged under OR and would match with or
            // without the hatch, so it is not counted.
            if (hatch == RGB(0, 0, 0)) continue;
            ++hatched;
            const COLORREF thumb = BufferPixel(Dialog->Pictures[4], 0, i, j);
            if (capture.At(cell.x + 19 + i, cell.y + 25 + j) == Hatched(thumb, hatch)) ++ored;
        }
    // Without enough hatch pixels the share tested below would prove nothing: with none at all,
    // the comparison could not show that a hatch was drawn.
    ASSERT_GT(hatched, 100);
    EXPECT_GT(ored, hatched * 9 / 10) << "the hatch is combined with the thumbnail by OR";
    EXPECT_TRUE(DifferingPixels(capture, 1282, MainButtonDefinitions[kButtonMark].left,
                                MainButtonDefinitions[kButtonMark].top, 28, 26) == 0)
        << "the Mark button shows its focused Cancel look";

    Click(mark.x, mark.y);  // Cancel unmarks
    EXPECT_EQ(Dialog->Pictures[4].markedForDeletion, 0);
    EXPECT_EQ(Dialog->MarkCancelLook, 0u);

    const POINT rotate = ButtonPoint(kButtonRotate);
    Click(rotate.x, rotate.y);
    EXPECT_EQ(Dialog->Pictures[4].rotation, 1);
    EXPECT_EQ(Dialog->FocusedButton, kButtonRotate);
    capture = CaptureWindow("gallery_rotated");
    // The picture's top-left pixel lands at the portrait thumbnail's top-right.
    EXPECT_EQ(capture.At(cell.x + 29 + 59, cell.y + 15), BufferPixel(Dialog->Pictures[4], 0, 0, 0));
    EXPECT_EQ(capture.At(cell.x + 29 + 59, cell.y + 15), BufferPixel(Dialog->Pictures[4], 1, 59, 0));
    // The button has the focus: the frame is dotted, around the portrait thumbnail.
    const int blue = PixelsOf(capture, RGB(0, 0, 255), cell.x + 25, cell.y + 20, cell.x + 26, cell.y + 90);
    EXPECT_GT(blue, 15);
    EXPECT_LT(blue, 55) << "dotted";

    // Marked while turned: the portrait hatch over the portrait thumbnail.
    Click(mark.x, mark.y);
    ASSERT_EQ(Dialog->Pictures[4].markedForDeletion, 1);
    capture = CaptureWindow("gallery_rotated_marked");
    // Both counters start again, because the portrait pass uses another hatch bitmap and the
    // turned buffer.
    ored = hatched = 0;
    for (int j = 0; j < 80; ++j)
        for (int i = 0; i < 60; ++i) {
            const COLORREF hatch = SkinPixel(1288, i, j);
            if (hatch == RGB(0, 0, 0)) continue;
            ++hatched;
            const COLORREF thumb = BufferPixel(Dialog->Pictures[4], 1, i, j);
            if (capture.At(cell.x + 29 + i, cell.y + 15 + j) == Hatched(thumb, hatch)) ++ored;
        }
    ASSERT_GT(hatched, 100);
    EXPECT_GT(ored, hatched * 9 / 10);
}

TEST_F(GalleryWindow, TabCyclesThroughTheEnabledButtonsAndTheGallery) {
    Pump(200);
    // Sets the starting point directly. The fifth Tab comes back to Exit, which shows that the
    // cycle is closed. Camera and PC count as one stop, and the disabled picture buttons are
    // passed over.
    Dialog->FocusedButton = kButtonExit;
    std::vector<int16_t> seen;
    for (int i = 0; i < 5; ++i) {
        Tab();
        seen.push_back(Dialog->FocusedButton);
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{kButtonHelp, kButtonAbout, kButtonCameraInfo, kButtonCamera, kButtonExit}));

    // Loading gives the gallery the focus, so the forward run starts there and ends on Page Up.
    // The backward run below starts from Page Up, retraces the stops to the gallery and goes on
    // through the buttons before it.
    LoadCard(10);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        Tab();
        seen.push_back(Dialog->FocusedButton);
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{kButtonRotate, kButtonMark, kButtonTop, kButtonPageUp}));
    seen.clear();
    for (int i = 0; i < 7; ++i) {
        Tab(true);
        seen.push_back(Dialog->FocusedButton);
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{kButtonTop, kButtonMark, kButtonRotate, kFocusGallery, kButtonExit,
                                          kButtonEraseAll, kButtonAcquire}));
    const Capture capture = CaptureWindow(nullptr);
    const ButtonDefinition& acquire = MainButtonDefinitions[kButtonAcquire];
    EXPECT_EQ(DifferingPixels(capture, acquire.focused, acquire.left, acquire.top, acquire.right - acquire.left,
                              acquire.bottom - acquire.top),
              0)
        << "the focused look";
}

TEST_F(GalleryWindow, CameraInfoTabsToTheRememberedSourceButtonAndLeftRightMoveBetweenThem) {
    Pump(200);
    Dialog->FocusedButton = kButtonCamera;
    Press(VK_RIGHT);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPC);
    EXPECT_EQ(Dialog->SourcePairFocus, 1u);
    // Tab from Camera Info must land on the member of the pair used last, here PC, and not always
    // on Camera.
    Dialog->FocusedButton = kButtonCameraInfo;
    Tab();
    EXPECT_EQ(Dialog->FocusedButton, kButtonPC);
    Press(VK_LEFT);
    EXPECT_EQ(Dialog->FocusedButton, kButtonCamera);
    Keys({{VK_MENU, false}, {'M', false}, {'M', true}, {VK_MENU, true}});
    EXPECT_EQ(Dialog->FocusedButton, kButtonCamera) << "Alt+M focuses the remembered source button";
    // Changes only the remembered member while the focus is on Camera, so the move to PC can come
    // only from that memory.
    Dialog->SourcePairFocus = 1;
    Keys({{VK_MENU, false}, {'M', false}, {'M', true}, {VK_MENU, true}});
    EXPECT_EQ(Dialog->FocusedButton, kButtonPC);
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle) << "focus only";
}

TEST_F(GalleryWindow, EnterPressesOnKeyDownAndRunsOnKeyUp) {
    // Thirty pictures fill ten rows, so Page Down can move a full page: from row 0 to row 3, whose
    // first picture is 3 * 3 = 9.
    LoadCard(30);
    Press(VK_HOME);
    ASSERT_EQ(Dialog->TopRow, 0);
    Dialog->FocusedButton = kButtonPageDown;
    // Only the key-down is sent. Enter stays held through the capture until its release further
    // down.
    Keys({{VK_RETURN, false}});
    EXPECT_EQ(Dialog->CurrentPicture, 0) << "the command runs on the key's release";
    const ButtonDefinition& pageDown = MainButtonDefinitions[kButtonPageDown];
    Capture capture = CaptureWindow(nullptr);
    EXPECT_EQ(DifferingPixels(capture, pageDown.pressed, pageDown.left, pageDown.top, pageDown.right - pageDown.left,
                              pageDown.bottom - pageDown.top),
              0)
        << "pressed look while Enter is down";
    Keys({{VK_RETURN, true}});
    EXPECT_EQ(Dialog->CurrentPicture, 9);
    EXPECT_EQ(Dialog->TopRow, 3);
    EXPECT_EQ(Dialog->FocusedButton, kFocusGallery) << "a move gives the gallery the focus";

    Dialog->FocusedButton = kButtonHelp;
    Press(VK_RETURN);
    ASSERT_EQ(helpRequests.size(), 1u);
    EXPECT_EQ(helpRequests[0].command, UINT(HELP_PARTIALKEY));
}

TEST_F(GalleryWindow, TheFocusStaysOnAButtonThatBecameDisabledAndEnterRunsItAgain) {
    LoadCard(10);
    // A name takes a 13-byte slot: 12 characters and the closing zero, which calloc has already
    // put there.
    char* names = static_cast<char*>(std::calloc(1, 13));
    std::memcpy(names, "SND_0001.WAV", 12);
    Dialog->Pictures[3].soundNames = names;
    Dialog->Pictures[3].soundCount = 1;
    // UpdateButtons takes any value but 0 as a memo playing, so no sound has to be played to
    // enable Stop.
    SoundTimer = 1;  // a memo plays
    UpdateButtons();
    ASSERT_TRUE(Dialog->MainButtons[kButtonStopSound].enabled);
    SetButtonFocus(kButtonStopSound);
    SoundTimer = 0;  // it ends
    UpdateButtons();
    EXPECT_FALSE(Dialog->MainButtons[kButtonStopSound].enabled);
    EXPECT_EQ(Dialog->FocusedButton, kButtonStopSound);
    Press(VK_RETURN);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPlay) << "Stop ran again and gave Play the focus";
}

TEST_F(GalleryWindow, APressMovedOffAButtonIsCancelledAndNotReArmed) {
    Pump(200);
    const POINT help = ButtonPoint(kButtonHelp);
    ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    ASSERT_TRUE(MouseTo(SourceDialog, help.x, help.y));
    Pump(30);
    ASSERT_TRUE(MouseButton(false));
    Pump(60);
    EXPECT_EQ(ModuleUi.PressedButton, kButtonHelp);
    EXPECT_EQ(Dialog->FocusedButton, kButtonHelp) << "a press takes the focus";
    // Moves the pointer off the button while the mouse button is still held; PressedButton goes
    // back to -1, which means none.
    ASSERT_TRUE(MouseTo(SourceDialog, 300, 300));
    Pump(60);
    EXPECT_EQ(ModuleUi.PressedButton, -1);
    ASSERT_TRUE(MouseTo(SourceDialog, help.x, help.y));
    Pump(60);
    // The release comes over the button again, yet no help request may follow, because the press
    // was given up when the pointer left.
    ASSERT_TRUE(MouseButton(true));
    Pump(60);
    EXPECT_TRUE(helpRequests.empty()) << "moving back does not re-arm the click";

    Pump(GetDoubleClickTime() + 50);  // the next press is no double click
    Click(help.x, help.y);
    EXPECT_EQ(helpRequests.size(), 1u);
}

TEST_F(GalleryWindow, TheLogoShowsItsPointerOverLook) {
    Pump(200);
    // With the focus on another button the logo is drawn in its normal or pressed bitmap and not
    // in a focused one.
    Dialog->FocusedButton = kButtonExit;
    const ButtonDefinition& logo = MainButtonDefinitions[kButtonAbout];
    ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    ASSERT_TRUE(MouseTo(SourceDialog, 300, 300));
    Pump(60);
    EXPECT_EQ(Dialog->LogoAtRest, 1u);
    ASSERT_TRUE(MouseTo(SourceDialog, logo.left + 10, logo.top + 10));
    Pump(60);
    EXPECT_EQ(Dialog->LogoAtRest, 0u);
    Capture capture = CaptureWindow(nullptr);
    EXPECT_EQ(DifferingPixels(capture, logo.pressed, logo.left, logo.top, logo.right - logo.left,
                              logo.bottom - logo.top),
              0);
    ASSERT_TRUE(MouseTo(SourceDialog, 300, 300));
    Pump(60);
    EXPECT_EQ(Dialog->LogoAtRest, 1u);
    capture = CaptureWindow(nullptr);
    EXPECT_EQ(DifferingPixels(capture, logo.normal, logo.left, logo.top, logo.right - logo.left,
                              logo.bottom - logo.top),
              0);
}

TEST_F(GalleryWindow, StopPutsTheFocusOnPlayAndSoundMemosShowTheirLength) {
    LoadCard(10);
    // Picture 3 gets two sound memos written beside it.
    PictureRecord& picture = Dialog->Pictures[3];
    const cardgen::Bytes wav = cardgen::MakeWav(500, 3);
    // The folder stored in the record ends with its separator, so the file name is appended
    // directly.
    ASSERT_TRUE(cardgen::WriteFile(std::string(picture.folder) + "SND_0001.WAV", wav));
    ASSERT_TRUE(cardgen::WriteFile(std::string(picture.folder) + "SND_0002.WAV", wav));
    auto* names = static_cast<char*>(std::calloc(2, 13));
    std::memcpy(names, "SND_0001.WAV", 12);
    // The names lie one after the other in 13-byte slots, so the second starts at byte 13.
    std::memcpy(names + 13, "SND_0002.WAV", 12);
    picture.soundNames = names;
    picture.soundCount = 2;
    UpdateButtons();
    EXPECT_EQ(SoundMemo.owner, 3);
    // The length adds up the whole files, headers included, since wav holds everything that was
    // written to each file.
    EXPECT_EQ(SoundMemo.dataLength, 2 * wav.size());
    EXPECT_TRUE(Dialog->MainButtons[kButtonPlay].enabled);
    EXPECT_TRUE(Dialog->MainButtons[kButtonSaveSound].enabled);
    EXPECT_FALSE(Dialog->MainButtons[kButtonStopSound].enabled);
    PostMessageA(SourceDialog, WM_PAINT, 0, 0);
    const Capture capture = CaptureWindow("gallery_sound");
    EXPECT_GT(PixelsOf(capture, RGB(0, 0, 0), 260, 402, 296, 415), 10) << "the seconds in black";
    EXPECT_EQ(DifferingPixels(capture, 1287, CellCorner(0).x + 94, CellCorner(0).y + 7, 15, 13) == 0 ||
                  DifferingPixels(capture, 1286, CellCorner(0).x + 94, CellCorner(0).y + 7, 15, 13) == 0,
              true)
        << "the small speaker mark";

    // The sound buttons cannot be seen but take clicks, and Save Sound takes Alt+S.
    const POINT play = ButtonPoint(kButtonPlay);
    Click(play.x, play.y);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPlay);
    // Save Sound opens the save dialog, which the user cancels.
    const int answered = twainapp::FileDialogsAnswered();
    twainapp::AnswerNextFileDialog("");
    Keys({{VK_MENU, false}, {'S', false}, {'S', true}, {VK_MENU, true}});
    EXPECT_EQ(Dialog->FocusedButton, kButtonSaveSound);
    EXPECT_EQ(twainapp::FileDialogsAnswered(), answered + 1);

    // With a memo playing Stop is enabled and Save Sound is not, the reverse of the state before.
    SoundTimer = 1;  // as while a memo plays
    UpdateButtons();
    EXPECT_TRUE(Dialog->MainButtons[kButtonStopSound].enabled);
    EXPECT_FALSE(Dialog->MainButtons[kButtonSaveSound].enabled);
    Dialog->FocusedButton = kButtonStopSound;
    Press(VK_RETURN);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPlay);
    SoundTimer = 0;

    // Moving to a picture without memos unloads the list.
    Press(VK_RIGHT);
    EXPECT_EQ(SoundMemo.owner, -1);

    // So does loading a gallery again.
    Press(VK_LEFT);
    ASSERT_EQ(SoundMemo.owner, 3);
    // The path is copied because picture refers to a record that the next load fills again. The
    // memo files are deleted first, since other tests that load ten pictures use the same folder.
    const std::string folder = picture.folder;
    DeleteFileA((folder + "SND_0001.WAV").c_str());
    DeleteFileA((folder + "SND_0002.WAV").c_str());
    LoadCard(10);
    EXPECT_EQ(SoundMemo.owner, -1);
    EXPECT_EQ(SoundMemo.dataLength, 0u);
}

// Ends an acquisition that a test started, before its first step.
void StopAcquisition() {
    if (ModuleUi.AcquireTimer != 0) KillTimer(SourceDialog, ModuleUi.AcquireTimer);
    ModuleUi.AcquireTimer = 0;
    ModuleUi.OperationRunning = false;
    ModuleUi.PendingRequest = kRequestIdle;
}

TEST_F(GalleryWindow, ADoubleClickOnACellSelectsItThenAcquiresIt) {
    LoadCard(10);
    const CellPoint cell = CellCorner(5);  // picture 8
    ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    ASSERT_TRUE(MouseTo(SourceDialog, cell.x + 50, cell.y + 50));
    Pump(30);
    // The four events are sent without pumping between them, so that both presses fall within the
    // double-click time.
    for (bool up : {false, true, false, true}) ASSERT_TRUE(MouseButton(up));
    Pump(100);
    EXPECT_EQ(Dialog->CurrentPicture, 8) << "the first press selects";
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestAcquire) << "the double click acquires";
    EXPECT_NE(ModuleUi.AcquireTimer, 0u);
    StopAcquisition();
}

TEST_F(GalleryWindow, EnterOnTheGalleryAcquiresAndItsKeyDownDrawsNothing) {
    LoadCard(10);
    ASSERT_EQ(Dialog->FocusedButton, kFocusGallery);
    // The whole window is compared before and during the key-down, so a change anywhere in it
    // would show, not only one in the current cell.
    const Capture before = CaptureWindow(nullptr);
    Keys({{VK_RETURN, false}});
    const Capture down = CaptureWindow(nullptr);
    EXPECT_EQ(down.rgb, before.rgb) << "nothing drawn on the key-down";
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    Keys({{VK_RETURN, true}});
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestAcquire);
    StopAcquisition();
}

TEST_F(GalleryWindow, ClearGalleryEmptiesTheViewAndDisablesTheGalleryButtons) {
    LoadCard(10);
    // The view goes back to row 0 with no current picture, shown by -1, and the picture records
    // lose their names and thumbnails.
    ClearGallery();
    EXPECT_EQ(Dialog->PictureCount, 0);
    EXPECT_EQ(Dialog->CurrentPicture, -1);
    EXPECT_EQ(Dialog->TopRow, 0);
    EXPECT_EQ(Dialog->LastTopRow, 1) << "kept";
    EXPECT_EQ(Dialog->Pictures[3].thumbnails[0], nullptr);
    EXPECT_EQ(Dialog->Pictures[3].pictureName[0], '\0');
    UpdateButtons();
    for (int16_t b = 0; b < kMainButtonCount; ++b) {
        // Only the buttons that UpdateButtons manages must be disabled; the others do not depend
        // on a loaded gallery and are left out.
        if (IsManagedButton(b)) {
            EXPECT_FALSE(Dialog->MainButtons[b].enabled) << b;
        }
    }
    const Capture capture = CaptureWindow("gallery_cleared");
    // The whole grid is compared: three columns of 118 make 354 and three rows of 116 make 348.
    EXPECT_EQ(DifferingPixels(capture, 1285, 164, 42, 354, 348), 0);
    // With no pictures an arrow key must leave the current picture at -1 and must not raise a
    // message box.
    Press(VK_DOWN);
    EXPECT_EQ(Dialog->CurrentPicture, -1);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Installed before the first test, because a real message box would wait for a user and hold
    // up the run.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
