// Loading a camera picture's sound memo of three files at an emulated 115200 bit/s, in-process
// under Wine with the emulator on COM1, against the time the link alone needs to carry those
// files at the protocol's ceiling (every packet, acknowledgement and request at 11 bits a byte).
//   memo_load_vs_link.exe CARD    (a Windows path; the emulator serves it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../camera/protocol.h"
#include "../ui/sound_win32.h"
#include "../ui/sound.h"
#include "../ui/requests_win32.h"
#include "../ui/ui_win32.h"
#include "../tests/support/camera_gallery.h"
#include "../tests/support/inprocess_source.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "link_ceiling.h"
#include "source.h"
#include "twain_app.h"

namespace {


using inprocess::Call;
using inprocess::Pump;
using inprocess::PumpOnce;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: memo_load_vs_link CARD\n");
        return 2;
    }
    const std::string card = twainapp::WindowsPathOf(argv[1]);
    if (!cardgen::WriteSoundGallery(card, "Arden Snapwell S2")) return 1;
    double ceiling = 0;
    for (int k = 0; k < 3; ++k) ceiling += link_ceiling::FileSeconds(uint32_t(cardgen::MakeMemoWav(22000, 2 + k).size()));

    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    // The second edition's camera, whose card holds the second gallery.
    EditionModelCode = 0x1000100;
    DualGalleryFlag = true;
    HWND app = inprocess::MakeAppWindow("LmtMemoBench", "benchmark");
    if (!inprocess::OpenAndEnable(app)) {
        std::fprintf(stderr, "memo_load_vs_link: the source did not open\n");
        return 1;
    }
    Pump(200);
    if (inprocess::LoadCameraGallery([](DWORD ms) { Pump(ms); }, 120000) != 3 || Dialog->Pictures[1].soundCount != 3) {
        std::fprintf(stderr, "memo_load_vs_link: the camera's gallery is not the sound card's\n");
        return 1;
    }
    // The picture with three files becomes current; its list is prepared as the buttons do.
    SelectPicture(0, 1);
    ScrollToRow(0, Dialog->TopRow);
    Pump(300);
    if (SoundMemo.owner != 1) {
        std::fprintf(stderr, "memo_load_vs_link: the memo's list was not prepared\n");
        return 1;
    }

    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    const int16_t result = LoadSoundMemo();
    QueryPerformanceCounter(&end);
    const double seconds = double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart);
    const uint32_t length = LoadedSound.dataLength;
    Pump(300);
    for (const auto& box : twainapp::TakeMessageBoxes()) std::fprintf(stderr, "message box: %s\n", box.text.c_str());
    inprocess::DisableAndClose(app);
    if (result != 0 || length != 66000) {
        std::fprintf(stderr, "memo_load_vs_link: the memo did not load (%d, %u bytes)\n", result, length);
        return 1;
    }
    std::printf("a memo of three files, %u data bytes: loaded in %.3f s; the link's ceiling for its files %.3f s\n",
                length, seconds, ceiling);
    std::printf("RESULT memo_load_vs_link ratio=%.3f goal=1.05\n", seconds / ceiling);
    return 0;
}
