// The gallery view on the main window: cells with their layers, selection, scrolling, the
// header line, the sound length and the navigation keys.
#include <cstring>

#include "../gallery/load.h"
#include "thumbnail_win32.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "gallery_view.h"
#include "sound_win32.h"
#include "ui_win32.h"

namespace {

// Skin bitmaps of the cells and the strips around them.
enum : UINT {
    kBitmapCellSelected = 1156,
    kBitmapCellPlain = 1157,
    kBitmapSpeakerSelected = 1159,
    kBitmapSpeakerPlain = 1160,
    kBitmapSoundLengthStrip = 1284,
    kBitmapSoundMarkSelected = 1286,
    kBitmapSoundMarkPlain = 1287,
    kBitmapHatchPortrait = 1288,
    kBitmapHatchLandscape = 1289,
};

constexpr COLORREF kFrameBlue = RGB(0, 0, 255);
constexpr COLORREF kTextSelected = RGB(255, 255, 255);
constexpr COLORREF kTextPlain = RGB(128, 128, 128);

// Draws `text` in ModuleUi.LabelFont with a transparent background.
void DrawLabel(HDC dc, const char* text, int x, int y, COLORREF colour) {
    HGDIOBJ oldFont = ModuleUi.LabelFont != nullptr ? SelectObject(dc, ModuleUi.LabelFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, lstrlenA(text));
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// The thumbnail of the picture's rotation, 24-bit or through the palette's index table.
void DrawThumbnail(HDC dc, const PictureRecord& picture, int x, int y) {
    // The mask keeps the rotation within 0 to 3, the thumbnails' indexes.
    const uint8_t rotation = picture.rotation & 3;
    const uint8_t* bits = picture.thumbnails[rotation];
    if (bits == nullptr) return;
    const BmpInfoHeader& header = IsPortrait(rotation) ? Dialog->PortraitHeader : Dialog->LandscapeHeader;
    const CellPoint at = ThumbnailOffset(rotation);
    // Works on a copy, because the header is overwritten for this picture while the shared index
    // table must stay as it is.
    ThumbnailDrawHeader info = ModuleUi.ThumbnailIndexTable;
    static_assert(sizeof(info.header) == sizeof(header));
    std::memcpy(&info.header, &header, sizeof header);
    UINT usage = DIB_RGB_COLORS;
    if (ModuleUi.PaletteDisplay && ModuleUi.ThumbnailPalette != nullptr) {
        // With DIB_PAL_COLORS the colour table holds indexes into the palette selected in the DC,
        // so the palette must be selected and realized before the bits are drawn.
        SelectPalette(dc, ModuleUi.ThumbnailPalette, TRUE);
        RealizePalette(dc);
        usage = DIB_PAL_COLORS;
    } else {
        // Without a palette the header must not announce entries of the index table as colours.
        info.header.biClrUsed = 0;
        info.header.biClrImportant = 0;
    }
    SetDIBitsToDevice(dc, x + at.x, y + at.y, header.biWidth, header.biHeight, 0, 0, 0, header.biHeight, bits,
                      reinterpret_cast<const BITMAPINFO*>(&info), usage);
}

// The current picture's blue frame: solid 2 pixels while the gallery has the focus, else dotted.
void DrawCurrentFrame(HDC dc, const PictureRecord& picture, int x, int y) {
    const FrameCorners corners = CurrentFrameCorners(picture.rotation & 3);
    const bool focused = Dialog->FocusedButton == kFocusGallery;
    // The dotted pen is 1 pixel wide because CreatePen draws wider PS_DOT pens solid.
    HPEN pen = CreatePen(focused ? PS_SOLID : PS_DOT, focused ? 2 : 1, kFrameBlue);
    if (pen == nullptr) return;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Rectangle fills its inside with the current brush; the null brush keeps the thumbnail
    // visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, x + corners.left, y + corners.top, x + corners.right, y + corners.bottom);
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

bool CurrentHasSound() {
    const int16_t current = Dialog->CurrentPicture;
    return current >= 0 && current < Dialog->PictureCount && Dialog->Pictures[current].soundCount > 0;
}

}  // namespace

// Draws a cell in layers, each over the one before: background, thumbnail or speaker, sound mark,
// deletion hatch, current frame, then the number and date. Changing the order would hide the later
// marks.
void DrawCell(int16_t index) {
    if (Dialog == nullptr || SourceDialog == nullptr || index < 0 || index >= Dialog->PictureCount) return;
    // Thumbnails are loaded when their cell is first drawn, not with the gallery.
    if (!Dialog->Pictures[index].thumbnailLoaded) {
        if (LineWaitServicing) return;  // loaded at the next paint after the wait
        LoadThumbnail(index);
    }
    // Loading can end the window and with it the state, so Dialog is tested again before use.
    if (Dialog == nullptr) return;
    const int k = VisibleCell(*Dialog, index);
    if (k < 0) return;
    const PictureRecord& picture = Dialog->Pictures[index];
    const CellPoint cell = CellCorner(k);
    const bool selected = picture.selected != 0;
    const bool portrait = IsPortrait(picture.rotation & 3);

    DrawSkinBitmap(SourceDialog, selected ? kBitmapCellSelected : kBitmapCellPlain, cell.x, cell.y, SRCCOPY);
    HDC dc = GetDC(SourceDialog);
    if (dc == nullptr) return;
    if (picture.thumbnailName[0] != '\0') DrawThumbnail(dc, picture, cell.x, cell.y);
    ReleaseDC(SourceDialog, dc);
    if (picture.thumbnailName[0] == '\0' && picture.soundCount > 0)
        DrawSkinBitmap(SourceDialog, selected ? kBitmapSpeakerSelected : kBitmapSpeakerPlain, cell.x + 19, cell.y + 25,
                       SRCCOPY);
    if (picture.soundCount > 0)
        DrawSkinBitmap(SourceDialog, selected ? kBitmapSoundMarkSelected : kBitmapSoundMarkPlain, cell.x + 94,
                       cell.y + 7, SRCCOPY);
    if (picture.markedForDeletion) {
        const CellPoint at = ThumbnailOffset(picture.rotation & 3);
        // SRCPAINT combines by OR: black parts of the hatch leave the picture as it is and white
        // parts cover it.
        DrawSkinBitmap(SourceDialog, portrait ? kBitmapHatchPortrait : kBitmapHatchLandscape, cell.x + at.x,
                       cell.y + at.y, SRCPAINT);
    }

    dc = GetDC(SourceDialog);
    if (dc == nullptr) return;
    if (index == Dialog->CurrentPicture) DrawCurrentFrame(dc, picture, cell.x, cell.y);
    const COLORREF colour = selected ? kTextSelected : kTextPlain;
    // The index is 16-bit, so the number has at most five digits and fits with its terminator.
    char number[8];
    FormatNumber(number, index + 1);
    DrawLabel(dc, number, cell.x + 9, cell.y + 9, colour);
    char date[kDateTimeTextSize];
    CellDateText(picture.dateTime, date, sizeof date);
    DrawLabel(dc, date, cell.x + (ModuleUi.JapaneseLayout ? 10 : 24), cell.y + 99, colour);
    ReleaseDC(SourceDialog, dc);
}

void DrawVisibleCells() {
    if (Dialog == nullptr) return;
    // With TopRow 2 the page starts at picture 6 and would end before 15; with 11 pictures it
    // stops after index 10.
    const int first = Dialog->TopRow * kGridColumns;
    int end = first + kVisibleCells;
    if (end > Dialog->PictureCount) end = Dialog->PictureCount;
    // Loading a thumbnail may end the window (a message box, a close); stop then.
    for (int i = first; i < end && Dialog != nullptr; ++i) DrawCell(static_cast<int16_t>(i));
}

int16_t HitTestCell(int x, int y) { return Dialog != nullptr ? HitTestCellIn(*Dialog, x, y) : -1; }

// Changes the focus and the selection; HandleGalleryKey follows it with ScrollToRow, which redraws
// the cells.
void SelectPicture(int toggle, int index) {
    if (Dialog == nullptr) return;
    SetButtonFocus(kFocusGallery);
    SelectPictureIn(Dialog, ModifierKeys, toggle, index);
}

void ScrollToRow(int scroll, int row) {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    // Without scroll the row is ignored and the cells are redrawn in place. A scroll clears the
    // grid first, since a shorter last page would otherwise leave old cells showing.
    if (scroll) {
        Dialog->TopRow = ScrolledTopRow(*Dialog, row);
        DrawSkinBitmap(SourceDialog, kBitmapEmptyGrid, kGridLeft, kGridTop, SRCCOPY);
    }
    UpdateButtons();
    DrawVisibleCells();
    // Drawing the cells may load thumbnails and so end the window.
    if (Dialog == nullptr) return;
    DrawEmptyStatusStrip(SourceDialog);
    DrawHeaderLine();
}

void DrawHeaderLine() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    // The strip wipes the old texts first, so the line stays blank when there is no current
    // picture.
    DrawSkinBitmap(SourceDialog, kBitmapHeaderStrip, 142, 25, SRCCOPY);
    const int16_t current = Dialog->CurrentPicture;
    if (current >= 0 && current < Dialog->PictureCount) {
        const PictureRecord& picture = Dialog->Pictures[current];
        char name[kPictureNameSize];
        HeaderName(picture, name, sizeof name);
        char model[kPathSize];
        // Copies a full kPathSize bytes whatever the text's length, so modelName must be at least
        // that large; the last byte is then forced to end the text.
        std::memcpy(model, picture.modelName, sizeof model);
        model[sizeof model - 1] = '\0';
        HDC dc = GetDC(SourceDialog);
        if (dc != nullptr) {
            DrawLabel(dc, name, 218, 24, kTextSelected);
            DrawLabel(dc, model, 400, 24, kTextSelected);
            ReleaseDC(SourceDialog, dc);
        }
    }
    DrawSoundLength();
}

void DrawSoundLength() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    DrawSkinBitmap(SourceDialog, kBitmapSoundLengthStrip, 259, 401, SRCCOPY);
    if (!CurrentHasSound()) return;
    // The counts are the loaded list's; a list that could not be made counts nothing.
    const bool listed = SoundMemo.owner == Dialog->CurrentPicture;
    char unit[16] = {};
    LoadStringA(ModuleInstance, IDS_SOUND_SECONDS, unit, sizeof unit);
    char text[32];
    // At 11000 bytes a second, a length of 55000 with 22000 played leaves 33000, shown as 3. When
    // the loaded memo belongs to another picture both counts are 0.
    SoundLengthText(listed ? SoundMemo.dataLength : 0, listed ? SoundMemo.position : 0, unit, text, sizeof text);
    HDC dc = GetDC(SourceDialog);
    if (dc == nullptr) return;
    DrawLabel(dc, text, 260, 402, RGB(0, 0, 0));
    ReleaseDC(SourceDialog, dc);
}

void ClearGallery() {
    if (Dialog == nullptr) return;
    // The release needs the old count, so PictureCount is reset only afterwards.
    ReleasePictureRecords(Dialog->Pictures, Dialog->PictureCount);
    Dialog->PictureCount = 0;
    Dialog->TopRow = 0;
    Dialog->SelFirst = 0;
    Dialog->SelEnd = 0;
    Dialog->SelAnchor = 0;
    // -1 stands for no current picture; the header line and sound length test for it before they
    // index the records.
    Dialog->CurrentPicture = -1;
    Dialog->GalleryFixed = 0;
    // The state is reset even without a window; only the drawing needs one.
    if (SourceDialog == nullptr) return;
    DrawEmptyStatusStrip(SourceDialog);
    DrawSkinBitmap(SourceDialog, kBitmapHeaderStrip, 142, 25, SRCCOPY);
    DrawSkinBitmap(SourceDialog, kBitmapEmptyGrid, kGridLeft, kGridTop, SRCCOPY);
    DrawSkinBitmap(SourceDialog, kBitmapSoundLengthStrip, 259, 401, SRCCOPY);
}

void HandleGalleryKey(WPARAM key) {
    if (Dialog == nullptr) return;
    const KeyPlan plan = PlanNavigationKey(*Dialog, static_cast<int>(key));
    switch (plan.outcome) {
        case KeyOutcome::Beep: MessageBeep(MB_ICONHAND); break;
        case KeyOutcome::Move: {
            // The selection comes first, because ScrollAfterMove works out the scroll from the
            // state it leaves. Row and scroll flag then go to ScrollToRow, which redraws even when
            // nothing scrolls.
            SelectPicture(0, plan.move.index);
            if (Dialog == nullptr) return;
            const ScrollStep step = ScrollAfterMove(*Dialog, plan.move.scroll);
            ScrollToRow(step.scroll, step.row);
            break;
        }
        case KeyOutcome::FocusCamera:
            // Records which button of the Camera and PC pair has the focus: 0 for Camera, 1 for
            // PC.
            Dialog->SourcePairFocus = 0;
            SetButtonFocus(kButtonCamera);
            break;
        case KeyOutcome::FocusPC:
            Dialog->SourcePairFocus = 1;
            SetButtonFocus(kButtonPC);
            break;
        case KeyOutcome::Nothing: break;
    }
}
