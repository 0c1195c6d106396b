// The second gallery's own files: raw "CRW" pictures, and the properties its JPEG pictures and
// TIFF thumbnails carry (imglib/CRW.md).
#include <cstring>

#include "cardgen.h"

namespace cardgen {

namespace {

// Overwrites two bytes that must already exist, so out has to reach at least at + 2. Only the low
// 16 bits of value are kept: 0x0102 becomes 01 02 when bigEndian is set and 02 01 otherwise.
void Put16(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    out[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    out[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
}

void Put32(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

void Add16(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 2);
    Put16(out, out.size() - 2, value, bigEndian);
}

void Add32(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, value, bigEndian);
}

// Copies at most field - 1 bytes and writes no terminator; the closing zero comes from the buffer
// being zero-filled beforehand. A 16-byte field keeps 15 characters of a longer text.
void PutText(Bytes& out, size_t at, const std::string& text, size_t field) {
    memcpy(out.data() + at, text.data(), text.size() < field - 1 ? text.size() : field - 1);
}

// The closing zero is part of the result, so sizes taken from it count it: "Program" gives 8 bytes
// and an empty text gives 1.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Flash, exposure in thirds of a stop, quality, flags (bit 0 colour), macro, three zero bytes.
Bytes ShotRecord(const PictureProperties& p) {
    // The exposure goes through int8_t so that a negative value is stored in two's complement: -3
    // becomes 0xFD.
    return Bytes{static_cast<uint8_t>(p.flash ? 1 : 0), static_cast<uint8_t>(static_cast<int8_t>(p.exposureThirds)),
                 static_cast<uint8_t>(p.quality), static_cast<uint8_t>(p.colour ? 1 : 0),
                 static_cast<uint8_t>(p.macro ? 1 : 0), 0, 0, 0};
}

struct Entry {
    uint16_t tag;
    Bytes data;
};
// A heap: entry data, the directory (count and 10-byte entries), the directory's offset.
Bytes Heap(const std::vector<Entry>& entries, bool bigEndian) {
    Bytes heap;
    std::vector<uint32_t> offsets;
    for (const Entry& entry : entries) {
        // Offsets count from the start of this heap, not of the file, which lets a finished heap
        // be embedded as the data of another without changing its directory.
        offsets.push_back(static_cast<uint32_t>(heap.size()));
        heap.insert(heap.end(), entry.data.begin(), entry.data.end());
    }
    const auto directory = static_cast<uint32_t>(heap.size());
    Add16(heap, static_cast<uint32_t>(entries.size()), bigEndian);
    for (size_t i = 0; i < entries.size(); ++i) {
        Add16(heap, entries[i].tag, bigEndian);
        Add32(heap, static_cast<uint32_t>(entries[i].data.size()), bigEndian);
        Add32(heap, offsets[i], bigEndian);
    }
    // The directory is found from the last four bytes, so nothing may follow a heap inside the
    // entry or segment that holds it.
    Add32(heap, directory, bigEndian);
    return heap;
}

}  // namespace

Bytes MakeRaw(const Bytes& pixels, int width, int height, int components, int xDpi, int yDpi,
              const PictureProperties& properties) {
    constexpr size_t kHeader = 112;
    const size_t rowBytes = static_cast<size_t>(width) * components;
    // Rounds up to a multiple of 4: 5 pixels of 3 components are 15 bytes and take 16, while 16
    // stays 16.
    const size_t rowLength = (rowBytes + 3) / 4 * 4;
    // The zero fill supplies the row padding, the terminators PutText leaves out and the header
    // bytes not set below.
    Bytes out(kHeader + rowLength * height, 0);
    memcpy(out.data(), "CRW\x1A", 4);
    Put16(out, 4, 1, false);
    Put16(out, 6, kHeader, false);
    Put16(out, 8, static_cast<uint32_t>(width), false);
    Put16(out, 10, static_cast<uint32_t>(height), false);
    Put16(out, 12, static_cast<uint32_t>(components), false);
    Put16(out, 14, static_cast<uint32_t>(rowLength), false);
    Put16(out, 16, static_cast<uint32_t>(xDpi), false);
    Put16(out, 18, static_cast<uint32_t>(yDpi), false);
    Put32(out, 20, static_cast<uint32_t>(rowLength * height), false);
    const Bytes shot = ShotRecord(properties);
    memcpy(out.data() + 24, shot.data(), 5);
    PutText(out, 32, properties.mode, 16);
    PutText(out, 48, properties.owner, 32);
    PutText(out, 80, properties.model, 32);
    // The source rows are packed and the stored ones padded, so each row is copied on its own;
    // pixels must hold at least rowBytes * height bytes.
    for (int y = 0; y < height; ++y)
        memcpy(out.data() + kHeader + y * rowLength, pixels.data() + y * rowBytes, rowBytes);
    return out;
}

Bytes MakePropertiesHeapSegment(const std::string& maker, const PictureProperties& properties, bool bigEndian) {
    // Maker and model share one entry, each with its own closing zero, so the model starts right
    // after the maker's zero.
    Bytes names = Text(maker);
    const Bytes model = Text(properties.model);
    names.insert(names.end(), model.begin(), model.end());
    const Bytes inner = Heap({{0x080A, names}, {0x0810, Text(properties.owner)}, {0x0811, Text(properties.mode)},
                              {0x1810, ShotRecord(properties)}},
                             bigEndian);
    const Bytes heap = Heap({{0x0032, Bytes(8, 0x22)}, {0x2807, inner}}, bigEndian);
    constexpr uint32_t kHeaderLength = 26;
    Bytes data(kHeaderLength, 0);
    data[0] = data[1] = bigEndian ? 'M' : 'I';
    Put32(data, 2, kHeaderLength, bigEndian);
    memcpy(data.data() + 6, "HEAPJPGM", 8);
    data.insert(data.end(), heap.begin(), heap.end());
    Bytes segment{0xFF, 0xE0};
    // JPEG lengths are big-endian whatever order the heap uses. The length counts its own two
    // bytes but not the marker, and its 16 bits limit data to 65533 bytes.
    Add16(segment, static_cast<uint32_t>(data.size() + 2), true);
    segment.insert(segment.end(), data.begin(), data.end());
    return segment;
}

Bytes InsertAfterJfif(const Bytes& jpeg, const Bytes& segment) {
    size_t at = 2;
    // The segment's length is counted from byte 4, so a length of 16 puts the insertion at 4 + 16
    // = 20. Without a leading JFIF segment it stays at 2, right after SOI.
    if (jpeg.size() > 10 && jpeg[2] == 0xFF && jpeg[3] == 0xE0 && memcmp(jpeg.data() + 6, "JFIF", 4) == 0)
        at = 4 + ((jpeg[4] << 8) | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return out;
}

Bytes MakePropertiesTiff(const Bytes& pixels, int width, int height, int components, bool bigEndian, bool shortSizes,
                         const PictureProperties& properties) {
    Bytes out(8, 0);
    out[0] = out[1] = bigEndian ? 'M' : 'I';
    Put16(out, 2, 42, bigEndian);
    const auto pixelsAt = static_cast<uint32_t>(out.size());
    out.insert(out.end(), pixels.begin(), pixels.end());
    // Values longer than four bytes after the pixels.
    auto place = [&out](const Bytes& bytes) {
        if (out.size() % 2) out.push_back(0);
        const auto at = static_cast<uint32_t>(out.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
        return at;
    };
    const Bytes model = Text(properties.model);
    const Bytes owner = Text(properties.owner);
    const Bytes mode = Text(properties.mode);
    const uint32_t modelAt = place(model);
    const uint32_t ownerAt = place(owner);
    const uint32_t modeAt = place(mode);
    const uint32_t shotAt = place(ShotRecord(properties));
    if (out.size() % 2) out.push_back(0);
    // Fills in the directory offset left zero in the header, known only now that pixels and values
    // are in place. TIFF wants it even, hence the padding byte before.
    Put32(out, 4, static_cast<uint32_t>(out.size()), bigEndian);
    struct Field {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint16_t sizeType = shortSizes ? 3 : 4;
    // TIFF requires ascending tags, so a new field goes in at its sorted place. Rows per strip
    // (278) equals the height, which makes a single strip with one offset and one byte count.
    const std::vector<Field> fields = {
        {256, sizeType, 1, static_cast<uint32_t>(width)},
        {257, sizeType, 1, static_cast<uint32_t>(height)},
        {258, 3, static_cast<uint32_t>(components), 8},
        {259, 3, 1, 1},
        {262, 3, 1, components == 1 ? 1u : 2u},
        {272, 2, static_cast<uint32_t>(model.size()), modelAt},
        {273, 4, 1, pixelsAt},
        {277, 3, 1, static_cast<uint32_t>(components)},
        {278, sizeType, 1, static_cast<uint32_t>(height)},
        {279, 4, 1, static_cast<uint32_t>(pixels.size())},
        {315, 2, static_cast<uint32_t>(owner.size()), ownerAt},
        {65000, 1, 8, shotAt},
        {65001, 2, static_cast<uint32_t>(mode.size()), modeAt},
    };
    Add16(out, static_cast<uint32_t>(fields.size()), bigEndian);
    for (const Field& f : fields) {
        Add16(out, f.tag, bigEndian);
        Add16(out, f.type, bigEndian);
        Add32(out, f.count, bigEndian);
        // A single SHORT fills the first two bytes of the value field in either byte order.
        // Big-endian 1 must be 00 01 00 00, where Add32 would give 00 00 00 01.
        if (f.type == 3 && f.count == 1) {
            Add16(out, f.value, bigEndian);
            Add16(out, 0, bigEndian);
        } else if ((f.type == 2 || f.type == 1) && f.count <= 4) {
            // Short texts sit in the value field itself.
            const Bytes& text = f.tag == 272 ? model : f.tag == 315 ? owner : mode;
            // A count of 4 means three characters and the zero, such as "abc"; a longer text goes
            // by offset. The copy placed earlier stays in the file, but no entry points to it.
            Bytes field(4, 0);
            memcpy(field.data(), text.data(), text.size() < 4 ? text.size() : 4);
            out.insert(out.end(), field.begin(), field.end());
        } else {
            Add32(out, f.value, bigEndian);
        }
    }
    Add32(out, 0, bigEndian);
    return out;
}

// Everything follows from the arguments, so a picture gets the same values on each run. The number
// must not be negative, as its remainders index the arrays. Number 5 gives Landscape, flash on,
// exposure 5 - 3 = 2, quality 1 and no macro.
PictureProperties SecondGalleryProperties(int number, const std::string& model, bool colour) {
    static const char* const kModes[] = {"Program", "Portrait", "Landscape"};
    static const int kQualities[] = {1, 2, 4, 6, 10};
    PictureProperties p;
    p.owner = "Card Owner";
    p.model = model;
    p.mode = kModes[number % 3];
    p.flash = number % 2 == 1;
    p.exposureThirds = number % 7 - 3;
    p.quality = kQualities[number % 5];
    p.colour = colour;
    p.macro = number % 3 == 0;
    return p;
}

}  // namespace cardgen
