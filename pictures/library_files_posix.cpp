// Descriptor functions over POSIX files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library_files.h"

namespace {

int Fd(const ImgFileDescriptor* file) { return static_cast<int>(file->handle); }

void Seek(ImgFileDescriptor* file, uint32_t offset, int32_t* error) {
    *error = lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) ? 0 : -1;
}

// The descriptor's sizes are 32-bit, so a file above 0xFFFFFFFF bytes is an error with size 0, not
// a truncated number.
void Size(ImgFileDescriptor* file, uint32_t* size, int32_t* error) {
    struct stat status {};
    const bool ok = fstat(Fd(file), &status) == 0 && status.st_size >= 0 && status.st_size <= 0xFFFFFFFF;
    *size = ok ? static_cast<uint32_t>(status.st_size) : 0;
    *error = ok ? 0 : -1;
}

// write may take fewer bytes than asked, so the rest is sent again from where it stopped. A result
// of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const uint8_t* at, uint64_t count) {
    while (count > 0) {
        const ssize_t done = write(fd, at, count > (1u << 30) ? (1u << 30) : count);
        if (done <= 0) return false;
        at += done;
        count -= static_cast<uint64_t>(done);
    }
    return true;
}

void Write(ImgFileDescriptor* file, const void* buffer, uint32_t count, int32_t* error) {
    *error = WriteAll(Fd(file), static_cast<const uint8_t*>(buffer), count) ? 0 : -1;
}

// Succeeds only with the full count. When the file ends early, the bytes already read stay in the
// buffer and the position has moved.
void Read(ImgFileDescriptor* file, void* buffer, uint32_t count, int32_t* error) {
    auto* at = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t done = read(Fd(file), at, count);
        if (done <= 0) {
            *error = -1;
            return;
        }
        at += done;
        count -= static_cast<uint32_t>(done);
    }
    *error = 0;
}

intptr_t Open(const char* path, int16_t mode, int32_t* error) {
    // An unknown mode gives -1 and opens nothing. Without O_CREAT a missing file is an error, and
    // only the write mode empties the file.
    const int flags = mode == IMG_OPEN_READ ? O_RDONLY : mode == IMG_OPEN_WRITE ? O_WRONLY | O_TRUNC
                      : mode == IMG_OPEN_READ_WRITE ? O_RDWR : -1;
    const int fd = path == nullptr || flags == -1 ? -1 : open(path, flags);
    *error = fd < 0 ? -1 : 0;
    return fd;
}

void Close(ImgFileDescriptor* file, int32_t* error) {
    *error = close(Fd(file)) == 0 ? 0 : -1;
    // Reset even when close fails, because the number may soon belong to another file.
    file->handle = -1;
}

// `count` is in rows: 10 rows of 300 bytes write 3000. The product is 64-bit, as 65535 long rows
// can exceed 32 bits.
void WriteRows(ImgFileDescriptor* file, const void* buffer, uint16_t count, int32_t* error) {
    *error = WriteAll(Fd(file), static_cast<const uint8_t*>(buffer), uint64_t{count} * file->rowLength) ? 0 : -1;
}

}  // namespace

void PointDescriptor(ImgFileDescriptor* file, const char* path, uint32_t rowLength) {
    *file = ImgFileDescriptor{path, Seek, Size, Write, Read, Open, Close, WriteRows, -1, rowLength, nullptr};
}
