// The Camera press to the first page drawn on a second session over a 50-picture card, whose
// thumbnails the first session left in the thumbnail cache, against connecting and listing the
// same card alone (its thumbnails renamed away, so that no cell has one) in the same run; in-process
// under Wine with the emulator on COM1 at an emulated 115200 bit/s.
//   gallery_revisit_vs_connect.exe CARD    (a Windows path; the emulator serves it)
#include <windows.h>

#include <cstdio>
#include <string>

#include "../pictures/thumbnail_cache.h"
#include "../pictures/thumbnail_cache_win32.h"
#include "../ui/requests_win32.h"
#include "../ui/ui_win32.h"
#include "../tests/support/inprocess_source.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "twain_app.h"

namespace {

constexpr int kPictures = 50;

using inprocess::Call;
using inprocess::Pump;
using inprocess::PumpOnce;

// Every cell of the page the gallery opens on has been drawn.
bool PageDrawn() {
    if (Dialog == nullptr || Dialog->PictureCount != kPictures || ModuleUi.PendingRequest != kRequestIdle) return false;
    const int first = Dialog->TopRow * 3;
    for (int i = first; i < first + 9 && i < Dialog->PictureCount; ++i)
        if (!Dialog->Pictures[i].thumbnailLoaded) return false;
    return true;
}

// One session: open, enable, Camera, the first page drawn; seconds from the press, or -1.
double Session(HWND app, int* withThumbnails) {
    if (!inprocess::OpenAndEnable(app)) {
        std::fprintf(stderr, "gallery_revisit_vs_connect: the source did not open\n");
        return -1;
    }
    Pump(300);
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    StartRequest(kButtonCamera);
    const DWORD start = GetTickCount();
    // One message at a time: the page is drawn when the message that drew its last cell returns.
    while (!PageDrawn() && GetTickCount() - start < 120000) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        twainapp::RouteToSource(inprocess::EventCall, msg);
    }
    QueryPerformanceCounter(&end);
    const bool drawn = PageDrawn();
    *withThumbnails = 0;
    if (drawn)
        for (int i = Dialog->TopRow * 3; i < Dialog->TopRow * 3 + 9 && i < kPictures; ++i)
            if (Dialog->Pictures[i].thumbnailName[0] != 0) ++*withThumbnails;
    for (const auto& box : twainapp::TakeMessageBoxes()) std::fprintf(stderr, "message box: %s\n", box.text.c_str());
    Pump(200);
    inprocess::DisableAndClose(app);
    Pump(200);
    if (!drawn) {
        std::fprintf(stderr, "gallery_revisit_vs_connect: the first page was not drawn\n");
        return -1;
    }
    return double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart);
}

// Renames the card's thumbnails from prefix `from` to prefix `to`.
bool RenameThumbnails(const std::string& folder, const char* from, const char* to) {
    for (int n = 51; n < 51 + kPictures; ++n) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "\\%s_%04d.JPG", from, n);
        std::snprintf(b, sizeof b, "\\%s_%04d.JPG", to, n);
        if (!MoveFileA((folder + a).c_str(), (folder + b).c_str())) return false;
    }
    return true;
}

// Empties the cache folder of the benchmark's own rig of what an earlier run left.
void EmptyCache() {
    char folder[MAX_PATH] = {};
    if (!ThumbnailCacheFolder(folder, sizeof folder, false)) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do
        if (IsCacheFileName(found.cFileName)) DeleteFileA((std::string(folder) + "\\" + found.cFileName).c_str());
    while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery_revisit_vs_connect CARD\n");
        return 2;
    }
    const std::string card = twainapp::WindowsPathOf(argv[1]);
    const std::string folder = card + "\\RI97\\CTG_0001";
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA((card + "\\RI97").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int k = 0; k < kPictures; ++k) {
        cardgen::JpegOptions options;
        options.model = "Orvane Lumet";
        char name[64];
        std::snprintf(name, sizeof name, "\\AUT_%04d.JPG", 51 + k);
        if (!cardgen::WriteFile(folder + name,
                                cardgen::EncodeJpeg(cardgen::DrawPicture(320, 240, 51 + k, 3), 320, 240, 3, options)))
            return 1;
        std::snprintf(name, sizeof name, "\\THM_%04d.JPG", 51 + k);
        if (!cardgen::WriteFile(folder + name,
                                cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 51 + k, 3), 80, 60, 3, options)))
            return 1;
    }
    EmptyCache();

    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    HWND app = inprocess::MakeAppWindow("LmtRevisitBench", "benchmark");

    // The first session reads the page's thumbnails and keeps them; then the card without
    // thumbnails: connecting and listing alone; then the second session over the same card.
    int first = 0, none = 0, second = 0;
    const double firstSeconds = Session(app, &first);
    if (firstSeconds < 0 || !RenameThumbnails(folder, "THM", "XHM")) return 1;
    const double connectSeconds = Session(app, &none);
    if (connectSeconds < 0 || !RenameThumbnails(folder, "XHM", "THM")) return 1;
    const double secondSeconds = Session(app, &second);
    if (secondSeconds < 0) return 1;
    if (first == 0 || none != 0 || second != first) {
        std::fprintf(stderr, "gallery_revisit_vs_connect: %d, %d and %d cells with thumbnails\n", first, none, second);
        return 1;
    }
    std::printf("%d pictures, %d cells on the first page: first session %.2f s (ratio %.3f), connecting and "
                "listing alone %.2f s, second session %.2f s\n",
                kPictures, first, firstSeconds, firstSeconds / connectSeconds, connectSeconds, secondSeconds);
    std::printf("RESULT gallery_revisit_vs_connect ratio=%.3f goal=1.05\n", secondSeconds / connectSeconds);
    return 0;
}
