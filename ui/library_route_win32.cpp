// The library route of an acquisition on the main window's working files.
#include <windows.h>

#include "acquire_pending.h"
#include "../pictures/library_route.h"
#include "../source/companion.h"
#include "../source/frame_win32.h"
#include "acquire_win32.h"
#include "sound_win32.h"
#include "ui_win32.h"

// Fills a LibraryRoute with the SRC, TMP and DST working files, the companion and sound flags as
// they stand at the call, and two callbacks, then returns the conversion's result unchanged.
// CreateWorkingFiles must have filled the paths first.
int16_t RunLibraryRoute(int16_t index, const uint8_t* data, uint32_t size) {
    LibraryRoute route{};
    route.srcPath = ModuleUi.WorkingFiles[kWorkingSrc];
    route.tmpPath = ModuleUi.WorkingFiles[kWorkingTmp];
    route.dstPath = ModuleUi.WorkingFiles[kWorkingDst];
    route.companion = CompanionAttached != 0;
    route.hasSound = AcquiredHasSound != 0;
    route.loadSoundMemos = LoadCompanionSoundMemos;
    route.completeProperties = CompletePropertyValues;
    return RunLibraryConversion(index, data, size, route);
}
