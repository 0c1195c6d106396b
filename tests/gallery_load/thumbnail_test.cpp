// Thumbnail building: the four rotation buffers in both display depths, the model name, failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cardgen.h"
#include "decode.h"
#include "dither.h"
#include "test_files.h"
#include "image_library.h"
#include "local_files.h"
#include "thumbnail.h"

namespace {

using testfiles::Bytes;

// Owns what one BuildThumbnail call needs: the folder, the working files, the dither table and the
// record with its buffers. A ThumbnailSetup made from it must not outlive it.
struct Fixture {
    std::string dir = testfiles::TempDir();
    std::string tmp = testfiles::Existing(dir, "TMP");
    std::string dst = testfiles::Existing(dir, "DST");
    uint8_t table[kDitherTableSize];
    PictureRecord record{};

    Fixture() { BuildDitherTable(table); }
    // BuildThumbnail leaves four heap buffers in the record for its owner to free. The record
    // starts zeroed, so a test that builds nothing frees null pointers, which is harmless.
    ~Fixture() {
        for (int r = 0; r < 4; ++r) free(record.thumbnails[r]);
    }

    // The result points into this fixture's table and path strings rather than copying them. Its
    // cache and unconfirmedSize are not set here; BuildWith fills them in.
    ThumbnailSetup Setup(bool palette, bool tiff = false,
                         bool (*readProperties)(const char*, char*, uint32_t) = ReadThumbnailModel) {
        return ThumbnailSetup{MakeThumbnailHeader(false, palette), MakeThumbnailHeader(true, palette), palette,
                              table, tiff, tmp.c_str(), tmp.c_str(), readProperties};
    }
    // The record's thumbnail file, written into the fixture folder.
    void Thumbnail(const Bytes& bytes, const char* name = "THM_0051.JPG") {
        // The folder keeps its trailing slash because the thumbnail's path is the folder and the
        // name joined as they are.
        snprintf(record.folder, sizeof record.folder, "%s/", dir.c_str());
        snprintf(record.thumbnailName, sizeof record.thumbnailName, "%s", name);
        if (bytes.empty()) {
            fclose(fopen((dir + "/" + name).c_str(), "wb"));
            return;
        }
        testfiles::Write(dir + "/" + name, bytes);
    }
};

Bytes JpegThumbnail(const std::string& model, int width = 80, int height = 60) {
    cardgen::JpegOptions options;
    options.model = model;
    return cardgen::EncodeJpeg(cardgen::DrawPicture(width, height, 7, 3), width, height, 3, options);
}

// Pixel (x, y), y downwards, of a bottom-up buffer `width` x `height` with `bytes` per pixel.
const uint8_t* At(const uint8_t* buffer, int width, int height, int bytes, int x, int y) {
    // Rows are stored bottom-up, so y = 0 is the last one. In an 80 x 60 buffer with 3 bytes per
    // pixel the stride is 240, and the top-left pixel lies at 59 * 240 = 14160.
    const size_t stride = static_cast<size_t>(BmpStride(8 * bytes, width));
    return buffer + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * bytes;
}

// Takes its argument by value, so the caller's bytes keep their length.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

bool AllZero(const uint8_t* buffer, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (buffer[i] != 0) return false;
    return true;
}

TEST(ThumbnailHeaders, SizesByDepthAndOrientation) {
    struct Case {
        bool portrait, palette;
        int32_t width, height;
        uint16_t bits;
        uint32_t colours, image;
    };
    // The image sizes are stride times height: 240 * 60 and 180 * 80 both give 14400, and at one
    // byte per pixel both shapes give 4800. These widths need no row padding.
    for (const Case c : {Case{false, false, 80, 60, 24, 0, 14400}, Case{true, false, 60, 80, 24, 0, 14400},
                         Case{false, true, 80, 60, 8, 256, 4800}, Case{true, true, 60, 80, 8, 256, 4800}}) {
        const BmpInfoHeader h = MakeThumbnailHeader(c.portrait, c.palette);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biClrUsed, c.colours);
        EXPECT_EQ(h.biClrImportant, c.colours);
        EXPECT_EQ(h.biSizeImage, c.image);
    }
}

TEST(BuildThumbnail, TrueColourBuffersHoldTheFourTurnsAndTheModelName) {
    Fixture f;
    f.Thumbnail(JpegThumbnail("Lumet 1000"));
    ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(false)));
    EXPECT_STREQ(f.record.modelName, "Lumet 1000");
    // The upright buffer is the decoded thumbnail's pixels.
    const Bytes jpeg = testfiles::Read(f.dir + "/THM_0051.JPG");
    const std::string out = testfiles::Existing(f.dir, "OUT");
    // Decoding the same JPEG to a BMP file gives the expected pixels independently of the record's
    // buffers.
    ASSERT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), out.c_str(), 0), 0);
    const Bytes bmp = testfiles::Read(out);
    // 54 bytes are the BMP file header (14) and the info header (40); a 24-bit file has no palette
    // between them and the pixels.
    ASSERT_EQ(bmp.size(), 54u + 14400u);
    EXPECT_EQ(memcmp(f.record.thumbnails[0], bmp.data() + 54, 14400), 0);
    uint8_t* t[4];
    // Copies the four pointers, not the pixels; the record still owns the buffers.
    memcpy(t, f.record.thumbnails, sizeof t);
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 80; x += 9) {
            // Buffer 1 is the picture turned clockwise, 2 upside down and 3 counter-clockwise.
            // Pixel (9, 7) must turn up at (52, 9) in buffer 1, at (70, 52) in buffer 2 and at (7,
            // 70) in buffer 3.
            const uint8_t* p = At(t[0], 80, 60, 3, x, y);
            EXPECT_EQ(memcmp(At(t[2], 80, 60, 3, 79 - x, 59 - y), p, 3), 0);
            EXPECT_EQ(memcmp(At(t[1], 60, 80, 3, 59 - y, x), p, 3), 0);
            EXPECT_EQ(memcmp(At(t[3], 60, 80, 3, y, 79 - x), p, 3), 0);
        }
    // The picture's top-left pixel is the portrait buffer's top-right one.
    EXPECT_EQ(memcmp(At(t[1], 60, 80, 3, 59, 0), At(t[0], 80, 60, 3, 0, 0), 3), 0);
}

TEST(BuildThumbnail, PaletteDisplayBuffersAreDitheredCubeIndices) {
    Fixture f;
    f.Thumbnail(JpegThumbnail("Lumet 1000"));
    ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(true)));
    const Bytes jpeg = testfiles::Read(f.dir + "/THM_0051.JPG");
    const std::string out = testfiles::Existing(f.dir, "OUT");
    ASSERT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), out.c_str(), 0), 0);
    const Bytes bmp = testfiles::Read(out);
    uint8_t* t[4];
    memcpy(t, f.record.thumbnails, sizeof t);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint8_t* p = testfiles::PixelAt(bmp, x, y);
            // The dither pattern is anchored to the stored row, which counts from the bottom: the
            // top line of the picture uses row 59. Passing y instead would shift the pattern and
            // change the indices.
            const int row = 59 - y;  // stored row of the pixel
            ASSERT_EQ(*At(t[0], 80, 60, 1, x, y), DitherPixel(f.table, p[0], p[1], p[2], x, row)) << x << "," << y;
            // The turned buffers must hold the upright buffer's indices moved to new places.
            // Dithering each turn at its own coordinates would give other values and fail here.
            ASSERT_EQ(*At(t[1], 60, 80, 1, 59 - y, x), *At(t[0], 80, 60, 1, x, y));
            ASSERT_EQ(*At(t[2], 80, 60, 1, 79 - x, 59 - y), *At(t[0], 80, 60, 1, x, y));
            ASSERT_EQ(*At(t[3], 60, 80, 1, y, 79 - x), *At(t[0], 80, 60, 1, x, y));
        }
}

TEST(BuildThumbnail, BrokenOrMissingThumbnailLeavesZeroBuffersAndTheModelName) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool write;
    };
    // The truncated case keeps the first 40 bytes of a real JPEG, so it begins like a picture and
    // fails later than the three stray bytes do. The missing case names a file that is not
    // written.
    const std::vector<Case> cases = {{"not a picture", Bytes{0x12, 0x34, 0x56}, true},
                                     {"empty", Bytes{}, true},
                                     {"truncated JPEG", Truncated(JpegThumbnail("X"), 40), true},
                                     {"missing", Bytes{}, false}};
    for (const Case& c : cases) {
        for (bool palette : {false, true}) {
            Fixture f;
            strcpy(f.record.modelName, "kept");
            if (c.write) f.Thumbnail(c.bytes);
            else {
                snprintf(f.record.folder, sizeof f.record.folder, "%s/", f.dir.c_str());
                strcpy(f.record.thumbnailName, "THM_0099.JPG");
            }
            // An unreadable thumbnail is no failure of the build: the result is true and the cell
            // is simply empty.
            ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(palette))) << c.what;
            EXPECT_STREQ(f.record.modelName, "kept") << c.what;
            const size_t size = palette ? 4800 : 14400;
            for (int r = 0; r < 4; ++r) {
                uint8_t* b = f.record.thumbnails[r];
                // A fatal check, because AllZero would otherwise read through a null pointer.
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(AllZero(b, size)) << c.what;
            }
        }
    }
}

TEST(BuildThumbnail, SoundMemoEntryGetsEmptyBuffers) {
    Fixture f;
    // The record has neither folder nor thumbnail name, yet the four buffers must still be
    // allocated and zeroed.
    ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(false)));
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(AllZero(f.record.thumbnails[r], 14400));
}

TEST(BuildThumbnail, ThumbnailWithoutHeapBlockKeepsTheModelName) {
    Fixture f;
    strcpy(f.record.modelName, "kept");
    // An empty model string makes a JPEG that decodes but carries no name, so the name already in
    // the record must survive while the pixels are filled.
    f.Thumbnail(JpegThumbnail(""));
    ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(false)));
    EXPECT_STREQ(f.record.modelName, "kept");
    EXPECT_FALSE(AllZero(f.record.thumbnails[0], 14400));
}

TEST(BuildThumbnail, ThumbnailOfAnotherSizeFillsOnlyWhatTheBufferHolds) {
    // One size is larger than the buffer, one smaller, and one a single pixel over. At 81 pixels a
    // 24-bit row takes 243 bytes, padded to 244, so its stride differs from the buffer's 240. The
    // checks ask for some pixels and the model name, not for a particular picture.
    for (const auto& [w, h] : {std::pair{160, 120}, std::pair{40, 30}, std::pair{81, 61}}) {
        for (bool palette : {false, true}) {
            Fixture f;
            f.Thumbnail(JpegThumbnail("Big", w, h));
            ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(palette)));
            EXPECT_FALSE(AllZero(f.record.thumbnails[0], palette ? 4800 : 14400)) << w;
            EXPECT_STREQ(f.record.modelName, "Big");
        }
    }
}

// The property reader is a plain function pointer and can carry no state, so the path it was given
// is passed back through this variable.
std::string PropertiesPath;
bool AnswerModel(const char* path, char* model, uint32_t size) {
    PropertiesPath = path;
    snprintf(model, size, "Snapwell S2");
    return true;
}

TEST(BuildThumbnail, TiffThumbnailTakesTheModelFromTheImageLibrary) {
    const Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(80, 60, 3, 3), 80, 60, 3, true, false);
    {
        Fixture f;
        strcpy(f.record.modelName, "kept");
        f.Thumbnail(tiff, "THM_0051.TIF");
        // Without a property reader there is no source for a TIFF's model, and the record keeps
        // the name it had.
        ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(false, true, nullptr)));
        EXPECT_STREQ(f.record.modelName, "kept");
        EXPECT_FALSE(AllZero(f.record.thumbnails[0], 14400));
    }
    Fixture f;
    f.Thumbnail(tiff, "THM_0051.TIF");
    ASSERT_TRUE(BuildThumbnail(&f.record, f.Setup(false, true, AnswerModel)));
    EXPECT_STREQ(f.record.modelName, "Snapwell S2");
    // The library reads the thumbnail file itself from the "TMP" working file once the pixels are
    // taken; "DST", which may hold a staged image, is left alone.
    EXPECT_EQ(PropertiesPath, f.tmp);
    // The working file held other content before the build, so finding the TIFF's bytes there
    // shows that it was rewritten.
    EXPECT_EQ(testfiles::Read(f.tmp), tiff);
    EXPECT_EQ(testfiles::Read(f.dst), (Bytes{'o', 'l', 'd'}));
    // The TIFF's top-left pixel (red, green, blue) lands top-left in the upright buffer.
    const Bytes pixels = cardgen::DrawPicture(80, 60, 3, 3);
    const uint8_t* p = At(f.record.thumbnails[0], 80, 60, 3, 0, 0);
    // The drawn picture is stored red first and the buffer blue first, so outer bytes change
    // places. The middle one, green, would look the same without the swap and is not checked.
    EXPECT_EQ(p[0], pixels[2]);
    EXPECT_EQ(p[2], pixels[0]);
}

TEST(BuildThumbnail, RefusesHeadersThatDoNotDescribeOneTurnedThumbnail) {
    Fixture f;
    f.Thumbnail(JpegThumbnail("X"));
    ThumbnailSetup setup = f.Setup(false);
    // The portrait header now describes an 80 x 60 landscape, so the two shapes are no longer
    // turns of each other. This returns false, unlike a thumbnail that cannot be decoded.
    setup.portrait = MakeThumbnailHeader(false, false);
    EXPECT_FALSE(BuildThumbnail(&f.record, setup));
    setup = f.Setup(true);
    // Here the shapes agree but the depth does not: 24 bits in the landscape header of a palette
    // setup.
    setup.landscape.biBitCount = 24;
    EXPECT_FALSE(BuildThumbnail(&f.record, setup));
}

// An in-memory cache that keeps entries by path with their whole key, as the cache folder does.
struct MemoryCache {
    // ThumbnailCache holds plain function pointers, so the state has to be static. It outlives a
    // test, which is why each cache test starts with Reset.
    static std::map<std::string, std::pair<ThumbnailCacheKey, Bytes>> entries;
    static int finds, keeps, drops;
    // A hit returns a malloc copy that the caller must free, with its length in `size`. A miss
    // returns null and leaves `size` untouched.
    static uint8_t* Find(const ThumbnailCacheKey& key, uint32_t* size) {
        ++finds;
        auto it = entries.find(key.path);
        if (it == entries.end()) return nullptr;
        const ThumbnailCacheKey& kept = it->second.first;
        // A key size of 0 means the caller does not know the file's size, and an entry of whatever
        // size then matches. Model, root and time must always agree, and the stored bytes must
        // have the length their key states.
        if (kept.model != key.model || kept.root != key.root || (key.size != 0 && kept.size != key.size) ||
            kept.timeHigh != key.timeHigh || kept.timeLow != key.timeLow || it->second.second.size() != kept.size) {
            // A stale entry is removed at once without counting as a drop, so `drops` shows just
            // the explicit Drop calls.
            entries.erase(it);
            return nullptr;
        }
        auto* data = static_cast<uint8_t*>(malloc(kept.size));
        memcpy(data, it->second.second.data(), kept.size);
        *size = kept.size;
        return data;
    }
    static void Keep(const ThumbnailCacheKey& key, const uint8_t* data) {
        ++keeps;
        // One path has one entry, so keeping a file again replaces its older key and bytes.
        // key.size must be the length of `data`.
        entries[key.path] = {key, Bytes(data, data + key.size)};
    }
    // The first argument is ignored, since entries are found by path alone.
    static void Drop(uint32_t, const char* path) {
        ++drops;
        entries.erase(path);
    }
    static void Reset() {
        entries.clear();
        finds = keeps = drops = 0;
    }
};
std::map<std::string, std::pair<ThumbnailCacheKey, Bytes>> MemoryCache::entries;
int MemoryCache::finds, MemoryCache::keeps, MemoryCache::drops;
const ThumbnailCache kMemoryCache{0x1000000, MemoryCache::Find, MemoryCache::Keep, MemoryCache::Drop};

// The record's buffers and model name built with the cache, and how many files were read for it.
struct Built {
    std::vector<Bytes> buffers;
    std::string model;
    int reads;
    int opens;
    uint32_t unconfirmed;
};
Built BuildWith(Fixture& f, const ThumbnailCache* cache, bool palette = false) {
    // Buffers of an earlier build are freed and cleared first, so one fixture can be built
    // repeatedly without leaking them.
    for (int r = 0; r < 4; ++r) {
        free(f.record.thumbnails[r]);
        f.record.thumbnails[r] = nullptr;
    }
    // Emptied so that the name in the result comes from this build; a thumbnail without a model
    // would otherwise leave the last one standing.
    f.record.modelName[0] = 0;
    ThumbnailSetup setup = f.Setup(palette);
    setup.cache = cache;
    // Starts at a value the tests do not expect, so an expected 0 shows that BuildThumbnail wrote
    // it.
    uint32_t unconfirmed = 99;
    setup.unconfirmedSize = &unconfirmed;
    // The counters run on through the whole program, so the cost of this build is the difference
    // taken around the call.
    const int reads = FilesRead, opens = FilesOpened;
    EXPECT_TRUE(BuildThumbnail(&f.record, setup));
    Built built{{}, f.record.modelName, FilesRead - reads, FilesOpened - opens, unconfirmed};
    const size_t size = palette ? 4800 : 14400;
    // The pixels are copied out because the next build on this fixture frees the record's buffers.
    for (int r = 0; r < 4; ++r) built.buffers.emplace_back(f.record.thumbnails[r], f.record.thumbnails[r] + size);
    return built;
}

TEST(ThumbnailCache, ASecondBuildUsesTheKeptBytesAndGivesTheSameThumbnail) {
    for (bool palette : {false, true}) {
        MemoryCache::Reset();
        Fixture f;
        f.record.timeKeyLow = 1700000000;
        const Bytes jpeg = JpegThumbnail("Lumet 1000");
        f.Thumbnail(jpeg);
        // Built without a cache, this is the reference that both cached builds must equal.
        const Built plain = BuildWith(f, nullptr, palette);
        EXPECT_EQ(MemoryCache::finds, 0);

        const Built first = BuildWith(f, &kMemoryCache, palette);
        EXPECT_EQ(first.reads, 1);
        ASSERT_EQ(MemoryCache::entries.size(), 1u);
        const auto& [key, bytes] = MemoryCache::entries.begin()->second;
        EXPECT_EQ(bytes, jpeg) << "the file's bytes as read";
        EXPECT_EQ(key.model, 0x1000000u);
        EXPECT_EQ(key.size, jpeg.size());
        EXPECT_EQ(key.timeLow, 1700000000u);
        EXPECT_EQ(key.path, f.dir + "/THM_0051.JPG");

        EXPECT_EQ(first.unconfirmed, 0u);
        const Built second = BuildWith(f, &kMemoryCache, palette);
        // With the file unopened its size cannot be known, so the lookup has to rely on path,
        // root, model and time. That is why the kept size is reported back for confirmation.
        EXPECT_EQ(second.opens, 0) << "the file is not even opened";
        EXPECT_EQ(second.reads, 0);
        EXPECT_EQ(second.unconfirmed, jpeg.size()) << "the size it was kept with, for the caller to confirm";
        EXPECT_EQ(MemoryCache::keeps, 1) << "nor kept again";
        for (const Built* b : {&first, &second}) {
            EXPECT_EQ(b->buffers, plain.buffers);
            EXPECT_EQ(b->model, "Lumet 1000");
        }
    }
}

TEST(ThumbnailCache, ChangedTimeOrAnEntryThatDoesNotDecodeIsReadAgainAndReplaced) {
    MemoryCache::Reset();
    Fixture f;
    f.record.timeKeyLow = 100;
    const Bytes jpeg = JpegThumbnail("Lumet 1000");
    f.Thumbnail(jpeg);
    const Built plain = BuildWith(f, nullptr);
    BuildWith(f, &kMemoryCache);
    const std::string path = f.dir + "/THM_0051.JPG";

    // A newer time under the same name.
    f.record.timeKeyLow = 101;
    // The entry kept under time 100 no longer matches 101: Find removes it, and the build reads
    // the file and keeps it again.
    Built again = BuildWith(f, &kMemoryCache);
    EXPECT_EQ(again.reads, 1);
    EXPECT_EQ(again.unconfirmed, 0u) << "read from the file: nothing to confirm";
    EXPECT_EQ(MemoryCache::entries.at(path).first.timeLow, 101u);
    // A longer file under the same name and time: the entry stands for it until its caller has
    // confirmed the size it reports.
    Bytes longer = jpeg;
    // A byte after the JPEG's end changes the file's length but not its picture, so the buffers
    // can still be compared with `plain` at the end.
    longer.push_back(0);
    f.Thumbnail(longer);
    again = BuildWith(f, &kMemoryCache);
    EXPECT_EQ(again.reads, 0);
    EXPECT_EQ(again.unconfirmed, jpeg.size());

    // An entry of the right key whose bytes are not a picture: dropped, the file read and kept.
    MemoryCache::entries.at(path).second.assign(jpeg.size(), 0x5A);
    again = BuildWith(f, &kMemoryCache);
    EXPECT_EQ(again.reads, 1);
    EXPECT_EQ(again.unconfirmed, 0u);
    EXPECT_EQ(MemoryCache::drops, 1);
    // The file on disk is the longer one by now, so the entry that replaces the bad bytes holds
    // that version.
    EXPECT_EQ(MemoryCache::entries.at(path).second, longer);
    EXPECT_EQ(again.buffers, plain.buffers);
    EXPECT_EQ(again.model, "Lumet 1000");
}

TEST(ThumbnailCache, AFileThatDoesNotDecodeIsNotKept) {
    MemoryCache::Reset();
    Fixture f;
    f.Thumbnail(Truncated(JpegThumbnail("X"), 40));
    EXPECT_EQ(BuildWith(f, &kMemoryCache).reads, 1);
    // The second build reads the file again because the first kept nothing: bytes go into the
    // cache after they have decoded, not before.
    EXPECT_EQ(BuildWith(f, &kMemoryCache).reads, 1);
    EXPECT_TRUE(MemoryCache::entries.empty());
}

TEST(ThumbnailProgress, APageOfNineFillsTheBarFromZeroToTwentyOne) {
    std::vector<int> steps;
    // With top row 1 the page starts at index 3, and the step is the position on the page times
    // 21/8, rounded down. Index 8 has position 5, and 105/8 gives 13.
    for (int16_t index = 3; index < 12; ++index) steps.push_back(ThumbnailProgressStep(index, 1));
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 5, 7, 10, 13, 15, 18, 21}));
}

}  // namespace
