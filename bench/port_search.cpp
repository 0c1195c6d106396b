// Automatic selection with no camera and the ports of the rig present, each opening with nothing
// that answers on it (the other numbers up to COM256 absent), against choosing one of those ports
// alone, in the same run; in-process under Wine. The search should take the one port's time for
// each port present and nothing for the absent numbers: the ratio is the search's time over the
// one port's times the ports present.
//   port_search.exe
#include <windows.h>

#include <cstdio>
#include <vector>

#include "../camera/port.h"
#include "../ui/dialogs_win32.h"
#include "../ui/ui_win32.h"
#include "../tests/support/inprocess_source.h"
#include "frame_win32.h"
#include "twain_app.h"

namespace {

using inprocess::Pump;

// ChoosePort with the list's entry at `position` chosen: its seconds, or -1 when the dialog
// closed (a camera answered) or showed no "inaccessible" box.
double TimedChoice(HWND dialog, int position) {
    SendMessageA(GetDlgItem(dialog, 1153), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    Dialog->DialogFocus = kPortOk;
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    const int stays = ChoosePort();
    QueryPerformanceCounter(&end);
    const auto boxes = twainapp::TakeMessageBoxes();
    if (stays != 1 || boxes.size() != 1) {
        std::fprintf(stderr, "port_search: the choice at %d did not end in one message (%zu)\n", position,
                     boxes.size());
        return -1;
    }
    return double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main() {
    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    HWND app = inprocess::MakeAppWindow("LmtPortSearchBench", "benchmark");
    if (!inprocess::OpenAndEnable(app)) {
        std::fprintf(stderr, "port_search: the source did not open\n");
        return 1;
    }
    Pump(300);
    std::vector<SystemPort> ports(kLastPortNumber);
    const int present = ListSystemPorts(ports.data());
    if (present < 2) {
        std::fprintf(stderr, "port_search: %d ports present\n", present);
        return 1;
    }
    ModuleUi.PortNumber = ports[0].number;
    HWND dialog = OpenPortDialog();
    Pump(300);
    if (dialog == nullptr) return 1;
    const double one = TimedChoice(dialog, 1);
    const double search = one < 0 ? -1 : TimedChoice(dialog, 0);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    Pump(200);
    inprocess::DisableAndClose(app);
    if (search < 0) return 1;
    std::printf(
        "%d ports present, %d numbers absent, no camera: automatic selection %.1f s, COM%d alone %.2f s "
        "(%.2f s a port present)\n",
        present, kLastPortNumber - present, search, ports[0].number, one, search / present);
    std::printf("RESULT port_search ratio=%.3f goal=1.05\n", search / (present * one));
    return 0;
}
