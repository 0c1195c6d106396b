// The camera information dialog: the camera's texts, card, power and battery, the owner name and
// the clock, drawn from the skin with edit controls on top, driven by routed keys and the mouse.
#include "profile_dialog_win32.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "../camera/commands.h"
#include "../camera/connection.h"
#include "../camera/files.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "profile.h"
#include "requests_win32.h"
#include "ui_win32.h"

// Shows a camera's details and lets the user change its owner name and clock. SetUpProfile makes
// the controls, asks the camera and fills the fields; afterwards keys, mouse and a minute timer
// drive MoveFocus, Activate and OnMinute. These read the controls with ReadFields before they
// change anything and mostly write back with ShowClock, so typed text is not lost. The state lives
// in Profile, except for OwnerName, and Dialog->DialogFocus says which control is current. Only
// Apply sends values to the camera.
HWND ProfileDialog = nullptr;

namespace {

constexpr int kProfileWidth = 530, kProfileHeight = 308;
constexpr int kOffsetX = 23, kOffsetY = 82;
constexpr UINT_PTR kMinuteTimerId = 4;
constexpr UINT kMinute = 60000;
constexpr int kOwnerSize = 128;
constexpr int kTextSize = 260;

// Control indexes.
enum : int16_t {
    kHelpButton = 0,
    kApplyButton = 1,
    kCloseButton = 2,
    kOwnerEdit = 3,
    kYearEdit = 4,
    kMonthEdit = 5,
    kDayEdit = 6,
    kHourEdit = 7,
    kMinuteEdit = 8,
    kAmPmList = 9,
    kControlCount = 10,
};

// The three skin buttons: left, top, right, bottom and released, pressed, focused looks.
const ButtonDefinition kProfileButtons[3] = {
    {482, 275, 512, 305, 1351, 1350, 1351, 1352},  // Help
    {21, 229, 116, 251, 1354, 1353, 1354, 1355},   // Apply
    {21, 257, 116, 279, 1357, 1356, 1357, 1358},   // Close
};

// The edit and list controls: x, y, width, height and text limit.
struct ControlPlace {
    int x, y, width, height, limit;
};
// The three empty entries stand for the skin buttons, which have no window, so that a control
// index can be used here directly.
const ControlPlace kPlaces[kControlCount] = {
    {}, {}, {},
    {265, 36, 187, 16, 128},
    {244, 132, 35, 16, 4},
    {309, 132, 23, 16, 2},
    {362, 132, 23, 16, 2},
    {244, 181, 23, 16, 2},
    {292, 181, 23, 16, 2},
    {331, 182, 33, 14, 0},
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSecondEditionText = RGB(0xB6, 0xB6, 0xAA);

// The dialog's state while it is open.
struct ProfileState {
    HWND controls[kControlCount];
    ClockStyle style;
    // The texts last shown or accepted; ReadClockFields compares typed text with them to see what
    // the user changed.
    ClockFields fields;
    CameraClock clock;
    UINT background;
    UINT power;
    // 0 to 10, or -1 when there is no valid reading, which leaves the gauge unpainted.
    int batteryLevel;
    char cameraLine[kTextSize];
    char versionLine[kTextSize];
    char cardLine[kTextSize];
    char sizeLine[kTextSize];
    char batteryText[16];
    // One digit and its zero, filled by the key combination handled in ProfileKey and empty until
    // then.
    char diagnostic[2];
    int16_t pressed;  // the button under the last press, -1 when none
    bool timerRunning;
};
ProfileState Profile = {};
// The owner name keeps its value between openings when the camera does not tell it.
char OwnerName[kOwnerSize] = {};

// The AM/PM list exists only with a 12-hour clock, so without it the minute field ends the range
// MoveFocus accepts.
int16_t LastControl() { return Profile.controls[kAmPmList] != nullptr ? kAmPmList : kMinuteEdit; }

bool IsButton(int16_t index) { return index >= kHelpButton && index <= kCloseButton; }

// A button that is not pressed still looks different with the focus, so DialogFocus has to be up
// to date before this is called.
void DrawButtonLook(HWND dialog, int16_t index, bool pressed) {
    if (!IsButton(index) || Dialog == nullptr) return;
    const SkinButton& b = Dialog->DialogButtons[index];
    const uint32_t look = pressed ? b.pressed : index == Dialog->DialogFocus ? b.focused : b.normal;
    DrawSkinBitmap(dialog, look, b.left, b.top, SRCCOPY);
}

void StartMinuteTimer(HWND dialog) {
    // Setting a timer with an id already in use replaces it, so each start gives a full minute.
    Profile.timerRunning = SetTimer(dialog, kMinuteTimerId, kMinute, nullptr) != 0;
}

void StopMinuteTimer(HWND dialog) {
    if (Profile.timerRunning) KillTimer(dialog, kMinuteTimerId);
    Profile.timerRunning = false;
}

// The locale's clock: 12 hours when its time format is "0", leading zeros unless "0".
ClockStyle LocaleClockStyle() {
    char text[8] = {};
    // The defaults for a failed query: a 24-hour clock with leading zeros.
    ClockStyle style{false, true};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, sizeof text) > 0) style.twelveHour = text[0] == '0';
    text[0] = '\0';
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITLZERO, text, sizeof text) > 0)
        style.leadingZero = text[0] != '0';
    return style;
}

void ShowClock() {
    ShowClockFields(Profile.clock.time, Profile.style, &Profile.fields);
    const char* texts[] = {Profile.fields.year, Profile.fields.month, Profile.fields.day, Profile.fields.hour,
                           Profile.fields.minute};
    for (int i = 0; i < 5; ++i)
        if (Profile.controls[kYearEdit + i] != nullptr) SetWindowTextA(Profile.controls[kYearEdit + i], texts[i]);
    HWND list = Profile.controls[kAmPmList];
    if (list != nullptr && Dialog != nullptr) {
        // The selection bar doubles as the focus mark: -1 removes it while another control is
        // current.
        SendMessageA(list, LB_SETCURSEL, Dialog->DialogFocus == kAmPmList ? Profile.fields.amPm : -1, 0);
        // The list is one line high: the line it shows is the choice, selected or not.
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(Profile.fields.amPm), 0);
    }
}

// Reads the owner and the clock from the controls, by the field rules.
void ReadFields() {
    if (Profile.controls[kOwnerEdit] != nullptr) {
        char owner[kOwnerSize] = {};
        GetWindowTextA(Profile.controls[kOwnerEdit], owner, kOwnerSize);
        std::memcpy(OwnerName, owner, kOwnerSize);
        OwnerName[kOwnerSize - 1] = '\0';
    }
    HWND list = Profile.controls[kAmPmList];
    // Only a focused list has a selection to read; otherwise ShowClock has cleared it and
    // Profile.fields.amPm already holds the choice.
    if (list != nullptr && Dialog != nullptr && Dialog->DialogFocus == kAmPmList) {
        const LRESULT choice = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (choice == 0 || choice == 1) Profile.fields.amPm = static_cast<int>(choice);
    }
    char typed[5][8] = {};
    // The counts include the terminator: four digits for the year, two for the others.
    for (int i = 0; i < 5; ++i)
        if (Profile.controls[kYearEdit + i] != nullptr)
            GetWindowTextA(Profile.controls[kYearEdit + i], typed[i], i == 0 ? 5 : 3);
    ReadClockFields(TypedClock{typed[0], typed[1], typed[2], typed[3], typed[4]}, Profile.style, &Profile.fields,
                    &Profile.clock);
}

void SelectAllText(int16_t index) {
    // From 0 to -1 selects the whole text, so the next typed character replaces it. Buttons and
    // the list are passed over.
    if (index >= kOwnerEdit && index <= kMinuteEdit && Profile.controls[index] != nullptr)
        SendMessageA(Profile.controls[index], EM_SETSEL, 0, -1);
}

// The keyboard focus follows the dialog's: a control's window, or the dialog for a skin button.
void KeepKeyboardFocus(HWND dialog) {
    if (Dialog == nullptr) return;
    const int16_t index = Dialog->DialogFocus;
    HWND target = IsButton(index) ? dialog : Profile.controls[index];
    // The comparison avoids a needless SetFocus, which would send focus messages for a window that
    // already has it.
    if (target != nullptr && GetFocus() != target) SetFocus(target);
}

// Changes the current control and settles the fields on the way: what was typed is read by the
// field rules, then shown again in normal form, so a rejected month returns to its former value.
// An index without a control is ignored.
void MoveFocus(HWND dialog, int16_t index) {
    if (Dialog == nullptr || index < 0 || index > LastControl()) return;
    const int16_t old = Dialog->DialogFocus;
    HWND list = Profile.controls[kAmPmList];
    if (old == kAmPmList && list != nullptr) {
        const LRESULT choice = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (choice == 0 || choice == 1) Profile.fields.amPm = static_cast<int>(choice);
    }
    ReadFields();  // with the old focus, so that a focused list box gives its choice
    Dialog->DialogFocus = index;
    // Drawn after DialogFocus has changed, so the old button loses its focused look and the new
    // one gains it.
    if (IsButton(old)) DrawButtonLook(dialog, old, false);
    if (IsButton(index)) DrawButtonLook(dialog, index, false);
    ShowClock();
    if (list != nullptr) {
        SendMessageA(list, LB_SETCURSEL, index == kAmPmList ? Profile.fields.amPm : -1, 0);
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(Profile.fields.amPm), 0);
    }
    KeepKeyboardFocus(dialog);
}

void ShowHelpTopic() {
    static char key[kTextSize];
    LoadUiText(IDS_PROFILE_HELP_KEY, key, sizeof key);
    OpenHelp(ProfileDialog, key);
}

void CloseProfile(HWND dialog) {
    // Buttons have no windows, so the loop begins at the owner field. Clearing each handle makes
    // ReadFields and ShowClock skip the control if they run later.
    for (int i = kOwnerEdit; i < kControlCount; ++i) {
        if (Profile.controls[i] != nullptr) DestroyWindow(Profile.controls[i]);
        Profile.controls[i] = nullptr;
    }
    CloseInformationDialog(dialog);
}

// Enter released, or a release over the pressed button.
void Activate(HWND dialog) {
    if (Dialog == nullptr) return;
    // No minute tick may change the clock while an action is under way. Help and the fields
    // restart the timer at the end; Apply and Close return before that, as the dialog is going.
    StopMinuteTimer(dialog);
    const int16_t focused = Dialog->DialogFocus;
    if (IsButton(focused)) DrawButtonLook(dialog, focused, false);
    switch (focused) {
        case kHelpButton: ShowHelpTopic(); break;
        case kApplyButton:
            // Takes in text still sitting in the edits; without this, the last typing would not
            // reach the two calls that follow.
            ReadFields();
            SetClock(Profile.clock.adjustment, Profile.clock.running);
            SetOwner(OwnerName);
            CloseProfile(dialog);
            return;
        case kCloseButton: CloseProfile(dialog); return;
        default:
            ReadFields();
            ShowClock();
            break;
    }
    StartMinuteTimer(dialog);
}

// Moves the shown clock on by a minute. The typed text is read first, so the step builds on the
// user's edits instead of overwriting them.
void OnMinute(HWND dialog) {
    StopMinuteTimer(dialog);
    ReadFields();
    // At the end of the 31-bit range the clock stands still, since a later time could not be shown
    // or stored.
    if (Profile.clock.time + 60 <= 0x7FFFFFFF) {
        Profile.clock.time += 60;
        // Profile.clock.running keeps the value read at opening, so the adjustment takes up the
        // whole step and their sum stays equal to time.
        Profile.clock.adjustment = static_cast<int32_t>(Profile.clock.time - Profile.clock.running);
    }
    ShowClock();
    StartMinuteTimer(dialog);
}

// What the camera reports, in the order the dialog asks for it.
void AskCamera() {
    int32_t power = 0;
    QueryPowerState(&power);
    Profile.power = power == 0 ? kBitmapPowerMains : kBitmapPowerBattery;

    Profile.cameraLine[0] = Profile.versionLine[0] = '\0';
    // Cleared so that no text of an earlier reply can be mistaken for part of this one.
    std::memset(CameraInfoBuffer, 0, kCameraInfoBufferSize);
    const bool infoQueried = QueryCameraInfo(CameraInfoBuffer) == 0;
    const CameraInfoReply reply = ParseCameraInfoReply(ReplyBuffer);
    if (infoQueried && reply.given) {
        CameraInfoTexts texts{};
        // The texts point into CameraInfoBuffer, so they are copied into lines of their own
        // straight away. If the split fails, both lines stay empty and OwnerName keeps its former
        // value.
        if (SplitCameraInfo(CameraInfoBuffer, reply.length, &texts)) {
            char label[64];
            LoadUiText(IDS_PROFILE_CAMERA, label, sizeof label);
            std::snprintf(Profile.cameraLine, kTextSize, "%s%s", label, texts.name);
            LoadUiText(IDS_PROFILE_VERSION, label, sizeof label);
            std::snprintf(Profile.versionLine, kTextSize, "%s%s", label, texts.version);
            std::snprintf(OwnerName, kOwnerSize, "%s", texts.owner);
        }
    }

    // The no-card text is the starting point; the card's own line replaces it only after the size
    // query has succeeded.
    LoadUiText(IDS_PROFILE_NO_CARD, Profile.cardLine, kTextSize);
    Profile.sizeLine[0] = '\0';
    Profile.batteryText[0] = '\0';
    Profile.batteryLevel = -1;
    char root[kCatalogRootSize] = {};
    if (QueryStorageRoot(root) == 0 && UsableStorageRoot(root, sizeof root)) {
        // Cuts the last character, whatever it is. UsableStorageRoot has made sure there is at
        // least one, so the index cannot fall below 0.
        root[std::strlen(root) - 1] = '\0';
        uint32_t size = 0, second = 0;
        if (QueryStorageSize(root, &size, &second) == 0) {
            LoadUiText(IDS_PROFILE_CARD, Profile.cardLine, kTextSize);
            char label[64], number[16];
            LoadUiText(IDS_PROFILE_SIZE, label, sizeof label);
            FormatCardSize(size, number, sizeof number);
            std::snprintf(Profile.sizeLine, kTextSize, "%s%s", label, number);
        }
        uint32_t level[9] = {};
        if (QueryLevel(level) == 0) {
            // Word 7 tells whether the reading is valid and word 8 is the percentage. The gauge
            // uses the rounded level, the text the exact number: 47 draws level 5 beside "47%".
            Profile.batteryLevel = BatteryLevel(level[7], level[8]);
            if (Profile.batteryLevel >= 0)
                std::snprintf(Profile.batteryText, sizeof Profile.batteryText, "%lu%%",
                              static_cast<unsigned long>(level[8]));
        }
    }

    int32_t adjustment = 0, running = 0;
    const bool queried = QueryClock(&adjustment, &running) == 0;
    // A failed query or unusable numbers give a zero clock, which the fields show as 1 January
    // 1970.
    Profile.clock = ClockFromCamera(queried, adjustment, running);
}

// The clock fields' font: the status font, or the largest smaller size of its face in which the
// year's four digits fit the 35-pixel year field inside its border.
HFONT ClockFieldFont = nullptr;

int DigitsWidth(HDC dc, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, "0000", 4, &size);
    // The font is taken out of the context again because FieldFont may delete it next, and a
    // selected font must not be deleted.
    SelectObject(dc, old);
    return size.cx;
}

// The result is kept in ClockFieldFont only if it was made here, so that the shared status font is
// never deleted with it.
HFONT FieldFont(HWND dialog) {
    if (ClockFieldFont != nullptr) return ClockFieldFont;
    HFONT status = ModuleUi.StatusFont;
    if (status == nullptr) return nullptr;
    // The year field's 35 pixels less both borders and the two one-pixel margins MakeControl sets:
    // 35 - 2 - 2 = 31 with a one-pixel border.
    const int room = kPlaces[kYearEdit].width - 2 * GetSystemMetrics(SM_CXBORDER) - 2;
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return status;
    HFONT chosen = status;
    LOGFONTA face{};
    if (DigitsWidth(dc, status) > room && GetObjectA(status, sizeof face, &face) == sizeof face) {
        // The sign of lfHeight only says whether cell or character height is meant, so the search
        // starts from the absolute value and goes on with positive cell heights.
        const int start = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
        for (int height = start - 1; height >= 8; --height) {
            face.lfHeight = height;
            // A width of 0 lets Windows pick the one that suits the new height; the old width
            // would keep the digits wide.
            face.lfWidth = 0;
            HFONT smaller = CreateFontIndirectA(&face);
            if (smaller == nullptr) break;
            // Height 8 is accepted even if the digits are still too wide, so the loop does not end
            // empty-handed after trying it.
            if (DigitsWidth(dc, smaller) <= room || height == 8) {
                chosen = smaller;
                break;
            }
            DeleteObject(smaller);
        }
    }
    ReleaseDC(dialog, dc);
    if (chosen != status) ClockFieldFont = chosen;
    return chosen;
}

void DeleteFieldFont() {
    if (ClockFieldFont != nullptr) DeleteObject(ClockFieldFont);
    ClockFieldFont = nullptr;
}

HWND MakeControl(HWND dialog, int16_t index) {
    const ControlPlace& p = kPlaces[index];
    const bool list = index == kAmPmList;
    // Without WS_VISIBLE the control stays hidden until SetUpProfile has filled it, so no empty
    // boxes flash up.
    DWORD style = WS_CHILD | WS_BORDER;
    // Every edit scrolls, so that a field as narrow as its digits in ModuleUi.StatusFont still takes them all.
    style |= list ? DWORD(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT) : DWORD(ES_CENTER | ES_AUTOHSCROLL);
    HWND control = CreateWindowExA(0, list ? "LISTBOX" : "EDIT", "", style, p.x, p.y, p.width, p.height, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + index)), ModuleInstance,
                                   nullptr);
    if (control == nullptr) return nullptr;
    const bool clockField = index >= kYearEdit && index <= kMinuteEdit;
    HFONT font = clockField ? FieldFont(dialog) : ModuleUi.StatusFont;
    if (font != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!list) SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(p.limit), 0);
    // The digits get the whole width inside the border.
    if (clockField) SendMessageA(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    return control;
}

// The dialog's buttons and controls as DialogButtons 0 to 9.
void SetUpControls(HWND dialog) {
    std::memset(Dialog->DialogButtons, 0, sizeof Dialog->DialogButtons);
    CopyButtonDefinitions(kProfileButtons, 3, Dialog->DialogButtons);
    const int16_t last = Profile.style.twelveHour ? kAmPmList : kMinuteEdit;
    for (int16_t i = kOwnerEdit; i <= last; ++i) {
        Profile.controls[i] = MakeControl(dialog, i);
        const ControlPlace& p = kPlaces[i];
        SkinButton& b = Dialog->DialogButtons[i];
        b.left = static_cast<uint16_t>(p.x);
        b.top = static_cast<uint16_t>(p.y);
        // Right and bottom come from position plus size: the owner field runs from 265 to 265 +
        // 187 = 452.
        b.right = static_cast<uint16_t>(p.x + p.width);
        b.bottom = static_cast<uint16_t>(p.y + p.height);
    }
    for (int16_t i = 0; i <= last; ++i) Dialog->DialogButtons[i].enabled = 1;
    HWND list = Profile.controls[kAmPmList];
    if (list != nullptr) {
        char text[16];
        LoadUiText(IDS_AM, text, sizeof text);
        // AM goes in before PM because the list index is used directly as amPm, where 0 is AM and
        // 1 is PM.
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        LoadUiText(IDS_PM, text, sizeof text);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    Dialog->DialogFocus = kCloseButton;
    Dialog->DialogFirst = 0;
    Dialog->DialogLast = last;
}

UINT BackgroundUnder() {
    // Three cells to a row, counted from 0: with TopRow 2 the cell is 3 * 2 + 2 = 8. It is checked
    // against the picture count and the array's size before it is used.
    const int cell = 3 * Dialog->TopRow + 2;  // the right-hand cell of the first visible row
    if (Dialog->PictureCount > cell && cell >= 0 && cell < kMaxPictures)
        return Dialog->Pictures[cell].selected ? kBitmapProfileOverSelected : kBitmapProfileOverPicture;
    return kBitmapProfileOverNothing;
}

void SetUpProfile(HWND dialog) {
    ProfileDialog = dialog;
    // The reset has to come before anything else is stored in Profile. The clock style follows,
    // since it decides whether SetUpControls makes the AM/PM list.
    Profile = ProfileState{};
    Profile.pressed = -1;
    Profile.style = LocaleClockStyle();
    SetUpControls(dialog);
    Profile.background = BackgroundUnder();
    // Comes before the two steps that fill the controls, because it sets the clock and possibly
    // OwnerName.
    AskCamera();
    ShowClock();
    SetWindowTextA(Profile.controls[kOwnerEdit], OwnerName);
    for (int i = kOwnerEdit; i < kControlCount; ++i)
        if (Profile.controls[i] != nullptr) ShowWindow(Profile.controls[i], SW_SHOWNA);
    StartMinuteTimer(dialog);
}

// Width of a line's label, up to and including its colon, in the label font.
int LabelWidth(HDC dc, const char* line) {
    const char* colon = std::strchr(line, ':');
    SIZE size{};
    if (colon != nullptr) GetTextExtentPoint32A(dc, line, static_cast<int>(colon - line + 1), &size);
    // 0 when the line has no colon, which DrawLinePair takes to mean that there is no label to
    // align.
    return size.cx;
}

// Two lines one above the other, their labels' colons in one column: the longer label starts at
// x, the other as far right as it is shorter.
void DrawLinePair(HWND dialog, const char* upper, const char* lower, int x, int upperY, int lowerY, COLORREF colour) {
    int upperWidth = 0, lowerWidth = 0;
    if (HDC dc = GetDC(dialog)) {
        HGDIOBJ old = ModuleUi.LabelFont != nullptr ? SelectObject(dc, ModuleUi.LabelFont) : nullptr;
        upperWidth = LabelWidth(dc, upper);
        lowerWidth = LabelWidth(dc, lower);
        if (old != nullptr) SelectObject(dc, old);
        ReleaseDC(dialog, dc);
    }
    // A line without a label keeps its place.
    const int column = upperWidth > lowerWidth ? upperWidth : lowerWidth;
    // With label widths of 60 and 45 the column is 60: the upper line starts at x and the lower
    // one at x + 15, so both colons end at the same place.
    DrawDialogText(upper, x + (upperWidth != 0 ? column - upperWidth : 0), upperY, colour);
    DrawDialogText(lower, x + (lowerWidth != 0 ? column - lowerWidth : 0), lowerY, colour);
}

void PaintProfile(HWND dialog) {
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
    // Drawn first because it fills the area that the texts, gauge and buttons are then drawn over.
    DrawSkinBitmapOnDC(dc, Profile.background);
    ReleaseDC(dialog, dc);
    const COLORREF text = DualGalleryFlag ? kSecondEditionText : kWhite;
    if (DualGalleryFlag) {
        DrawSkinBitmap(dialog, Profile.power, 30, 140, SRCCOPY);
        if (Profile.batteryLevel >= 0 && Profile.batteryLevel <= 10) {
            // The battery pictures are numbered downwards from the empty one, so level 3 is
            // kBitmapBatteryEmpty - 3. The range check above keeps the subtraction within the
            // eleven levels.
            DrawSkinBitmap(dialog, static_cast<UINT>(kBitmapBatteryEmpty - Profile.batteryLevel), 74, 146, SRCCOPY);
            DrawDialogText(Profile.batteryText, 74, 190, kWhite);
        }
    }
    DrawLinePair(dialog, Profile.cameraLine, Profile.versionLine, 155, 240, 255, text);
    DrawLinePair(dialog, Profile.cardLine, Profile.sizeLine, 373, 240, 255, text);
    DrawDialogText(Profile.diagnostic, 145, 255, kWhite);
    for (int16_t i = kHelpButton; i <= kCloseButton; ++i) DrawButtonLook(dialog, i, false);
}

void ProfileKey(HWND dialog, UINT message, WPARAM key, LPARAM data) {
    // Set while a key is held down; Enter, Space and the mnemonics ignore such repeats, but Tab
    // goes on moving.
    const bool repeat = (data & kRepeatBit) != 0;
    if (message == WM_KEYDOWN) {
        if (key == VK_TAB) {
            const int16_t next = NextDialogTabStop();
            // The focus moves first, because ShowClock rewrites the texts on the way and that
            // would undo a selection made earlier.
            MoveFocus(dialog, next);
            SelectAllText(next);
        } else if (key == VK_RETURN && !repeat) {
            // Pressing Enter only changes the look; the action waits for the release, as it does
            // with the mouse.
            if (IsButton(Dialog->DialogFocus)) DrawButtonLook(dialog, Dialog->DialogFocus, true);
        } else if (key == VK_SPACE && !repeat && (ModifierKeys & kModifierShift) && (ModifierKeys & kModifierCtrl)) {
            PortParams params{};
            const int16_t speed = PortDriverCall(PORT_GET_SPEED, &params);
            // One character has to do, so a speed code outside 0 to 9, including an error, shows
            // as 0.
            Profile.diagnostic[0] = static_cast<char>('0' + (speed >= 0 && speed <= 9 ? speed : 0));
            Profile.diagnostic[1] = '\0';
            DrawDialogText(Profile.diagnostic, 145, 255, kWhite);
        }
    } else if (message == WM_KEYUP) {
        if (key == VK_RETURN) Activate(dialog);
        else if (key == VK_F1) ShowHelpTopic();
    } else if (message == WM_SYSKEYDOWN && !repeat) {
        // The sixth to eighth mnemonic letters: D the date, O the owner, T the time.
        const int16_t targets[3] = {kYearEdit, kOwnerEdit, kHourEdit};
        for (int i = 0; i < 3; ++i) {
            const char letter = ModuleUi.MnemonicKeys[5 + i];
            // The key arrives as a virtual key code, which for a letter is its capital. The cast
            // to unsigned char keeps toupper from getting a negative value.
            if (letter != '\0' && key == static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(letter)))) {
                MoveFocus(dialog, targets[i]);
                SelectAllText(targets[i]);
                break;
            }
        }
    }
}

void ProfileMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
    // Cast to a signed type, since a position left of or above the window is negative and would
    // otherwise read as a large number.
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    switch (message) {
        case WM_LBUTTONDOWN: {
            if (!(keys & MK_LBUTTON)) break;
            const int16_t hit = HitTestDialogButton(x, y);
            // A press on a button only arms it and leaves the focus alone until release; a press
            // on another control moves the focus at once.
            if (IsButton(hit)) {
                Profile.pressed = hit;
                DrawButtonLook(dialog, hit, true);
            } else if (hit != -1) {
                MoveFocus(dialog, hit);
            }
            break;
        }
        case WM_MOUSEMOVE:
            // Leaving the button drops the press, so returning to it before the release does
            // nothing.
            if (Profile.pressed != -1 && HitTestDialogButton(x, y) != Profile.pressed) {
                DrawButtonLook(dialog, Profile.pressed, false);
                Profile.pressed = -1;
            }
            break;
        case WM_LBUTTONUP: {
            ModifierKeys = static_cast<uint32_t>(keys);
            const int16_t pressed = Profile.pressed;
            Profile.pressed = -1;
            if (pressed == -1 || HitTestDialogButton(x, y) != pressed) break;
            // Has to come before Activate, which acts on whatever has the focus. It also reads the
            // fields, so typed text is taken in.
            MoveFocus(dialog, pressed);
            Activate(dialog);
            break;
        }
        default: break;
    }
}


// The messages the dialog answers in its own way: its focus, its controls, its timer and closing.
bool ProfileMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    *result = TRUE;
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                *result = FALSE;
                return true;
            }
            // The dialog's own focus stays where it is; the dialog manager does not move it.
            InvalidateRect(dialog, nullptr, FALSE);
            KeepKeyboardFocus(dialog);
            return true;
        // Taken as handled, so a focus change does not disturb the dialog's own DialogFocus.
        case WM_SETFOCUS: return true;
        case WM_PARENTNOTIFY:
            // A press inside an edit control or the list box moves the focus to it.
            if (LOWORD(wParam) == WM_LBUTTONDOWN) {
                // Mouse presses go straight to a child window, so the dialog learns of them only
                // through this notice. Its position is in the dialog's client coordinates, which
                // suits the hit test.
                const int16_t hit = HitTestDialogButton(static_cast<short>(LOWORD(lParam)),
                                                        static_cast<short>(HIWORD(lParam)));
                // The comparison spares a press inside the current field the re-read and rewrite
                // in MoveFocus, which would reset the caret.
                if (hit >= kOwnerEdit && Dialog->DialogFocus != hit) MoveFocus(dialog, hit);
            }
            return true;
        case WM_TIMER:
            if (wParam == kMinuteTimerId) OnMinute(dialog);
            return true;
        case WM_CLOSE: CloseProfile(dialog); return true;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            // The list box fills its lines with the background colour whatever the mode.
            SetBkColor(dc, RGB(192, 192, 192));
            SetBkMode(dc, TRANSPARENT);
            *result = reinterpret_cast<INT_PTR>(GreyBrush());
            return true;
        }
        default: return false;
    }
}

// The dialog gives the storage mode its request kept back when it goes.
void EndProfile(HWND dialog) {
    StopMinuteTimer(dialog);
    DeleteFieldFont();
    StorageMode = ModuleUi.SavedStorageMode;
    HelpCall(dialog, ModuleUi.HelpFilePath, HELP_QUIT, 0);
    // Cleared only if it still names this dialog, so a newer one's handle would not be lost.
    if (ProfileDialog == dialog) ProfileDialog = nullptr;
}

// There is no activate entry: Enter reaches Activate through ProfileKey. The own hook supplies the
// focus handling that goes with ownFocus.
const SkinnedDialog kProfileDialog = {.role = DialogRole::Information, .width = kProfileWidth,
                                      .height = kProfileHeight, .place = DialogPlace::OverOwner,
                                      .offsetX = kOffsetX, .offsetY = kOffsetY, .setUp = SetUpProfile,
                                      .paint = PaintProfile, .key = ProfileKey, .mouse = ProfileMouse,
                                      .own = ProfileMessage, .end = EndProfile, .ownFocus = true};

INT_PTR CALLBACK ProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunSkinnedDialog(kProfileDialog, dialog, message, wParam, lParam);
}

}  // namespace

HWND OpenProfileDialog() {
    // Gives null if the main dialog or its data is missing or another child dialog is open, so
    // callers have to expect a null handle.
    if (SourceDialog == nullptr || Dialog == nullptr || ModuleUi.OpenChildDialog != nullptr) return nullptr;
    HWND dialog = CreateDialogParamA(ModuleInstance, "PROFILEDLG", SourceDialog, ProfileDialogProc, 0);
    // Shown without taking the activation from the application.
    if (dialog != nullptr) ShowWindow(dialog, SW_SHOWNA);
    return dialog;
}
