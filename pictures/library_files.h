// The image library's file descriptors over the source's working files: each names one existing
// file (never created here); opening it for writing empties it.
#pragma once

#include "../imglib/imglib.h"

// Points `file` at `path` with its seven functions; the row length is the caller's.
void PointDescriptor(ImgFileDescriptor* file, const char* path, uint32_t rowLength);
