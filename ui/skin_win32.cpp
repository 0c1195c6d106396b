// Skin drawing: bitmaps from the resources, dialog texts, the status line with its
// progress bar and Stop button, input purging and the palette messages.
#include <cstdlib>

#include "../source/frame_win32.h"
#include "../transfer/bmp_headers.h"
#include "ui_win32.h"

namespace {

// Message ranges of the queue purges: keys 0x100 to 0x108, mouse 0x200 to 0x209.
constexpr UINT kFirstKeyMessage = 0x100;
constexpr UINT kLastKeyMessage = 0x108;
constexpr UINT kFirstMouseMessage = 0x200;
// ServiceStopButton peeks from kFirstKeyMessage to kLastMouseMessage in one range, so messages
// lying between the two ranges, such as WM_TIMER, are taken from the Stop button's queue as well.
constexpr UINT kLastMouseMessage = 0x209;

// A packed device-independent bitmap locked in the resources, checked to fit its resource.
struct LockedBitmap {
    // Both pointers lead into the resource's own memory, so nothing is freed and they hold while
    // the module stays loaded.
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    int width = 0;
    int height = 0;
};

bool LockSkinBitmap(UINT id, LockedBitmap* out) {
    HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(ModuleInstance, found);
    if (loaded == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(ModuleInstance, found);
    if (bytes == nullptr || size < sizeof(BmpInfoHeader)) return false;
    const auto* header = reinterpret_cast<const BmpInfoHeader*>(bytes);
    // biSize is the offset of the colour table, so it is bounded before anything is computed from
    // it.
    if (header->biSize < sizeof(BmpInfoHeader) || header->biSize > size) return false;
    // These limits keep the size arithmetic below small; a negative height marks rows stored from
    // top to bottom.
    if (header->biWidth <= 0 || header->biWidth > 4096 || header->biHeight == 0 || header->biHeight > 4096 ||
        header->biHeight < -4096)
        return false;
    uint32_t colours = header->biClrUsed;
    // A zero count stands for the full table of the bit depth, 256 entries at 8 bits.
    if (colours == 0) {
        switch (header->biBitCount) {
            case 1: colours = 2; break;
            case 4: colours = 16; break;
            case 8: colours = 256; break;
            default: colours = 0; break;
        }
    }
    if (colours > 256) return false;
    // Rows are padded to whole 32-bit words: 81 pixels at 8 bits take (648 + 31) / 32 * 4 = 84
    // bytes.
    const uint64_t stride = (uint64_t{header->biBitCount} * uint32_t(header->biWidth) + 31) / 32 * 4;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const uint64_t pixelsAt = uint64_t{header->biSize} + uint64_t{colours} * 4;
    if (header->biCompression != BI_RGB || pixelsAt + stride * uint32_t(height) > size) return false;
    out->info = reinterpret_cast<const BITMAPINFO*>(bytes);
    out->bits = bytes + pixelsAt;
    out->width = header->biWidth;
    out->height = height;
    return true;
}

// A palette device ORs palette indices, not colours: before an 8-bit bitmap is ORed on it, its
// non-black pixels are cleared with a mask, so that they show their own colour and the black
// ones keep what lies under them, as an OR shows them on a screen of true colours.
void ClearUnderNonBlack(HDC dc, const LockedBitmap& bitmap, int x, int y) {
    const BITMAPINFOHEADER& header = bitmap.info->bmiHeader;
    if (header.biBitCount != 8) return;
    const uint32_t colours = header.biClrUsed != 0 ? header.biClrUsed : 256;
    const size_t stride = (size_t(bitmap.width) + 3) / 4 * 4;
    auto* mask = static_cast<uint8_t*>(calloc(stride, size_t(bitmap.height)));
    if (mask == nullptr) return;
    const auto* pixels = static_cast<const uint8_t*>(bitmap.bits);
    for (size_t i = 0; i < stride * size_t(bitmap.height); ++i) {
        const uint8_t p = pixels[i];
        // An index past the colour table is read as entry 0 instead of reaching outside the table.
        const RGBQUAD& c = bitmap.info->bmiColors[p < colours ? p : 0];
        mask[i] = (c.rgbRed | c.rgbGreen | c.rgbBlue) == 0 ? 0 : 1;  // 0 keeps, 1 clears
    }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    // The copied header gives the mask the bitmap's size and row order; biSize is cut to the plain
    // header because the two colours follow it directly.
    info.header = header;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biClrUsed = info.header.biClrImportant = 2;
    // Under SRCAND, white at index 0 leaves the screen as it is and black at index 1 clears it for
    // the OR that follows.
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    info.colours[1] = RGBQUAD{0, 0, 0, 0};
    StretchDIBits(dc, x, y, bitmap.width, bitmap.height, 0, 0, bitmap.width, bitmap.height, mask,
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCAND);
    free(mask);
}

void DrawLocked(HDC dc, const LockedBitmap& bitmap, int x, int y, DWORD rop) {
    if (ModuleUi.PaletteDisplay && ModuleUi.SkinPalette != nullptr) {
        SelectPalette(dc, ModuleUi.SkinPalette, TRUE);
        RealizePalette(dc);
    }
    // The mask has to be drawn before the OR below, since it blanks the very pixels the OR then
    // fills.
    if (ModuleUi.PaletteDisplay && rop == SRCPAINT) ClearUnderNonBlack(dc, bitmap, x, y);
    // SetDIBitsToDevice can only copy; another raster operation needs StretchDIBits, used here
    // with equal source and target sizes.
    if (rop == SRCCOPY) {
        SetDIBitsToDevice(dc, x, y, bitmap.width, bitmap.height, 0, 0, 0, bitmap.height, bitmap.bits, bitmap.info,
                          DIB_RGB_COLORS);
    } else {
        StretchDIBits(dc, x, y, bitmap.width, bitmap.height, 0, 0, bitmap.width, bitmap.height, bitmap.bits,
                      bitmap.info, DIB_RGB_COLORS, rop);
    }
}

// The Stop button's place while an operation runs; at rest it has no size.
constexpr int kStopX = 467;
constexpr int kStopY = 8;
constexpr int kStopWidth = 81;
constexpr int kStopHeight = 16;

void DrawStopLook() {
    if (ModuleUi.StopButton != nullptr) DrawSkinBitmap(ModuleUi.StopButton, ModuleUi.StopButtonLook, 0, 0, SRCCOPY);
}

void SetStopLook(uint32_t look) {
    if (ModuleUi.StopButtonLook == look) return;
    ModuleUi.StopButtonLook = look;
    DrawStopLook();
}

// Takes the queued key and mouse input of the Stop button, pressing and releasing it.
void ServiceStopButton() {
    MSG message;
    // The messages are removed and never dispatched, so the button reacts to them only through
    // this switch, and other kinds in the range are dropped.
    while (ModuleUi.StopButton != nullptr &&
           PeekMessageA(&message, ModuleUi.StopButton, kFirstKeyMessage, kLastMouseMessage, PM_REMOVE)) {
        const bool normal = ModuleUi.StopButtonLook == kBitmapStopNormal;
        switch (message.message) {
            case WM_KEYDOWN:
                if (message.wParam == VK_RETURN && normal) SetStopLook(kBitmapStopPressed);
                break;
            case WM_KEYUP:
                if (message.wParam == VK_RETURN) {
                    SetStopLook(kBitmapStopNormal);
                    // Clearing OperationRunning is the stop request itself; the running operation
                    // has to look at it and end. The key-up counts even when no key-down was seen
                    // here, so an Enter pressed elsewhere and released on Stop also stops.
                    ModuleUi.OperationRunning = false;
                }
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
                // For mouse messages wParam holds the buttons that are down, so dragging onto Stop
                // with the left button held presses it too.
                if ((message.wParam & MK_LBUTTON) && normal) SetStopLook(kBitmapStopPressed);
                break;
            case WM_LBUTTONUP:
                SetStopLook(kBitmapStopNormal);
                ModuleUi.OperationRunning = false;
                break;
            default: break;
        }
    }
    // A release elsewhere only lets the button go.
    // The window's filter takes its children's messages too: a release of Stop itself that
    // arrived since the loop above still stops.
    while (SourceDialog != nullptr && PeekMessageA(&message, SourceDialog, kFirstMouseMessage, kLastMouseMessage, PM_REMOVE)) {
        if (message.hwnd == ModuleUi.StopButton && message.message == WM_LBUTTONUP) {
            SetStopLook(kBitmapStopNormal);
            ModuleUi.OperationRunning = false;
        } else if ((message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONUP) &&
                   ModuleUi.StopButtonLook == kBitmapStopPressed) {
            SetStopLook(kBitmapStopNormal);
        }
    }
}

}  // namespace

void ShowStopButton() {
    if (ModuleUi.StopButton == nullptr) return;
    // The look is reset first: a look left at pressed would be drawn again by DrawStopLook, and
    // ServiceStopButton accepts a press only from the normal look.
    ModuleUi.StopButtonLook = kBitmapStopNormal;
    MoveWindow(ModuleUi.StopButton, kStopX, kStopY, kStopWidth, kStopHeight, TRUE);
    DrawSkinBitmap(ModuleUi.StopButton, kBitmapStopNormal, 0, 0, SRCCOPY);
}

void HideStopButton() {
    // The window is shrunk to nothing, not destroyed, so the handle serves the next
    // ShowStopButton. No repaint is asked for; LoadSoundMemo, for one, redraws the status strip
    // afterwards.
    if (ModuleUi.StopButton != nullptr) MoveWindow(ModuleUi.StopButton, 0, 0, 0, 0, FALSE);
}

void ReadStopButton() {
    // Outside an operation the input stays queued, since taking it here would lose it.
    if (!ModuleUi.OperationRunning) return;
    DrawStopLook();
    ServiceStopButton();
}

void DrawSkinBitmap(HWND window, UINT id, int x, int y, DWORD rop) {
    if (window == nullptr) return;
    LockedBitmap bitmap;
    // A missing or malformed resource draws nothing and is not reported.
    if (!LockSkinBitmap(id, &bitmap)) return;
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    DrawLocked(dc, bitmap, x, y, rop);
    ReleaseDC(window, dc);
}

void DrawEmptyStatusStrip(HWND window) {
    if (window != nullptr) DrawSkinBitmap(window, kBitmapStatusStrip, kStatusStripX, kStatusStripY, SRCCOPY);
}

// The DC stays the caller's and is not released here.
void DrawSkinBitmapOnDC(HDC dc, UINT id) {
    LockedBitmap bitmap;
    if (dc == nullptr || !LockSkinBitmap(id, &bitmap)) return;
    DrawLocked(dc, bitmap, 0, 0, SRCCOPY);
}

void DrawDialogText(const char* text, int x, int y, COLORREF colour) {
    if (ModuleUi.OpenChildDialog == nullptr || text == nullptr) return;
    HDC dc = GetDC(ModuleUi.OpenChildDialog);
    if (dc == nullptr) return;
    // The previous font is kept so that it can be put back before the DC is released; without
    // LabelFont the DC's current font draws the text.
    HGDIOBJ oldFont = ModuleUi.LabelFont != nullptr ? SelectObject(dc, ModuleUi.LabelFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, lstrlenA(text));
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    ReleaseDC(ModuleUi.OpenChildDialog, dc);
}

// The strip goes first because it wipes the old text and bar; the bar and then the text are drawn
// over it. A negative step shows the text without a bar.
void ShowStatus(int step) {
    if (SourceDialog == nullptr || Dialog == nullptr) return;
    DrawEmptyStatusStrip(SourceDialog);
    if (step >= 0) ShowProgress(step);
    HDC dc = GetDC(SourceDialog);
    if (dc == nullptr) return;
    HGDIOBJ oldFont = ModuleUi.StatusFont != nullptr ? SelectObject(dc, ModuleUi.StatusFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    // This gives lstrlenA an end inside the buffer, whatever was written there before.
    Dialog->StatusText[kPathSize - 1] = '\0';
    TextOutA(dc, 164, 10, Dialog->StatusText, lstrlenA(Dialog->StatusText));
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    ReleaseDC(SourceDialog, dc);
}

// This is also a polling point for Stop: OperationRunning may have turned false by the time it
// returns, so a loop that reports progress checks it afterwards. Segments are only added, so a
// shorter bar shows correctly only once the strip has been redrawn, as ShowStatus does.
void ShowProgress(int step) {
    if (ModuleUi.OperationRunning) {
        DrawStopLook();
        ServiceStopButton();
    }
    if (SourceDialog == nullptr) return;
    DrawSkinBitmap(SourceDialog, kBitmapProgressLeft, kProgressLeftX, kProgressEndY, SRCCOPY);
    DrawSkinBitmap(SourceDialog, kBitmapProgressRight, kProgressRightX, kProgressEndY, SRCCOPY);
    // The count is held between 0 and kProgressSteps, so a step beyond the end draws a full bar.
    const int segments = ProgressSegments(step);
    for (int i = 0; i < segments; ++i)
        DrawSkinBitmap(SourceDialog, kBitmapProgressSegment, ProgressSegmentX(i), kProgressSegmentY, SRCCOPY);
}

int16_t HitTestButton(int x, int y) {
    if (Dialog == nullptr) return -1;
    // The last index is inclusive, hence the - 1; disabled buttons are passed over and -1 means no
    // hit.
    return HitTestButtons(Dialog->MainButtons, 0, kMainButtonCount - 1, x, y);
}

namespace {
// The open dialog's button range, kept inside the table.
bool DialogRange(int16_t* first, int16_t* last) {
    if (Dialog == nullptr) return false;
    *first = Dialog->DialogFirst < 0 ? 0 : Dialog->DialogFirst;
    *last = Dialog->DialogLast >= kDialogButtonCount ? kDialogButtonCount - 1 : Dialog->DialogLast;
    // A range left empty after clamping, such as first 3 and last 2, counts as no range, and the
    // callers then leave the table alone.
    return *first <= *last;
}
}  // namespace

int16_t HitTestDialogButton(int x, int y) {
    int16_t first, last;
    if (!DialogRange(&first, &last)) return -1;
    return HitTestButtons(Dialog->DialogButtons, first, last, x, y);
}

int16_t NextDialogTabStop() {
    int16_t first, last;
    // Without a usable range the focus stays where it is, or is 0 when there is no Dialog.
    if (!DialogRange(&first, &last)) return Dialog != nullptr ? Dialog->DialogFocus : 0;
    return NextTabStopIn(Dialog->DialogButtons, Dialog->DialogFocus, first, last, (ModifierKeys & kModifierShift) != 0);
}

// A peek filtered on SourceDialog takes its child windows' messages too, so input waiting for them
// is discarded as well. WM_CLOSE lies outside both ranges and needs its own pass.
void PurgeInput() {
    if (SourceDialog == nullptr) return;
    MSG message;
    while (PeekMessageA(&message, SourceDialog, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE)) {
    }
    while (PeekMessageA(&message, SourceDialog, kFirstMouseMessage, kLastMouseMessage, PM_REMOVE)) {
    }
    while (PeekMessageA(&message, SourceDialog, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
}

// The result is true only for WM_QUERYNEWPALETTE; WM_PALETTECHANGED does its work and still
// returns false. The kind of message is not checked at the start, so any other one would realize
// the palette too.
bool HandlePaletteMessage(HWND window, UINT message, WPARAM wParam, bool mainWindow) {
    if (!ModuleUi.PaletteDisplay || ModuleUi.WindowPalette == nullptr) return false;
    // The window that caused the change receives this message as well; realizing again in answer
    // to its own change could go round endlessly.
    if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == window) return false;
    HDC dc = GetDC(window);
    if (dc == nullptr) return false;
    HPALETTE old = SelectPalette(dc, ModuleUi.WindowPalette, FALSE);
    const UINT changed = RealizePalette(dc);
    // RealizePalette returns how many entries were remapped, so zero needs no redraw.
    if (changed != 0 && changed != GDI_ERROR) {
        if (message == WM_QUERYNEWPALETTE) {
            InvalidateRect(window, nullptr, TRUE);
            if (mainWindow) PostMessageA(window, WM_PAINT, 0, 0);
        } else {
            // UpdateColors remaps the pixels already on the screen, which spares a full repaint.
            UpdateColors(dc);
        }
    }
    if (old != nullptr) SelectPalette(dc, old, TRUE);
    ReleaseDC(window, dc);
    return message == WM_QUERYNEWPALETTE;
}

INT_PTR DialogPaletteMessage(HWND dialog, UINT message, WPARAM wParam) {
    if (!HandlePaletteMessage(dialog, message, wParam, false)) return FALSE;
    // A dialog procedure's return value only says that the message was handled; the answer to the
    // message itself travels in DWLP_MSGRESULT.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}
