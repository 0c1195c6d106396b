// Stand-ins for the companion's steps of an acquisition.
#include "acquire_pending.h"

int16_t StageSoundOnlyEntry(int16_t) { return -1; }
void FillPropertyTexts(int16_t) {}
void LoadCompanionSoundMemos(int16_t) {}
