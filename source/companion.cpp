#include "companion.h"

#include <cctype>
#include <cstring>

uint32_t CompanionAttached = 0;
uint32_t AcquiredSoundOnly = 0;
uint32_t AcquiredHasSound = 0;
char PropertyTable[kPropertyCount][kPropertyTextSize] = {};
int16_t PropertyIndex = 0;
char CompanionTifPath[kPathSize] = {};
uint32_t CompanionTifSize = 0;
bool (*CompanionSaveSound)(const char* path) = nullptr;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Names the platform keeps for devices, with or without an extension.
bool IsDeviceName(const char* part, size_t length) {
    // Kept in upper case, because equals() raises only the path's letters before comparing.
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    size_t base = 0;
    while (base < length && part[base] != '.') ++base;
    // A trailing space or dot is dropped by the platform: "NUL .txt" is NUL too.
    while (base > 0 && part[base - 1] == ' ') --base;
    auto equals = [&](const char* name) {
        const size_t n = strlen(name);
        if (n != base) return false;
        for (size_t i = 0; i < n; ++i)
            if (toupper(static_cast<unsigned char>(part[i])) != name[i]) return false;
        return true;
    };
    for (const char* name : kDevices)
        if (equals(name)) return true;
    // COM and LPT count as devices with one digit after them: "com1.txt" is refused, "COM10" is
    // not.
    if (base == 4) {
        char upper[4];
        for (int i = 0; i < 3; ++i) upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(part[i])));
        const bool port = (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0);
        if (port && part[3] >= '0' && part[3] <= '9') return true;
    }
    return false;
}

}  // namespace

bool IsTifName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = strlen(name);
    if (length < 3) return false;
    const char* end = name + length - 3;
    return toupper(static_cast<unsigned char>(end[0])) == 'T' && toupper(static_cast<unsigned char>(end[1])) == 'I' &&
           toupper(static_cast<unsigned char>(end[2])) == 'F';
}

bool IsPlainFilePath(const char* path) {
    if (path == nullptr) return false;
    const size_t length = strnlen(path, kPathSize);
    if (length == 0 || length >= kPathSize) return false;
    size_t start = 0;
    if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && IsSeparator(path[2])) {
        start = 3;
    } else if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        // \\server\share\...: not \\.\ or \\?\, the platform's device and raw namespaces.
        if (path[2] == '.' || path[2] == '?') return false;
        start = 2;
    } else {
        return false;
    }
    if (IsSeparator(path[length - 1])) return false;
    size_t partStart = start;
    for (size_t i = start; i <= length; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (i < length && !IsSeparator(path[i])) {
            if (c < 32 || strchr("<>:\"|?*", c) != nullptr) return false;
            continue;
        }
        const size_t partLength = i - partStart;
        if (partLength == 0) return false;  // "\\" inside the path
        const char* part = path + partStart;
        if ((partLength == 1 && part[0] == '.') || (partLength == 2 && part[0] == '.' && part[1] == '.')) return false;
        if (IsDeviceName(part, partLength)) return false;
        partStart = i + 1;
    }
    return true;
}

bool PathIsInside(const char* path, const char* folder) {
    if (path == nullptr || folder == nullptr) return false;
    // Trailing separators are dropped so that "C:\Windows\" and "C:\Windows" compare alike.
    size_t n = strlen(folder);
    while (n > 0 && IsSeparator(folder[n - 1])) --n;
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        const char a = path[i];
        const char b = folder[i];
        // The path ended before the folder did, so it can only lie above or beside it.
        if (a == '\0') return false;
        if (IsSeparator(a) && IsSeparator(b)) continue;
        if (toupper(static_cast<unsigned char>(a)) != toupper(static_cast<unsigned char>(b))) return false;
    }
    // The match must end at a part's end: "C:\Windows2\a" is not inside "C:\Windows".
    return path[n] == '\0' || IsSeparator(path[n]);
}
