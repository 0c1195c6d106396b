// Gallery loading against generated card folders: records, names, sound memos, times, order and view.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cardgen.h"
#include "load.h"
#include "local_files.h"
#include "test_files.h"
#include "wav.h"

namespace {

// The caption is the first text, then the second for a camera or the third for the samples folder.
constexpr GalleryTexts kTexts{"Lumet", "Camera", "Samples"};
constexpr uint32_t kBaseTime = 946728000;  // 2000-01-01 12:00 UTC

std::string NewRoot() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array; the
    // returned pointer leads into it and is copied into the string before the array goes away.
    char pattern[] = "/tmp/lmtloadXXXXXX";
    return mkdtemp(pattern);
}

// Writes a tiny file, enough for tests that look at names and times. With when 0 the file keeps
// the present time; otherwise access and write time are both set to it.
void Touch(const std::string& path, time_t when = 0) {
    cardgen::WriteFile(path, {0xFF, 0xD8, 0xFF, 0xD9});
    if (when != 0) {
        struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// Makes one level only, so parents come first. The result is not looked at, which lets a folder
// that exists already pass.
void Folder(const std::string& path) { mkdir(path.c_str(), 0755); }

// A second-gallery catalog folder holding the named files, listed in its catalog file with times
// kBaseTime + 60 i.
void SecondCatalog(const std::string& gallery, const char* catalog, const std::vector<std::string>& files) {
    const std::string folder = gallery + "/" + catalog;
    Folder(gallery);
    Folder(folder);
    std::vector<cardgen::CatalogItem> items;
    for (size_t i = 0; i < files.size(); ++i) {
        // The file on disk keeps the present time, so a record that shows kBaseTime can only have
        // it from the catalog file.
        Touch(folder + "/" + files[i]);
        items.push_back({files[i], kBaseTime + 60 * static_cast<uint32_t>(i)});
    }
    cardgen::WriteFile(folder + "/" + catalog + ".CTG", cardgen::MakeCatalogFile(items, false));
}

// Owns the records of one test together with the view that counts them, and loads them by way of
// the globals that gallery loading reads.
struct Gallery {
    std::unique_ptr<PictureRecord[]> records{new PictureRecord[kMaxPictures]()};
    GalleryView view{};

    // The buffers hang on the records and are not freed with the array, so they are released
    // first; the array goes after this body has run.
    ~Gallery() { ReleasePictureRecords(records.get(), view.PictureCount); }

    // StorageMode and CatalogRoot are inputs held in globals, and loading rewrites CatalogRoot to
    // the folder it used, with a closing backslash. StorageMode returns to 0 so that a later test
    // starts in disk mode.
    void Load(const std::string& root, int storageMode, uint8_t sourceFlags) {
        StorageMode = storageMode;
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s", root.c_str());
        LoadGalleryRecords(records.get(), sourceFlags, kTexts, &view);
        StorageMode = 0;
    }
    const PictureRecord& operator[](int i) const { return records[i]; }
};

std::vector<std::string> Sounds(const PictureRecord& record) {
    std::vector<std::string> names;
    for (int i = 0; i < record.soundCount; ++i) names.emplace_back(SoundMemoName(record, i));
    return names;
}

TEST(LoadGallery, FirstGalleryCatalogGivesPicturesWithTheirThumbnails) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Folder(root + "/RI97/CTG_0001");
    Touch(root + "/RI97/CTG_0001/AUT_0051.JPG", kBaseTime);
    Touch(root + "/RI97/CTG_0001/THM_0051.JPG", kBaseTime);
    Touch(root + "/RI97/CTG_0001/AUT_0053.JPG", kBaseTime + 60);
    // The first gallery has no sound memos: this file must neither become a record nor be counted
    // with the picture before it.
    Touch(root + "/RI97/CTG_0001/AUT_0052.WAV", kBaseTime);
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    ASSERT_EQ(g.view.PictureCount, 2);
    EXPECT_STREQ(g[0].pictureName, "AUT_0051.JPG");
    EXPECT_STREQ(g[0].thumbnailName, "THM_0051.JPG");
    EXPECT_STREQ(g[0].folder, (root + "\\RI97\\CTG_0001\\").c_str());
    EXPECT_STREQ(g[1].pictureName, "AUT_0053.JPG");
    // No THM file has the number 53, and a picture without a thumbnail file is kept with an empty
    // name.
    EXPECT_STREQ(g[1].thumbnailName, "");
    EXPECT_EQ(+g[0].soundCount, 0);
    EXPECT_EQ(+g[1].soundCount, 0);
    EXPECT_STREQ(CatalogRoot, (root + "\\RI97\\").c_str());
    EXPECT_EQ(g.view.SourcePairFocus, 1u);
    // For a disk source the caption ends in the first two characters of the path, which is the
    // drive on a path like D:\RI97 and "/t" here.
    EXPECT_EQ(std::string(g.view.CaptionText), "Lumet - " + root.substr(0, 2));
}

TEST(LoadGallery, SecondGalleryPictureOwnsTheSoundMemosNumberedAfterIt) {
    const std::string root = NewRoot();
    SecondCatalog(root + "/SNAPWEL", "CTG_0001",
                  {"AUT_0051.JPG", "AUT_0052.WAV", "AUT_0053.WAV", "AUT_0054.JPG", "THM_0054.TIF"});
    Gallery g;
    g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
    ASSERT_EQ(g.view.PictureCount, 2);
    EXPECT_STREQ(g[0].pictureName, "AUT_0051.JPG");
    // Memos 52 and 53 follow picture 51 without a gap and belong to it; picture 54 ends the run.
    EXPECT_EQ(Sounds(g[0]), (std::vector<std::string>{"AUT_0052.WAV", "AUT_0053.WAV"}));
    EXPECT_STREQ(g[0].thumbnailName, "");
    EXPECT_STREQ(g[1].pictureName, "AUT_0054.JPG");
    EXPECT_STREQ(g[1].thumbnailName, "THM_0054.TIF");
    EXPECT_EQ(+g[1].soundCount, 0);
    // A record without memos has no name buffer at all, so soundCount has to be looked at before
    // soundNames is used.
    EXPECT_TRUE(g[1].soundNames == nullptr);
    // Times come from the catalog file, as seconds since 1970.
    EXPECT_EQ(+g[0].timeKeyHigh, 0u);
    EXPECT_EQ(+g[0].timeKeyLow, kBaseTime);
    EXPECT_STREQ(g[0].dateTime, "00/01/01 12:00:00");
    // AUT_0054.JPG is the fourth item of the catalog file, so its time is kBaseTime plus 3 times
    // 60 seconds.
    EXPECT_STREQ(g[1].dateTime, "00/01/01 12:03:00");
}

TEST(LoadGallery, SecondGalleryLeadingSoundMemoIsAnEntryOfItsOwn) {
    const std::string root = NewRoot();
    SecondCatalog(root + "/SNAPWEL", "CTG_0001", {"AUT_0051.WAV", "AUT_0052.JPG"});
    Gallery g;
    g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
    ASSERT_EQ(g.view.PictureCount, 2);
    // No picture comes before memo 51, so it gets a record with an empty picture name. Folder and
    // time are filled in all the same, the time being that of the memo.
    EXPECT_STREQ(g[0].pictureName, "");
    EXPECT_EQ(Sounds(g[0]), (std::vector<std::string>{"AUT_0051.WAV"}));
    EXPECT_STREQ(g[0].folder, (root + "\\SNAPWEL\\CTG_0001\\").c_str());
    EXPECT_STREQ(g[0].dateTime, "00/01/01 12:00:00");
    EXPECT_STREQ(g[1].pictureName, "AUT_0052.JPG");
    EXPECT_EQ(+g[1].soundCount, 0);
}

TEST(LoadGallery, SecondGallerySoundMemosAfterAMissingNumberFormAnEntry) {
    const std::string root = NewRoot();
    SecondCatalog(root + "/SNAPWEL", "CTG_0001", {"AUT_0051.JPG", "AUT_0053.WAV", "AUT_0054.WAV", "IMG_0055.CRW"});
    Gallery g;
    g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
    ASSERT_EQ(g.view.PictureCount, 3);
    EXPECT_STREQ(g[0].pictureName, "AUT_0051.JPG");
    // Number 52 is missing, which ends the run of picture 51 before it has any memo. Numbers 53
    // and 54 then form a record of their own.
    EXPECT_EQ(+g[0].soundCount, 0);
    EXPECT_STREQ(g[1].pictureName, "");
    EXPECT_EQ(Sounds(g[1]), (std::vector<std::string>{"AUT_0053.WAV", "AUT_0054.WAV"}));
    // The record is dated by its first memo, AUT_0053.WAV, the second item of the catalog file: 60
    // seconds after kBaseTime.
    EXPECT_STREQ(g[1].dateTime, "00/01/01 12:01:00");
    // A wanted JPG missing while a CRW of that number exists: the CRW is the picture.
    EXPECT_STREQ(g[2].pictureName, "IMG_0055.CRW");
}

TEST(LoadGallery, SoundMemoFloodsStopAtTheScratchOf58) {
    struct Case {
        bool picture;  // AUT_0051.JPG before the memos
        int records;
        int16_t sounds;  // of the entry holding them
        int last;        // number of its last memo
    };
    // Memos are taken while the number is below the catalog's base + 58.
    for (const Case c : {Case{false, 1, 58, 108}, Case{true, 1, 58, 109}}) {
        // Every case gets a new folder, so that files of the case before it are not counted.
        const std::string root = NewRoot();
        std::vector<std::string> files;
        if (c.picture) files.push_back("AUT_0051.JPG");
        // The memos run on to 150, far past the catalog's own fifty numbers 51 to 100, so that the
        // limit on memos ends the run and not a missing file.
        for (int n = c.picture ? 52 : 51; n <= 150; ++n) files.push_back("AUT" + cardgen::Number5(n) + ".WAV");
        SecondCatalog(root + "/SNAPWEL", "CTG_0001", files);
        Gallery g;
        g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
        // One record takes 58 memos: 51 to 108 without a picture, 52 to 109 after picture 51. The
        // memos left up to 150 give no further record.
        ASSERT_EQ(g.view.PictureCount, c.records) << c.picture;
        EXPECT_EQ(+g[0].soundCount, c.sounds) << c.picture;
        EXPECT_STREQ(SoundMemoName(g[0], g[0].soundCount - 1), ("AUT" + cardgen::Number5(c.last) + ".WAV").c_str());
    }
}

TEST(LoadGallery, LastCatalogNumbersWrapAtTheModulus) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    // The base is 99999 times 50 plus 1, modulo 100000, which is 99951. Fifty numbers from there
    // end at 100000, written as _0000, so AUT_0001.JPG is outside the catalog and must not be
    // loaded.
    Folder(root + "/RI97/CTG99999");
    Touch(root + "/RI97/CTG99999/AUT99951.JPG", kBaseTime);
    Touch(root + "/RI97/CTG99999/AUT_0000.JPG", kBaseTime + 1);
    Touch(root + "/RI97/CTG99999/AUT_0001.JPG", kBaseTime + 2);
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    ASSERT_EQ(g.view.PictureCount, 2);
    EXPECT_STREQ(g[0].pictureName, "AUT99951.JPG");
    EXPECT_STREQ(g[1].pictureName, "AUT_0000.JPG");
}

TEST(LoadGallery, GeneratedSecondGalleryKeepsEveryFileOnce) {
    const std::string root = NewRoot();
    ASSERT_TRUE(cardgen::WriteSecondGallery(root, 12, 1, "Snapwell S2", true));
    Gallery g;
    g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
    // Every third number is the memo of the picture before it.
    ASSERT_EQ(g.view.PictureCount, 8);
    int memos = 0;
    for (int i = 0; i < g.view.PictureCount; ++i) {
        EXPECT_NE(g[i].pictureName[0], 0);
        // The numbers go picture, picture, memo: 51 stands alone, 52 owns 53, 54 stands alone, 55
        // owns 56. So the records with an odd index have one memo each.
        EXPECT_EQ(+g[i].soundCount, i % 2 == 1 ? 1 : 0) << i;
        memos += g[i].soundCount;
        // Each record here has to have found its thumbnail file, the picture's name starting with
        // a prefix other than THM.
        EXPECT_EQ(std::string(g[i].thumbnailName).substr(0, 3), "THM");
    }
    EXPECT_EQ(memos, 4);
    EXPECT_STREQ(g[1].pictureName, "AUT_0052.JPG");
    EXPECT_STREQ(SoundMemoName(g[1], 0), "AUT_0053.WAV");
}

// The generated card reads as a camera's own: recent shooting times, in order, some seconds to
// minutes apart, and memos of a few seconds in the camera's format.
TEST(LoadGallery, GeneratedSecondGalleryLooksTakenByACamera) {
    const std::string root = NewRoot();
    ASSERT_TRUE(cardgen::WriteSecondGallery(root, 24, 1, "Snapwell S2", true));
    Gallery g;
    g.Load(root + "\\SNAPWEL", 0, kSourceFlagsSecond);
    // Of 24 numbers, 8 are memos.
    ASSERT_EQ(g.view.PictureCount, 16);
    const time_t now = time(nullptr);
    std::vector<uint32_t> gaps;
    for (int i = 0; i < g.view.PictureCount; ++i) {
        int yy = -1, mo = 0, dd = 0, hh = 0, mi = 0, ss = 0;
        // All six numbers must be read, or the checks below would run on the starting values.
        ASSERT_EQ(sscanf(g[i].dateTime, "%2d/%2d/%2d %2d:%2d:%2d", &yy, &mo, &dd, &hh, &mi, &ss), 6) << g[i].dateTime;
        EXPECT_GE(yy, 24) << g[i].dateTime;  // taken this decade, not at the clock's reset
        EXPECT_LE(static_cast<time_t>(g[i].timeKeyLow), now) << g[i].dateTime;
        // Both keys are seconds since 1970 and the records come sorted by time, so the unsigned
        // difference does not wrap below zero.
        if (i > 0) gaps.push_back(g[i].timeKeyLow - g[i - 1].timeKeyLow);
        for (int k = 0; k < g[i].soundCount; ++k) {
            const testfiles::Bytes wav = testfiles::Read(root + "/SNAPWEL/CTG_0001/" + SoundMemoName(g[i], k));
            WavParts parts{};
            ASSERT_EQ(ParseWavFile(wav.data(), wav.size(), &parts), 0) << SoundMemoName(g[i], k);
            EXPECT_EQ(WavSampleRate(parts.format), 11000u);
            EXPECT_EQ(WavChannels(parts.format), 1u);
            EXPECT_EQ(WavBitsPerSample(parts.format), 8u);
            // One channel of 8 bits at 11000 samples a second is 11000 bytes a second, so the
            // limits below stand for 22000 to 110000 bytes.
            const double seconds = parts.dataLength / 11000.0;
            EXPECT_GE(seconds, 2.0) << SoundMemoName(g[i], k);
            EXPECT_LE(seconds, 10.0) << SoundMemoName(g[i], k);
        }
    }
    for (uint32_t gap : gaps) {
        EXPECT_GE(gap, 10u);
        EXPECT_LE(gap, 3600u);
    }
    // Equal extremes would mean evenly spaced pictures. The 16 records asserted above give 15
    // gaps, so both iterators point at a value.
    EXPECT_NE(*std::min_element(gaps.begin(), gaps.end()), *std::max_element(gaps.begin(), gaps.end()));
}

TEST(LoadGallery, SamplesFolderGivesPicturesAndTheSamplesCaption) {
    const std::string root = NewRoot();
    Folder(root + "/SAMPLES");
    Touch(root + "/SAMPLES/AUT_0001.JPG", kBaseTime);
    Touch(root + "/SAMPLES/THM_0001.JPG", kBaseTime);
    Touch(root + "/SAMPLES/README.TXT", kBaseTime);
    Gallery g;
    g.Load(root + "\\SAMPLES", 0, 0);
    // The samples lie directly in the folder, without catalog folders. The thumbnail and the text
    // file must not count as pictures.
    ASSERT_EQ(g.view.PictureCount, 1);
    EXPECT_STREQ(g[0].pictureName, "AUT_0001.JPG");
    EXPECT_STREQ(g[0].thumbnailName, "THM_0001.JPG");
    EXPECT_STREQ(g[0].folder, (root + "\\SAMPLES\\").c_str());
    EXPECT_STREQ(g.view.CaptionText, "Lumet - Samples");
}

TEST(LoadGallery, CameraSourceAppendsTheGalleryFolderAndTakesListingTimes) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Folder(root + "/RI97/CTG_0002");
    // The higher number is written first and has the later time, so neither the order of creation
    // nor that of the folder decides the result.
    Touch(root + "/RI97/CTG_0002/AUT_0102.JPG", kBaseTime + 3600);
    Touch(root + "/RI97/CTG_0002/AUT_0101.JPG", kBaseTime);
    Touch(root + "/RI97/CTG_0002/THM_0101.JPG", kBaseTime);
    // FilesOpened is a running count over the whole program, so the test compares it with its
    // value before loading.
    const int opened = FilesOpened;
    Gallery g;
    // In camera mode the root is given bare, and loading itself appends the gallery folder that
    // belongs to the source flags, here RI97.
    g.Load(root, 1, 0);
    EXPECT_STREQ(CatalogRoot, (root + "\\RI97\\").c_str());
    EXPECT_STREQ(g.view.CaptionText, "Lumet - Camera");
    EXPECT_EQ(g.view.SourcePairFocus, 0u);
    ASSERT_EQ(g.view.PictureCount, 2);
    EXPECT_STREQ(g[0].pictureName, "AUT_0101.JPG");
    EXPECT_STREQ(g[0].thumbnailName, "THM_0101.JPG");
    EXPECT_EQ(+g[0].timeKeyLow, kBaseTime);
    EXPECT_STREQ(g[1].dateTime, "00/01/01 13:00:00");
    // Everything comes from the listings: no file is opened.
    EXPECT_EQ(FilesOpened, opened);
}

TEST(LoadGallery, EmptySourceGivesNoPicturesAndThePlainCaption) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    EXPECT_EQ(g.view.PictureCount, 0);
    // With no record to select the current picture is -1, so code that uses it as an index has to
    // check it first.
    EXPECT_EQ(g.view.CurrentPicture, -1);
    EXPECT_STREQ(g.view.CaptionText, "Lumet");
    // A folder that does not exist has to end like an empty one. Loading again into the same
    // records loses no buffers, as the first load left none.
    g.Load(root + "\\nothing", 0, 0);
    EXPECT_EQ(g.view.PictureCount, 0);
}

TEST(LoadGallery, TenPicturesOpenOnTheSecondRowWithRecordThreeCurrent) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Folder(root + "/RI97/CTG_0001");
    // Times one second apart fix the order, so that record 3 is certain to be AUT_0054.JPG.
    for (int i = 0; i < 10; ++i) Touch(root + "/RI97/CTG_0001/AUT" + cardgen::Number5(51 + i) + ".JPG", kBaseTime + i);
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    ASSERT_EQ(g.view.PictureCount, 10);
    // Three pictures make a row and three rows a page. The last of ten pictures is in row 9 / 3 =
    // 3, so the page that ends with it starts at row 1, whose first picture is record 3.
    EXPECT_EQ(g.view.TopRow, 1);
    EXPECT_EQ(g.view.LastTopRow, 1);
    EXPECT_EQ(g.view.CurrentPicture, 3);
    EXPECT_EQ(g.view.SelFirst, 3);
    EXPECT_EQ(g.view.SelAnchor, 3);
    // SelEnd is one past the last selected record, so 3 to 4 selects record 3 alone.
    EXPECT_EQ(g.view.SelEnd, 4);
    EXPECT_EQ(g.view.FocusedButton, kGalleryFocus);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(+g[i].selected, i == 3 ? 1 : 0) << i;
    EXPECT_STREQ(g[3].pictureName, "AUT_0054.JPG");
}

TEST(LoadGallery, TopRowShowsTheLastPageByCount) {
    struct Case {
        int count;
        int16_t topRow;
    };
    // The top row is (count - 1) / 3 - 2 and not below 0. For 9 pictures that is 2 - 2 = 0, for 13
    // it is 4 - 2 = 2, and for 50 it is 16 - 2 = 14. The current picture is the first of that row.
    for (const Case c : {Case{1, 0}, Case{9, 0}, Case{10, 1}, Case{12, 1}, Case{13, 2}, Case{50, 14}}) {
        const std::string root = NewRoot();
        Folder(root + "/RI97");
        Folder(root + "/RI97/CTG_0001");
        for (int i = 0; i < c.count; ++i) Touch(root + "/RI97/CTG_0001/AUT" + cardgen::Number5(51 + i) + ".JPG");
        Gallery g;
        g.Load(root + "\\RI97", 0, 0);
        ASSERT_EQ(g.view.PictureCount, c.count);
        EXPECT_EQ(g.view.TopRow, c.topRow) << c.count;
        EXPECT_EQ(g.view.CurrentPicture, c.topRow * 3) << c.count;
    }
}

TEST(LoadGallery, RecordsAreSortedByTimeAndEqualTimesKeepLoadOrder) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Folder(root + "/RI97/CTG_0001");
    Folder(root + "/RI97/CTG_0002");
    // Load order: 51, 52, 53, then 101, 102; times put 102 first and keep 51 before 53.
    Touch(root + "/RI97/CTG_0001/AUT_0051.JPG", kBaseTime + 100);
    Touch(root + "/RI97/CTG_0001/AUT_0052.JPG", kBaseTime + 200);
    Touch(root + "/RI97/CTG_0001/AUT_0053.JPG", kBaseTime + 100);
    Touch(root + "/RI97/CTG_0002/AUT_0101.JPG", kBaseTime + 100);
    Touch(root + "/RI97/CTG_0002/AUT_0102.JPG", kBaseTime);
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    ASSERT_EQ(g.view.PictureCount, 5);
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) order.emplace_back(g[i].pictureName);
    // Three pictures share kBaseTime + 100, two from the first catalog and one from the second.
    // They stay in load order, which a sort that is not stable would not promise.
    EXPECT_EQ(order, (std::vector<std::string>{"AUT_0102.JPG", "AUT_0051.JPG", "AUT_0053.JPG", "AUT_0101.JPG",
                                               "AUT_0052.JPG"}));
    // The times read from a folder at once are those of each picture opened by itself.
    for (int i = 0; i < 5; ++i) {
        // A copy, so that the loaded record stays as it was for the comparison. Its buffer
        // pointers are still owned by g and are not released here.
        PictureRecord alone = g[i];
        SetRecordTime(&alone, 0);
        EXPECT_EQ(+alone.timeKeyHigh, +g[i].timeKeyHigh);
        EXPECT_EQ(+alone.timeKeyLow, +g[i].timeKeyLow);
        EXPECT_STREQ(alone.dateTime, g[i].dateTime);
    }
}

TEST(SortPictureRecords, HighWordDecidesBeforeLowAndTiesKeepTheirPlace) {
    struct Key {
        uint32_t high, low;
    };
    const std::vector<Key> keys = {{1, 0}, {0, 0xFFFFFFFF}, {0, 5}, {1, 0}, {0, 5}, {0, 0}, {1, 0}};
    std::vector<PictureRecord> records(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        records[i] = PictureRecord{};
        records[i].timeKeyHigh = keys[i].high;
        records[i].timeKeyLow = keys[i].low;
        // The sort has no use for soundCount, which makes it a label that travels with the record
        // and tells equal keys apart.
        records[i].soundCount = static_cast<int16_t>(i);  // the load position
    }
    SortPictureRecords(records.data(), static_cast<int>(records.size()));
    std::vector<int> order;
    for (const PictureRecord& r : records) order.push_back(+r.soundCount);
    // Low words decide among the keys with high word 0: 5 comes first, then 2 and 4 with equal
    // keys, then 1 with the largest low word. The three keys with high word 1 follow as 0, 3, 6.
    EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 1, 0, 3, 6}));
}

TEST(LoadGallery, StopsAtTenThousandPictures) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    // 201 catalogs of 50 pictures make 10050 files, 50 more than are taken. Catalog c holds the
    // numbers from 50 c + 1, so each name fits its folder's range.
    for (int c = 1; c <= 201; ++c) {
        const std::string folder = root + "/RI97/CTG" + cardgen::Number5(c);
        Folder(folder);
        for (int i = 0; i < 50; ++i) {
            // Empty files are enough, as the test only counts records.
            const int fd = open((folder + "/AUT" + cardgen::Number5(50 * c + 1 + i) + ".JPG").c_str(),
                                O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            close(fd);
        }
    }
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    EXPECT_EQ(g.view.PictureCount, kMaxPictures);
    // The same rule as for small galleries: 9999 / 3 - 2 = 3331.
    EXPECT_EQ(g.view.TopRow, (kMaxPictures - 1) / 3 - 2);
}

TEST(SetRecordTime, SecondsSince1970BecomeTextWithoutTimeZone) {
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // The seconds are shown as UTC, the leap day of 2000 included. 0x7FFFFFFF is the last value
    // with a text; from 0x80000000, where a signed 32-bit time turns negative, the text is empty
    // while the key keeps its value.
    for (const Case c : {Case{0, "70/01/01 00:00:00"}, Case{kBaseTime, "00/01/01 12:00:00"},
                         Case{951825599, "00/02/29 11:59:59"}, Case{0x7FFFFFFF, "38/01/19 03:14:07"},
                         Case{0x80000000u, ""}, Case{0xFFFFFFFFu, ""}}) {
        PictureRecord record{};
        record.timeKeyLow = c.seconds;
        // An old text must be replaced even when the new one is empty.
        strcpy(record.dateTime, "stale");
        StorageMode = 1;
        SetRecordTime(&record, 0);
        StorageMode = 0;
        EXPECT_STREQ(record.dateTime, c.text) << c.seconds;
        EXPECT_EQ(+record.timeKeyHigh, 0u);
        EXPECT_EQ(+record.timeKeyLow, c.seconds);
        // The second gallery on a disk reads its times the same way.
        record = PictureRecord{};
        // The key is both input and result here: the seconds are put into it before the call,
        // which turns them into text.
        record.timeKeyLow = c.seconds;
        SetRecordTime(&record, kSourceFlagsSecond);
        EXPECT_STREQ(record.dateTime, c.text) << c.seconds;
    }
}

TEST(SetRecordTime, DiskPictureTakesItsLocalLastWriteTime) {
    // The sign in this notation counts westward, so CET-1 is one hour ahead of UTC. tzset makes
    // the C library take up the new setting.
    setenv("TZ", "CET-1", 1);
    tzset();
    const std::string root = NewRoot();
    Touch(root + "/AUT_0001.JPG", kBaseTime);
    PictureRecord record{};
    // The folder has to end in a backslash, because the picture's name is appended to it directly.
    snprintf(record.folder, sizeof record.folder, "%s\\", root.c_str());
    strcpy(record.pictureName, "AUT_0001.JPG");
    SetRecordTime(&record, 0);
    EXPECT_STREQ(record.dateTime, "00/01/01 13:00:00");
    const uint64_t key = (uint64_t{record.timeKeyHigh} << 32) | record.timeKeyLow;
    // A disk picture's key counts steps of 100 nanoseconds since 1601, not seconds since 1970:
    // 11644473600 seconds lie between the two, and the 3600 is the shift to local time. It needs
    // both words, so such keys do not compare with those of a camera source.
    EXPECT_EQ(key, (uint64_t{kBaseTime} + 3600 + 11644473600ull) * 10000000ull);
    // The time zone belongs to the whole process, so it is put back before other tests run.
    unsetenv("TZ");
    tzset();
}

TEST(SetRecordTime, UnreadableDiskPictureHasNoTimeAndSortsFirst) {
    const std::string root = NewRoot();
    Folder(root + "/RI97");
    Folder(root + "/RI97/CTG_0001");
    Touch(root + "/RI97/CTG_0001/AUT_0051.JPG", kBaseTime);
    Touch(root + "/RI97/CTG_0001/AUT_0052.JPG", kBaseTime);
    // A dangling link is listed but cannot be opened.
    ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/RI97/CTG_0001/AUT_0053.JPG").c_str()), 0);
    Gallery g;
    g.Load(root + "\\RI97", 0, 0);
    ASSERT_EQ(g.view.PictureCount, 3);
    // The key of a picture that cannot be opened is 0, less than that of any dated file, so number
    // 53 comes before 51 and 52. The picture is kept in the gallery all the same.
    EXPECT_STREQ(g[0].pictureName, "AUT_0053.JPG");
    EXPECT_STREQ(g[0].dateTime, "");
    EXPECT_EQ(+g[0].timeKeyHigh, 0u);
    EXPECT_EQ(+g[0].timeKeyLow, 0u);
}

TEST(FormatRecordTime, TwoDigitsEachWithSlashesAndColons) {
    char text[kDateTimeTextSize];
    // The year may be given in full or as two digits, as only its last two are written: 2005
    // becomes 05 and 99 stays 99.
    FormatRecordTime(text, 2005, 3, 7, 9, 5, 1);
    EXPECT_STREQ(text, "05/03/07 09:05:01");
    FormatRecordTime(text, 99, 12, 31, 23, 59, 59);
    EXPECT_STREQ(text, "99/12/31 23:59:59");
}

TEST(ReleasePictureRecords, FreesBuffersAndZeroesRecords) {
    std::vector<PictureRecord> records(2);
    records[0] = PictureRecord{};
    records[1] = PictureRecord{};
    // The first thumbnail pointer stays null, so the release has to go on past an empty place to
    // reach the second.
    records[0].thumbnails[1] = static_cast<uint8_t*>(malloc(10));
    records[1].soundNames = malloc(26);
    records[1].soundCount = 2;
    ReleasePictureRecords(records.data(), 2);
    EXPECT_TRUE(records[0].thumbnails[1] == nullptr);
    EXPECT_TRUE(records[1].soundNames == nullptr);
    // The count has to fall to 0 together with the buffer, or a reader that trusts soundCount
    // would go to names that are gone.
    EXPECT_EQ(+records[1].soundCount, 0);
}

}  // namespace
