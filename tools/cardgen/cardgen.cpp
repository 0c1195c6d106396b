/*
 * Draws numbered test pictures, encodes them as JPEG, raw or TIFF, synthesises 8-bit sound and
 * lays the results out on disk as the galleries of a camera card. The builders work in memory and
 * return Bytes; the Write functions call them, create the folders and store the files, giving up
 * at the first failure. A picture and its thumbnail are drawn from the same number, which is what
 * ties them together. Folders have to be created parent first, and a catalog is written once its
 * folder's items have been gathered.
 */
#include "cardgen.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace cardgen {

namespace {

// Seven segments of each digit: a top, b top right, c bottom right, d bottom, e bottom left,
// f top left, g middle.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Pixels outside the picture are dropped, and the drawing helpers rely on this for shapes that
// cross an edge. Samples are interleaved, row by row from the top. For one component the colour is
// reduced to grey with weights that add up to 100, so white stays 255, while the green (0, 200, 0)
// becomes 11800 / 100 = 118. Any other component count gets three bytes written.
void Put(Bytes& pixels, int width, int height, int components, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * components;
    if (components == 1) {
        p[0] = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
    } else {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}

// The right and bottom edges are exclusive, and a zero or negative size draws nothing.
void Box(Bytes& pixels, int width, int height, int components, int x0, int y0, int w, int h, uint8_t r, uint8_t g,
         uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) Put(pixels, width, height, components, x, y, r, g, b);
}

// The glyph is size wide and twice size high, with bars a fifth of size thick but at least one
// pixel. The digit indexes kSegments directly, so it must be 0 to 9. For 1 the mask is 0x06, which
// sets bits 1 and 2 and draws just the two right-hand bars.
void Digit(Bytes& pixels, int width, int height, int components, int digit, int x0, int y0, int size) {
    const int t = size / 5 > 0 ? size / 5 : 1;
    const uint8_t s = kSegments[digit];
    auto seg = [&](int x, int y, int w, int h) { Box(pixels, width, height, components, x, y, w, h, 255, 255, 255); };
    if (s & 0x01) seg(x0, y0, size, t);
    if (s & 0x02) seg(x0 + size - t, y0, t, size);
    if (s & 0x04) seg(x0 + size - t, y0 + size, t, size);
    if (s & 0x08) seg(x0, y0 + 2 * size - t, size, t);
    if (s & 0x10) seg(x0, y0 + size, t, size);
    if (s & 0x20) seg(x0, y0, t, size);
    if (s & 0x40) seg(x0, y0 + size - t / 2, size, t);
}

// Overwrites two bytes that must already exist; bits of the value above the sixteenth are dropped.
// 0x0132 is stored as 01 32 big-endian and as 32 01 little-endian.
void Store16(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    if (bigEndian) {
        out[at] = static_cast<uint8_t>(value >> 8);
        out[at + 1] = static_cast<uint8_t>(value);
    } else {
        out[at] = static_cast<uint8_t>(value);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    }
}

// The first byte takes a shift of 24 in big-endian order and of 0 in little-endian order. The four
// bytes must already exist.
void Store32(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

void Append16(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 2);
    Store16(out, out.size() - 2, value, bigEndian);
}

void Append32(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 4);
    Store32(out, out.size() - 4, value, bigEndian);
}

// A heap: entry data, then the directory (count and 10-byte entries), then the directory's offset.
struct HeapEntry {
    uint16_t tag;
    Bytes data;
};
// Offsets count from the start of this heap, so a finished heap can be copied whole into another
// as entry data without adjusting them. A reader starts from the last four bytes. With entries of
// 6 and 12 bytes the offsets are 0 and 6, the directory begins at 18 and takes 2 + 20 bytes, and
// the closing offset brings the heap to 44 bytes.
Bytes MakeHeap(const std::vector<HeapEntry>& entries, bool bigEndian) {
    Bytes heap;
    std::vector<uint32_t> offsets;
    for (const HeapEntry& entry : entries) {
        offsets.push_back(static_cast<uint32_t>(heap.size()));
        heap.insert(heap.end(), entry.data.begin(), entry.data.end());
    }
    const auto directory = static_cast<uint32_t>(heap.size());
    Append16(heap, static_cast<uint32_t>(entries.size()), bigEndian);
    for (size_t i = 0; i < entries.size(); ++i) {
        Append16(heap, entries[i].tag, bigEndian);
        Append32(heap, static_cast<uint32_t>(entries[i].data.size()), bigEndian);
        Append32(heap, offsets[i], bigEndian);
    }
    Append32(heap, directory, bigEndian);
    return heap;
}

// Creates one level only, so the parent must exist. A name that is already there counts as
// success, which lets the gallery writers ask for the same folder once per picture.
bool MakeDirectory(const std::string& path) {
#ifdef _WIN32
    return _mkdir(path.c_str()) == 0 || errno == EEXIST;
#else
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
#endif
}

}  // namespace

// The background runs from 0 to 255 in red from left to right and in green from top to bottom; the
// divisors avoid a division by zero for a side of one pixel. Blue depends on the number and stays
// within 96 to 223: for 52, 52 * 37 % 128 is 4, giving 100. Later shapes paint over earlier ones,
// so the digits come last to stay readable. The number must not be negative, because a minus sign
// has no segments.
Bytes DrawPicture(int width, int height, int number, int components) {
    Bytes pixels(static_cast<size_t>(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(pixels, width, height, components, x, y, static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)), static_cast<uint8_t>(96 + number * 37 % 128));
    // The top-left corner in red, the bottom-right in blue, so that turns and mirrors show.
    const int corner = (width < height ? width : height) / 6 + 1;
    Box(pixels, width, height, components, 0, 0, corner, corner, 255, 0, 0);
    Box(pixels, width, height, components, width - corner, height - corner, corner, corner, 0, 0, 255);
    // A green disc left of the middle.
    const int radius = corner;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius)
                Put(pixels, width, height, components, width / 4 + x, height / 2 + y, 0, 200, 0);
    // The number in the middle.
    const std::string text = std::to_string(number);
    const int size = height / 5 > 2 ? height / 5 : 2;
    // Each digit advances by one and a half times its size. For 52 on a 640 by 480 picture the
    // size is 96 and the advance 144, so the digits start at 320 - 144 = 176 and at 320.
    int x0 = width / 2 - static_cast<int>(text.size()) * (size + size / 2) / 2;
    for (char c : text) {
        Digit(pixels, width, height, components, c - '0', x0, height / 2 - size, size);
        x0 += size + size / 2;
    }
    return pixels;
}

// Builds a complete APP0 segment, marker and length included. Maker and model share one entry,
// each ended by a zero byte, inside a heap that is itself an entry of the outer heap. The whole
// must fit the segment's 16-bit length.
Bytes MakeHeapSegment(const std::string& maker, const std::string& model, bool bigEndian, uint16_t nestedTag) {
    Bytes names(maker.begin(), maker.end());
    names.push_back(0);
    names.insert(names.end(), model.begin(), model.end());
    names.push_back(0);
    const Bytes inner = MakeHeap({{0x1807, Bytes(6, 0x11)}, {0x080A, names}}, bigEndian);
    const Bytes heap = MakeHeap({{0x0032, Bytes(8, 0x22)}, {nestedTag, inner}}, bigEndian);
    constexpr uint32_t kHeaderLength = 26;
    Bytes data(kHeaderLength, 0);
    data[0] = data[1] = bigEndian ? 'M' : 'I';
    // The header gives its own length, which is where the heap begins; the heap's offsets count
    // from there and not from the byte order mark.
    Store32(data, 2, kHeaderLength, bigEndian);
    memcpy(data.data() + 6, "HEAPJPGM", 8);
    data.insert(data.end(), heap.begin(), heap.end());
    Bytes segment{0xFF, 0xE0};
    // JPEG segment lengths are big-endian whatever order the heap uses, and they count their own
    // two bytes but not the marker.
    Append16(segment, static_cast<uint32_t>(data.size() + 2), true);
    segment.insert(segment.end(), data.begin(), data.end());
    return segment;
}

// The first two bytes are the start-of-image marker, which has to stay in front, so the JPEG must
// hold at least those two. The segments go in as they are and must bring their own markers and
// lengths.
Bytes InsertAfterSoi(const Bytes& jpeg, const Bytes& segments) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes EncodeJpeg(const Bytes& pixels, int width, int height, int components, const JpegOptions& options) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard libjpeg handler ends the process on a fatal error, so this function has no
    // failure result.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before, and every override
    // comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.rgbCoded && components == 3) jpeg_set_colorspace(&info, JCS_RGB);
    // Assigned after jpeg_set_colorspace, which sets this flag itself. JFIF allows only grey or
    // YCbCr, so a picture coded as RGB goes without the header even when one is asked for.
    info.write_JFIF_header = options.jfif && !(options.rgbCoded && components == 3) ? TRUE : FALSE;
    info.density_unit = static_cast<UINT8>(options.densityUnit);
    info.X_density = static_cast<UINT16>(options.xDensity);
    info.Y_density = static_cast<UINT16>(options.yDensity);
    jpeg_start_compress(&info, TRUE);
    if (!options.model.empty()) {
        const Bytes segment = MakeHeapSegment(options.maker, options.model, options.heapBigEndian, options.nestedTag);
        // libjpeg accepts extra markers only between the start of compression and the first
        // scanline. It writes the marker and the length itself, hence the first four bytes are
        // skipped.
        jpeg_write_marker(&info, JPEG_APP0, segment.data() + 4, static_cast<unsigned>(segment.size() - 4));
    }
    const size_t stride = static_cast<size_t>(width) * components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer was allocated by libjpeg, and its address and size are final only after
    // jpeg_finish_compress. Destroying the compressor does not release it, so it is copied and
    // then freed here.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Writes an uncompressed TIFF with a single strip: the header, the pixels from byte 8, then the
// directory. With shortSizes the width and height are stored as 16-bit values, so they must fit in
// them.
Bytes MakeTiff(const Bytes& pixels, int width, int height, int components, bool bigEndian, bool shortSizes) {
    Bytes out(8, 0);
    out[0] = out[1] = bigEndian ? 'M' : 'I';
    Store16(out, 2, 42, bigEndian);
    const size_t pixelsAt = 8;
    out.insert(out.end(), pixels.begin(), pixels.end());
    // TIFF wants the directory on an even offset. Its position is known only now and is patched
    // into the header: 80 by 60 pixels in colour take 14400 bytes, which puts it at 14408.
    if (out.size() % 2) out.push_back(0);
    Store32(out, 4, static_cast<uint32_t>(out.size()), bigEndian);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint16_t sizeType = shortSizes ? 3 : 4;
    // TIFF requires entries in ascending tag order, so a new one has to go in at its sorted place.
    const std::vector<Entry> entries = {
        {256, sizeType, 1, static_cast<uint32_t>(width)},
        {257, sizeType, 1, static_cast<uint32_t>(height)},
        {258, 3, static_cast<uint32_t>(components), 8},
        {259, 3, 1, 1},
        {262, 3, 1, components == 1 ? 1u : 2u},
        {273, 4, 1, static_cast<uint32_t>(pixelsAt)},
        {277, 3, 1, static_cast<uint32_t>(components)},
        {278, sizeType, 1, static_cast<uint32_t>(height)},
        {279, 4, 1, static_cast<uint32_t>(pixels.size())},
    };
    Append16(out, static_cast<uint32_t>(entries.size()), bigEndian);
    for (const Entry& e : entries) {
        Append16(out, e.tag, bigEndian);
        Append16(out, e.type, bigEndian);
        Append32(out, e.count, bigEndian);
        if (e.type == 3) {
            // A short value sits in the first two bytes of the value field.
            Append16(out, e.value, bigEndian);
            // The padding keeps the entry at twelve bytes.
            Append16(out, 0, bigEndian);
        } else {
            Append32(out, e.value, bigEndian);
        }
    }
    // A zero offset to the next directory marks this one as the last.
    Append32(out, 0, bigEndian);
    return out;
}

// Each record takes 20 bytes: a name of up to 12, a running number from 0x0100 and the time.
// Shorter names are padded with zeros, while one such as AUT_0051.JPG fills all 12 and has no
// terminator. One extra record of zeros follows the last item.
Bytes MakeCatalogFile(const std::vector<CatalogItem>& items, bool bigEndian, uint32_t tableOffset) {
    Bytes out(tableOffset < 6 ? 6 : tableOffset, 0);
    out[0] = out[1] = bigEndian ? 'M' : 'I';
    Store32(out, 2, tableOffset, bigEndian);
    out.resize(tableOffset + 20 * (items.size() + 1), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t at = tableOffset + 20 * i;
        memcpy(out.data() + at, items[i].name.data(), items[i].name.size() < 12 ? items[i].name.size() : 12);
        Store32(out, at + 12, 0x0100 + static_cast<uint32_t>(i), bigEndian);
        Store32(out, at + 16, items[i].time, bigEndian);
    }
    return out;
}

Bytes MakeWav(int milliseconds, int tone) { return MakeToneWav(8000, milliseconds, tone); }

Bytes MakeToneWav(uint32_t rate, int milliseconds, int tone) {
    // The product is formed in 64 bits, since at a rate of 11000 it would overflow 32 bits after
    // about 390 seconds.
    const uint32_t samples = static_cast<uint32_t>(static_cast<uint64_t>(rate) * static_cast<uint32_t>(milliseconds) / 1000);
    Bytes out;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    text("RIFF");
    Append32(out, 36 + samples, false);
    text("WAVE");
    text("fmt ");
    Append32(out, 16, false);
    Append16(out, 1, false);
    Append16(out, 1, false);
    Append32(out, rate, false);
    Append32(out, rate, false);
    Append16(out, 1, false);
    Append16(out, 8, false);
    text("data");
    Append32(out, samples, false);
    // A square wave around 128, the silent level of unsigned 8-bit sound. At rate 11000 and tone
    // 440 the period is 25 samples, 12 high and 13 low. The tone must not exceed the rate, or the
    // period would be zero.
    const uint32_t period = static_cast<uint32_t>(tone > 0 ? rate / static_cast<uint32_t>(tone) : 16);
    for (uint32_t i = 0; i < samples; ++i) out.push_back(i % period < period / 2 ? 160 : 96);
    return out;
}

// Only a leading zero turns into an underscore: 51 gives _0051 and 10001 stays as it is. Values
// from 100000 wrap around.
std::string Number5(int value) {
    char text[8];
    snprintf(text, sizeof text, "%05d", value % 100000);
    if (text[0] == '0') text[0] = '_';
    return text;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered data may reach the disk only then.
    return fclose(file) == 0 && ok;
}

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 60;
constexpr int kRawWidth = 161;
constexpr int kRawHeight = 120;
constexpr uint32_t kFirstTime = 946728000;  // 2000-01-01 12:00
constexpr uint32_t kMemoRate = 11000;       // the camera records 8-bit mono at this rate

// A thumbnail as the camera makes one: the picture's pixels reduced by averaging.
Bytes Reduce(const Bytes& pixels, int width, int height, int components, int toWidth, int toHeight) {
    Bytes out(static_cast<size_t>(toWidth) * toHeight * components);
    for (int y = 0; y < toHeight; ++y) {
        // Each target pixel averages a block of source pixels whose bounds come from integer
        // division. From 161 columns to 80 most blocks are two wide and the last covers 158 to
        // 160. The lower limit of one pixel keeps the count above zero when the target is larger
        // than the source.
        const int y0 = y * height / toHeight, y1 = std::max(y0 + 1, (y + 1) * height / toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const int x0 = x * width / toWidth, x1 = std::max(x0 + 1, (x + 1) * width / toWidth);
            for (int c = 0; c < components; ++c) {
                uint32_t sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += pixels[(static_cast<size_t>(sy) * width + sx) * components + c];
                const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
                // Adding half the count rounds to the nearest value.
                out[(static_cast<size_t>(y) * toWidth + x) * components + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

Bytes Picture(int number, const std::string& model, bool jfif) {
    JpegOptions options;
    options.jfif = jfif;
    options.model = model;
    return EncodeJpeg(DrawPicture(kPictureWidth, kPictureHeight, number, 3), kPictureWidth, kPictureHeight, 3, options);
}

// Drawn afresh at the small size rather than reduced from the large picture, unlike the second
// gallery's thumbnails.
Bytes Thumbnail(int number, const std::string& model) {
    JpegOptions options;
    options.model = model;
    return EncodeJpeg(DrawPicture(kThumbWidth, kThumbHeight, number, 3), kThumbWidth, kThumbHeight, 3, options);
}

// The second gallery's pictures: JPEG (colour or grey) with the properties in its heap block, and
// raw pictures of an odd width, colour with a resolution, grey without.
Bytes SecondGalleryJpeg(int number, const std::string& model, bool colour) {
    const int components = colour ? 3 : 1;
    const Bytes jpeg = EncodeJpeg(DrawPicture(kPictureWidth, kPictureHeight, number, components), kPictureWidth,
                                  kPictureHeight, components, JpegOptions{});
    return InsertAfterJfif(jpeg, MakePropertiesHeapSegment("Arden", SecondGalleryProperties(number, model, colour),
                                                           number % 2 == 0));
}

Bytes SecondGalleryRaw(int number, const std::string& model, bool colour) {
    const int components = colour ? 3 : 1;
    return MakeRaw(DrawPicture(kRawWidth, kRawHeight, number, components), kRawWidth, kRawHeight, components,
                   colour ? 300 : 0, colour ? 300 : 0, SecondGalleryProperties(number, model, colour));
}

// The TIFF thumbnail of a second-gallery picture, reduced from the picture itself, grey for a grey one.
Bytes SecondGalleryThumbnail(int number, const std::string& model, bool raw, bool colour, bool bigEndian,
                             bool shortSizes) {
    const int components = colour ? 3 : 1;
    const int width = raw ? kRawWidth : kPictureWidth, height = raw ? kRawHeight : kPictureHeight;
    const Bytes thumb =
        Reduce(DrawPicture(width, height, number, components), width, height, components, kThumbWidth, kThumbHeight);
    return MakePropertiesTiff(thumb, kThumbWidth, kThumbHeight, components, bigEndian, shortSizes,
                              SecondGalleryProperties(number, model, colour));
}

// Seconds from one shot to the next on the sample card: mostly under a few minutes, now and then a
// longer pause, never the same twice in a row.
uint32_t ShotGap(int i) { return 19 + static_cast<uint32_t>(i * 53 % 97) + (i % 7 == 6 ? 1260 : 0); }

}  // namespace

bool WriteFirstGallery(const std::string& root, int count, int firstCatalog, const std::string& model) {
    const std::string gallery = root + "/RI97";
    bool ok = MakeDirectory(root) && MakeDirectory(gallery);
    for (int i = 0; ok && i < count; ++i) {
        // Fifty pictures go into a folder, and numbering follows the catalog: with firstCatalog 1
        // the first is 51 and the fiftieth 100, then catalog 2 starts at 101.
        const int catalog = firstCatalog + i / 50;
        const int number = 50 * catalog + 1 + i % 50;
        const std::string folder = gallery + "/CTG" + Number5(catalog);
        ok = MakeDirectory(folder) &&
             WriteFile(folder + "/AUT" + Number5(number) + ".JPG", Picture(number, model, i % 2 == 0)) &&
             WriteFile(folder + "/THM" + Number5(number) + ".JPG", Thumbnail(number, model));
    }
    return ok;
}

bool WriteSecondGallery(const std::string& root, int count, int firstCatalog, const std::string& model,
                        bool listThumbnails) {
    const std::string gallery = root + "/SNAPWEL";
    bool ok = MakeDirectory(root) && MakeDirectory(gallery);
    std::vector<CatalogItem> items;
    int catalog = firstCatalog;
    uint32_t time = kSampleCardTime;
    // Reads the current catalog number and items by reference, so it must run before either is
    // changed for the next folder. That folder already exists, because the loop created it before
    // adding an item.
    auto flush = [&]() {
        const std::string name = "CTG" + Number5(catalog);
        return WriteFile(gallery + "/" + name + "/" + name + ".CTG", MakeCatalogFile(items, catalog % 2 == 0));
    };
    for (int i = 0; ok && i < count; ++i) {
        if (firstCatalog + i / 50 != catalog) {
            ok = flush();
            items.clear();
            catalog = firstCatalog + i / 50;
        }
        // Every third number is a sound memo of the picture before it; the fifth is a raw CRW entry.
        const int number = 50 * catalog + 1 + i % 50;
        const std::string folder = gallery + "/CTG" + Number5(catalog);
        ok = ok && MakeDirectory(folder);
        std::string name;
        uint32_t at = time;
        if (i % 3 == 2) {
            // Spoken a few seconds after the shot, for two to five seconds.
            const int milliseconds = 2000 + (i * 1130) % 3000;
            at = time + 4 + static_cast<uint32_t>(i % 5);
            // The clock moves to the end of the memo, so the next shot's gap counts from there.
            // For i = 2 the memo lasts 4260 ms and starts 6 seconds after the shot, and the clock
            // ends 4 seconds later.
            time = at + static_cast<uint32_t>(milliseconds / 1000);
            name = "AUT" + Number5(number) + ".WAV";
            ok = ok && WriteFile(folder + "/" + name, MakeToneWav(kMemoRate, milliseconds, 440 + 20 * i));
        } else {
            if (i > 0) time += ShotGap(i);
            at = time;
            // Memos are taken out first, so i = 14 is a memo although it would match here. Of the
            // raw pictures i = 4 is in colour and i = 9 in grey; among the JPEGs i = 1 and i = 6
            // are grey.
            const bool raw = i % 5 == 4;
            const bool colour = raw ? i % 10 == 4 : i % 5 != 1;
            name = (raw ? "IMG" : "AUT") + Number5(number) + (raw ? ".CRW" : ".JPG");
            const Bytes picture = raw ? SecondGalleryRaw(number, model, colour) : SecondGalleryJpeg(number, model, colour);
            ok = ok && WriteFile(folder + "/" + name, picture) &&
                 WriteFile(folder + "/THM" + Number5(number) + ".TIF",
                           SecondGalleryThumbnail(number, model, raw, colour, i % 2 == 1, i % 4 == 1));
        }
        items.push_back({name, at});
        // Memos have no thumbnail file, so none is listed for them.
        if (listThumbnails && i % 3 != 2) items.push_back({"THM" + Number5(number) + ".TIF", at});
    }
    // The loop flushes a folder only when the next one begins, so the last is written here. With a
    // count of zero there is neither an item nor a folder to write to.
    return ok && (items.empty() || flush());
}

// Files go straight into the folder, numbered from 1 and without a catalog.
bool WriteSamples(const std::string& folder, int count, const std::string& model) {
    bool ok = MakeDirectory(folder);
    for (int i = 1; ok && i <= count; ++i)
        ok = WriteFile(folder + "/AUT" + Number5(i) + ".JPG", Picture(i, model, true)) &&
             WriteFile(folder + "/THM" + Number5(i) + ".JPG", Thumbnail(i, model));
    return ok;
}

Bytes MakeMemoWav(uint32_t bytes, int seed) {
    // A tone of zero length leaves just the 44-byte header, whose RIFF size, sample rate, byte
    // rate and data size are then patched. At one byte a sample, 11000 bytes last one second. The
    // seed shifts the byte pattern, so memos with neighbouring seeds differ.
    Bytes out = MakeWav(0, 0);
    Store32(out, 4, 36 + bytes, false);
    Store32(out, 24, 11000, false);
    Store32(out, 28, 11000, false);
    Store32(out, 40, bytes, false);
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(seed * 53 + i * 3 + i / 101));
    return out;
}

bool WriteSoundGallery(const std::string& root, const std::string& model) {
    const std::string gallery = root + "/SNAPWEL";
    const std::string folder = gallery + "/CTG_0001";
    bool ok = MakeDirectory(root) && MakeDirectory(gallery) && MakeDirectory(folder);
    std::vector<CatalogItem> items;
    auto add = [&](const std::string& name, const Bytes& bytes) {
        // Times advance a minute per catalog item, and listed thumbnails count as items: picture
        // 52 is at 60 seconds and the memo after it at 180.
        items.push_back({name, kFirstTime + 60 * static_cast<uint32_t>(items.size())});
        ok = ok && WriteFile(folder + "/" + name, bytes);
    };
    auto picture = [&](int number) {
        add("AUT" + Number5(number) + ".JPG", SecondGalleryJpeg(number, model, true));
        // The camera's catalog names the thumbnail too, with its picture's time.
        items.push_back({"THM" + Number5(number) + ".TIF", items.back().time});
        ok = ok && WriteFile(folder + "/THM" + Number5(number) + ".TIF",
                             MakePropertiesTiff(DrawPicture(kThumbWidth, kThumbHeight, number, 3), kThumbWidth,
                                                kThumbHeight, 3, false, false,
                                                SecondGalleryProperties(number, model, true)));
    };
    // The order covers a memo with no picture before it, a picture followed by three memos, and a
    // picture with none.
    add("AUT_0051.WAV", MakeMemoWav(11000, 1));
    picture(52);
    for (int k = 0; k < 3; ++k) add("AUT" + Number5(53 + k) + ".WAV", MakeMemoWav(22000, 2 + k));
    picture(56);
    return ok && WriteFile(folder + "/CTG_0001.CTG", MakeCatalogFile(items, false));
}

PictureProperties CompanionCardProperties() {
    PictureProperties properties;
    properties.owner = "Ann Lindqvist";
    properties.mode = "Portrait";
    properties.flash = true;
    properties.exposureThirds = -2;
    properties.quality = 6;
    properties.macro = true;
    return properties;
}

bool WriteCompanionCard(const std::string& root, int count, const std::string& model) {
    if (!WriteFirstGallery(root, count, 1, model) || !WriteSoundGallery(root, model)) return false;
    // WriteSoundGallery has already stored this picture, so this must come after it to replace the
    // file. The pixels are the same and only the properties differ; the catalog and the thumbnail
    // stay as written.
    const Bytes jpeg = EncodeJpeg(DrawPicture(kPictureWidth, kPictureHeight, 52, 3), kPictureWidth, kPictureHeight, 3,
                                  JpegOptions{});
    return WriteFile(root + "/SNAPWEL/CTG_0001/AUT_0052.JPG",
                     InsertAfterJfif(jpeg, MakePropertiesHeapSegment("Arden", CompanionCardProperties(), false)));
}

}  // namespace cardgen
