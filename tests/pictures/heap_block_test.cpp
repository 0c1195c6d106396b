/*
 * Looks for the camera's maker and model in a heap block stored in an APP0 segment of a JPEG. The
 * tests build such segments, put them behind the JPEG start marker and hand the bytes to
 * ReadHeapBlock, which fills a HeapBlockNames and says whether a block was found. Later cases
 * damage the offsets, sizes and counts inside one segment, or let a heap contain itself, to show
 * that reading stays within the segment and comes to an end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cardgen.h"
#include "heap_block.h"

using cardgen::Bytes;

namespace {

Bytes Thumbnail(const cardgen::JpegOptions& options) {
    return cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, options);
}

// Gives the model and the found flag separately, because a block can be found and still yield no
// name.
std::string ModelOf(const Bytes& file, bool* found) {
    HeapBlockNames names;
    *found = ReadHeapBlock(file.data(), static_cast<uint32_t>(file.size()), &names);
    return names.model;
}

TEST(HeapBlock, ModelIsFoundInTheSecondApp0SegmentInBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        cardgen::JpegOptions options;
        options.model = "Lumet 200";
        options.heapBigEndian = bigEndian;
        // A nested heap under any of these four tags is entered, and the model has to come out the
        // same in both byte orders.
        for (uint16_t tag : {0x2807, 0x3002, 0x3003, 0x3004}) {
            options.nestedTag = tag;
            bool found = false;
            EXPECT_EQ(ModelOf(Thumbnail(options), &found), "Lumet 200") << bigEndian << " " << tag;
            EXPECT_TRUE(found);
        }
    }
}

// The file is only a start marker and the segment, with no picture behind it, so the names have to
// be read without decoding anything.
TEST(HeapBlock, MakerNameComesFirst) {
    const Bytes file = cardgen::InsertAfterSoi(Bytes{0xFF, 0xD8}, cardgen::MakeHeapSegment("Arden", "Snapwell S2", false, 0x2807));
    HeapBlockNames names;
    ASSERT_TRUE(ReadHeapBlock(file.data(), static_cast<uint32_t>(file.size()), &names));
    EXPECT_STREQ(names.maker, "Arden");
    EXPECT_STREQ(names.model, "Snapwell S2");
}

TEST(HeapBlock, BlockAfterAQuantisationTableIsNotFound) {
    cardgen::JpegOptions options;
    options.jfif = false;
    const Bytes plain = Thumbnail(options);
    const Bytes dqt = {0xFF, 0xDB, 0x00, 0x43, 0x00};
    Bytes segments(dqt);
    // The table's length, 0x43, counts its own two bytes but not the two of the marker, so the
    // segment takes 2 + 67 = 69 bytes in all.
    segments.resize(2 + 0x43, 1);
    const Bytes heap = cardgen::MakeHeapSegment("Orvane", "Lumet", false, 0x2807);
    segments.insert(segments.end(), heap.begin(), heap.end());
    // Starts as true, so that the false checked below must have been written by the call.
    bool found = true;
    EXPECT_EQ(ModelOf(cardgen::InsertAfterSoi(plain, segments), &found), "");
    EXPECT_FALSE(found);
}

// The names are there but under a tag that is not entered. The block counts as found and the model
// stays empty.
TEST(HeapBlock, MakeAndModelUnderTag300AIsNotWalked) {
    bool found = false;
    const Bytes file = cardgen::InsertAfterSoi(Bytes{0xFF, 0xD8}, cardgen::MakeHeapSegment("Orvane", "Lumet", true, 0x300A));
    EXPECT_EQ(ModelOf(file, &found), "");
    EXPECT_TRUE(found);
}

TEST(HeapBlock, SixthApp0SegmentIsNotExamined) {
    Bytes segments;
    // Five of the smallest APP0 segments, each with a length of 4 for two length bytes and two
    // data bytes. They make the heap the sixth segment, one beyond the search.
    for (int i = 0; i < 5; ++i) segments.insert(segments.end(), {0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00});
    const Bytes heap = cardgen::MakeHeapSegment("Orvane", "Lumet", false, 0x2807);
    segments.insert(segments.end(), heap.begin(), heap.end());
    bool found = true;
    ModelOf(cardgen::InsertAfterSoi(Bytes{0xFF, 0xD8}, segments), &found);
    EXPECT_FALSE(found);
}

// Texts of 300 and 400 characters both stop at 256, and the result is still a proper string that
// strlen can measure.
TEST(HeapBlock, LongTextsAreCutAt256Bytes) {
    const std::string longModel(400, 'M');
    const Bytes file = cardgen::InsertAfterSoi(Bytes{0xFF, 0xD8}, cardgen::MakeHeapSegment(std::string(300, 'k'), longModel, false, 0x2807));
    HeapBlockNames names;
    ASSERT_TRUE(ReadHeapBlock(file.data(), static_cast<uint32_t>(file.size()), &names));
    EXPECT_EQ(strlen(names.maker), 256u);
    EXPECT_EQ(std::string(names.model), std::string(256, 'M'));
}

// A segment to spoil: the block's data starts at 4, the heap at 4 + 26.
Bytes Segment() { return cardgen::MakeHeapSegment("Orvane", "Lumet", false, 0x2807); }
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
constexpr size_t kHeapAt = 4 + 26;

// One way to damage a good segment. The function changes the bytes in place and may rely on the
// layout that MakeHeapSegment gives.
struct BadBlock {
    const char* name;
    void (*spoil)(Bytes& segment);
};
// Printed by its name in the test listing.
void PrintTo(const BadBlock& c, std::ostream* out) { *out << c.name; }

class BadHeapBlock : public ::testing::TestWithParam<BadBlock> {};

TEST_P(BadHeapBlock, IsReadOnlyInsideItsSegment) {
    Bytes segment = Segment();
    GetParam().spoil(segment);
    // Exactly the segment, so that any read past it is caught by the sanitizers.
    const Bytes file = cardgen::InsertAfterSoi(Bytes{0xFF, 0xD8}, segment);
    std::vector<uint8_t> exact(file.begin(), file.end());
    HeapBlockNames names;
    // The result is not checked, since some of the damaged blocks may still count as found. What
    // all cases share is that no model comes out.
    ReadHeapBlock(exact.data(), static_cast<uint32_t>(exact.size()), &names);
    EXPECT_STREQ(names.model, "");
}

// The segment's last four bytes give the directory's offset from the heap's start. The directory
// is a two-byte count and entries of ten bytes: a tag of two, a size of four and an offset of
// four. The second entry is the nested heap, so its size is at 2 + 10 + 2 and its offset at 2 + 10
// + 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadHeapBlock,
    ::testing::Values(
        BadBlock{"DirectoryOffsetOutside", [](Bytes& s) { Put32(s, s.size() - 4, 0xFFFFFFF0); }},
        BadBlock{"DirectoryCountTooLarge", [](Bytes& s) {
                     const size_t dir = kHeapAt + (s[s.size() - 4] | s[s.size() - 3] << 8);
                     s[dir] = 0xFF;
                     s[dir + 1] = 0xFF;
                 }},
        BadBlock{"NestedSizeOutside", [](Bytes& s) {
                     const size_t dir = kHeapAt + (s[s.size() - 4] | s[s.size() - 3] << 8);
                     Put32(s, dir + 2 + 10 + 2, 0x7FFFFFFF);
                 }},
        BadBlock{"NestedOffsetOutside", [](Bytes& s) {
                     const size_t dir = kHeapAt + (s[s.size() - 4] | s[s.size() - 3] << 8);
                     Put32(s, dir + 2 + 10 + 6, 0xFFFFFF00);
                 }},
        BadBlock{"NestedWithoutEnd", [](Bytes& s) {
                     // The nested heap is the whole heap again: it contains itself.
                     const size_t dir = kHeapAt + (s[s.size() - 4] | s[s.size() - 3] << 8);
                     Put32(s, dir + 2 + 10 + 2, static_cast<uint32_t>(s.size() - kHeapAt));
                     Put32(s, dir + 2 + 10 + 6, 0);
                 }},
        BadBlock{"HeaderLengthSmall", [](Bytes& s) { Put32(s, 4 + 2, 0); }},
        BadBlock{"HeaderLengthLarge", [](Bytes& s) { Put32(s, 4 + 2, 0xFFFFFFFF); }},
        BadBlock{"OtherByteOrder", [](Bytes& s) { s[4] = s[5] = 'X'; }},
        BadBlock{"SegmentLengthPastFile", [](Bytes& s) { s[2] = 0xFF; }},
        BadBlock{"SegmentLengthTiny", [](Bytes& s) {
                     s[2] = 0;
                     s[3] = 1;
                 }}),
    [](const ::testing::TestParamInfo<BadBlock>& info) { return info.param.name; });

// If every entry were entered at every depth, the work would grow 200 times with each level. A
// limit on the depth alone has to be small for this to end in reasonable time.
TEST(HeapBlock, SelfNestingHeapEnds) {
    // A heap whose directory holds many nested entries that each point at the whole heap.
    Bytes heap;
    const uint16_t count = 200;
    heap.push_back(count & 0xFF);
    heap.push_back(count >> 8);
    // Two bytes for the count, 200 entries of 10 and the four-byte directory offset make 2006
    // bytes, the size each entry claims for its nested heap.
    const uint32_t length = 2 + 10u * count + 4;
    for (int i = 0; i < count; ++i) {
        // Holds tag 0x2807 with the low byte first, then the whole heap's length, then offset 0,
        // so the entry points back at the heap it is in.
        const uint8_t entry[10] = {0x07, 0x28, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0, 0, 0, 0, 0};
        heap.insert(heap.end(), entry, entry + 10);
    }
    // A directory offset of 0 puts the directory at the very start of the heap, where the count
    // was written.
    heap.insert(heap.end(), {0, 0, 0, 0});
    // The 26-byte header in front of the heap: the byte order "II", its own length at byte 2 and
    // the signature at byte 6.
    Bytes data(26, 0);
    data[0] = data[1] = 'I';
    data[2] = 26;
    memcpy(data.data() + 6, "HEAPJPGM", 8);
    data.insert(data.end(), heap.begin(), heap.end());
    // JPEG lengths are stored high byte first, unlike the little-endian heap, and include their
    // own two bytes: 26 + 2006 + 2 = 2034.
    Bytes file = {0xFF, 0xD8, 0xFF, 0xE0, static_cast<uint8_t>((data.size() + 2) >> 8), static_cast<uint8_t>(data.size() + 2)};
    file.insert(file.end(), data.begin(), data.end());
    HeapBlockNames names;
    EXPECT_TRUE(ReadHeapBlock(file.data(), static_cast<uint32_t>(file.size()), &names));
    EXPECT_STREQ(names.model, "");
}

}  // namespace
