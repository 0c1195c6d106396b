// Scratch files for picture tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "bmp.h"

namespace testfiles {

using Bytes = std::vector<uint8_t>;

inline std::string TempDir() {
#ifdef _WIN32
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char dir[MAX_PATH];
    // GetTempPathA returns a path ending in a backslash, so no separator is added. The process id
    // keeps apart test programs running at the same time.
    snprintf(dir, sizeof dir, "%slmtpic%lu_%lu", base, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(dir, nullptr);
    return dir;
#else
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lmtpicXXXXXX";
    return mkdtemp(pattern);
#endif
}

inline bool Write(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    // fclose writes out what is still buffered, so its result counts too.
    return fclose(file) == 0;
}

inline Bytes Read(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    // A missing file reads as empty, the same as a file of no bytes.
    if (file == nullptr) return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    return bytes;
}

// An existing output file with some earlier contents, as the working files are.
inline std::string Existing(const std::string& dir, const char* name) {
    const std::string path = dir + "/" + name;
    // The old bytes let a test tell an untouched file from a rewritten one.
    Write(path, Bytes{'o', 'l', 'd'});
    return path;
}

inline BmpFileHeader FileHeaderOf(const Bytes& bmp) {
    BmpFileHeader header{};
    // A buffer too short for the header gives one of zeros.
    if (bmp.size() >= 14) memcpy(&header, bmp.data(), 14);
    return header;
}

inline BmpInfoHeader InfoHeaderOf(const Bytes& bmp) {
    BmpInfoHeader header{};
    if (bmp.size() >= 54) memcpy(&header, bmp.data() + 14, 40);
    return header;
}

// Blue, green, red of the pixel at picture position (x, y), y downwards, of a 24-bit bottom-up BMP.
inline const uint8_t* PixelAt(const Bytes& bmp, int x, int y) {
    const BmpInfoHeader info = InfoHeaderOf(bmp);
    const size_t stride = static_cast<size_t>(BmpStride(24, info.biWidth));
    // The stored rows run upwards: in a 640 x 480 picture, (0, 0) lies at 54 + 479 * 1920 =
    // 919734. Nothing is checked here, so the headers must be complete and the position inside the
    // picture.
    return bmp.data() + 54 + static_cast<size_t>(info.biHeight - 1 - y) * stride + 3 * static_cast<size_t>(x);
}

}  // namespace testfiles
