// The user interface: the main window's record, the skinned buttons and the
// drawing helpers' portable parts (hit tests, Tab order, numbers, progress geometry).
#pragma once

#include <cstdint>

#include "../base/progress.h"
#include "../gallery/gallery.h"
#include "../pictures/thumbnail.h"

// One skinned button: its looks by bitmap id and its rectangle in the client area.
struct SkinButton {
    uint32_t enabled;
    uint32_t normal;
    uint32_t pressed;
    uint32_t disabled;
    uint32_t focused;
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
};

// A constant button row: left, top, right, bottom, normal, pressed, disabled, focused.
struct ButtonDefinition {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
    uint16_t normal;
    uint16_t pressed;
    uint16_t disabled;
    uint16_t focused;
};

constexpr int kMainButtonCount = 19;
constexpr int kDialogButtonCount = 10;
constexpr int kDialogButtonRows = 7;
extern const ButtonDefinition MainButtonDefinitions[kMainButtonCount];
extern const ButtonDefinition DialogButtonDefinitions[kDialogButtonRows];

// Main button indexes, as the commands number them.
enum : int16_t {
    kButtonAcquire = 0,
    kButtonEraseAll = 1,
    kButtonExit = 2,
    kButtonRotate = 3,
    kButtonMark = 4,
    kButtonTop = 5,
    kButtonPageUp = 6,
    kButtonLineUp = 7,
    kButtonLineDown = 8,
    kButtonPageDown = 9,
    kButtonBottom = 10,
    kButtonHelp = 11,
    kButtonPlay = 12,
    kButtonStopSound = 13,
    kButtonSaveSound = 14,
    kButtonAbout = 15,
    kButtonCameraInfo = 16,
    kButtonCamera = 17,
    kButtonPC = 18,
    kFocusGallery = 19,
};

// Copies definition rows into buttons; their enabled flags stay as they are.
void CopyButtonDefinitions(const ButtonDefinition* rows, int count, SkinButton* buttons);

// The main window's record, allocated zero-filled at its creation and freed at its destruction;
// `Dialog` while the window exists. What outlives one window is `ModuleUi` (ui_win32.h).
// "Source" in the names of the picture-source fields (SourceFlags, SourceList, SourcePairFocus
// and the rest) is where the gallery's pictures come from; the TWAIN source's own window is
// SourceDialog (the frame). Beside each field, who sets it.
struct DialogState {
    // The gallery's pictures and the view over them: gallery loading, then the gallery view
    // (scrolling, selection), the acquisition and Erase All as they change the pictures.
    int16_t PictureCount;
    int16_t TopRow;
    int16_t LastTopRow;
    int16_t SelFirst;
    int16_t SelEnd;
    int16_t SelAnchor;
    int16_t CurrentPicture;
    // The keyboard focus among the main buttons (kButton*, or kFocusGallery): the buttons, the
    // keys, the commands and gallery loading.
    int16_t FocusedButton;
    // Which of Camera (0) and PC (1) Tab reaches: gallery loading and the gallery view.
    uint32_t SourcePairFocus;
    uint32_t MarkCancelLook;  // 1 while button 4 shows its Cancel look: the button rules
    uint32_t LogoAtRest;      // 0 while the mouse is over the logo: the buttons' mouse handling
    // Bit 0: the second gallery is in use. The folder dialog and the requests set it, the
    // requests keep the value to go back to on a cancel.
    uint8_t SourceFlags;
    uint8_t SavedSourceFlags;
    // 1 while the gallery is one the user cannot change, the installed samples: nothing of it is
    // marked, deleted or erased. Gallery loading sets it, ClearGallery clears it.
    uint8_t GalleryFixed;
    char StatusText[kPathSize];     // the status line: the operations that show a status
    BmpInfoHeader LandscapeHeader;  // 80 x 60, set at the window's creation
    BmpInfoHeader PortraitHeader;   // 60 x 80, set at the window's creation
    // The open secondary dialog's focus and Tab range among DialogButtons: the dialog as it opens,
    // its keys and mouse.
    int16_t DialogFocus;
    int16_t DialogFirst;
    int16_t DialogLast;
    // The picture sources found on the PC, the samples' place among them (-1: none): the requests
    // scan them when the PC is chosen.
    int16_t SourceCount;
    int16_t SamplesIndex;
    char SourceList[kSourceListSize][kPathSize];
    // The pictures' records: gallery loading fills them; thumbnails, rotation, marks and sound
    // memo names follow from the commands and the acquisition.
    PictureRecord Pictures[kMaxPictures];
    // The skinned buttons: copied from the definitions at the window's creation (main) or as a
    // secondary dialog opens (dialog); enabled flags and looks from the button rules.
    SkinButton MainButtons[kMainButtonCount];
    SkinButton DialogButtons[kDialogButtonCount];
    void* PortDialogControls[3];  // window handles of OK, Cancel and the list: the port dialog
};

// The first enabled button among buttons[first..last] whose rectangle holds x, y
// (right and bottom edges outside), else -1.
int16_t HitTestButtons(const SkinButton* buttons, int first, int last, int x, int y);

// The next enabled dialog button after focus, wrapping between first and last;
// backwards when `backwards`. Returns focus itself when no other is enabled.
int16_t NextTabStopIn(const SkinButton* buttons, int16_t focus, int16_t first, int16_t last, bool backwards);

// Decimal digits of value modulo 1000000, without leading zeros; `text` holds at least 7 bytes.
void FormatNumber(char* text, int32_t value);

// Progress bar geometry: the ends, and segment i of the steps drawn (kProgressSteps).
constexpr int kProgressLeftX = 320;
constexpr int kProgressRightX = 452;
constexpr int kProgressEndY = 12;
constexpr int kProgressSegmentY = 13;
constexpr int ProgressSegmentX(int i) { return 326 + 6 * i; }
// The number of segments a step draws: the step cut to 0..21.
int ProgressSegments(int step);

// Where the status strip (kBitmapStatusStrip) stands on the main window.
constexpr int kStatusStripX = 142;
constexpr int kStatusStripY = 5;

// Skin bitmap ids the window code draws by name.
enum : uint16_t {
    kBitmapBackground = 1155,
    kBitmapHeaderStrip = 1158,
    kBitmapStatusStrip = 1283,
    kBitmapEmptyGrid = 1285,
    kBitmapProgressLeft = 1450,
    kBitmapProgressRight = 1451,
    kBitmapProgressSegment = 1452,
    kBitmapStopPressed = 1453,
    kBitmapStopNormal = 1454,
    // The camera information dialog: its background over no picture, an unselected and a
    // selected one; the power source; the battery gauge of level n (0..10) is Empty - n.
    kBitmapProfileOverNothing = 1162,
    kBitmapProfileOverPicture = 1163,
    kBitmapProfileOverSelected = 1164,
    kBitmapPowerMains = 1361,
    kBitmapPowerBattery = 1362,
    kBitmapBatteryEmpty = 1373,
};

// Values of PendingRequest.
enum : int16_t {
    kRequestIdle = -1,
    kRequestAcquire = 0,
    kRequestErase = 1,
    kRequestPlaySound = 12,
    kRequestSaveSound = 14,
    kRequestCameraInfo = 16,
    kRequestCameraSource = 17,
    kRequestDiskSource = 18,
    kRequestThumbnails = 19,
};
