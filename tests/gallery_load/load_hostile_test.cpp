// Gallery loading from made-up camera answers: full listings without end markers, names of any
// bytes, catalog numbers of any digits, catalog files with any offsets. Whatever arrives, the
// records stay within their bounds and the gallery stays sorted.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "cardgen.h"
#include "load.h"
#include "memory_files.h"

namespace {

// The loader needs these texts, but CheckGallery does not look at the caption they lead to.
constexpr GalleryTexts kTexts{"Lumet", "Camera", "Samples"};

// Copies at most 12 bytes and adds no terminator. A shorter name ends in the zeros of the cleared
// entry, while a full one such as AUT_0051.JPG uses all 12, which is why names are read back with
// strnlen.
ListingEntry Entry(const std::string& name, uint32_t time, uint16_t inUse = 1) {
    ListingEntry e{};
    e.inUse = inUse;
    e.continuation = 1;
    e.time = time;
    memcpy(e.name, name.data(), std::min<size_t>(name.size(), 12));
    return e;
}

// All choices come from one seeded generator, so adding or removing a draw changes everything
// generated after it.
struct Maker {
    std::mt19937 random;
    // A bound of 0 gives 0 without drawing, which avoids a division by zero.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : random() % n; }

    // Of eight draws, one gives 12 raw bytes, one gives an unpadded number such as AUT7.JPG, and
    // six give a regular shape with numbers 51 to 120. That range goes past catalog 1, which
    // covers 51 to 100.
    std::string Name() {
        static const char* const kPrefixes[] = {"AUT", "THM", "IMG", "aut", "thm", "XYZ"};
        static const char* const kExtensions[] = {"JPG", "WAV", "TIF", "CRW", "jpg", "wav"};
        switch (Below(8)) {
            case 0: {
                // The string is sized first, so zero bytes inside it count as part of the name and
                // Entry copies all 12.
                std::string raw(12, '\0');
                for (char& c : raw) c = static_cast<char>(Below(256));
                return raw;
            }
            case 1: return "AUT" + std::to_string(Below(100000)) + ".JPG";
            default:
                return std::string(kPrefixes[Below(6)]) + cardgen::Number5(51 + static_cast<int>(Below(70))) + "." +
                       kExtensions[Below(6)];
        }
    }
    // Half of the draws give CTG_0001, so one listing often holds the same catalog several times.
    // The others give any number up to 99999, or a lower case prefix with one byte repeated five
    // times.
    std::string CatalogName() {
        switch (Below(4)) {
            case 0: return "CTG" + cardgen::Number5(static_cast<int>(Below(100000)));
            case 1: return "ctg" + std::string(5, static_cast<char>(Below(256)));
            default: return "CTG_0001";
        }
    }
    // With catalogs set, about a quarter of the entries still get picture names, so the loader
    // also meets entries that are not catalogs. The inUse value is 1 to 3 and so never zero.
    std::vector<ListingEntry> Listing(bool catalogs, size_t count) {
        std::vector<ListingEntry> entries;
        for (size_t i = 0; i < count; ++i)
            entries.push_back(Entry(catalogs && Below(4) != 0 ? CatalogName() : Name(), static_cast<uint32_t>(random()),
                                    static_cast<uint16_t>(1 + Below(3))));
        return entries;
    }
    // One file in three is up to 199 random bytes. The others list the folder's own names with
    // random times, and a quarter of those replace the usual last argument 8 with a value below
    // 100000.
    std::vector<uint8_t> CatalogFile(const std::vector<ListingEntry>& folder) {
        if (Below(3) == 0) {
            std::vector<uint8_t> raw(Below(200));
            for (uint8_t& b : raw) b = static_cast<uint8_t>(random());
            return raw;
        }
        std::vector<cardgen::CatalogItem> items;
        // At most 500 items are taken. Each name ends at its first zero byte or after 12 bytes, as
        // the entry may hold no terminator.
        for (size_t i = 0; i < folder.size() && items.size() < 500; ++i)
            items.push_back({std::string(folder[i].name, strnlen(folder[i].name, 12)), static_cast<uint32_t>(random())});
        return cardgen::MakeCatalogFile(items, Below(2) == 0, Below(4) == 0 ? Below(100000) : 8);
    }
};

// Checks what must hold for a loaded gallery whatever the input was. A failed ASSERT leaves only
// this function, so a caller that wants to stop has to ask HasFatalFailure.
void CheckGallery(const PictureRecord* records, const GalleryView& view) {
    ASSERT_GE(view.PictureCount, 0);
    ASSERT_LE(view.PictureCount, kMaxPictures);
    int selected = 0;
    for (int i = 0; i < view.PictureCount; ++i) {
        const PictureRecord& r = records[i];
        // A result equal to the field's size would mean that no terminator lies inside the field.
        ASSERT_LT(strnlen(r.pictureName, sizeof r.pictureName), sizeof r.pictureName);
        ASSERT_LT(strnlen(r.thumbnailName, sizeof r.thumbnailName), sizeof r.thumbnailName);
        ASSERT_LT(strnlen(r.folder, sizeof r.folder), sizeof r.folder);
        ASSERT_LT(strnlen(r.dateTime, sizeof r.dateTime), sizeof r.dateTime);
        const int16_t sounds = r.soundCount;
        ASSERT_GE(sounds, 0);
        ASSERT_LE(sounds, kSoundScratchSlots);
        // The name buffer exists exactly when there are memos, so a null pointer and a zero count
        // always go together.
        ASSERT_EQ(sounds > 0, r.soundNames != nullptr);
        ASSERT_TRUE(r.pictureName[0] != 0 || sounds > 0) << "an entry is a picture or sound memos";
        // Looking at 13 bytes and finding 12 proves both the full name length and the terminator
        // after it.
        for (int k = 0; k < sounds; ++k) ASSERT_EQ(strnlen(SoundMemoName(r, k), 13), 12u);
        if (i > 0) {
            // The two words are compared as one 64-bit key, so high 1 with low 0 comes after high
            // 0 with low 0xFFFFFFFF.
            const uint64_t before = (uint64_t{records[i - 1].timeKeyHigh} << 32) | records[i - 1].timeKeyLow;
            const uint64_t here = (uint64_t{r.timeKeyHigh} << 32) | r.timeKeyLow;
            ASSERT_LE(before, here);
        }
        selected += r.selected;
    }
    // A gallery with pictures opens with exactly one of them selected, and an empty one with none.
    ASSERT_EQ(selected, view.PictureCount > 0 ? 1 : 0);
}

// Each round builds a new card in memory, with a file and a listing for every name in the gallery
// folder, then loads, checks and releases it.
TEST(LoadGalleryFromMadeUpAnswers, RecordsStayInBoundsAndSorted) {
    Maker make{std::mt19937(20261218)};
    for (int round = 0; round < 80; ++round) {
        Card = MemoryCard{};
        const bool second = make.Below(2) == 0;
        const std::string gallery = second ? "A:\\SNAPWEL" : "A:\\RI97";
        // One root in eight fills every slot, leaving no room for an entry that ends the listing.
        // The others hold 0 to 39 entries.
        const size_t rootCount = make.Below(8) == 0 ? kListingSlots : make.Below(40);
        Card.listings[gallery] = make.Listing(true, rootCount);
        for (const ListingEntry& e : Card.listings[gallery]) {
            const std::string folder = gallery + "\\" + std::string(e.name, strnlen(e.name, 8));
            const size_t count = make.Below(4) == 0 ? kListingSlots : make.Below(120);
            Card.listings[folder] = make.Listing(false, count);
            Card.files[folder + "\\" + folder.substr(folder.size() - 8) + ".CTG"] = make.CatalogFile(Card.listings[folder]);
        }
        StorageMode = 1;
        // Loading extends CatalogRoot with the gallery folder, so it has to go back to the bare
        // root before every round.
        strcpy(CatalogRoot, "A:");
        std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxPictures]());
        GalleryView view{};
        LoadGalleryRecords(records.get(), second ? kSourceFlagsSecond : 0, kTexts, &view);
        // The check comes before the release, which clears the records.
        CheckGallery(records.get(), view);
        ReleasePictureRecords(records.get(), view.PictureCount);
        // Stops at the first bad round and reports its number, so that later rounds do not bury
        // the failure.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

TEST(LoadGalleryFromMadeUpAnswers, FullListingWithoutEndMarkerStopsAtItsCapacity) {
    Card = MemoryCard{};
    std::vector<ListingEntry> catalog;
    // The numbers run from 51 to 100 and start again at i = 50, so every name appears at least
    // seven times in the 384 slots and may count only once. 384 catalogs of 50 pictures would give
    // 19200, well above the limit of 10000.
    for (int i = 0; i < kListingSlots; ++i) catalog.push_back(Entry("AUT" + cardgen::Number5(51 + i % 50) + ".JPG", 100));
    std::vector<ListingEntry> root(kListingSlots, Entry("CTG_0001", 0));
    Card.listings["A:\\RI97"] = root;
    Card.listings["A:\\RI97\\CTG_0001"] = catalog;
    StorageMode = 1;
    strcpy(CatalogRoot, "A:");
    std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxPictures]());
    GalleryView view{};
    LoadGalleryRecords(records.get(), 0, kTexts, &view);
    // 384 catalog entries each give the same 50 pictures until the gallery is full.
    EXPECT_EQ(view.PictureCount, kMaxPictures);
    CheckGallery(records.get(), view);
    ReleasePictureRecords(records.get(), view.PictureCount);
}

}  // namespace
