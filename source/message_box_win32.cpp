// The source's message boxes: keys and requests wait while one is open.
#include "frame_win32.h"

int SourceMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    const bool wasBusy = SourceBusy;
    SourceBusy = true;
    const int answer = MessageBoxA(owner, text, caption, flags);
    SourceBusy = wasBusy;
    return answer;
}

void ShowSourceMessage(const char* text, const char* caption) { SourceMessageBox(nullptr, text, caption, MB_OK); }
