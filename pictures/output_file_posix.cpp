/*
 * Wraps a file descriptor, a running byte count and a sticky failure flag in one heap object that
 * opening creates and closing destroys. Writes advance the count, and closing uses it to trim what
 * a longer old file leaves behind. Reading stands apart and hands its caller a buffer to release
 * with free.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "output_file.h"

struct OutputFile {
    int fd;
    off_t written;
    bool failed;
};

OutputFile* OpenOutputFile(const char* path) {
    // Without O_CREAT a missing file fails here, and without O_TRUNC old bytes stay until they are
    // overwritten or cut at closing.
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return nullptr;
    auto* file = new (std::nothrow) OutputFile{fd, 0, false};
    if (file == nullptr) close(fd);
    return file;
}

bool WriteOutputFile(OutputFile* file, const void* bytes, size_t count) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0 && !file->failed) {
        // write may accept fewer bytes than asked, so the loop carries on from where it stopped.
        const ssize_t n = write(file->fd, at, count);
        if (n <= 0) {
            file->failed = true;
            break;
        }
        at += n;
        count -= static_cast<size_t>(n);
        file->written += n;
    }
    return !file->failed;
}

bool CloseOutputFile(OutputFile* file) {
    bool ok = !file->failed && ftruncate(file->fd, file->written) == 0;
    ok = close(file->fd) == 0 && ok;
    delete file;
    return ok;
}

bool ReadWholeFile(const char* path, uint8_t** data, uint64_t* size) {
    *data = nullptr;
    *size = 0;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    const off_t length = lseek(fd, 0, SEEK_END);
    bool ok = length >= 0 && lseek(fd, 0, SEEK_SET) == 0;
    // An empty file still asks for one byte, since malloc(0) may return null and would then count
    // as a failure.
    auto* buffer = ok ? static_cast<uint8_t*>(malloc(length > 0 ? static_cast<size_t>(length) : 1)) : nullptr;
    off_t done = 0;
    while (buffer != nullptr && done < length) {
        const ssize_t n = read(fd, buffer + done, static_cast<size_t>(length - done));
        if (n <= 0) break;
        done += n;
    }
    close(fd);
    if (buffer == nullptr || done != length) {
        free(buffer);
        return false;
    }
    *data = buffer;
    *size = static_cast<uint64_t>(length);
    return true;
}
