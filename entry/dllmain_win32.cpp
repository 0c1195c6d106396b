// The DLL entry: module load and unload.
#include "frame_win32.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: return ModuleLoad(instance);
        case DLL_PROCESS_DETACH: ModuleUnload(); return TRUE;
        default: return TRUE;
    }
}
