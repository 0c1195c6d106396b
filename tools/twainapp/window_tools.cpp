/*
 * Drives windows as a person at the machine would and keeps pictures of them. SendInput takes no
 * window handle: keys reach whatever has the focus, so BringToFront comes before SendKey or
 * PressKey, and clicks reach whatever lies at the point. The captures all end in CaptureArea,
 * which fills a Capture with unpadded red-green-blue rows, top row first; WritePng and WriteBmp
 * rely on that layout.
 */
#include "window_tools.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace twainapp {

std::string Caption(HWND window) {
    char text[260] = {};
    if (window != nullptr) GetWindowTextA(window, text, sizeof text);
    return text;
}

bool BringToFront(HWND window) {
    if (window == nullptr) return false;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
    // Windows may refuse the foreground to a process, so the answer is read back rather than taken
    // from the calls above.
    return GetForegroundWindow() == window;
}

bool SendKey(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return SendInput(1, &input, sizeof input) == 1;
}

bool PressKey(WORD virtualKey) { return SendKey(virtualKey, false) && SendKey(virtualKey, true); }

namespace {
// Moves the pointer to a client point and presses and releases the left button `clicks` times.
bool SendClicks(HWND window, int x, int y, int clicks) {
    POINT point{x, y};
    if (window == nullptr || !ClientToScreen(window, &point)) return false;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute mouse positions run from 0 to 65535 over the primary screen, whatever its size.
    // Adding half the width rounds to nearest: on a 1920-pixel screen x = 960 gives (62913600 +
    // 960) / 1919 = 32785.
    move.mi.dx = static_cast<LONG>((point.x * 65535 + width / 2) / (width - 1));
    move.mi.dy = static_cast<LONG>((point.y * 65535 + height / 2) / (height - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (SendInput(1, &move, sizeof move) != 1) return false;
    for (int i = 0; i < clicks; ++i) {
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_MOUSE;
        press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        // Press and release go in one call, so no other input falls between them; nothing waits
        // between two clicks, so that they count as a double click.
        if (SendInput(2, press, sizeof press[0]) != 2) return false;
    }
    return true;
}
}  // namespace

bool ClickAt(HWND window, int x, int y) { return SendClicks(window, x, y, 1); }
bool DoubleClickAt(HWND window, int x, int y) { return SendClicks(window, x, y, 2); }

namespace {
// Copies a width x height area at x, y of a device context.
bool CaptureArea(HDC source, int x, int y, int width, int height, Capture* capture) {
    if (source == nullptr || width <= 0 || height <= 0) return false;
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, so the first row in memory is the top one, as
    // Capture needs.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (section != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, section);
        ok = BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY) != 0;
        // GDI may batch drawing calls; the flush completes the copy before the bits are read
        // directly.
        GdiFlush();
        SelectObject(memory, old);
        if (ok) {
            // Bitmap rows are padded to four bytes, Capture rows are not: 5 pixels take 15 bytes
            // in a stride of 16.
            const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
            capture->width = width;
            capture->height = height;
            capture->rgb.resize(size_t(width) * height * 3);
            for (int row = 0; row < height; ++row) {
                const uint8_t* in = static_cast<const uint8_t*>(bits) + stride * row;
                for (int col = 0; col < width; ++col) {
                    uint8_t* out = &capture->rgb[(size_t(row) * width + col) * 3];
                    out[0] = in[col * 3 + 2];
                    out[1] = in[col * 3 + 1];
                    out[2] = in[col * 3 + 0];
                }
            }
        }
    }
    if (section != nullptr) DeleteObject(section);
    DeleteDC(memory);
    return ok;
}
}  // namespace

bool CaptureClient(HWND window, Capture* capture) {
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client)) return false;
    HDC source = GetDC(window);
    const bool ok = CaptureArea(source, 0, 0, client.right, client.bottom, capture);
    if (source != nullptr) ReleaseDC(window, source);
    return ok;
}

bool CaptureOnScreen(HWND window, Capture* capture) {
    RECT rect{};
    if (window == nullptr || !GetWindowRect(window, &rect)) return false;
    return CaptureScreenArea(rect, capture);
}

bool CaptureScreenArea(const RECT& area, Capture* capture) {
    // The null window's context covers the whole screen, so anything lying over the area is copied
    // too.
    HDC screen = GetDC(nullptr);
    const bool ok = CaptureArea(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, capture);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return ok;
}

namespace {

// Works bit by bit: the subtraction gives an all-ones mask when the low bit is set, else zero.
// Inverting on entry and exit lets an earlier result be passed as `crc` to continue over more
// data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone while the checksum covers type and data, hence the joined copy.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32(out, Crc32(typed.data(), typed.size()));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first so that the file is closed even after a short write; its result counts
    // because buffered bytes may be written only then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// A PNG with stored (uncompressed) deflate blocks: simple and exact.
bool WritePng(const std::string& path, const Capture& capture) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < capture.height; ++y) {
        // Each PNG row starts with its filter type; 0 leaves the bytes as they are.
        raw.push_back(0);
        const uint8_t* row = &capture.rgb[size_t(y) * capture.width * 3];
        raw.insert(raw.end(), row, row + size_t(capture.width) * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 100000 bytes become blocks of 65535 and 34465, the
    // second with the final flag. With no bytes the loop still runs once, as the stream needs a
    // final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    // Adler-32 of the uncompressed bytes, filter bytes included; it ends the zlib stream, highest
    // byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(capture.width));
    Put32(header, uint32_t(capture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return WriteFile(path, out);
}

bool WriteBmp(const std::string& path, const Capture& capture) {
    const uint32_t stride = (uint32_t(capture.width) * 3 + 3) / 4 * 4;
    // 14 bytes of file header, 40 of info header and no colour table: 5 x 2 pixels give a stride
    // of 16 and a size of 54 + 32 = 86.
    const uint32_t size = 54 + stride * uint32_t(capture.height);
    std::vector<uint8_t> out(54, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(capture.width), 4);
    put(22, uint32_t(capture.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, stride * uint32_t(capture.height), 4);
    // The positive height written above means that rows run from bottom to top.
    for (int y = capture.height - 1; y >= 0; --y) {
        for (int x = 0; x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        out.insert(out.end(), stride - uint32_t(capture.width) * 3, 0);
    }
    return WriteFile(path, out);
}

std::string ArtefactPath(const std::string& name) {
    const char* dir = std::getenv("LMT_ARTEFACTS");
    if (dir == nullptr || *dir == '\0') return name;
    std::string path = dir;
    // Either separator at the end is accepted, so none is doubled. The folder is not created here.
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    return path + name;
}

}  // namespace twainapp
