/*
 * Does the same job as a descriptor-based writer, but on Win32 handles and without a byte count:
 * the handle's own file pointer marks the end of the written data. The failure flag is sticky, so
 * after one failed write later ones do nothing and closing reports false. Closing also deletes the
 * object, which must not be used afterwards.
 */
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "output_file.h"

struct OutputFile {
    HANDLE handle;
    bool failed;
};

OutputFile* OpenOutputFile(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto* file = new (std::nothrow) OutputFile{handle, false};
    if (file == nullptr) CloseHandle(handle);
    return file;
}

bool WriteOutputFile(OutputFile* file, const void* bytes, size_t count) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0 && !file->failed) {
        // WriteFile takes a 32-bit length, so a larger count is split: 0x50000000 bytes go out as
        // 0x40000000 and then 0x10000000.
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD done = 0;
        if (!WriteFile(file->handle, at, chunk, &done, nullptr) || done == 0) {
            file->failed = true;
            break;
        }
        at += done;
        count -= done;
    }
    return !file->failed;
}

bool CloseOutputFile(OutputFile* file) {
    // SetEndOfFile cuts at the current file pointer, which is right only because writes run in
    // sequence from offset 0.
    bool ok = !file->failed && SetEndOfFile(file->handle);
    ok = CloseHandle(file->handle) && ok;
    delete file;
    return ok;
}

bool ReadWholeFile(const char* path, uint8_t** data, uint64_t* size) {
    *data = nullptr;
    *size = 0;
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    // The limit lets the length fit the single DWORD-sized ReadFile call below.
    bool ok = GetFileSizeEx(handle, &length) && length.QuadPart < 0x7FFFFFFF;
    auto* buffer = ok ? static_cast<uint8_t*>(malloc(length.QuadPart > 0 ? static_cast<size_t>(length.QuadPart) : 1))
                      : nullptr;
    DWORD done = 0;
    // An empty file skips the read and succeeds with a non-null buffer and size 0.
    if (buffer != nullptr && length.QuadPart > 0)
        ok = ReadFile(handle, buffer, static_cast<DWORD>(length.QuadPart), &done, nullptr) && done == length.QuadPart;
    CloseHandle(handle);
    if (buffer == nullptr || !ok) {
        free(buffer);
        return false;
    }
    *data = buffer;
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}
