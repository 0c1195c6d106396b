// Stand-ins for the companion's steps of an acquisition: each says in the debug log that it is not
// built yet, and none reports a staged image it did not write.
#include "acquire_pending.h"

#include "../source/frame_win32.h"

int16_t StageSoundOnlyEntry(int16_t) {
    WriteSourceLog("Stand-in: staging a sound memo without a picture is not built yet; nothing staged\r\n");
    return -1;
}

void FillPropertyTexts(int16_t) {
    WriteSourceLog("Stand-in: the companion's property texts are not built yet\r\n");
}

void LoadCompanionSoundMemos(int16_t) {
    WriteSourceLog("Stand-in: loading sound memos for the companion is not built yet\r\n");
}
