// Stand-ins for the commands of later parts: each says in the debug log that it is not built yet
// and does nothing.
#include "pending_commands.h"

#include "../source/frame_win32.h"
#include "commands.h"

uint32_t CompanionAttached = 0;
UINT_PTR SoundTimer = 0;

void PlaySoundMemo() { WriteSourceLog("Stand-in: the sound memo player is not built yet; nothing played\r\n"); }
void StopSoundMemo() { WriteSourceLog("Stand-in: the sound memo player is not built yet; nothing to stop\r\n"); }
void SaveSoundMemo() { WriteSourceLog("Stand-in: saving sound memos is not built yet; nothing saved\r\n"); }
void FreeSoundMemo() { ReleaseSoundMemoList(&SoundMemo); }
