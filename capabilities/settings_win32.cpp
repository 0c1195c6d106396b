// Locating the source control file and reading and writing both settings files.
#include "settings_win32.h"

#include <cstring>

#include "../source/frame_win32.h"
#include "capability_text.h"

namespace {

constexpr const char* kRedirectName = "\\source.$$$";
constexpr const char* kMissingMarker = "\x01";  // a fallback no settings file holds

// Reads the redirect file; true with the path it names.
bool ReadRedirectFile(const std::string& redirectPath, char* path) {
    // OPEN_EXISTING never creates the file, so its absence is simply a false result. The sharing
    // flags let the open succeed while another program has the file open for reading or writing.
    HANDLE file = CreateFileA(redirectPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Room for a whole path and its line ending, and one byte more to see a longer file.
    char bytes[kPathSize + 2] = {};
    DWORD got = 0;
    BOOL read = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    return read && RedirectPathFromBytes(bytes, got, path, kPathSize);
}

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path yields INVALID_FILE_ATTRIBUTES, which has every bit set, so it has to be
    // excluded before the directory bit means anything.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Tries three sources in order: the redirect file, the path kept from an earlier call, then the
// base path with ".src". The redirect file is read on every call, so a change to it takes effect
// at the next request.
bool LocateSourceControl() {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    // Reading into a local buffer keeps the earlier path intact when the redirect file is missing
    // or unusable.
    char redirected[kPathSize] = {};
    if (ReadRedirectFile(std::string(windowsDir) + kRedirectName, redirected)) {
        std::memset(SourceControlPath, 0, sizeof SourceControlPath);
        std::strcpy(SourceControlPath, redirected);
        return true;
    }
    if (SourceControlPath[0] != '\0') return true;
    std::string fallback = std::string(SourceBasePath) + ".src";
    // The strict comparison leaves one byte for the terminator.
    if (IsFile(fallback) && fallback.size() < kPathSize) {
        std::strcpy(SourceControlPath, fallback.c_str());
        return true;
    }
    ShowSourceMessage("Unable to find default Source Control", nullptr);
    return false;
}

std::string DefinitionsPath() { return std::string(SourceBasePath) + ".ini"; }

std::string ReadProfileText(const std::string& path, const char* section, const char* key, const char* fallback,
                            size_t bufferSize) {
    // A null key would make the Windows call return all key names of the section instead of a
    // value, so it never gets that far.
    if (path.empty() || key == nullptr || key[0] == '\0') return fallback;
    // One character more than a value may have shows a value too long for its buffer: such a
    // value is read as missing rather than cut into another value.
    std::vector<char> buffer(bufferSize + 2, '\0');
    const DWORD got = GetPrivateProfileStringA(section, key, fallback, buffer.data(),
                                               static_cast<DWORD>(bufferSize + 1), path.c_str());
    // With a bufferSize of 80 the call may copy up to 80 characters: 79 is the longest value
    // accepted, and a count of 80 means the text was too long.
    if (got >= bufferSize) return fallback;
    return buffer.data();
}

int32_t ReadProfileInt(const std::string& path, const char* section, const char* key, int32_t fallback) {
    // The marker separates a missing key, which gives the fallback, from a value without leading
    // digits, which gives 0.
    std::string text = ReadProfileText(path, section, key, kMissingMarker, 64);
    if (text == kMissingMarker) return fallback;
    return LeadingInteger(text);
}

bool WriteProfileText(const std::string& path, const char* section, const char* key, const std::string& value) {
    if (path.empty()) return false;
    // An empty value is stored as an empty entry; only a null pointer would delete the key, and
    // c_str() is never null.
    return WritePrivateProfileStringA(section, key, value.c_str(), path.c_str()) != 0;
}

std::vector<std::string> ReadProfileSection(const std::string& path, const char* section, size_t bufferSize) {
    std::vector<std::string> lines;
    if (path.empty()) return lines;
    std::vector<char> buffer(bufferSize + 2, '\0');
    DWORD got = GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(bufferSize), path.c_str());
    // The buffer holds lines that each end in a zero byte, with one more zero after the last. For
    // "A=1" and "B=2", `at` goes 0, 4, 8 and stops.
    for (DWORD at = 0; at < got && buffer[at] != '\0';) {
        std::string line = buffer.data() + at;
        at += static_cast<DWORD>(line.size()) + 1;
        lines.push_back(line);
    }
    return lines;
}

std::string ReadControlText(const char* section, const char* key, const char* fallback, size_t bufferSize) {
    // Until LocateSourceControl has set the path it is empty, and every read returns its fallback.
    return ReadProfileText(SourceControlPath, section, key, fallback, bufferSize);
}

int32_t ReadControlInt(const char* section, const char* key, int32_t fallback) {
    return ReadProfileInt(SourceControlPath, section, key, fallback);
}

void WriteControlText(const char* section, const char* key, const std::string& value) {
    WriteProfileText(SourceControlPath, section, key, value);
}
