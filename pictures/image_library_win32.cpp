// The image library layer's start and stop; the library itself is not built yet, which start-up
// says in the debug log.
#include "image_library.h"

#include "../source/frame_win32.h"

namespace {
bool started = false;
}  // namespace

int16_t ImgLibStartup(const char*, const char*) {
    WriteSourceLog("Stand-in: the image library is not built yet; started without conversions\r\n");
    started = true;
    return 0;
}

void ImgLibShutdown() { started = false; }

bool ImgLibStarted() { return started; }
