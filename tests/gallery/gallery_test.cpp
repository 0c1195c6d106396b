/*
 * Checks the gallery's name, listing and source rules without touching a disk or a camera. Folder
 * listings are built in memory by Listing, catalog files come as bytes from cardgen, and
 * ParseCatalogFile joins the two into a new listing that Names turns back into strings. The source
 * tests replace the drive and folder queries by a probe that looks into two global sets, so each
 * case must fill those sets before it calls the scan. Smaller tests cover path comparison, camera
 * model codes and the camera's root path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cardgen.h"
#include "gallery.h"
#include "source.h"

namespace {

using cardgen::Bytes;

TEST(FormatNumber5, WritesFiveCharactersWithAnUnderscoreForALeadingZero) {
    // The value is taken modulo 100000, padded to five digits, and a zero in first place becomes
    // an underscore: 100051 gives 00051 and so _0051. Later zeros stay, and 10000 has no leading
    // zero to replace. The buffer needs six bytes for the closing zero.
    const std::pair<int, const char*> cases[] = {{7, "_0007"}, {12345, "12345"}, {0, "_0000"}, {51, "_0051"},
                                                  {100051, "_0051"}, {99999, "99999"}, {10000, "10000"}};
    for (const auto& [value, text] : cases) {
        char buffer[6];
        FormatNumber5(buffer, value);
        EXPECT_STREQ(buffer, text) << value;
    }
}

TEST(CatalogNumbers, CatalogHoldsFiftyPictureNumbersFromItsBase) {
    EXPECT_EQ(CatalogNumber("CTG_0002"), 2);
    // The base is the catalog number times 50 plus 1, modulo 100000. Catalog 2 starts at 101 and
    // ends at 150, catalog 1999 starts at 99951, and for 2000 the sum 100001 wraps to 1.
    EXPECT_EQ(CatalogBase(CatalogNumber("CTG_0002")), 101);
    EXPECT_EQ(CatalogBase(CatalogNumber("CTG_0002")) + kPicturesPerCatalog - 1, 150);
    EXPECT_EQ(CatalogNumber("ctg12345"), 12345);
    EXPECT_EQ(CatalogBase(1999), 99951);
    EXPECT_EQ(CatalogBase(2000), 1);
    // One character that is not a digit makes the whole number 0, rather than ending it at the
    // digits read so far.
    EXPECT_EQ(CatalogNumber("CTG_00x1"), 0);
    EXPECT_TRUE(IsCatalogName("ctg_0001"));
    EXPECT_TRUE(IsCatalogName("CtG_0001"));
    EXPECT_FALSE(IsCatalogName("AUT_0001"));
}

// Builds a folder listing with the names in their given order. The vector starts zeroed, so the
// slot after the last name has inUse 0 and serves as end marker; that needs fewer names than
// kListingSlots.
std::vector<ListingEntry> Listing(const std::vector<std::string>& names) {
    std::vector<ListingEntry> listing(kListingSlots);
    for (size_t i = 0; i < names.size(); ++i) {
        listing[i].inUse = 1;
        listing[i].continuation = 1;
        memcpy(listing[i].name, names[i].data(), std::min<size_t>(12, names[i].size()));
    }
    return listing;
}

// One search: the name asked for, whether loose matching is on, the expected slot or -1, and what
// the name buffer must hold afterwards, since the search may rewrite it.
struct MatchCase {
    const char* wanted;
    int loose;
    int index;
    const char* after;
};

TEST(FindListingEntry, MatchesExactlyOrLooselyWithTheCrwFallback) {
    const auto listing = Listing({"abc_0051.jpg", "THM_0051.JPG", "XYZ_0052.CRW", "aut_0053.jpg", "AUT_0054.WAV"});
    const MatchCase cases[] = {
        {"IMG_0051.JPG", 1, 0, "IMG_0051.JPG"},  // prefix not compared, extension without case
        {"IMG_0051.JPG", 0, -1, "IMG_0051.JPG"},
        {"THM_0051.JPG", 0, 1, "THM_0051.JPG"},
        {"AUT_0052.JPG", 1, 2, "AUT_0052.CRW"},  // the caller sees the CRW
        {"AUT_0052.JPG", 0, -1, "AUT_0052.JPG"},
        {"AUT_0053.JPG", 0, 3, "AUT_0053.JPG"},  // prefix upper-cased
        {"AUT_0053XJPG", 0, 3, "AUT_0053XJPG"},  // the full stop is not compared
        {"AUT_0054.WAV", 1, 4, "AUT_0054.WAV"},
        {"AUT_0055.JPG", 1, -1, "AUT_0055.CRW"},
        {"AUT_0055.WAV", 1, -1, "AUT_0055.WAV"},
    };
    for (const MatchCase& c : cases) {
        char name[13];
        // The search gets a writable copy because a loose search for a JPG that finds none goes on
        // with the extension CRW and leaves it in the buffer, even when that fails too, as for
        // AUT_0055. Copying 13 bytes relies on each wanted name having exactly 12 characters and
        // its zero.
        memcpy(name, c.wanted, 13);
        EXPECT_EQ(FindListingEntry(listing.data(), name, c.loose), c.index) << c.wanted << " " << c.loose;
        EXPECT_STREQ(name, c.after);
    }
}

TEST(FindListingEntry, StopsAtTheEndMarkerAndAtTheListingsEnd) {
    auto listing = Listing({"AUT_0001.JPG", "AUT_0002.JPG"});
    // The slot keeps its name and loses just the mark, so finding it would mean that the search
    // ran past the end marker.
    listing[1].inUse = 0;
    char name[13] = "AUT_0002.JPG";
    EXPECT_EQ(FindListingEntry(listing.data(), name, 0), -1);
    // A full listing without an end marker is searched only to its last slot.
    std::vector<ListingEntry> full(kListingSlots);
    for (auto& entry : full) {
        entry.inUse = 1;
        memcpy(entry.name, "AUT_0001.JPG", 12);
    }
    // The wanted name stands in the last slot alone, so the search has to include that slot; the
    // name looked up after it is in none, so the search has to end there.
    memcpy(full[kListingSlots - 1].name, "AUT_0009.JPG", 12);
    char last[13] = "AUT_0009.JPG";
    EXPECT_EQ(FindListingEntry(full.data(), last, 0), kListingSlots - 1);
    char none[13] = "AUT_0008.JPG";
    EXPECT_EQ(FindListingEntry(full.data(), none, 0), -1);
}

std::vector<std::string> Names(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> names;
    for (const ListingEntry& entry : entries) {
        if (entry.inUse == 0) break;
        names.emplace_back(entry.name, strnlen(entry.name, 12));
    }
    return names;
}

TEST(CatalogFile, TableOffsetFollowsTheByteOrder) {
    const auto folder = Listing({"AUT_0051.JPG", "AUT_0052.WAV", "THM_0051.TIF"});
    for (bool bigEndian : {true, false}) {
        // The table starts at byte 8, and this number is stored in the four bytes after the two
        // order marks. THM_0051.TIF is in the folder but not in the catalog, so it must not appear
        // in the result.
        const Bytes file = cardgen::MakeCatalogFile({{"AUT_0051.JPG", 0x01020304}, {"AUT_0052.WAV", 77}}, bigEndian, 8);
        const Bytes offset = bigEndian ? Bytes{0x4D, 0x4D, 0, 0, 0, 8} : Bytes{0x49, 0x49, 8, 0, 0, 0};
        EXPECT_TRUE(std::equal(offset.begin(), offset.end(), file.begin()));
        std::vector<ListingEntry> entries(kListingSlots);
        ParseCatalogFile(file.data(), static_cast<uint32_t>(file.size()), folder.data(), entries.data());
        EXPECT_EQ(Names(entries), (std::vector<std::string>{"AUT_0051.JPG", "AUT_0052.WAV"}));
        // Four different bytes make a wrong byte order visible: it would read 0x04030201.
        EXPECT_EQ(entries[0].time, 0x01020304u);
        EXPECT_EQ(entries[0].inUse, 1);
        EXPECT_EQ(entries[0].continuation, 1);
        EXPECT_EQ(entries[1].time, 77u);
        EXPECT_EQ(entries[2].inUse, 0);
    }
}

TEST(CatalogFile, EntriesMissingFromTheFolderAreSkippedAndLeaveNoTrace) {
    // ABC_0051.jpg satisfies the catalog's IMG_0051.JPG because the match is loose, and the result
    // keeps the catalog's spelling. Numbers 52 and 55 have no file in the folder.
    const auto folder = Listing({"ABC_0051.jpg", "AUT_0054.JPG"});
    const Bytes file = cardgen::MakeCatalogFile(
        {{"IMG_0051.JPG", 1}, {"AUT_0052.JPG", 2}, {"AUT_0054.JPG", 3}, {"AUT_0055.JPG", 4}}, false, 40);
    std::vector<ListingEntry> entries(kListingSlots);
    ParseCatalogFile(file.data(), static_cast<uint32_t>(file.size()), folder.data(), entries.data());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"IMG_0051.JPG", "AUT_0054.JPG"}));
    // The catalog's third item lands in the second slot with its own time, so skipped items leave
    // no gap that would look like the end marker.
    EXPECT_EQ(entries[1].time, 3u);
    EXPECT_EQ(entries[2].inUse, 0);
    // The last item tried, AUT_0055.JPG, has no match, and its name must not stay behind in the
    // next free slot.
    EXPECT_EQ(entries[2].name[0], 0);
}

TEST(CatalogFile, ReadingStopsAtTheEndOfTheData) {
    const auto folder = Listing({"AUT_0051.JPG", "AUT_0052.JPG"});
    Bytes file = cardgen::MakeCatalogFile({{"AUT_0051.JPG", 1}, {"AUT_0052.JPG", 2}}, false, 8);
    // Without the closing zero entry and with the second entry cut short.
    file.resize(8 + 20 + 19);
    // Of the 47 bytes, 8 to 27 hold the first entry of 20 bytes. The second would need 28 to 47
    // and lacks its last byte, so it is not taken.
    std::vector<ListingEntry> entries(kListingSlots);
    ParseCatalogFile(file.data(), static_cast<uint32_t>(file.size()), folder.data(), entries.data());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"AUT_0051.JPG"}));
    // Table offsets at or past the end, and files too short for a table offset.
    for (uint32_t offset : {uint32_t(47), uint32_t(48), uint32_t(1000), uint32_t(0xFFFFFFFF), uint32_t(0xFFFFFFF0)}) {
        Bytes bad = file;
        // The offset lies at byte 2, low byte first, as the file was made little-endian. With
        // 0xFFFFFFF0 a 32-bit sum of offset and entry size wraps to 4, so a bounds check made with
        // that sum would let the offset pass.
        for (int i = 0; i < 4; ++i) bad[2 + i] = static_cast<uint8_t>(offset >> (8 * i));
        std::vector<ListingEntry> none(kListingSlots);
        ParseCatalogFile(bad.data(), static_cast<uint32_t>(bad.size()), folder.data(), none.data());
        EXPECT_EQ(none[0].inUse, 0) << offset;
    }
    std::vector<ListingEntry> none(kListingSlots);
    // Five bytes hold the order mark and just three of the offset's four bytes.
    ParseCatalogFile(file.data(), 5, folder.data(), none.data());
    EXPECT_EQ(none[0].inUse, 0);
}

TEST(CatalogFile, MoreThan384EntriesFillTheListingAndKeepItsEndMarker) {
    std::vector<std::string> files;
    std::vector<cardgen::CatalogItem> items;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "AUT" + cardgen::Number5(i + 1) + ".JPG";
        files.push_back(name);
        items.push_back({name, static_cast<uint32_t>(i)});
    }
    std::vector<ListingEntry> folder = Listing({});
    // The folder gets kListingEntries names, while the catalog lists 400. The slots after them
    // stay zero and end the folder's listing.
    for (int i = 0; i < kListingEntries; ++i) memcpy(folder[i].name, files[i].data(), 12), folder[i].inUse = 1;
    const Bytes file = cardgen::MakeCatalogFile(items, true, 8);
    std::vector<ListingEntry> entries(kListingSlots);
    ParseCatalogFile(file.data(), static_cast<uint32_t>(file.size()), folder.data(), entries.data());
    EXPECT_EQ(Names(entries).size(), static_cast<size_t>(kListingEntries));
    // The last slot is kept free for the end marker, which readers of a listing such as Names stop
    // at.
    EXPECT_EQ(entries[kListingSlots - 1].inUse, 0);
}

// Image sources on a pretend machine.
std::set<std::string> folders;
std::set<char> drives;
// The lambdas capture nothing and look into the global sets at the time of the call, so one
// constant probe serves every machine.
const SourceProbe kProbe{[](const char* path) { return folders.count(path) > 0; },
                         [](char letter) { return drives.count(letter) > 0; }};
constexpr const char* kSamples = "C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES";

// A pretend machine and what must be found on it. Bit 0x01 of flags makes the scan look for
// SNAPWEL folders in place of RI97. In these cases probe is 0x80 without a SNAPWEL folder, 0x81
// with SNAPWEL alone and 0xC0 with SNAPWEL beside the samples. samplesIndex is the samples' place
// in the source list, or -1 when they are not listed.
struct Machine {
    const char* name;
    std::set<char> drives;
    std::set<std::string> folders;
    uint8_t flags;
    uint8_t probe;
    std::vector<std::string> sources;
    int16_t samplesIndex;
    const char* catalogRoot;
};
// Printed by its name in the test listing.
void PrintTo(const Machine& c, std::ostream* out) { *out << c.name; }

class ImageSources : public ::testing::TestWithParam<Machine> {};

TEST_P(ImageSources, ScanAndProbeFindTheGalleries) {
    const Machine& m = GetParam();
    drives = m.drives;
    folders = m.folders;
    EXPECT_EQ(ProbeGalleriesWith(kProbe, kSamples), m.probe);
    char list[kSourceListSize][kPathSize] = {};
    // The 99 here and the "unset" below show that the scan writes both outputs even when it finds
    // nothing: the index becomes -1 and the root is the last path tried.
    int16_t samplesIndex = 99;
    char root[kPathSize] = "unset";
    const int n = ScanSourcesWith(kProbe, m.flags, kSamples, list, &samplesIndex, root);
    // This has to stop the test on a mismatch, because the loop below indexes the expected sources
    // by n.
    ASSERT_EQ(n, static_cast<int>(m.sources.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(list[i], m.sources[i]);
    EXPECT_EQ(samplesIndex, m.samplesIndex);
    EXPECT_STREQ(root, m.catalogRoot);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ImageSources,
    ::testing::Values(
        Machine{"TwoDrivesAndSamples", {'C', 'D', 'E', 'F'}, {"D:\\RI97", "F:\\RI97", kSamples}, 0, 0x80,
                {"D:\\RI97", "F:\\RI97", kSamples}, 2, "D:\\RI97"},
        Machine{"SecondGalleryNeverListsSamples", {'C', 'E'}, {"E:\\SNAPWEL", "C:\\RI97", kSamples}, 0x81, 0xC0,
                {"E:\\SNAPWEL"}, -1, "E:\\SNAPWEL"},
        Machine{"SnapwelOnlyOnE", {'C', 'D', 'E'}, {"E:\\SNAPWEL"}, 0x81, 0x81, {"E:\\SNAPWEL"}, -1, "E:\\SNAPWEL"},
        Machine{"SnapwelAndSamples", {'C', 'E'}, {"E:\\SNAPWEL", kSamples}, 0, 0xC0, {kSamples}, 0, kSamples},
        Machine{"NothingFoundLeavesTheLastPathTried", {'C', 'D'}, {}, 0, 0x80, {}, -1, kSamples},
        Machine{"NothingFoundOnTheSecondGallery", {'C', 'D'}, {}, 0x01, 0x80, {}, -1, "D:\\SNAPWEL"},
        Machine{"DrivesAAndBAreNeverExamined", {'A', 'B'}, {"A:\\RI97", "B:\\RI97"}, 0, 0x80, {}, -1, kSamples},
        Machine{"AbsentDriveIsSkipped", {'C'}, {"G:\\RI97"}, 0, 0x80, {}, -1, kSamples}),
    [](const ::testing::TestParamInfo<Machine>& info) { return info.param.name; });

TEST(SameFolder, IgnoresCaseAndALastBackslash) {
    // SAMPLES against SAMPLES2 rules out a comparison that stops at the end of the shorter path,
    // and the empty path must not equal a real one.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES", "C:\\windows\\twain_32\\LMT_32\\SAMPLES", true},
        {"C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES\\", "C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES", true},
        {"C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES", "C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES2", false},
        {"D:\\RI97\\", "C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES", false},
        {"", "D:\\RI97", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameFolder(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(CameraModel, OnlyTheEditionsModelIsAccepted) {
    const uint32_t orvane = EditionForProductName("Orvane Lumet").modelCode;
    const uint32_t arden = EditionForProductName("Arden Snapwell S2").modelCode;
    const uint32_t corvanta = EditionForProductName("Corvanta Flashlet").modelCode;
    EXPECT_EQ(orvane, 0x2000100u);
    EXPECT_EQ(arden, 0x1000100u);
    EXPECT_EQ(corvanta, 0x100u);
    EXPECT_TRUE(CameraModelAccepted(0x2000100, orvane));
    EXPECT_FALSE(CameraModelAccepted(0x1000100, orvane));
    // The whole code has to be equal: 0x2000100 contains the bit 0x100, so a test by mask would
    // accept it here.
    EXPECT_FALSE(CameraModelAccepted(0x2000100, corvanta));
    EXPECT_TRUE(CameraModelAccepted(0x100, corvanta));
}

TEST(CameraCatalogRoot, DropsTheStorageRootsLastCharacter) {
    char root[kPathSize];
    // The root loses its backslash because loading appends the gallery folder with a backslash of
    // its own, as in A:\RI97\. An empty root has no character to drop and stays empty.
    CameraCatalogRoot("A:\\", root);
    EXPECT_STREQ(root, "A:");
    CameraCatalogRoot("", root);
    EXPECT_STREQ(root, "");
}

}  // namespace
