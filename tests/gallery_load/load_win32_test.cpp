// Gallery loading and thumbnails under Wine: local picture times by Win32 file times, the Win32
// listings and files, the dither tables from the resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files.h"
#include "cardgen.h"
#include "dither.h"
#include "load.h"
#include "palette_win32.h"
#include "test_files.h"
#include "thumbnail.h"
#include "../support/inprocess_helpers.h"

// The module's instance, whose resources the pictures code loads: here the test program's own.
HINSTANCE ModuleInstance = nullptr;

namespace {

// On a disk only the first and third texts show up in the captions, as the part after the dash is
// the drive unless the folder holds the samples.
constexpr GalleryTexts kTexts{"Lumet", "Camera", "Samples"};

// Opens the file for writing without creating it, so the picture must exist already. The two null
// arguments leave the creation and access times as they are.
void SetWriteTime(const std::string& path, const FILETIME& when) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &when);
    CloseHandle(file);
}

// The parts are taken as UTC, since SystemTimeToFileTime applies no zone. The day of the week
// stays 0 because the conversion ignores it.
FILETIME FileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// The expected text and key are worked out with the Win32 calls, not written down, so the test
// holds in whatever zone the machine is set to.
TEST(SetRecordTimeWin32, DiskPictureTakesItsLastWriteTimeInLocalTime) {
    // With a null name this returns the handle of the running program, where the test's resources
    // are.
    ModuleInstance = GetModuleHandleA(nullptr);
    StorageMode = 0;
    const std::string dir = Backslashed(testfiles::TempDir());
    testfiles::Write(dir + "\\AUT_0001.JPG", {1, 2, 3});
    const FILETIME utc = FileTimeOf(2004, 7, 9, 18, 30, 5);
    SetWriteTime(dir + "\\AUT_0001.JPG", utc);
    FILETIME local{};
    // This call applies the zone setting in force today, including summer time, not the one of the
    // file's date. The expected value has to come from the same call, or a July time could be an
    // hour off when the test runs in winter.
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME parts{};
    ASSERT_TRUE(FileTimeToSystemTime(&local, &parts));
    char expected[kDateTimeTextSize];
    FormatRecordTime(expected, parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond);

    PictureRecord record{};
    snprintf(record.folder, sizeof record.folder, "%s\\", dir.c_str());
    strcpy(record.pictureName, "AUT_0001.JPG");
    SetRecordTime(&record, 0);
    EXPECT_EQ(+record.timeKeyHigh, local.dwHighDateTime);
    EXPECT_EQ(+record.timeKeyLow, local.dwLowDateTime);
    EXPECT_STREQ(record.dateTime, expected);

    // A picture that cannot be opened keeps an empty text and key.
    PictureRecord missing{};
    snprintf(missing.folder, sizeof missing.folder, "%s\\", dir.c_str());
    strcpy(missing.pictureName, "AUT_0002.JPG");
    strcpy(missing.dateTime, "stale");
    SetRecordTime(&missing, 0);
    EXPECT_STREQ(missing.dateTime, "");
    EXPECT_EQ(+missing.timeKeyLow, 0u);
}

// Loads a generated gallery of four pictures with set file times, compares the order with single
// reads of the same files, and then builds thumbnails from the loaded records. The records are
// released only at the end, because the thumbnails need them.
TEST(LoadGalleryWin32, FirstGalleryOnADiskSortedByFileTime) {
    StorageMode = 0;
    const std::string dir = Backslashed(testfiles::TempDir());
    ASSERT_TRUE(cardgen::WriteFirstGallery(dir, 4, 1, "Lumet 1000"));
    // The last picture is the oldest.
    SetWriteTime(dir + "\\RI97\\CTG_0001\\AUT_0051.JPG", FileTimeOf(2001, 1, 1, 10, 0, 0));
    SetWriteTime(dir + "\\RI97\\CTG_0001\\AUT_0052.JPG", FileTimeOf(2001, 1, 1, 11, 0, 0));
    SetWriteTime(dir + "\\RI97\\CTG_0001\\AUT_0053.JPG", FileTimeOf(2001, 1, 1, 12, 0, 0));
    // By name this picture would stay last, so finding it first shows that the time decides the
    // order.
    SetWriteTime(dir + "\\RI97\\CTG_0001\\AUT_0054.JPG", FileTimeOf(2000, 1, 1, 12, 0, 0));
    snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", dir.c_str());
    std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxPictures]());
    GalleryView view{};
    LoadGalleryRecords(records.get(), 0, kTexts, &view);
    ASSERT_EQ(view.PictureCount, 4);
    // The first two characters of the folder are the drive letter and its colon.
    EXPECT_EQ(std::string(view.CaptionText), "Lumet - " + dir.substr(0, 2));
    EXPECT_STREQ(CatalogRoot, (dir + "\\RI97\\").c_str());
    const char* order[] = {"AUT_0054.JPG", "AUT_0051.JPG", "AUT_0052.JPG", "AUT_0053.JPG"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(records[i].pictureName, order[i]);
        EXPECT_STREQ(records[i].folder, (dir + "\\RI97\\CTG_0001\\").c_str());
        // Skipping the three letters of AUT leaves _0054.JPG, which turns into THM_0054.JPG. It
        // shows that the thumbnail names moved along with their pictures in the sort.
        EXPECT_EQ(std::string(records[i].thumbnailName), std::string("THM") + (order[i] + 3));
    }
    // Four pictures take two rows, fewer than the three in view, so the gallery opens at the top
    // with record 0 selected.
    EXPECT_EQ(view.CurrentPicture, 0);
    EXPECT_EQ(+records[0].selected, 1);
    // The times read from the folder at once are those of each picture opened by itself.
    for (int i = 0; i < 4; ++i) {
        PictureRecord alone = records[i];
        SetRecordTime(&alone, 0);
        EXPECT_EQ(+alone.timeKeyHigh, +records[i].timeKeyHigh);
        EXPECT_EQ(+alone.timeKeyLow, +records[i].timeKeyLow);
        EXPECT_STREQ(alone.dateTime, records[i].dateTime);
    }

    // Thumbnails of that gallery, dithered with the module's tables.
    uint8_t table[kDitherTableSize];
    ASSERT_TRUE(LoadDitherTable(table));
    const std::string tmp = testfiles::Existing(dir, "TMP");
    // Builds the same record's thumbnail without a palette and then with one. The headers and the
    // flag in the setup must agree, so all three come from the loop variable.
    for (bool palette : {false, true}) {
        PictureRecord& record = records[1];
        const ThumbnailSetup setup{MakeThumbnailHeader(false, palette), MakeThumbnailHeader(true, palette), palette,
                                   table, false, tmp.c_str(), nullptr};
        ASSERT_TRUE(BuildThumbnail(&record, setup));
        EXPECT_STREQ(record.modelName, "Lumet 1000");
        uint8_t* upright = record.thumbnails[0];
        int nonzero = 0;
        // The size is taken from the header in use, so the loop covers the whole buffer in both
        // formats.
        for (uint32_t i = 0; i < setup.landscape.biSizeImage; ++i) nonzero += upright[i] != 0;
        EXPECT_GT(nonzero, 1000);
        if (palette) {
            // With a palette every byte is a colour index, and each must lie between kCubeFirst
            // and kWhiteIndex. The nonzero count alone would not notice an index outside that
            // range.
            for (uint32_t i = 0; i < setup.landscape.biSizeImage; ++i)
                ASSERT_TRUE(upright[i] >= kCubeFirst && upright[i] <= kWhiteIndex) << i;
        }
    }
    ReleasePictureRecords(records.get(), view.PictureCount);
}

// The folder itself is the source, so CatalogRoot names it directly and no catalog folder is
// involved.
TEST(LoadGalleryWin32, SamplesFolderByTheLocalListing) {
    StorageMode = 0;
    const std::string dir = Backslashed(testfiles::TempDir());
    ASSERT_TRUE(cardgen::WriteSamples(dir + "\\SAMPLES", 2, "Lumet 1000"));
    snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\SAMPLES", dir.c_str());
    std::unique_ptr<PictureRecord[]> records(new PictureRecord[kMaxPictures]());
    GalleryView view{};
    LoadGalleryRecords(records.get(), 0, kTexts, &view);
    ASSERT_EQ(view.PictureCount, 2);
    EXPECT_STREQ(view.CaptionText, "Lumet - Samples");
    EXPECT_STREQ(records[0].thumbnailName, "THM_0001.JPG");
    // The files were written a moment ago with no set time, so the test can only ask that some
    // text is there.
    EXPECT_STRNE(records[0].dateTime, "");
    ReleasePictureRecords(records.get(), view.PictureCount);
}

}  // namespace
