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
