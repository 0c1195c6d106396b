// Our own pictures and card images: drawn pictures, JPEG files with or without a JFIF density
// and with the maker's heap block naming a model, TIFF thumbnails, catalog files, WAV memos,
// both gallery layouts and the samples folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cardgen {

using Bytes = std::vector<uint8_t>;

// Top-down pixels, red, green, blue (or one grey byte) per pixel: a gradient, a frame marking
// the top-left corner, shapes and the picture's number in large digits.
Bytes DrawPicture(int width, int height, int number, int components);

struct JpegOptions {
    bool jfif = true;
    int densityUnit = 1;
    int xDensity = 72;
    int yDensity = 72;
    int quality = 90;
    // A colour picture coded in RGB with Adobe's marker of transform 0 and no JFIF marker, as
    // `cjpeg -rgb` writes it, instead of YCbCr.
    bool rgbCoded = false;
    // The heap block's make and model (none when the model is empty), its byte order and the
    // tag of the nested heap that holds the make and model entry.
    std::string maker = "Orvane";
    std::string model;
    bool heapBigEndian = false;
    uint16_t nestedTag = 0x2807;
};

// Encodes top-down pixels; the heap block becomes the APP0 segment after the JFIF one (or the
// first when there is no JFIF header).
Bytes EncodeJpeg(const Bytes& pixels, int width, int height, int components, const JpegOptions& options);

// The APP0 segment (marker included) that carries a heap block with the make and model entry
// inside a nested heap of `nestedTag`.
Bytes MakeHeapSegment(const std::string& maker, const std::string& model, bool bigEndian, uint16_t nestedTag);

// `segments` placed right after the SOI marker of `jpeg`.
Bytes InsertAfterSoi(const Bytes& jpeg, const Bytes& segments);

// An uncompressed single-strip TIFF of top-down pixels (1 or 3 samples).
Bytes MakeTiff(const Bytes& pixels, int width, int height, int components, bool bigEndian, bool shortSizes);

struct CatalogItem {
    std::string name;  // 8.3, at most 12 characters
    uint32_t time;
};
// A catalog file: byte order, table offset, 20-byte entries and a closing zero entry.
Bytes MakeCatalogFile(const std::vector<CatalogItem>& items, bool bigEndian, uint32_t tableOffset = 8);

// A short mono 8-bit PCM memo.
Bytes MakeWav(int milliseconds, int tone);
// A mono 8-bit PCM tone of `rate` samples a second.
Bytes MakeToneWav(uint32_t rate, int milliseconds, int tone);

// FormatNumber5 of the card's names: five digits, a leading 0 written "_".
std::string Number5(int value);

// Writes `folder`/RI97 with `count` pictures in CTG folders (AUT/THM JPEG pairs).
bool WriteFirstGallery(const std::string& root, int count, int firstCatalog, const std::string& model);
// When the second gallery's first picture was taken (seconds since 1970, UTC): 2026-12-19 10:14:07.
constexpr uint32_t kSampleCardTime = 1797675247;
// Writes `folder`/SNAPWEL with catalog files, TIF thumbnails, WAV memos and raw CRW pictures (the
// fifth of every five numbers; colour and grey in turn), all carrying their properties; with
// `listThumbnails` the catalog files name each thumbnail after its picture, as the camera's do.
// The pictures are taken from kSampleCardTime on, some seconds to minutes apart; each memo a few
// seconds long, spoken just after its picture; each thumbnail is its picture reduced.
bool WriteSecondGallery(const std::string& root, int count, int firstCatalog, const std::string& model,
                        bool listThumbnails = false);
// Writes the samples folder: AUT/THM JPEG pairs directly in it.
bool WriteSamples(const std::string& folder, int count, const std::string& model);

bool WriteFile(const std::string& path, const Bytes& bytes);

// The properties the second gallery's files carry (imglib/CRW.md).
struct PictureProperties {
    std::string owner;
    std::string model;
    std::string mode = "Program";
    bool flash = false;
    int exposureThirds = 0;  // -3 to 3
    int quality = 4;         // 1, 2, 4, 6 or 10
    bool colour = true;
    bool macro = false;
};
// The properties the generator gives picture `number` of the second gallery.
PictureProperties SecondGalleryProperties(int number, const std::string& model, bool colour);
// Our raw picture of top-down pixels (1 or 3 components), rows padded to 4 bytes.
Bytes MakeRaw(const Bytes& pixels, int width, int height, int components, int xDpi, int yDpi,
              const PictureProperties& properties);
// The APP0 segment (marker included) of a heap block with the make and model, owner, shooting mode
// and shot record entries.
Bytes MakePropertiesHeapSegment(const std::string& maker, const PictureProperties& properties, bool bigEndian);
// `segment` placed after the JFIF segment of `jpeg` (after SOI when there is none).
Bytes InsertAfterJfif(const Bytes& jpeg, const Bytes& segment);
// A TIFF thumbnail as MakeTiff, with the Model, Artist (owner) and our two property tags.
Bytes MakePropertiesTiff(const Bytes& pixels, int width, int height, int components, bool bigEndian, bool shortSizes,
                         const PictureProperties& properties);
// A sound memo as the camera records it: 8-bit mono PCM at 11000 samples a second, `bytes` data
// bytes whose values follow from `seed`.
Bytes MakeMemoWav(uint32_t bytes, int seed);
// Writes `folder`/SNAPWEL/CTG_0001 for sound memos: AUT_0051.WAV a memo of its own (11000 bytes),
// AUT_0052.JPG with a memo of three files AUT_0053.WAV to AUT_0055.WAV (22000 bytes each) and
// AUT_0056.JPG without one, a minute apart in that order.
bool WriteSoundGallery(const std::string& root, const std::string& model);
// The properties of the companion card's AUT_0052.JPG.
PictureProperties CompanionCardProperties();
// Writes a card for the companion application: `count` pictures in RI97 and the sound memo gallery
// of WriteSoundGallery in SNAPWEL, whose AUT_0052.JPG carries CompanionCardProperties().
bool WriteCompanionCard(const std::string& root, int count, const std::string& model);

}  // namespace cardgen
