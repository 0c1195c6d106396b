// The image library's calls over the caller's file descriptors.
#include <cstdlib>
#include <cstring>

#include "imglib.h"

namespace {

bool Started = false;
// Status of the latest call, repeated by ImgLibLastStatus; calls return through Record to keep it
// current.
int16_t LastStatus = 0;

int16_t Record(int16_t status) {
    LastStatus = status;
    return status;
}

// Largest property source read whole: a thumbnail, or the start of a JPEG that holds its APP0
// segments (five of at most 65535 bytes each).
constexpr uint32_t kMaxPropertyRead = 5 * 65537 + 2;
// 16 MB. A TIFF directory may lie anywhere in the file, so a larger thumbnail is refused rather
// than read in part.
constexpr uint32_t kMaxThumbnailRead = 16u << 20;

// An open descriptor, closed when it goes.
struct OpenFile {
    // Borrowed: the descriptor has to outlive this object. Copy an OpenFile only while it is
    // closed, since two open copies would both close the descriptor.
    ImgFileDescriptor* file = nullptr;
    bool open = false;

    int16_t Open(ImgFileDescriptor* descriptor, int16_t mode) {
        if (descriptor == nullptr || descriptor->open == nullptr || descriptor->close == nullptr) return IMGERR_STATE;
        file = descriptor;
        // Starts at 0 here and in the calls below, so a callback that leaves it alone counts as
        // success.
        int32_t error = 0;
        const intptr_t handle = descriptor->open(descriptor->path, mode, &error);
        if (error != 0) return IMGERR_OPEN;
        // The handle is stored only after a successful open, so a failed one leaves the
        // descriptor's old handle in place.
        descriptor->handle = handle;
        open = true;
        return 0;
    }
    int16_t Size(uint32_t* size) {
        int32_t error = 0;
        *size = 0;
        // Open requires just the open and close callbacks; the others are checked where they are
        // used.
        if (file->size == nullptr) return IMGERR_STATE;
        file->size(file, size, &error);
        return error != 0 ? IMGERR_READ : 0;
    }
    int16_t Seek(uint32_t offset) {
        int32_t error = 0;
        if (file->seek == nullptr) return IMGERR_STATE;
        file->seek(file, offset, &error);
        return error != 0 ? IMGERR_READ : 0;
    }
    // No byte count comes back, so the descriptor's read has to report a short read through
    // `error`.
    int16_t Read(void* buffer, uint32_t count) {
        int32_t error = 0;
        if (file->read == nullptr) return IMGERR_STATE;
        file->read(file, buffer, count, &error);
        return error != 0 ? IMGERR_READ : 0;
    }
    // `count` is a number of rows, not of bytes.
    int16_t WriteRows(const void* rows, uint16_t count) {
        int32_t error = 0;
        if (file->writeRows == nullptr) return IMGERR_STATE;
        file->writeRows(file, rows, count, &error);
        return error != 0 ? IMGERR_WRITE : 0;
    }
    int16_t Close() {
        if (!open) return 0;
        // Cleared before the callback runs, so the destructor does not close a second time. A
        // failing close counts as a write error, because data may reach the file only then.
        open = false;
        int32_t error = 0;
        file->close(file, &error);
        return error != 0 ? IMGERR_WRITE : 0;
    }
    // Closes on early returns too; the result is lost here, so code that needs it calls Close
    // itself.
    ~OpenFile() { Close(); }
};

// Bytes 34 12 (hex) give 0x1234.
uint16_t Little16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Little32(const uint8_t* at) {
    return at[0] | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}
// At most 4 bytes fit the result. Bytes 01 02 give 258 with bigEndian and 513 without.
uint32_t Number(const uint8_t* at, int count, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = bigEndian ? (value << 8) | at[i] : value | (static_cast<uint32_t>(at[i]) << (8 * i));
    return value;
}

// A text of at most `size` bytes (stopping at a NUL) into a field of `fieldSize` bytes.
void CopyText(char* field, size_t fieldSize, const uint8_t* text, size_t size) {
    size_t length = 0;
    while (length < size && text[length] != 0) ++length;
    // A longer text is cut so that the zero still fits; fieldSize must be at least 1.
    if (length >= fieldSize) length = fieldSize - 1;
    memcpy(field, text, length);
    field[length] = 0;
}

// The shot record shared by the JPEG heap block and the TIFF tag: flash, exposure in thirds of a
// stop (signed), quality, flags (bit 0 colour), macro.
constexpr uint32_t kShotRecordSize = 8;
// The caller has checked that the bytes are there. The exposure byte is signed: 3 gives 1.0 and
// 0xFE gives -2 / 3, about -0.67.
void ReadShotRecord(const uint8_t* at, ImgProperties* properties) {
    properties->flash = at[0] != 0;
    properties->exposure = static_cast<float>(static_cast<int8_t>(at[1])) / 3.0f;
    properties->quality = static_cast<float>(at[2]);
    properties->colour = (at[3] & 1) != 0;
    properties->macro = at[4];
}

// ---------------------------------------------------------------------------
// Raw pictures
// ---------------------------------------------------------------------------

constexpr uint8_t kCrwMagic[4] = {'C', 'R', 'W', 0x1A};
constexpr uint16_t kCrwVersion = 1;

// Conversion state of the row calls: one output at a time.
struct RowOutput {
    bool active = false;
    OpenFile file;
    // Rows the picture must have, against the rows written so far in the next field.
    uint16_t height = 0;
    uint16_t rows = 0;
    int16_t steps = 0;
    ImgProgressCall progress = nullptr;
    // First failure of this output. It sticks, so later rows are not written and EndRows still
    // reports it.
    int16_t status = 0;
};
// Shared by the grey and the colour calls, so starting one kind ends an output of the other.
RowOutput Rows;

int16_t BeginRows(const ImgInfo* info, ImgFileDescriptor* output, uint16_t samples, int16_t steps,
                  ImgProgressCall progress) {
    // An output never ended is closed first and its result dropped. This happens even if the new
    // arguments are then refused.
    if (Rows.active) {
        Rows.file.Close();
        Rows.active = false;
    }
    if (info == nullptr || output == nullptr || info->width == 0 || info->height == 0) return IMGERR_STATE;
    // The output rows must hold the pixels.
    if (output->rowLength < uint32_t{info->width} * samples) return IMGERR_SIZE;
    Rows.file = OpenFile{};
    const int16_t status = Rows.file.Open(output, IMG_OPEN_WRITE);
    if (status != 0) return status;
    // Set only after the open succeeded, so after a failed begin the row calls return
    // IMGERR_STATE.
    Rows.active = true;
    Rows.height = info->height;
    Rows.rows = 0;
    Rows.steps = steps;
    Rows.progress = progress;
    Rows.status = 0;
    return 0;
}

int16_t PutRow(const uint8_t* row) {
    if (!Rows.active || row == nullptr) return IMGERR_STATE;
    if (Rows.status != 0) return Rows.status;
    // Rows past the picture's height are not the picture's.
    if (Rows.rows >= Rows.height) return Rows.status = IMGERR_SIZE;
    if ((Rows.status = Rows.file.WriteRows(row, 1)) != 0) return Rows.status;
    ++Rows.rows;
    if (Rows.progress != nullptr) {
        int32_t error = 0;
        // Percent done, so row 240 of 480 reports 50. The largest product, 65535 * 100, fits 32
        // bits.
        Rows.progress(static_cast<int16_t>(uint32_t{Rows.rows} * 100 / Rows.height), Rows.steps, &error);
        // The row is already written when the callback asks to stop; the stop is returned for this
        // row and from then on.
        if (error != 0) Rows.status = IMGERR_STOPPED;
    }
    return Rows.status;
}

// The earliest cause wins: a failure while writing rows, then a failing close, then too few rows.
// The output is closed in each of these cases.
int16_t EndRows() {
    if (!Rows.active) return IMGERR_STATE;
    Rows.active = false;
    const int16_t closed = Rows.file.Close();
    if (Rows.status != 0) return Rows.status;
    if (closed != 0) return closed;
    return Rows.rows == Rows.height ? 0 : IMGERR_READ;
}

}  // namespace

// ---------------------------------------------------------------------------
// Byte-level readers
// ---------------------------------------------------------------------------

int16_t ParseCrwHeader(const uint8_t* header, uint32_t size, uint32_t fileSize, ImgInfo* info) {
    // Checks everything before `info` is touched, so a refused header leaves it unchanged. `size`
    // is the number of header bytes at hand, `fileSize` the length of the whole file.
    if (header == nullptr || size < kCrwHeaderSize || memcmp(header, kCrwMagic, 4) != 0) return IMGERR_FORMAT;
    if (Little16(header + 4) != kCrwVersion) return IMGERR_FORMAT;
    const uint16_t headerLength = Little16(header + 6);
    const uint16_t width = Little16(header + 8);
    const uint16_t height = Little16(header + 10);
    const uint16_t samples = Little16(header + 12);
    const uint16_t rowLength = Little16(header + 14);
    const uint32_t pixelBytes = Little32(header + 20);
    // A longer header is accepted, because the pixels are sought at headerLength and not at a
    // fixed place.
    if (headerLength < kCrwHeaderSize || (samples != 1 && samples != 3)) return IMGERR_FORMAT;
    if (width == 0 || height == 0) return IMGERR_SIZE;
    // Rows are the pixels rounded up to a multiple of 4 bytes; any other length does not match them.
    const uint64_t expectedRow = (uint64_t{width} * samples + 3) / 4 * 4;
    // Five pixels of 3 samples are 15 bytes and need a row of 16. The stored length has 16 bits,
    // so a picture whose rows need more than that cannot match.
    if (rowLength != expectedRow) return IMGERR_FORMAT;
    const uint64_t expectedPixels = expectedRow * height;
    if (pixelBytes != expectedPixels) return IMGERR_FORMAT;
    if (expectedPixels > kImgMaxPixelBytes) return IMGERR_SIZE;
    // The sum is taken in 64 bits so that it cannot wrap. Extra bytes after the pixels are
    // allowed; missing ones are an error.
    if (uint64_t{headerLength} + expectedPixels > fileSize) return IMGERR_READ;
    *info = ImgInfo{};
    info->compressed = 0;
    info->rowLength = rowLength;
    info->samples = samples;
    info->bitsPerPixel = static_cast<uint16_t>(8 * samples);
    info->version = kCrwVersion;
    info->colourType = samples == 3 ? 1 : 0;
    info->headerLength = headerLength;
    info->width = width;
    info->height = height;
    info->pixelBytes = pixelBytes;
    info->xDpi = Little16(header + 16);
    info->yDpi = Little16(header + 18);
    return 0;
}

// Needs just the header, so the picture's size and pixels are not checked here. The last field
// ends at byte 112, which kCrwHeaderSize has to cover.
bool ReadCrwProperties(const uint8_t* data, uint32_t size, ImgProperties* properties) {
    *properties = ImgProperties{};
    if (data == nullptr || size < kCrwHeaderSize || memcmp(data, kCrwMagic, 4) != 0 ||
        Little16(data + 4) != kCrwVersion)
        return false;
    ReadShotRecord(data + 24, properties);
    CopyText(properties->mode, sizeof properties->mode, data + 32, 16);
    CopyText(properties->owner, sizeof properties->owner, data + 48, 32);
    CopyText(properties->model, sizeof properties->model, data + 80, 32);
    return true;
}

namespace {

// Our entries of the JPEG heap block: make and model, owner, shooting mode, shot record.
constexpr uint16_t kHeapMakeModel = 0x080A;
constexpr uint16_t kHeapOwner = 0x0810;
constexpr uint16_t kHeapMode = 0x0811;
constexpr uint16_t kHeapShot = 0x1810;
// Ends the recursion for a heap with an entry that leads back to the heap itself.
constexpr int kMaxHeapDepth = 8;
constexpr uint32_t kMaxHeapEntries = 4096;

// Entries with these tags hold another heap as their data.
bool NestedHeap(uint16_t tag) { return tag == 0x2807 || tag == 0x3002 || tag == 0x3003 || tag == 0x3004; }

// Walks one heap (its directory offset in its last 4 bytes); every entry is kept inside the heap.
void WalkHeap(const uint8_t* heap, uint32_t length, bool bigEndian, int depth, ImgProperties* properties,
              bool* found) {
    // A heap holds its data first, then a directory of a 2-byte count and 10-byte entries, and in
    // its last 4 bytes the directory's offset. When a tag occurs twice, the later entry replaces
    // the earlier.
    if (depth > kMaxHeapDepth || length < 4) return;
    const uint32_t directory = Number(heap + length - 4, 4, bigEndian);
    // The first test keeps the subtraction in the second from wrapping; two bytes are needed for
    // the count.
    if (directory > length - 4 || length - 4 - directory < 2) return;
    const uint32_t count = Number(heap + directory, 2, bigEndian);
    // In a heap of 40 bytes with its directory at 18, 16 bytes remain for entries: one entry of 10
    // fits and a count of 2 is refused.
    if (count > kMaxHeapEntries || uint64_t{count} * 10 > length - 4 - directory - 2) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = heap + directory + 2 + 10 * i;
        const uint16_t tag = static_cast<uint16_t>(Number(entry, 2, bigEndian));
        // An entry is tag (2 bytes), size (4) and offset (4), the offset counted from the start of
        // this heap.
        const uint32_t size = Number(entry + 2, 4, bigEndian);
        const uint32_t offset = Number(entry + 6, 4, bigEndian);
        // Comparing size with what is left after the offset avoids a sum that could wrap. A bad
        // entry is skipped and the rest are still read.
        if (offset > length || size > length - offset) continue;
        const uint8_t* data = heap + offset;
        if (NestedHeap(tag)) {
            // The inner heap becomes a heap of its own, so its offsets count from `data` and its
            // directory offset lies in its own last 4 bytes.
            WalkHeap(data, size, bigEndian, depth + 1, properties, found);
        } else if (tag == kHeapMakeModel) {
            size_t maker = 0;
            while (maker < size && data[maker] != 0) ++maker;
            // The entry holds the make, a zero, then the model. With "AB", a zero and "CD", maker
            // is 2 and the model starts at byte 3 with 2 bytes left. Without the zero there is no
            // model and the entry is passed over.
            if (maker < size) {
                CopyText(properties->model, sizeof properties->model, data + maker + 1, size - maker - 1);
                *found = true;
            }
        } else if (tag == kHeapOwner) {
            CopyText(properties->owner, sizeof properties->owner, data, size);
            *found = true;
        } else if (tag == kHeapMode) {
            CopyText(properties->mode, sizeof properties->mode, data, size);
            *found = true;
        } else if (tag == kHeapShot && size >= kShotRecordSize) {
            ReadShotRecord(data, properties);
            *found = true;
        }
    }
}

}  // namespace

// `properties` is cleared even when the answer is false. True means at least one known entry was
// read; the others keep their zero values.
bool ReadJpegProperties(const uint8_t* data, uint32_t size, ImgProperties* properties) {
    *properties = ImgProperties{};
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    bool found = false;
    uint32_t at = 2;
    // Up to five APP0 segments right after the start of the image.
    for (int segment = 0; segment < 5 && !found; ++segment) {
        // `at` never passes `size`, since each step was checked against the bytes left, so the
        // subtraction cannot wrap.
        if (size - at < 4 || data[at] != 0xFF || data[at + 1] != 0xE0) break;
        const uint32_t length = (uint32_t{data[at + 2]} << 8) | data[at + 3];
        // The length counts its own two bytes but not the marker, so less than 2 is malformed. A
        // segment cut off by the end of the data ends the search.
        if (length < 2 || length > size - at - 2) break;
        const uint8_t* segmentData = data + at + 4;
        const uint32_t dataLength = length - 2;
        // The segment starts with a 14-byte head: two bytes of byte order, four of header length,
        // then these eight letters.
        if (dataLength >= 14 && memcmp(segmentData + 6, "HEAPJPGM", 8) == 0) {
            const bool big = segmentData[0] == 'M' && segmentData[1] == 'M';
            const bool little = segmentData[0] == 'I' && segmentData[1] == 'I';
            // With neither byte order mark the number is meaningless, but the test below then
            // rejects it. The heap begins at this length and runs to the end of the segment.
            const uint32_t headerLength = Number(segmentData + 2, 4, big);
            if ((big || little) && headerLength >= 14 && headerLength < dataLength)
                WalkHeap(segmentData + headerLength, dataLength - headerLength, big, 0, properties, &found);
            // The first segment with this signature decides; later ones are not tried even if
            // nothing was found in it.
            break;
        }
        // Two bytes of marker plus the length: from 2, a segment of length 16 leads to 20.
        at += 2 + length;
    }
    return found;
}

namespace {

// Our TIFF tags: the standard Model and Artist (the owner), and two private ones.
constexpr uint16_t kTiffModel = 272;
constexpr uint16_t kTiffArtist = 315;
constexpr uint16_t kTiffShot = 65000;  // BYTE x 8, the shot record
constexpr uint16_t kTiffMode = 65001;  // ASCII
constexpr uint32_t kMaxTiffEntries = 4096;

// The bytes of an ASCII or BYTE entry: in the value field up to 4 bytes, else at its offset.
bool TiffBytes(const uint8_t* data, uint32_t size, const uint8_t* entry, bool bigEndian, const uint8_t** bytes,
               uint32_t* count) {
    const uint32_t type = Number(entry + 2, 2, bigEndian);
    // BYTE, ASCII and UNDEFINED values take one byte each, so the entry's count is also its length
    // in bytes.
    if (type != 1 && type != 2 && type != 7) return false;
    *count = Number(entry + 4, 4, bigEndian);
    if (*count <= 4) {
        *bytes = entry + 8;
        return true;
    }
    const uint32_t offset = Number(entry + 8, 4, bigEndian);
    // The value must lie wholly inside the data; the order of the tests keeps the subtraction from
    // wrapping.
    if (offset > size || *count > size - offset) return false;
    *bytes = data + offset;
    return true;
}

}  // namespace

// Reads the first directory only. As in the other readers, `properties` is cleared first and true
// means that at least one wanted tag was usable.
bool ReadTiffProperties(const uint8_t* data, uint32_t size, ImgProperties* properties) {
    *properties = ImgProperties{};
    if (data == nullptr || size < 8) return false;
    const bool big = data[0] == 'M' && data[1] == 'M';
    if (!big && !(data[0] == 'I' && data[1] == 'I')) return false;
    // 42 is the fixed number that follows the byte order mark in a TIFF file.
    if (Number(data + 2, 2, big) != 42) return false;
    const uint32_t directory = Number(data + 4, 4, big);
    if (directory > size || size - directory < 2) return false;
    const uint32_t count = Number(data + directory, 2, big);
    // Twelve bytes for each entry; checking the whole table here lets the loop read entries
    // without a test of its own.
    if (count > kMaxTiffEntries || uint64_t{count} * 12 > size - directory - 2) return false;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + directory + 2 + 12 * i;
        const uint16_t tag = static_cast<uint16_t>(Number(entry, 2, big));
        // Other tags are passed over before their values are located, so the image's own tags need
        // not have one of the accepted types.
        if (tag != kTiffModel && tag != kTiffArtist && tag != kTiffShot && tag != kTiffMode) continue;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        // An entry of another type, or one pointing outside the data, is skipped without ending
        // the search.
        if (!TiffBytes(data, size, entry, big, &bytes, &length)) continue;
        if (tag == kTiffModel)
            CopyText(properties->model, sizeof properties->model, bytes, length);
        else if (tag == kTiffArtist)
            CopyText(properties->owner, sizeof properties->owner, bytes, length);
        else if (tag == kTiffMode)
            CopyText(properties->mode, sizeof properties->mode, bytes, length);
        else if (length >= kShotRecordSize)
            ReadShotRecord(bytes, properties);
        else
            continue;
        // Not reached by a shot record shorter than 8 bytes, which therefore does not count as
        // found.
        found = true;
    }
    return found;
}

// Steps from marker to marker until a frame header appears. The three outputs are written only
// when one is found, and then even if its values are refused.
bool ReadJpegFrame(const uint8_t* data, uint32_t size, uint16_t* width, uint16_t* height, uint16_t* components) {
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    uint32_t at = 2;
    while (size - at >= 4) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            // A marker may be preceded by several FF bytes; moving by one makes the next FF the
            // start of the marker.
            ++at;
            continue;
        }
        // Another start of image, the end of image or the start of scan: the frame header has to
        // come before the scan, and coded data follows it.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            // These markers stand alone, with no length after them.
            at += 2;
            continue;
        }
        const uint32_t length = (uint32_t{data[at + 2]} << 8) | data[at + 3];
        if (length < 2 || length > size - at - 2) return false;
        // Start-of-frame markers: C0 to CF except C4 (tables), C8 (reserved) and CC (arithmetic tables).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The length itself and the six bytes read below: precision, height, width and number
            // of components.
            if (length < 8) return false;
            const uint8_t* frame = data + at + 4;
            *height = static_cast<uint16_t>((frame[1] << 8) | frame[2]);
            *width = static_cast<uint16_t>((frame[3] << 8) | frame[4]);
            *components = frame[5];
            // Only grey and three-component pictures pass. A height of 0, which JPEG allows when
            // the height is given later, is refused.
            return *width > 0 && *height > 0 && (*components == 1 || *components == 3);
        }
        // Moves over the marker and the segment; the length test above keeps `at` within `size`.
        at += 2 + length;
    }
    return false;
}

// Spreads the properties over fixed byte places in the records, where the ImgRecord functions find
// them again. Both sides use the same constants, so a changed place reaches both.
void StorePropertyRecords(const ImgProperties& properties, ImgPropertyRecord* records) {
    // Clears the bytes between the fields too, so that default properties give records of zeros.
    memset(records, 0, sizeof(ImgPropertyRecord) * kImgPropertyRecordCount);
    const float flash = properties.flash ? 1.0f : 0.0f;
    // Record numbers start at 1, array indices at 0. memcpy is used because a byte offset need not
    // be aligned for a float.
    memcpy(records[kImgFlashRecord - 1].bytes + kImgFlashAt, &flash, sizeof flash);
    memcpy(records[kImgExposureRecord - 1].bytes + kImgExposureAt, &properties.exposure, sizeof(float));
    // Copies the full field, so the source array must be at least kImgModeSize long; owner and
    // model work the same way.
    memcpy(records[kImgModeRecord - 1].bytes + kImgModeAt, properties.mode, kImgModeSize);
    memcpy(records[kImgQualityRecord - 1].bytes + kImgQualityAt, &properties.quality, sizeof(float));
    records[kImgColourRecord - 1].bytes[kImgColourAt] = properties.colour ? 1 : 0;
    memcpy(records[kImgMacroRecord - 1].bytes + kImgMacroAt, &properties.macro, sizeof(uint16_t));
    memcpy(records[kImgOwnerRecord - 1].bytes + kImgOwnerAt, properties.owner, kImgOwnerSize);
    memcpy(records[kImgModelRecord - 1].bytes + kImgModelAt, properties.model, kImgModelSize);
    // Texts end inside their fields.
    records[kImgModeRecord - 1].bytes[kImgModeAt + kImgModeSize - 1] = 0;
    records[kImgOwnerRecord - 1].bytes[kImgOwnerAt + kImgOwnerSize - 1] = 0;
    records[kImgModelRecord - 1].bytes[kImgModelAt + kImgModelSize - 1] = 0;
}

namespace {
// `record` counts from 1; the bytes are copied out because they may not be aligned for a float.
float RecordFloat(const ImgPropertyRecord* records, int record, size_t at) {
    float value = 0;
    memcpy(&value, records[record - 1].bytes + at, sizeof value);
    return value;
}
}  // namespace

float ImgRecordFlash(const ImgPropertyRecord* records) { return RecordFloat(records, kImgFlashRecord, kImgFlashAt); }
float ImgRecordExposure(const ImgPropertyRecord* records) {
    return RecordFloat(records, kImgExposureRecord, kImgExposureAt);
}
float ImgRecordQuality(const ImgPropertyRecord* records) {
    return RecordFloat(records, kImgQualityRecord, kImgQualityAt);
}
bool ImgRecordColour(const ImgPropertyRecord* records) {
    // Only bit 0 counts; other bits of the byte are ignored.
    return (records[kImgColourRecord - 1].bytes[kImgColourAt] & 1) != 0;
}
uint16_t ImgRecordMacro(const ImgPropertyRecord* records) {
    uint16_t value = 0;
    memcpy(&value, records[kImgMacroRecord - 1].bytes + kImgMacroAt, sizeof value);
    return value;
}
const char* ImgRecordMode(const ImgPropertyRecord* records) {
    // Points into the caller's records and is valid as long as they are, here and in the owner and
    // model calls. StorePropertyRecords ends the texts with a zero.
    return reinterpret_cast<const char*>(records[kImgModeRecord - 1].bytes + kImgModeAt);
}
const char* ImgRecordOwner(const ImgPropertyRecord* records) {
    return reinterpret_cast<const char*>(records[kImgOwnerRecord - 1].bytes + kImgOwnerAt);
}
const char* ImgRecordModel(const ImgPropertyRecord* records) {
    return reinterpret_cast<const char*>(records[kImgModelRecord - 1].bytes + kImgModelAt);
}

// ---------------------------------------------------------------------------
// Calls
// ---------------------------------------------------------------------------

int16_t ImgLibStartup(const char*, const char*) {
    // Both arguments are ignored, and starting again is allowed.
    Started = true;
    return Record(0);
}

// Closes a row output that was never ended; its status is dropped, and the call reports success.
int16_t ImgLibShutdown() {
    if (Rows.active) {
        Rows.file.Close();
        Rows.active = false;
    }
    Started = false;
    return Record(0);
}

bool ImgLibStarted() { return Started; }

int16_t ImgLibLastStatus() { return LastStatus; }

int16_t ImgReadInfo(ImgFileDescriptor* input, ImgInfo* info) {
    if (info == nullptr) return Record(IMGERR_STATE);
    OpenFile file;
    int16_t status = file.Open(input, IMG_OPEN_READ);
    uint32_t size = 0;
    if (status == 0) status = file.Size(&size);
    if (status != 0) return Record(status);
    // The first two bytes decide the format, not the file's name: FF D8 is a JPEG, and anything
    // else must pass as a CRW header.
    uint8_t start[2] = {};
    if (size < 2 || file.Seek(0) != 0 || file.Read(start, 2) != 0) return Record(IMGERR_READ);
    if (start[0] == 0xFF && start[1] == 0xD8) {
        // A JPEG picture: its frame header lies among its first segments.
        const uint32_t length = size < kMaxPropertyRead ? size : kMaxPropertyRead;
        auto* data = static_cast<uint8_t*>(malloc(length));
        // Lack of memory is reported as IMGERR_SIZE, as in the other calls that allocate.
        if (data == nullptr) return Record(IMGERR_SIZE);
        // Back to the start, because the two bytes already read belong to the data ReadJpegFrame
        // expects.
        status = file.Seek(0) == 0 && file.Read(data, length) == 0 ? 0 : IMGERR_READ;
        uint16_t width = 0, height = 0, components = 0;
        if (status == 0 && !ReadJpegFrame(data, length, &width, &height, &components)) status = IMGERR_FORMAT;
        if (status == 0) {
            *info = ImgInfo{};
            info->compressed = 1;
            info->samples = components;
            info->bitsPerPixel = static_cast<uint16_t>(8 * components);
            info->colourType = components == 3 ? 1 : 0;
            info->width = width;
            info->height = height;
            const uint64_t rowLength = uint64_t{width} * components;
            // The field has 16 bits, so a wide picture is capped: 30000 pixels of 3 components are
            // 90000 bytes and give 65535.
            info->rowLength = rowLength > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(rowLength);
            // A JFIF density in dots per inch.
            if (length >= 18 && memcmp(data + 6, "JFIF", 4) == 0 && data[13] == 1) {
                // Reached only when byte 13 gives dots per inch as the unit; for other units the
                // densities stay 0.
                info->xDpi = static_cast<uint16_t>((data[14] << 8) | data[15]);
                info->yDpi = static_cast<uint16_t>((data[16] << 8) | data[17]);
            }
        }
        free(data);
        return Record(status);
    }
    uint8_t header[kCrwHeaderSize];
    if (size < kCrwHeaderSize) return Record(IMGERR_FORMAT);
    if (file.Seek(0) != 0 || file.Read(header, sizeof header) != 0) return Record(IMGERR_READ);
    return Record(ParseCrwHeader(header, sizeof header, size, info));
}

// Writes the pixels of a CRW picture as bare rows of the output's own row length. The input is
// fully checked before the output is opened, so a refused picture does not touch the output.
int16_t ImgConvertFile(ImgFileDescriptor* input, ImgFileDescriptor* output, int16_t steps, ImgProgressCall progress) {
    if (output == nullptr) return Record(IMGERR_STATE);
    OpenFile in;
    int16_t status = in.Open(input, IMG_OPEN_READ);
    uint32_t size = 0;
    if (status == 0) status = in.Size(&size);
    if (status != 0) return Record(status);
    uint8_t header[kCrwHeaderSize];
    if (size < kCrwHeaderSize) return Record(IMGERR_FORMAT);
    if (in.Seek(0) != 0 || in.Read(header, sizeof header) != 0) return Record(IMGERR_READ);
    ImgInfo info{};
    if ((status = ParseCrwHeader(header, sizeof header, size, &info)) != 0) return Record(status);
    const uint32_t pixels = uint32_t{info.width} * info.samples;
    // Rows may be longer than the pixels but not shorter.
    if (output->rowLength < pixels) return Record(IMGERR_SIZE);

    // Rows go out in batches of at most 1 MB, and small enough for every progress step to show.
    const uint32_t outRow = output->rowLength;
    uint32_t batch = (1u << 20) / (outRow > info.rowLength ? outRow : info.rowLength);
    // Rounded up so that at most 21 batches cover the picture: 480 rows give 500 / 21 = 23, that
    // is 20 batches of 23 and a last one of 20.
    const uint32_t perStep = (info.height + 20) / 21;
    if (batch > perStep) batch = perStep;
    // A row longer than 1 MB makes the division give 0, which would stop the loop from moving on.
    if (batch == 0) batch = 1;
    if (batch > info.height) batch = info.height;
    auto* inRows = static_cast<uint8_t*>(malloc(size_t{info.rowLength} * batch));
    // Zero-filled, so output bytes past the pixels are 0 when rows are copied one by one.
    auto* outRows = static_cast<uint8_t*>(calloc(batch, outRow));
    OpenFile out;
    if (inRows == nullptr || outRows == nullptr) status = IMGERR_SIZE;
    if (status == 0) status = out.Open(output, IMG_OPEN_WRITE);
    // One seek is enough; the batches then follow each other in the file.
    if (status == 0) status = in.Seek(info.headerLength);
    for (uint32_t y = 0; status == 0 && y < info.height;) {
        // The last batch holds only the rows that remain.
        const uint32_t count = info.height - y < batch ? info.height - y : batch;
        if (outRow == info.rowLength) {
            // Rows of the same length are read in place; only their padding is cleared.
            if ((status = in.Read(outRows, info.rowLength * count)) != 0) break;
            if (outRow > pixels)
                for (uint32_t r = 0; r < count; ++r) memset(outRows + size_t{r} * outRow + pixels, 0, outRow - pixels);
        } else {
            // The row lengths differ, so rows are read at the input's spacing and copied to the
            // output's; only the pixels are taken over, not the input's padding.
            if ((status = in.Read(inRows, info.rowLength * count)) != 0) break;
            for (uint32_t r = 0; r < count; ++r)
                memcpy(outRows + size_t{r} * outRow, inRows + size_t{r} * info.rowLength, pixels);
        }
        // The count fits 16 bits, because perStep is at most 65555 / 21 = 3121.
        if ((status = out.WriteRows(outRows, static_cast<uint16_t>(count))) != 0) break;
        y += count;
        if (progress != nullptr) {
            int32_t error = 0;
            progress(static_cast<int16_t>(y * 100 / info.height), steps, &error);
            // Ends the loop through its condition, even when the last rows have just been written,
            // so a stop at 100 percent is still reported.
            if (error != 0) status = IMGERR_STOPPED;
        }
    }
    free(inRows);
    free(outRows);
    // Closed also after a failure, and rows written so far remain in the output. A close error is
    // reported only if nothing failed before it.
    const int16_t closed = out.Close();
    if (status == 0) status = closed;
    return Record(status);
}

int16_t ImgBeginGreyRows(const ImgInfo* info, ImgFileDescriptor* output, int16_t steps, ImgProgressCall progress) {
    // One sample for each pixel.
    return Record(BeginRows(info, output, 1, steps, progress));
}

int16_t ImgPutGreyRow(const uint8_t* row) { return Record(PutRow(row)); }

int16_t ImgEndGreyRows() { return Record(EndRows()); }

int16_t ImgBeginColourRows(const ImgInfo* info, ImgFileDescriptor* output) {
    // Three samples for each pixel, and no progress calls.
    return Record(BeginRows(info, output, 3, 0, nullptr));
}

// Our conversion takes each row as it comes: the previous row is not needed.
int16_t ImgPutColourRow(const uint8_t* previous, const uint8_t* current) {
    // The previous row is never read, but null is refused, so the first row needs some pointer
    // here too.
    if (previous == nullptr) return Record(IMGERR_STATE);
    return Record(PutRow(current));
}

int16_t ImgEndColourRows() { return Record(EndRows()); }

// `kind` is taken from the caller and selects both the reader and how much is read; the file's own
// format is not looked up.
int16_t ImgReadProperties(ImgFileDescriptor* file, int16_t kind, ImgPropertyRecord* records) {
    if (records == nullptr) return Record(IMGERR_STATE);
    ImgProperties properties{};
    // Stores empty properties first, so a failure at a later step leaves zeroed records instead of
    // old ones.
    StorePropertyRecords(properties, records);
    if (kind != IMG_KIND_PICTURE && kind != IMG_KIND_JPEG && kind != IMG_KIND_THUMBNAIL) return Record(IMGERR_STATE);
    OpenFile in;
    int16_t status = in.Open(file, IMG_OPEN_READ);
    uint32_t size = 0;
    if (status == 0) status = in.Size(&size);
    if (status != 0) return Record(status);
    const uint32_t limit = kind == IMG_KIND_PICTURE    ? kCrwHeaderSize
                           : kind == IMG_KIND_JPEG     ? kMaxPropertyRead
                                                       : kMaxThumbnailRead;
    // A picture or JPEG that is longer than its limit is simply read in part, as its properties
    // lie near the start.
    if (kind == IMG_KIND_THUMBNAIL && size > kMaxThumbnailRead) return Record(IMGERR_SIZE);
    const uint32_t length = size < limit ? size : limit;
    // An empty file is turned away here, before a block of size 0 is asked for.
    if (length == 0) return Record(IMGERR_FORMAT);
    auto* data = static_cast<uint8_t*>(malloc(length));
    if (data == nullptr) return Record(IMGERR_SIZE);
    status = in.Seek(0) == 0 && in.Read(data, length) == 0 ? 0 : IMGERR_READ;
    bool found = false;
    if (status == 0) {
        if (kind == IMG_KIND_PICTURE)
            found = ReadCrwProperties(data, length, &properties);
        else if (kind == IMG_KIND_JPEG)
            found = ReadJpegProperties(data, length, &properties);
        else
            found = ReadTiffProperties(data, length, &properties);
        // The file was read, but the chosen reader recognised no properties in it.
        if (!found) status = IMGERR_FORMAT;
    }
    free(data);
    // Stored only when something was found, so the records otherwise keep the zeros from above.
    if (found) StorePropertyRecords(properties, records);
    return Record(status);
}
