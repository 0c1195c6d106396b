// Drawing the opening page of a local first gallery of 10000 pictures in 200 catalogs in the main
// window, its nine thumbnails loaded as the cells are drawn, against a plain listing of the same
// folders in the same run: gallery_draw FOLDER
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../ui/gallery_load_win32.h"
#include "../source/frame_win32.h"
#include "../ui/ui_win32.h"
#include "../tests/support/inprocess_source.h"
#include "cardgen.h"

namespace {

// Measures how long the main window takes to draw its opening page of nine cells, as a multiple of
// the time a bare directory listing of the same tree takes. A gallery is generated under the given
// folder on the first run and found again on later ones. The source is opened in-process and the
// gallery loaded once; then each run times one listing and one redraw, and the smallest time of
// each kind goes into the ratio. The thumbnails must be dropped before each redraw, or later runs
// would time drawing alone without the loading.
constexpr int kCatalogs = 200;
constexpr int kRuns = 5;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// CREATE_ALWAYS cuts an existing file to zero bytes, so writing over a partly written gallery is
// harmless.
void Empty(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The gallery: empty pictures and one generated thumbnail for each, 50 to a catalog.
bool WriteGallery(const std::string& root) {
    const std::string gallery = root + "\\RI97";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(gallery.c_str(), nullptr);
    cardgen::JpegOptions options;
    options.model = "Lumet 1000";
    const cardgen::Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, options);
    for (int c = 1; c <= kCatalogs; ++c) {
        const std::string folder = gallery + "\\CTG" + cardgen::Number5(c);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (int i = 0; i < 50; ++i) {
            // Numbers run on across catalogs without repeating: catalog 1 holds 51 to 100, catalog
            // 200 holds 10001 to 10050.
            const std::string number = cardgen::Number5(50 * c + 1 + i);
            Empty(folder + "\\AUT" + number + ".JPG");
            if (!cardgen::WriteFile(folder + "\\THM" + number + ".JPG", thumbnail)) return false;
        }
    }
    return true;
}

// The plain listing: the gallery folder and every catalog in it.
void ListAll(const std::string& root) {
    WIN32_FIND_DATAA found;
    std::vector<std::string> catalogs;
    HANDLE find = FindFirstFileA((root + "\\RI97\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // Leaves out "." and "..", which would otherwise be listed as catalogs.
        if (found.cFileName[0] != '.') catalogs.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    for (const std::string& catalog : catalogs) {
        find = FindFirstFileA((root + "\\RI97\\" + catalog + "\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        while (FindNextFileA(find, &found)) {
        }
        FindClose(find);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string root = argv[1];
    // The last catalog to be created stands for the whole gallery, so a tree whose writing stopped
    // in an earlier catalog is written again.
    if (!Exists(root + "\\RI97\\CTG00200") && !WriteGallery(root)) {
        fprintf(stderr, "cannot write the gallery\n");
        return 1;
    }
    ModuleLoad(GetModuleHandleA(nullptr));
    if (!inprocess::OpenAndEnable(nullptr, FALSE) || Dialog == nullptr) {
        fprintf(stderr, "cannot open the source's window\n");
        return 1;
    }
    StorageMode = 0;
    snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", root.c_str());
    LoadGallery();
    inprocess::PumpOnce();
    const int count = Dialog->PictureCount;
    // Rows hold three cells, so the page of nine starts at three times the top row.
    const int first = Dialog->TopRow * 3;
    double listing = 1e9, draw = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        ListAll(root);
        listing = std::min(listing, Seconds(start));

        // The page as it opens after a load: its thumbnails not loaded yet.
        for (int i = first; i < first + 9 && i < count; ++i) {
            PictureRecord& picture = Dialog->Pictures[i];
            // The reference to the pointer lets the null reach the record itself, so no freed
            // buffer stays reachable from it.
            for (uint8_t*& buffer : picture.thumbnails) {
                free(buffer);
                buffer = nullptr;
            }
            picture.thumbnailLoaded = 0;
        }
        start = std::chrono::steady_clock::now();
        ScrollToRow(1, Dialog->TopRow);
        // GDI may batch drawing calls; flushing them before the clock is read counts their cost in
        // the draw.
        GdiFlush();
        draw = std::min(draw, Seconds(start));
        inprocess::PumpOnce();
    }
    inprocess::Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    printf("pictures %d, listing %.4f s, first page drawn %.4f s\n", count, listing, draw);
    printf("RESULT gallery_draw_vs_listing ratio=%.2f goal=3\n", draw / listing);
    // The exit code tells only whether all 10000 pictures were listed; a ratio above the goal
    // still exits with 0.
    return count == 10000 ? 0 : 1;
}
