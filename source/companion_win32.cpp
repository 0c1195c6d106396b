// The hidden companion window "VERARIZ_WND" and its global atom.
#include "frame_win32.h"

namespace {
constexpr const char* kCompanionName = "VERARIZ_WND";
}

bool CreateCompanionWindow() {
    ATOM existing = GlobalFindAtomA(kCompanionName);
    if (existing != 0) GlobalDeleteAtom(existing);
    GlobalAddAtomA(kCompanionName);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = VeRariz;
    windowClass.hInstance = ModuleInstance;
    windowClass.lpszClassName = kCompanionName;
    if (RegisterClassA(&windowClass) == 0) return false;
    CompanionWindow = CreateWindowExA(0, kCompanionName, kCompanionName, 0, 30, 0, 30, 0, nullptr, nullptr,
                                      ModuleInstance, nullptr);
    if (CompanionWindow == nullptr) return false;
    ShowWindow(CompanionWindow, SW_HIDE);
    return true;
}

void DestroyCompanionWindow() {
    if (CompanionWindow == nullptr) return;
    HWND window = CompanionWindow;
    CompanionWindow = nullptr;
    DestroyWindow(window);
    UnregisterClassA(kCompanionName, ModuleInstance);
}

extern "C" LRESULT CALLBACK VeRariz(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}
