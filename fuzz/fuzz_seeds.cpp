// Writes seed inputs of each fuzz target into DIR/<target>/.
#include <sys/stat.h>

#include <string>

#include "cardgen.h"
#include "thumbnail_cache.h"

// Builds small catalogs, pictures, sounds and one cache entry in memory and writes each to the
// subdirectory of the target that reads it. Without a directory argument it stops with exit code 2
// before touching the disk. The subdirectories come first because the writes go into them, and one
// property set is shared by the raw and property seeds.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    // mkdir makes a single level, so DIR itself must already exist; its result is ignored, which
    // lets a second run reuse the same directories.
    for (const char* target : {"catalog", "tiff", "heap_block", "jpeg", "imglib_raw", "imglib_properties", "wav", "thumbnail_cache"}) mkdir((dir + "/" + target).c_str(), 0755);
    using cardgen::WriteFile;
    WriteFile(dir + "/catalog/le", cardgen::MakeCatalogFile({{"AUT_0051.JPG", 5}, {"AUT_0052.WAV", 6}, {"IMG_0056.JPG", 7}}, false));
    WriteFile(dir + "/catalog/be", cardgen::MakeCatalogFile({{"AUT_0053.JPG", 5}, {"AUT_0055.CRW", 9}}, true, 30));
    WriteFile(dir + "/tiff/le_colour", cardgen::MakeTiff(cardgen::DrawPicture(8, 6, 1, 3), 8, 6, 3, false, false));
    WriteFile(dir + "/tiff/be_short", cardgen::MakeTiff(cardgen::DrawPicture(8, 6, 1, 3), 8, 6, 3, true, true));
    WriteFile(dir + "/tiff/grey", cardgen::MakeTiff(cardgen::DrawPicture(5, 3, 1, 1), 5, 3, 1, false, true));
    for (bool bigEndian : {false, true}) {
        cardgen::JpegOptions options;
        options.model = "Lumet";
        options.heapBigEndian = bigEndian;
        const auto thumb = cardgen::EncodeJpeg(cardgen::DrawPicture(16, 8, 1, 3), 16, 8, 3, options);
        WriteFile(dir + "/heap_block/" + (bigEndian ? "be" : "le"), thumb);
        WriteFile(dir + "/jpeg/heap_" + (bigEndian ? "be" : "le"), thumb);
    }
    // 17 by 9 is one past a multiple of 8 both ways, so the last JPEG blocks are only partly
    // filled.
    WriteFile(dir + "/jpeg/grey", cardgen::EncodeJpeg(cardgen::DrawPicture(17, 9, 2, 1), 17, 9, 1, {}));
    cardgen::JpegOptions plain;
    plain.jfif = false;
    WriteFile(dir + "/jpeg/colour", cardgen::EncodeJpeg(cardgen::DrawPicture(24, 16, 3, 3), 24, 16, 3, plain));
    // Our raw pictures and the second gallery's property carriers.
    cardgen::PictureProperties properties = cardgen::SecondGalleryProperties(55, "Snapwell S2", true);
    // Seven pixels of 3 samples make 21 bytes, which the raw target rounds up to an output row of
    // 24, so padding is exercised.
    WriteFile(dir + "/imglib_raw/colour", cardgen::MakeRaw(cardgen::DrawPicture(7, 5, 1, 3), 7, 5, 3, 300, 300, properties));
    WriteFile(dir + "/imglib_raw/grey", cardgen::MakeRaw(cardgen::DrawPicture(5, 3, 1, 1), 5, 3, 1, 0, 0, properties));
    // The raw target stops after ImgReadInfo when that fails or reports compression, so a JPEG
    // here exercises the information call.
    WriteFile(dir + "/imglib_raw/jpeg", cardgen::EncodeJpeg(cardgen::DrawPicture(9, 7, 2, 3), 9, 7, 3, {}));
    WriteFile(dir + "/imglib_properties/raw", cardgen::MakeRaw(cardgen::DrawPicture(3, 2, 1, 3), 3, 2, 3, 0, 0, properties));
    for (bool bigEndian : {false, true}) {
        const std::string order = bigEndian ? "be" : "le";
        WriteFile(dir + "/imglib_properties/jpeg_" + order,
                  cardgen::InsertAfterJfif(cardgen::EncodeJpeg(cardgen::DrawPicture(8, 8, 1, 3), 8, 8, 3, {}),
                                           cardgen::MakePropertiesHeapSegment("Arden", properties, bigEndian)));
        WriteFile(dir + "/imglib_properties/tiff_" + order,
                  cardgen::MakePropertiesTiff(cardgen::DrawPicture(4, 3, 1, 3), 4, 3, 3, bigEndian, bigEndian, properties));
    }
    WriteFile(dir + "/wav/memo", cardgen::MakeWav(20, 440));
    WriteFile(dir + "/wav/two", cardgen::MakeWav(10, 300));
    const std::vector<uint8_t> thumb = cardgen::EncodeJpeg(cardgen::DrawPicture(8, 6, 1, 3), 8, 6, 3, {});
    // EncodeCacheEntry gets a bare pointer with no length, so the size given to the key must be
    // that of the same thumb.
    const ThumbnailCacheKey key =
        MakeCacheKey(0x1234, "A:\\RI97\\CTG_0001\\THM_0051.JPG", static_cast<uint32_t>(thumb.size()), 7, 8);
    WriteFile(dir + "/thumbnail_cache/entry", EncodeCacheEntry(key, thumb.data()));
    return 0;
}
