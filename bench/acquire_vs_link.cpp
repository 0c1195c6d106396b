// Acquisition of five 1600 x 1200 camera pictures at an emulated 115200 bit/s, in-process under
// Wine with the emulator on COM1, against the time the link alone needs to carry those files at
// the protocol's ceiling (every packet, acknowledgement and request at 11 bits a byte).
//   acquire_vs_link.exe CARD [jpeg]    (a Windows path; the emulator serves it)
// With "jpeg" the pictures arrive by JPEG file transfer (file_jpeg_vs_link), and the bytes written
// per picture are reported against the bitmap's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../camera/protocol.h"
#include "../tests/support/camera_gallery.h"
#include "acquire_run.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "link_ceiling.h"
#include "twain_app.h"

namespace {

constexpr int kPictures = 5;
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

using inprocess::Pump;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: acquire_vs_link CARD\n");
        return 2;
    }
    const std::string card = twainapp::WindowsPathOf(argv[1]);
    const bool jpeg = argc > 2 && std::string(argv[2]) == "jpeg";
    const char* name = jpeg ? "file_jpeg_vs_link" : "acquire_vs_link";
    const std::string target = card + "\\..\\received.jpg";
    // The card: five large pictures a minute apart.
    double ceiling = 0;
    std::vector<double> ceilings;  // the link's ceiling up to each picture
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA((card + "\\RI97").c_str(), nullptr);
    CreateDirectoryA((card + "\\RI97\\CTG_0001").c_str(), nullptr);
    for (int k = 0; k < kPictures; ++k) {
        cardgen::JpegOptions options;
        options.model = "Orvane Lumet";
        const cardgen::Bytes picture =
            cardgen::EncodeJpeg(cardgen::DrawPicture(kWidth, kHeight, 51 + k, 3), kWidth, kHeight, 3, options);
        char file[64];
        std::snprintf(file, sizeof file, "\\RI97\\CTG_0001\\AUT_%04d.JPG", 51 + k);
        if (!cardgen::WriteFile(card + file, picture)) return 1;
        ceiling += link_ceiling::FileSeconds(uint32_t(picture.size()));
        ceilings.push_back(ceiling);
        Sleep(1100);  // distinct file times keep the gallery's order
    }

    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    HWND app = inprocess::MakeAppWindow("LmtAcquireBench", "benchmark");
    if (!inprocess::OpenAndEnable(app)) {
        std::fprintf(stderr, "acquire_vs_link: the source did not open\n");
        return 1;
    }
    Pump(200);
    if (inprocess::LoadCameraGallery([](DWORD ms) { Pump(ms); }, 120000) != kPictures) {
        std::fprintf(stderr, "acquire_vs_link: the camera's gallery has %d pictures\n", Dialog->PictureCount);
        return 1;
    }
    Dialog->Pictures[1].rotation = 1;
    const bench::AcquireRun run = jpeg ? bench::AcquireSelection(kPictures, twainapp::XferMode::File, target, TWFF_JFIF)
                                       : bench::AcquireSelection(kPictures, twainapp::XferMode::Native);
    if (!run.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", name, run.error.c_str());
        return 1;
    }
    // Where the time goes: each picture against the link's ceiling for the files up to it.
    for (size_t k = 0; k < run.ends.size(); ++k)
        std::printf("picture %d received at %.2f s; the link's ceiling up to it %.2f s\n", int(k + 1), run.ends[k],
                    ceilings[k]);
    const int received = int(run.ends.size());
    const uint64_t fileBytes = run.fileBytes;
    Pump(1500);
    const double seconds = run.ends.empty() ? 0 : run.ends.back();
    bench::ReportBoxes(name);
    inprocess::DisableAndClose(app);
    if (jpeg) DeleteFileA(target.c_str());
    if (received != kPictures) {
        std::fprintf(stderr, "%s: %d of %d pictures arrived\n", name, received, kPictures);
        return 1;
    }
    std::printf("%d pictures of %d x %d: acquired in %.2f s; the link's ceiling for their files %.2f s\n", kPictures,
                kWidth, kHeight, seconds, ceiling);
    if (jpeg) {
        const double bmp = 54.0 + double((kWidth * 3 + 3) / 4 * 4) * kHeight;
        std::printf("bytes written per picture: %.0f by JPEG file transfer, %.0f as a bitmap (%.1f%%)\n",
                    double(fileBytes) / kPictures, bmp, 100.0 * double(fileBytes) / kPictures / bmp);
    }
    std::printf("RESULT %s ratio=%.3f goal=1.02\n", name, seconds / ceiling);
    return 0;
}
