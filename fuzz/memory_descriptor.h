// Image library descriptors over memory: the input bytes, and an output that holds what is
// written. The descriptor's path points at its MemoryFile, which open hands back as the handle.
#pragma once

#include <cstring>
#include <vector>

#include "imglib.h"

// The input bytes are borrowed and must outlive the descriptor, as must this struct itself. `at`
// stays within `size`: open sets it to 0, seek refuses offsets beyond the end and read moves it
// only by what it copied.
struct MemoryFile {
    const uint8_t* data;
    uint32_t size;
    uint32_t at;
    std::vector<uint8_t> written;
};

inline MemoryFile* Memory(ImgFileDescriptor* file) { return reinterpret_cast<MemoryFile*>(file->handle); }

inline ImgFileDescriptor MemoryDescriptor(MemoryFile* memory, uint32_t rowLength) {
    ImgFileDescriptor file{};
    file.path = reinterpret_cast<const char*>(memory);
    // The callbacks capture nothing, so the path, a cast address and not text, is how open gets at
    // the MemoryFile.
    file.open = [](const char* path, int16_t mode, int32_t* error) {
        auto* m = reinterpret_cast<MemoryFile*>(const_cast<char*>(path));
        // Opening again rewinds, and opening for writing drops earlier output, so `written` holds
        // one run's bytes.
        m->at = 0;
        if (mode == IMG_OPEN_WRITE) m->written.clear();
        *error = 0;
        return reinterpret_cast<intptr_t>(m);
    };
    file.close = [](ImgFileDescriptor*, int32_t* error) { *error = 0; };
    file.seek = [](ImgFileDescriptor* f, uint32_t offset, int32_t* error) {
        *error = offset <= Memory(f)->size ? 0 : -1;
        if (*error == 0) Memory(f)->at = offset;
    };
    file.size = [](ImgFileDescriptor* f, uint32_t* size, int32_t* error) {
        *size = Memory(f)->size;
        *error = 0;
    };
    file.read = [](ImgFileDescriptor* f, void* buffer, uint32_t count, int32_t* error) {
        MemoryFile* m = Memory(f);
        // Comparing with the bytes left avoids the wrap that at + count could have in 32 bits. A
        // short read fails whole: nothing is copied and the position stays.
        if (count > m->size - m->at) {
            *error = -1;
            return;
        }
        memcpy(buffer, m->data + m->at, count);
        m->at += count;
        *error = 0;
    };
    file.write = [](ImgFileDescriptor* f, const void* buffer, uint32_t count, int32_t* error) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        Memory(f)->written.insert(Memory(f)->written.end(), bytes, bytes + count);
        *error = 0;
    };
    file.writeRows = [](ImgFileDescriptor* f, const void* buffer, uint16_t count, int32_t* error) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Each row is taken as rowLength bytes, padding included; a 64-bit size_t keeps 65535 rows
        // of 100000 bytes from wrapping.
        Memory(f)->written.insert(Memory(f)->written.end(), bytes, bytes + size_t{count} * f->rowLength);
        *error = 0;
    };
    file.rowLength = rowLength;
    return file;
}
