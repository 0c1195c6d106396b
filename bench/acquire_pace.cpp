// The time an acquisition takes per picture beyond reading or decoding the pictures, in-process
// under Wine: six pictures acquired by native transfer, and side by side the same six pictures'
// files read (from the camera) or decoded (from a PC folder) alone.
//   acquire_pace.exe CARD camera    a card the emulator serves on COM1 without pacing its output
//                                   (acquire_unpaced; its pictures are written here)
//   acquire_pace.exe DIR folder     a picture folder and a samples folder written in DIR
//                                   (acquire_folder_per_picture)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../pictures/decode.h"
#include "../tests/support/camera_gallery.h"
#include "../ui/gallery_load_win32.h"
#include "acquire_run.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "twain_app.h"

namespace {

constexpr int kPictures = 6;
constexpr double kGoal = 0.05;

using inprocess::Pump;

// The gallery's pictures acquired, then each read alone, and decoded alone when `decode`: the
// seconds per picture beyond that; negative when the acquisition failed.
double PerPictureBeyond(const char* what, bool decode, const std::string& scratch) {
    const bench::AcquireRun run = bench::AcquireSelection(kPictures, twainapp::XferMode::Native);
    if (!run.error.empty() || int(run.ends.size()) != kPictures) {
        std::fprintf(stderr, "acquire_pace: %s: %d of %d pictures arrived %s\n", what, int(run.ends.size()), kPictures,
                     run.error.c_str());
        return -1;
    }
    Pump(200);
    double alone = 0;
    for (int16_t i = 0; i < kPictures; ++i) {
        const double start = bench::Now();
        const std::vector<uint8_t> file = bench::ReadPictureFile(i);
        if (file.empty()) return -1;
        if (decode) {
            // Only the decoding counts; a local file's read is a copy in memory.
            const double decodeStart = bench::Now();
            if (DecodePictureToBmp(file.data(), uint32_t(file.size()), scratch.c_str(), 0) != 0) return -1;
            alone += bench::Now() - decodeStart;
        } else {
            alone += bench::Now() - start;
        }
    }
    const double acquired = run.ends.back();
    const double beyond = (acquired - alone) / kPictures;
    std::printf("%s: %d pictures acquired in %.3f s; %s alone %.3f s; %.3f s a picture beyond\n", what, kPictures,
                acquired, decode ? "decoded" : "read", alone, beyond);
    for (int k = 0; k < kPictures; ++k)
        std::printf("  picture %d ended at %.3f s (%.3f s after the one before)\n", k + 1, run.ends[k],
                    run.ends[k] - (k == 0 ? 0 : run.ends[k - 1]));
    return beyond;
}

// A local gallery loaded from `root` into the window, its thumbnails in.
bool LoadFolder(const std::string& root) {
    StorageMode = kStorageLocal;
    std::snprintf(CatalogRoot, sizeof CatalogRoot, "%s", root.c_str());
    LoadGallery();
    const DWORD start = GetTickCount();
    do Pump(50);
    while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < 10000);
    Pump(100);
    return Dialog != nullptr && Dialog->PictureCount == kPictures;
}

}  // namespace

int main(int argc, char** argv) {
    const bool camera = argc > 2 && std::string(argv[2]) == "camera";
    if (argc < 3 || (!camera && std::string(argv[2]) != "folder")) {
        std::fprintf(stderr, "usage: acquire_pace CARD camera | DIR folder\n");
        return 2;
    }
    const char* name = camera ? "acquire_unpaced" : "acquire_folder_per_picture";
    const std::string dir = twainapp::WindowsPathOf(argv[1]);
    const std::string scratch = dir + "\\decoded.bmp";
    if (!cardgen::WriteFirstGallery(dir, kPictures, 1, "Orvane Lumet") ||
        (!camera && !cardgen::WriteSamples(dir + "\\SAMPLES", kPictures, "Orvane Lumet")) ||
        !cardgen::WriteFile(scratch, {})) {
        std::fprintf(stderr, "%s: the pictures could not be written in %s\n", name, dir.c_str());
        return 1;
    }

    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    HWND app = inprocess::MakeAppWindow("LmtAcquirePaceBench", "benchmark");
    if (!inprocess::OpenAndEnable(app)) {
        std::fprintf(stderr, "%s: the source did not open\n", name);
        return 1;
    }
    Pump(200);
    double worst = -1;
    if (camera) {
        if (inprocess::LoadCameraGallery([](DWORD ms) { Pump(ms); }, 120000) != kPictures) {
            std::fprintf(stderr, "%s: the camera's gallery has %d pictures\n", name, Dialog->PictureCount);
            return 1;
        }
        worst = PerPictureBeyond("camera", false, scratch);
    } else {
        struct Folder {
            const char* what;
            std::string root;
        };
        for (const Folder& folder : {Folder{"PC folder", dir + "\\RI97"}, Folder{"samples", dir + "\\SAMPLES"}}) {
            if (!LoadFolder(folder.root)) {
                std::fprintf(stderr, "%s: the %s did not load\n", name, folder.what);
                return 1;
            }
            const double beyond = PerPictureBeyond(folder.what, true, scratch);
            if (beyond < 0) return 1;
            worst = std::max(worst, beyond);
        }
    }
    const size_t boxes = bench::ReportBoxes(name);
    inprocess::DisableAndClose(app);
    DeleteFileA(scratch.c_str());
    if (worst < 0 || boxes != 0) return 1;
    // The figure is the seconds a picture takes beyond its reads or decoding.
    std::printf("RESULT %s ratio=%.3f goal=%.2f\n", name, worst, kGoal);
    return 0;
}
