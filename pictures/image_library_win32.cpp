// The image library layer's start and stop.
#include "image_library.h"

namespace {
bool started = false;
}  // namespace

int16_t ImgLibStartup(const char*, const char*) {
    started = true;
    return 0;
}

void ImgLibShutdown() { started = false; }

bool ImgLibStarted() { return started; }
