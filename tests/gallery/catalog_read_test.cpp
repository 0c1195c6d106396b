/*
 * Runs ReadCatalogFile against real folders in a temporary directory: a generated gallery with its
 * catalog file, a folder holding just a picture, and a path that does not exist. The result comes
 * back in a caller-owned array of kListingSlots entries, in which the first entry with inUse 0
 * ends the list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cardgen.h"
#include "gallery.h"
#include "test_files.h"

namespace {

TEST(ReadCatalogFile, ListsTheFolderAndKeepsTheCatalogsOrder) {
    const std::string root = testfiles::TempDir();
    ASSERT_TRUE(cardgen::WriteSecondGallery(root, 12, 1, "Snapwell S2"));
    const std::string folder = root + "/SNAPWEL/CTG_0001";
    std::vector<ListingEntry> entries(kListingSlots);
    ReadCatalogFile(folder.c_str(), entries.data());
    std::vector<std::string> names;
    for (const ListingEntry& e : entries) {
        if (e.inUse == 0) break;
        // A name such as AUT_0051.JPG fills 12 characters, so the length is capped there and no
        // closing zero is needed.
        names.emplace_back(e.name, strnlen(e.name, 12));
    }
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "AUT_0051.JPG");
    EXPECT_EQ(names[2], "AUT_0053.WAV");
    EXPECT_EQ(names[4], "IMG_0055.CRW");
    EXPECT_EQ(entries[0].time, cardgen::kSampleCardTime);
    EXPECT_GT(entries[1].time, entries[0].time);
}

TEST(ReadCatalogFile, MissingCatalogFileGivesNoEntries) {
    const std::string root = testfiles::TempDir();
    const std::string folder = root + "/CTG_0003";
    mkdir(folder.c_str(), 0755);
    testfiles::Write(folder + "/AUT_0101.JPG", {1, 2, 3});
    std::vector<ListingEntry> entries(kListingSlots);
    ReadCatalogFile(folder.c_str(), entries.data());
    EXPECT_EQ(entries[0].inUse, 0);
    ReadCatalogFile((root + "/none").c_str(), entries.data());
    EXPECT_EQ(entries[0].inUse, 0);
}

}  // namespace
