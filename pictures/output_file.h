// An existing file opened for writing (never created), written from its start and cut
// to what was written when it is closed.
#pragma once

#include <cstddef>
#include <cstdint>

struct OutputFile;

OutputFile* OpenOutputFile(const char* path);
bool WriteOutputFile(OutputFile* file, const void* bytes, size_t count);
// Cuts the file at the end of what was written and closes it; false if any write failed.
bool CloseOutputFile(OutputFile* file);

// Reads a whole file into a new malloc'd buffer; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, uint8_t** data, uint64_t* size);
