// The source's message boxes: keys and requests wait while one is open.
#include <string>

#include "frame_win32.h"

int SourceMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    const bool wasBusy = SourceBusy;
    SourceBusy = true;
    const int answer = MessageBoxA(owner, text, caption, flags);
    SourceBusy = wasBusy;
    return answer;
}

void ShowSourceMessage(const char* text, const char* caption) {
    if (QuietForTwain2(text)) return;
    SourceMessageBox(nullptr, text, caption, MB_OK);
}

bool QuietForTwain2(const char* text) {
    if (!ApplicationIsTwain2()) return false;
    std::string line = "Not shown to a TWAIN 2 application: ";
    line += text != nullptr ? text : "";
    line += "\r\n";
    WriteSourceLog(line.c_str());
    return true;
}
