// Descriptor functions over Win32 files.
#include <windows.h>

#include "library_files.h"

namespace {

HANDLE Handle(const ImgFileDescriptor* file) { return reinterpret_cast<HANDLE>(file->handle); }

void Seek(ImgFileDescriptor* file, uint32_t offset, int32_t* error) {
    LARGE_INTEGER to;
    // Widened to 64 bits, so offsets from 2 GiB upward stay positive.
    to.QuadPart = offset;
    LARGE_INTEGER at;
    *error = SetFilePointerEx(Handle(file), to, &at, FILE_BEGIN) && at.QuadPart == offset ? 0 : -1;
}

void Size(ImgFileDescriptor* file, uint32_t* size, int32_t* error) {
    LARGE_INTEGER length;
    // A length that 32 bits cannot hold is reported as an error with size 0.
    const bool ok = GetFileSizeEx(Handle(file), &length) && length.QuadPart >= 0 && length.QuadPart <= 0xFFFFFFFF;
    *size = ok ? static_cast<uint32_t>(length.QuadPart) : 0;
    *error = ok ? 0 : -1;
}

bool WriteAll(HANDLE handle, const uint8_t* at, uint64_t count) {
    while (count > 0) {
        // WriteFile takes a 32-bit count, while WriteRows can ask for more, so large writes go out
        // in pieces of at most 1 GiB. A 2.5 GiB request needs at least three calls.
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD done = 0;
        if (!WriteFile(handle, at, chunk, &done, nullptr) || done == 0) return false;
        at += done;
        count -= done;
    }
    return true;
}

void Write(ImgFileDescriptor* file, const void* buffer, uint32_t count, int32_t* error) {
    *error = WriteAll(Handle(file), static_cast<const uint8_t*>(buffer), count) ? 0 : -1;
}

void Read(ImgFileDescriptor* file, void* buffer, uint32_t count, int32_t* error) {
    auto* at = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        DWORD done = 0;
        // At the end of a file ReadFile succeeds with 0 bytes, so that case must be tested too, or
        // the loop would not end. A partly filled buffer is therefore reported as an error.
        if (!ReadFile(Handle(file), at, count, &done, nullptr) || done == 0) {
            *error = -1;
            return;
        }
        at += done;
        count -= done;
    }
    *error = 0;
}

intptr_t Open(const char* path, int16_t mode, int32_t* error) {
    // Stays 0 for an unknown mode, which the test below turns into a failed open.
    DWORD access = 0;
    DWORD disposition = OPEN_EXISTING;
    if (mode == IMG_OPEN_READ) {
        access = GENERIC_READ;
    } else if (mode == IMG_OPEN_WRITE) {
        access = GENERIC_WRITE;
        // Fails when the file does not exist and needs the write access set above.
        disposition = TRUNCATE_EXISTING;
    } else if (mode == IMG_OPEN_READ_WRITE) {
        access = GENERIC_READ | GENERIC_WRITE;
    }
    // While the file is open, others may open it for reading but not for writing. The handle is
    // returned and not stored, since Open has no descriptor to put it in.
    HANDLE handle = path == nullptr || access == 0
                        ? INVALID_HANDLE_VALUE
                        : CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = handle == INVALID_HANDLE_VALUE ? -1 : 0;
    return reinterpret_cast<intptr_t>(handle);
}

void Close(ImgFileDescriptor* file, int32_t* error) {
    *error = CloseHandle(Handle(file)) ? 0 : -1;
    // Cleared whatever CloseHandle returned, so that a later call cannot reach an unrelated object
    // under a reused handle value.
    file->handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

void WriteRows(ImgFileDescriptor* file, const void* buffer, uint16_t count, int32_t* error) {
    *error = WriteAll(Handle(file), static_cast<const uint8_t*>(buffer), uint64_t{count} * file->rowLength) ? 0 : -1;
}

}  // namespace

// Opens nothing: the handle starts invalid and the path pointer is stored as given, so the text
// must outlive the descriptor's use. The initialisers go by position and must follow the order of
// the struct's fields.
void PointDescriptor(ImgFileDescriptor* file, const char* path, uint32_t rowLength) {
    *file = ImgFileDescriptor{path, Seek, Size, Write, Read, Open, Close, WriteRows,
                              reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE), rowLength, nullptr};
}
