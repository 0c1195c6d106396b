// Small helpers shared by the tests that hold the module in-process under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A Unix path with Windows separators, for Wine's Z: drive and the source's own paths.
inline std::string Backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The colour of pixel x, y (top row 0) of an 8-bit skin bitmap, read from the resources.
inline COLORREF SkinPixel(UINT id, int x, int y) {
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    if (found == nullptr) return CLR_INVALID;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(bytes + header->biSize);
    const uint8_t* pixels = bytes + header->biSize + 4 * (header->biClrUsed ? header->biClrUsed : 256);
    const int stride = (header->biWidth + 3) / 4 * 4;
    const RGBQUAD& c = table[pixels[(header->biHeight - 1 - y) * stride + x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// How `window` shows `colour` when drawn through `palette`: the colour itself on a screen of more
// than 8 bits; on a palette display the nearest colour the window's device context can show.
inline COLORREF ShownColour(HWND window, HPALETTE palette, COLORREF colour) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return colour;
    COLORREF shown = colour;
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
        HPALETTE old = palette != nullptr ? SelectPalette(dc, palette, TRUE) : nullptr;
        if (palette != nullptr) RealizePalette(dc);
        shown = GetNearestColor(dc, colour) & 0xFFFFFF;
        if (old != nullptr) SelectPalette(dc, old, TRUE);
    }
    ReleaseDC(window, dc);
    return shown;
}

// The bits per pixel of the screen the tests run on.
inline int ScreenBits() {
    HDC screen = GetDC(nullptr);
    const int bits = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return bits;
}

// `size` zeroed bytes that end where the process may not read or write: a handler that goes past
// them faults at once instead of reading what happens to follow.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t size) : size_(size) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr) VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() {
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    void* data() const { return base_ != nullptr ? base_ + page_ - size_ : nullptr; }

private:
    size_t size_;
    size_t page_ = 0;
    uint8_t* base_ = nullptr;
};
