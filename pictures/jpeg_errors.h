// libjpeg's error manager, made to return to the caller instead of ending the process: every
// error, and every warning (a truncated or corrupt data stream), jumps back to `escape`.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
};

// Fills `manager` and returns the pointer to give libjpeg's `err` field.
jpeg_error_mgr* UseJpegErrors(JpegErrorManager* manager);
