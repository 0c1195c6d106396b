// Loading a local first gallery of 10000 pictures in 200 catalogs, and building the thumbnails of
// its first page, each against a plain listing of the same folders in the same run:
//   gallery_load FOLDER [load|page [RESULT_NAME]]
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cardgen.h"
#include "dither.h"
#include "load.h"
#include "thumbnail.h"

namespace {

constexpr int kCatalogs = 200;
constexpr int kRuns = 5;
constexpr GalleryTexts kTexts{"Lumet", "Camera", "Samples"};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

#ifdef _WIN32
// The separator is used by Join for files this program makes itself. Paths handed to the listing
// and loading functions are written with a backslash on both platforms.
constexpr char kSlash = '\\';
void MakeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
#else
constexpr char kSlash = '/';
void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }
bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}
#endif

std::string Join(const std::string& a, const std::string& b) { return a + kSlash + b; }

// Opening for writing truncates an existing file, so it ends up with zero length.
void Empty(const std::string& path) {
    if (FILE* file = fopen(path.c_str(), "wb")) fclose(file);
}

bool WriteGallery(const std::string& root) {
    const std::string gallery = Join(root, "RI97");
    MakeFolder(root);
    MakeFolder(gallery);
    // The lambda fills in the options in place and is called at once. The encoded bytes are then
    // shared by all 10000 thumbnail files.
    const cardgen::Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, [] {
        cardgen::JpegOptions o;
        o.model = "Lumet 1000";
        return o;
    }());
    for (int c = 1; c <= kCatalogs; ++c) {
        const std::string folder = Join(gallery, "CTG" + cardgen::Number5(c));
        MakeFolder(folder);
        for (int i = 0; i < 50; ++i) {
            // Each catalog takes the next 50 numbers, so no two pictures share one: catalog 1
            // starts at 51 and catalog 2 at 101.
            const std::string number = cardgen::Number5(50 * c + 1 + i);
            Empty(Join(folder, "AUT" + number + ".JPG"));
            if (!cardgen::WriteFile(Join(folder, "THM" + number + ".JPG"), thumbnail)) return false;
        }
    }
    return true;
}

// The plain listing: the gallery folder and every catalog in it, as the load lists them.
void ListAll(const std::string& root) {
    // One buffer keeps the root listing while the other is overwritten for each catalog, so the
    // outer loop can go on reading its names.
    std::vector<ListingEntry> rootEntries(kListingSlots), entries(kListingSlots);
    const std::string gallery = root + "\\RI97";
    ListingHandle listing = 0;
    if (ListOpen(gallery.c_str(), &listing) != 0) return;
    // Each listing goes through open, prepare, read and close in that order. A folder that does
    // not open is passed over and has no handle to close.
    ListPrepare(listing);
    ListRead(rootEntries.data(), listing);
    ListClose(listing);
    // The entries in use come first, so the first unused slot ends the list; a full listing ends
    // at kListingEntries.
    for (int i = 0; i < kListingEntries && rootEntries[i].inUse != 0; ++i) {
        // The length of 8 is given explicitly, so no terminator is needed in the entry. A catalog
        // name such as CTG00200 fills it exactly.
        const std::string catalog = gallery + "\\" + std::string(rootEntries[i].name, 8);
        if (ListOpen(catalog.c_str(), &listing) != 0) continue;
        ListPrepare(listing);
        ListRead(entries.data(), listing);
        ListClose(listing);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string root = argv[1];
    // Only the word "page" selects the thumbnail measurement; any other second argument, or none,
    // measures the load.
    const bool page = argc > 2 && strcmp(argv[2], "page") == 0;
    if (!Exists(Join(Join(root, "RI97"), "CTG00200")) && !WriteGallery(root)) {
        fprintf(stderr, "cannot write the gallery\n");
        return 1;
    }
    // The trailing parentheses zero the records, so the first load starts from null pointers and
    // cleared flags. The array lives on the heap and has room for kMaxPictures.
    std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxPictures]());
    uint8_t table[kDitherTableSize];
    // The table is built once, outside the clock, and shared by all the thumbnails.
    BuildDitherTable(table);
    const std::string tmp = Join(root, "TMP");
    Empty(tmp);
    double listing = 1e9, work = 1e9;
    int count = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        ListAll(root);
        listing = std::min(listing, Seconds(start));

        // Frees what the previous run's load left in the records before they are filled again. At
        // this point count still belongs to that run, and it is 0 the first time round.
        ReleasePictureRecords(records.get(), count);
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", root.c_str());
        GalleryView view{};
        // The clock starts after the release and the cleared view, so only the load itself is
        // measured.
        start = std::chrono::steady_clock::now();
        LoadGalleryRecords(records.get(), 0, kTexts, &view);
        const double load = Seconds(start);
        count = view.PictureCount;
        if (!page) {
            work = std::min(work, load);
            continue;
        }
        // The first page's nine thumbnails, on a palette display as the slowest case.
        const ThumbnailSetup setup{MakeThumbnailHeader(false, true), MakeThumbnailHeader(true, true), true, table,
                                   false, tmp.c_str(), nullptr};
        start = std::chrono::steady_clock::now();
        // Three pictures a row and three rows make nine, fewer if the gallery ends sooner. The
        // records were loaded just before, so each run builds these thumbnails from scratch.
        for (int i = view.TopRow * 3; i < view.TopRow * 3 + 9 && i < count; ++i) BuildThumbnail(&records[i], setup);
        work = std::min(work, Seconds(start));
    }
    ReleasePictureRecords(records.get(), count);
    printf("pictures %d, listing %.4f s, %s %.4f s\n", count, listing, page ? "page" : "load", work);
    // A name given as the third argument replaces the default result name, which otherwise follows
    // the mode.
    const char* name = argc > 3 ? argv[3] : page ? "gallery_page_vs_listing" : "gallery_load_vs_listing";
    printf("RESULT %s ratio=%.2f goal=3\n", name, work / listing);
    return count == kMaxPictures ? 0 : 1;
}
