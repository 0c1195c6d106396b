// Pictures and galleries under Wine: resources, palettes, Win32 files, the drive scan and the
// catalog reader over the local file operations.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "cardgen.h"
#include "decode.h"
#include "finish.h"
#include "frame_win32.h"
#include "gallery.h"
#include "palette_win32.h"
#include "test_files.h"
#include "thumbnail_cache_win32.h"
#include "transfer.h"

using testfiles::Bytes;

// The module's instance, whose resources the pictures code loads: here the test program's own.
HINSTANCE ModuleInstance = nullptr;

namespace {

class PicturesWin32 : public ::testing::Test {
protected:
    // Runs before each test body, so the resource lookups already have a module to search when a
    // test starts.
    void SetUp() override {
        ModuleInstance = GetModuleHandleA(nullptr);
        dir = testfiles::TempDir();
    }
    std::string dir;
};

TEST_F(PicturesWin32, DitherResourcesHoldTheTablesAsTabled) {
    uint8_t loaded[kDitherTableSize];
    uint8_t built[kDitherTableSize];
    // The 0xEE fill makes bytes that LoadDitherTable leaves unwritten show up as a mismatch
    // against the built table.
    memset(loaded, 0xEE, sizeof loaded);
    ASSERT_TRUE(LoadDitherTable(loaded));
    BuildDitherTable(built);
    EXPECT_EQ(memcmp(loaded, built, kDitherTableSize), 0);
    for (int i = 0; i < kDitherTableCount; ++i) {
        // Part i sits under resource id 6001 + i with type 290, so the order of kDitherParts and
        // the order of the ids must agree. A part inserted in the middle would shift the ids of
        // the parts after it.
        HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(6001 + i), MAKEINTRESOURCEA(290));
        ASSERT_NE(found, nullptr) << 6001 + i;
        EXPECT_EQ(SizeofResource(ModuleInstance, found), kDitherParts[i].size) << 6001 + i;
    }
}

TEST_F(PicturesWin32, CubePaletteHoldsTheCubeAndTheGreys) {
    HPALETTE palette = MakeCubePalette(256);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    for (int i = 0; i < 256; ++i) {
        const PaletteColour want = CubePaletteColour(i);
        EXPECT_EQ(entries[i].peRed, want.red) << i;
        EXPECT_EQ(entries[i].peGreen, want.green) << i;
        EXPECT_EQ(entries[i].peBlue, want.blue) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
    }
    // The loop compares the palette with CubePaletteColour, so a mistake in that function would go
    // unnoticed there. This literal value does not depend on it.
    EXPECT_EQ(entries[241].peRed, 255);
    DeleteObject(palette);
}

TEST_F(PicturesWin32, DitheringAThumbnailUsesTheResourceTables) {
    const Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(80, 60, 3, 3), 80, 60, 3, false, false);
    const std::string tmp = testfiles::Existing(dir, "TMP.tmp");
    // The work file has to exist already: DecodePictureToBmp returns 1 for a missing file and 0 on
    // success.
    ASSERT_EQ(DecodePictureToBmp(tiff.data(), static_cast<uint32_t>(tiff.size()), tmp.c_str(), 1), 0);
    const Bytes bmp = testfiles::Read(tmp);
    const BmpInfoHeader decoded = testfiles::InfoHeaderOf(bmp);
    // An uncompressed 80 x 60 picture at 8 bits a pixel. A row of 80 bytes is already a multiple
    // of four, so the image is 80 * 60 = 4800 bytes with no padding.
    const BmpInfoHeader landscape{40, 80, 60, 1, 8, 0, 4800, 0, 0, 256, 256};
    std::vector<uint8_t> target(4800, 0);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    DitherTo8Bit(bmp.data() + 54, target.data(), decoded, landscape);
    uint8_t table[kDitherTableSize];
    BuildDitherTable(table);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // A source row is 80 * 3 = 240 bytes, also without padding. Source and target are
            // walked in the same stored order, so the y given to DitherPixel is the stored row,
            // not the row counted from the picture's top.
            const uint8_t* p = bmp.data() + 54 + y * 240 + 3 * x;
            ASSERT_EQ(target[y * 80 + x], DitherPixel(table, p[0], p[1], p[2], x, y));
        }
    // The drawn picture's top-left corner is red: the cube's (255, 0, 0).
    EXPECT_EQ(target[59 * 80], 190);
}

TEST_F(PicturesWin32, SkinPaletteNeedsTheSkinsMainBitmap) {
    HPALETTE palette = MakeSkinPalette();
    // The expected result depends on what was linked into the test program: type 2 is a bitmap
    // resource, and without the skin's main bitmap the palette must come back null.
    if (FindResourceA(ModuleInstance, MAKEINTRESOURCEA(kSkinMainBitmap), MAKEINTRESOURCEA(2)) == nullptr) {
        EXPECT_EQ(palette, nullptr);
    } else {
        ASSERT_NE(palette, nullptr);
        DeleteObject(palette);
    }
}

TEST_F(PicturesWin32, JpegAndTiffDecodeIntoAnExistingFile) {
    const Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(640, 480, 9, 3), 640, 480, 3, {});
    const std::string dst = testfiles::Existing(dir, "DST.tmp");
    ASSERT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), dst.c_str(), 0), 0);
    const Bytes bmp = testfiles::Read(dst);
    // 640 * 480 * 3 = 921600 bytes of pixels plus 54 bytes of headers.
    EXPECT_EQ(bmp.size(), 921654u);
    EXPECT_EQ(+testfiles::FileHeaderOf(bmp).bfSize, 921654u);
    // Pixels are stored blue, green, red, so index 2 is red. JPEG is lossy, hence a lower limit
    // instead of an exact value.
    EXPECT_GT(testfiles::PixelAt(bmp, 1, 1)[2], 200);
    const Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(80, 60, 3, 3), 80, 60, 3, true, true);
    ASSERT_EQ(DecodePictureToBmp(tiff.data(), static_cast<uint32_t>(tiff.size()), dst.c_str(), 1), 0);
    // 80 * 60 * 3 + 54 = 14454. The same file held 921654 bytes before, so decoding a smaller
    // picture must also shorten the file.
    EXPECT_EQ(testfiles::Read(dst).size(), 14454u);
    const std::string missing = dir + "\\missing.bmp";
    EXPECT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), missing.c_str(), 0), 1);
    EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
    // The first third of a JPEG fails to decode. The file keeps the 14454 bytes of the TIFF before
    // it, so a failed decode must not truncate or extend the destination.
    Bytes broken(jpeg.begin(), jpeg.begin() + jpeg.size() / 3);
    EXPECT_EQ(DecodePictureToBmp(broken.data(), static_cast<uint32_t>(broken.size()), dst.c_str(), 0), 1);
    EXPECT_EQ(testfiles::Read(dst).size(), 14454u);
}

TEST_F(PicturesWin32, ScanFindsAGalleryOnDriveCAndTheSamplesFolder) {
    // Set before the scan, which is expected to find the SAMPLES folder below this path.
    snprintf(SourceFolder, sizeof SourceFolder, "%s", dir.c_str());
    const std::string samples = dir + "\\SAMPLES";
    ASSERT_TRUE(cardgen::WriteSamples(samples, 1, "Lumet"));
    // CreateDirectoryA fails when the folder already exists, so madeGallery is true only if this
    // test created it, and only then is it removed.
    const bool madeGallery = CreateDirectoryA("C:\\RI97", nullptr) != 0;
    char list[kSourceListSize][kPathSize] = {};
    int16_t samplesIndex = 0;
    const int n = ScanSources(0, list, &samplesIndex);
    const uint8_t flags = ProbeGalleries();
    // Removed before the first assertion that can end the test, so a failing check does not leave
    // the folder on drive C.
    if (madeGallery) RemoveDirectoryA("C:\\RI97");
    ASSERT_TRUE(madeGallery);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(list[0], "C:\\RI97");
    EXPECT_EQ(list[n - 1], samples);
    // The samples folder takes the last place in the list, and samplesIndex points at it: with two
    // sources found it is 1.
    EXPECT_EQ(samplesIndex, n - 1);
    EXPECT_STREQ(CatalogRoot, "C:\\RI97");
    // The mask keeps the top two bits, of which 0x80 must be set and 0x40 clear.
    EXPECT_EQ(flags & 0xC0, 0x80);
}

TEST_F(PicturesWin32, CatalogFileIsReadThroughTheLocalFileOperations) {
    StorageMode = 0;
    ASSERT_TRUE(cardgen::WriteSecondGallery(dir, 6, 1, "Snapwell S2"));
    // The reader receives only a pointer and no length, so the full kListingSlots are allocated.
    // They start zeroed, which leaves inUse at 0 in slots that are not filled.
    std::vector<ListingEntry> entries(kListingSlots);
    ReadCatalogFile((dir + "\\SNAPWEL\\CTG_0001").c_str(), entries.data());
    std::vector<std::string> names;
    for (const ListingEntry& e : entries) {
        // The first slot not in use ends the listing.
        if (e.inUse == 0) break;
        // A name such as AUT_0051.JPG fills all 12 characters, so the length is capped instead of
        // relying on a terminator.
        names.emplace_back(e.name, strnlen(e.name, 12));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AUT_0051.JPG", "AUT_0052.JPG", "AUT_0053.WAV", "AUT_0054.JPG",
                                                "IMG_0055.CRW", "AUT_0056.WAV"}));
}

// FinishContext holds plain pointers to this record and to the characters of this path. At
// namespace scope both outlive the test body.
PictureRecord finishedRecord;
std::string thumbnailCopy;

TEST_F(PicturesWin32, FinishingCopiesTheThumbnailAndTurnsTheStagedFileInPlace) {
    StorageMode = 0;
    const Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, {});
    testfiles::Write(dir + "\\THM_0051.JPG", thumbnail);
    thumbnailCopy = testfiles::Existing(dir, "THU.tmp");
    const std::string staged = testfiles::Existing(dir, "DST.tmp");
    const Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(640, 480, 9, 3), 640, 480, 3, {});
    ASSERT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), staged.c_str(), 0), 0);
    const Bytes upright = testfiles::Read(staged);
    finishedRecord = PictureRecord{};
    // The folder ends in a backslash because the thumbnail's name is joined straight onto it. The
    // name is copied as 12 characters without a terminator.
    snprintf(finishedRecord.folder, sizeof finishedRecord.folder, "%s\\", dir.c_str());
    memcpy(finishedRecord.thumbnailName, "THM_0051.JPG", 12);
    finishedRecord.rotation = 3;
    FinishContext context{};
    context.record = &finishedRecord;
    context.companionThumbnail = true;
    context.thumbnailWorkFile = thumbnailCopy.c_str();
    FinishStagedImage(0, staged.c_str(), context);
    EXPECT_STREQ(StagedImagePath, staged.c_str());
    EXPECT_EQ(testfiles::Read(thumbnailCopy), thumbnail);
    const Bytes turned = testfiles::Read(staged);
    // The size is unchanged by the turn: rows of 480 * 3 = 1440 bytes need no padding, and 1440 *
    // 640 + 54 = 921654.
    ASSERT_EQ(turned.size(), 921654u);
    EXPECT_EQ(+testfiles::InfoHeaderOf(turned).biWidth, 480);
    EXPECT_EQ(+testfiles::InfoHeaderOf(turned).biHeight, 640);
    // The top-left pixel (red) is now at the bottom-left corner.
    EXPECT_EQ(memcmp(testfiles::PixelAt(turned, 0, 639), testfiles::PixelAt(upright, 0, 0), 3), 0);
}

// The cache's files: in the user's own local application data, never the Windows folder; entries
// found for their key only, a key of another time deleting the older entry, nothing kept beyond
// the bound, nothing left aside.
TEST_F(PicturesWin32, ThumbnailCacheKeepsWholeEntriesInTheUsersLocalApplicationData) {
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(ThumbnailCacheFolder(folder, sizeof folder, true));
    char local[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)));
    EXPECT_EQ(std::string(folder), std::string(local) + "\\LMT_32\\Thumbnails");
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // Compares only as many characters as the Windows path has, ignoring case, so a folder
    // anywhere below it would fail.
    EXPECT_NE(_strnicmp(folder, windows, strlen(windows)), 0) << folder;

    const char path[] = "Z:\\RI97\\CTG_0001\\THM_0001.JPG";
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    const ThumbnailCacheKey key = MakeCacheKey(0x7E57, path, 3000, 0, 5);
    KeepCachedThumbnail(key, data.data());
    uint32_t size = 0;
    // The caller owns the returned block and releases it with free.
    uint8_t* found = FindCachedThumbnail(key, &size);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(memcmp(found, data.data(), data.size()), 0);
    free(found);
    ThumbnailCacheKey anySize = key;
    // A size of 0 in the key matches an entry of whatever size, and the true size comes back
    // through the second argument.
    anySize.size = 0;
    found = FindCachedThumbnail(anySize, &size);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(size, 3000u);
    free(found);

    ThumbnailCacheKey newer = key;
    newer.timeLow = 6;
    // This lookup changes the cache: the same path with another time misses and deletes the stored
    // entry, so the original key must miss on the next line too.
    EXPECT_EQ(FindCachedThumbnail(newer, &size), nullptr);
    EXPECT_EQ(FindCachedThumbnail(key, &size), nullptr) << "the older entry went";

    const uint64_t bound = ThumbnailCacheBound;
    // The bound is a global. It is lowered below the 3000 data bytes for one call and put back
    // before the checks, so the next entry is kept again.
    ThumbnailCacheBound = 2000;
    KeepCachedThumbnail(key, data.data());
    ThumbnailCacheBound = bound;
    EXPECT_EQ(FindCachedThumbnail(key, &size), nullptr) << "larger than the bound: not kept";

    KeepCachedThumbnail(key, data.data());
    DropCachedThumbnail(0x7E57, path);
    EXPECT_EQ(FindCachedThumbnail(key, &size), nullptr);

    // The 16 characters before the extension are shared by the finished entry and its temporary
    // file, so one wildcard search covers both.
    const std::string stem = CacheEntryName(0x7E57, path).substr(0, 16);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\" + stem + "*").c_str(), &entry);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "nothing is left of the entry, aside or in place";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace
