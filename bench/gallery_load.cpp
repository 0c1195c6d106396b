// Loading a local first gallery of 10000 pictures in 200 catalogs, and building the thumbnails of
// its first page, each against a plain listing of the same folders in the same run:
//   gallery_load FOLDER [page]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void Empty(const std::string& path) { close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)); }

bool WriteGallery(const std::string& root) {
    const std::string gallery = root + "/RI97";
    mkdir(root.c_str(), 0755);
    mkdir(gallery.c_str(), 0755);
    const cardgen::Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, [] {
        cardgen::JpegOptions o;
        o.model = "Lumet 1000";
        return o;
    }());
    for (int c = 1; c <= kCatalogs; ++c) {
        const std::string folder = gallery + "/CTG" + cardgen::Number5(c);
        mkdir(folder.c_str(), 0755);
        for (int i = 0; i < 50; ++i) {
            const std::string number = cardgen::Number5(50 * c + 1 + i);
            Empty(folder + "/AUT" + number + ".JPG");
            if (!cardgen::WriteFile(folder + "/THM" + number + ".JPG", thumbnail)) return false;
        }
    }
    return true;
}

// The plain listing: the gallery folder and every catalog in it, as the load lists them.
void ListAll(const std::string& root) {
    std::vector<ListingEntry> rootEntries(kListingSlots), entries(kListingSlots);
    const std::string gallery = root + "\\RI97";
    ListingHandle listing = 0;
    if (ListOpen(gallery.c_str(), &listing) != 0) return;
    ListPrepare(listing);
    ListRead(rootEntries.data(), listing);
    ListClose(listing);
    for (int i = 0; i < kListingEntries && rootEntries[i].inUse != 0; ++i) {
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
    const bool page = argc > 2 && strcmp(argv[2], "page") == 0;
    struct stat st{};
    if (stat((root + "/RI97/CTG00200").c_str(), &st) != 0 && !WriteGallery(root)) {
        fprintf(stderr, "cannot write the gallery\n");
        return 1;
    }
    std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxGalleryPictures]());
    uint8_t table[kDitherTableSize];
    BuildDitherTable(table);
    const std::string tmp = root + "/TMP";
    Empty(tmp);
    double listing = 1e9, work = 1e9;
    int count = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        ListAll(root);
        listing = std::min(listing, Seconds(start));

        ReleasePictureRecords(records.get(), count);
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", root.c_str());
        GalleryView view{};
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
        for (int i = view.TopRow * 3; i < view.TopRow * 3 + 9 && i < count; ++i) BuildThumbnail(&records[i], setup);
        work = std::min(work, Seconds(start));
    }
    ReleasePictureRecords(records.get(), count);
    printf("pictures %d, listing %.4f s, %s %.4f s\n", count, listing, page ? "page" : "load", work);
    printf("RESULT %s ratio=%.2f goal=3\n", page ? "gallery_page_vs_listing" : "gallery_load_vs_listing",
           work / listing);
    return count == kMaxGalleryPictures ? 0 : 1;
}
