// The file operations in local mode: reads, seeks and the listing rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "files.h"
#include "emulator_harness.h"
#include "files_local.h"

namespace {

// Goes through a whole listing in the order open, prepare, read, close and returns the names. The
// set drops order and duplicates, so its size counts distinct names.
std::set<std::string> Names(const std::string& path) {
    ListingHandle listing = 0;
    EXPECT_EQ(ListOpen(path.c_str(), &listing), 0);
    EXPECT_EQ(ListPrepare(listing), 0);
    std::vector<ListingEntry> entries(kListingSlots);
    // Starts from cleared slots, because the first one not in use ends the loop below.
    std::memset(entries.data(), 0, kListingBufferSize);
    EXPECT_EQ(ListRead(entries.data(), listing), 0);
    EXPECT_EQ(ListClose(listing), 0);
    std::set<std::string> names;
    for (const auto& e : entries) {
        if (!e.inUse) break;
        EXPECT_EQ(e.inUse, 1);
        EXPECT_EQ(e.continuation, 1);
        EXPECT_EQ(e.time, 0u);
        // A name may fill its 12 characters without a terminating zero, so the length is bounded.
        names.insert(std::string(e.name, strnlen(e.name, 12)));
    }
    return names;
}

class LocalFiles : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        StorageMode = 0;
        // Named after the running test, so the tests do not see each other's files.
        root = MakeTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void Dir(const std::string& rel) { mkdir((root + "/" + rel).c_str(), 0755); }
};

// In a gallery folder the entries starting with CTG_ count, in either case and also when they are
// plain files. Names are cut to eight characters: CTG_0002XYZ becomes CTG_0002, while OTHER is
// left out.
TEST_F(LocalFiles, GalleryFolderListsCatalogFoldersCutToEight) {
    Dir("RI97");
    Dir("RI97/CTG_0001");
    Dir("RI97/CTG_0002XYZ");
    Dir("RI97/OTHER");
    WriteFile(root + "/RI97/ctg_0003", {1});
    EXPECT_EQ(Names(root + "/RI97"), (std::set<std::string>{"CTG_0001", "CTG_0002", "ctg_0003"}));
}

TEST_F(LocalFiles, CatalogFolderListsEveryFileWithDotEntries) {
    Dir("RI97");
    Dir("RI97/CTG_0001");
    WriteFile(root + "/RI97/CTG_0001/AUT_0001.JPG", {1});
    WriteFile(root + "/RI97/CTG_0001/THM_0001.JPG", {1});
    // Cut to twelve characters here, extension and all: LONGERNAME_0.
    WriteFile(root + "/RI97/CTG_0001/LONGERNAME_0001.JPG", {1});
    EXPECT_EQ(Names(root + "/RI97/CTG_0001"),
              (std::set<std::string>{".", "..", "AUT_0001.JPG", "THM_0001.JPG", "LONGERNAME_0"}));
}

TEST_F(LocalFiles, SamplesFolderListsEveryFile) {
    Dir("samples");
    WriteFile(root + "/samples/AUT_0001.JPG", {1});
    EXPECT_EQ(Names(root + "/samples"), (std::set<std::string>{".", "..", "AUT_0001.JPG"}));
}

TEST_F(LocalFiles, ListingStopsAtCapacity) {
    Dir("SAMPLES");
    // More files than a listing holds. The names F0 to F399 stay distinct after the cut to 12, so
    // the set's size is the number of entries listed.
    for (int i = 0; i < 400; ++i) WriteFile(root + "/SAMPLES/F" + std::to_string(i), {1});
    EXPECT_EQ(Names(root + "/SAMPLES").size(), size_t(kListingEntries));
}

// The rule looks at the path's text, so these folders need not exist. The bare "CTG" shows that
// the three letters alone do not make a catalog folder.
TEST_F(LocalFiles, ListingRuleTable) {
    EXPECT_EQ(LocalListingRule("D:\\RI97\\CTG_0001"), LocalListing::CatalogFolder);
    EXPECT_EQ(LocalListingRule("D:\\RI97\\ctg_0001"), LocalListing::CatalogFolder);
    EXPECT_EQ(LocalListingRule("C:\\WINDOWS\\TWAIN_32\\LMT_32\\SAMPLES"), LocalListing::Samples);
    EXPECT_EQ(LocalListingRule("D:\\RI97"), LocalListing::Catalogs);
    EXPECT_EQ(LocalListingRule("CTG"), LocalListing::Catalogs);
}

TEST_F(LocalFiles, ReadSeekSizeAndDelete) {
    auto content = PatternBytes(5000);
    WriteFile(root + "/f.bin", content);
    FileHandle handle = -1;
    ASSERT_EQ(FileOpen((root + "/f.bin").c_str(), FILE_MODE_READ, &handle), 0);
    uint32_t size = 0;
    EXPECT_EQ(FileSize(handle, &size), 0);
    EXPECT_EQ(size, 5000u);
    int32_t position = 0;
    EXPECT_EQ(FileSeek(handle, SEEK_ORIGIN_START, 1000, &position), 0);
    EXPECT_EQ(position, 1000);
    std::vector<uint8_t> buffer(4000);
    // size goes in by address as the number of bytes wanted. From position 1000 the 4000 bytes
    // reach exactly to the end of the 5000.
    size = 4000;
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin() + 1000));
    EXPECT_EQ(FileClose(handle), 0);
    EXPECT_EQ(FileDelete((root + "/f.bin").c_str()), 0);
    // The second delete fails because the file is already gone, and for the same reason the open
    // after it does.
    EXPECT_EQ(FileDelete((root + "/f.bin").c_str()), -1);
    EXPECT_EQ(FileOpen((root + "/f.bin").c_str(), FILE_MODE_READ, &handle), -1);
    EXPECT_EQ(FileOpen((root + "/x").c_str(), 3, &handle), -1);
}

}  // namespace
