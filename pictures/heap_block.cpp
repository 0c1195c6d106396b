/*
 * Searches the leading APP0 segments of a JPEG for a block marked HEAP and JPGM, then walks its
 * nested heaps until a make and model entry turns up. ReadHeapBlock checks the segment and sets
 * the byte order; WalkHeap reads a directory at the end of each heap and calls itself for nested
 * ones. One HeapWalk is shared by all levels, so its entry budget and its done flag hold for the
 * whole walk.
 */
#include "heap_block.h"

#include <cstring>

namespace {

constexpr int kMaxSegments = 5;
constexpr uint32_t kHeapStart = 26;
constexpr uint32_t kDirectoryEntrySize = 10;
constexpr uint16_t kTagMakeModel = 0x080A;
// Bounds of the walk, so that heaps pointing into themselves end.
constexpr int kMaxDepth = 16;
constexpr int kMaxEntries = 4096;

struct HeapWalk {
    const uint8_t* data;
    bool bigEndian;
    int entriesLeft;
    bool done;
    HeapBlockNames* names;
};

uint32_t Read(const HeapWalk& walk, const uint8_t* at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (walk.bigEndian)
            value = (value << 8) | at[i];
        else
            value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

bool IsNestedHeap(uint32_t tag) {
    return tag == 0x2807 || tag == 0x3002 || tag == 0x3003 || tag == 0x3004;
}

// Copies a NUL-terminated text of at most kHeapTextSize bytes; returns the bytes it spans with its NUL.
uint32_t TakeText(const uint8_t* at, uint32_t available, char* out) {
    // A text longer than the buffer is cut, yet the full span is returned, so the caller still
    // finds what follows it.
    uint32_t length = 0;
    while (length < available && at[length] != 0) ++length;
    const uint32_t kept = length < kHeapTextSize ? length : kHeapTextSize;
    memcpy(out, at, kept);
    out[kept] = 0;
    return length < available ? length + 1 : length;
}

// The last four bytes of a heap give the offset of its directory: a 2-byte count, then 10-byte
// entries of tag, size and offset. With a directory at 100 and 3 entries, the heap must hold at
// least 132 bytes.
void WalkHeap(HeapWalk& walk, const uint8_t* heap, uint32_t length, int depth) {
    if (walk.done || depth > kMaxDepth || length < 4) return;
    const uint32_t directory = Read(walk, heap + length - 4, 4);
    if (uint64_t{directory} + 2 > length) return;
    const uint32_t count = Read(walk, heap + directory, 2);
    // A directory that runs past its heap is not read at all.
    if (uint64_t{directory} + 2 + uint64_t{count} * kDirectoryEntrySize > length) return;
    for (uint32_t i = 0; i < count && !walk.done; ++i) {
        const uint64_t at = uint64_t{directory} + 2 + uint64_t{i} * kDirectoryEntrySize;
        // The budget falls across all levels together, since depth alone would not stop heaps that
        // branch into one another many times.
        if (walk.entriesLeft-- <= 0) return;
        const uint8_t* entry = heap + at;
        const uint32_t tag = Read(walk, entry, 2);
        const uint32_t size = Read(walk, entry + 2, 4);
        const uint32_t offset = Read(walk, entry + 6, 4);
        // Only this entry is skipped; the sum is taken in 64 bits so that a huge offset cannot
        // wrap past the test.
        if (uint64_t{offset} + size > length) continue;
        if (IsNestedHeap(tag)) {
            WalkHeap(walk, heap + offset, size, depth + 1);
        } else if (tag == kTagMakeModel) {
            // Maker and model stand one after the other. For the 7 bytes "ABC", NUL, "XY", NUL,
            // the first call returns 4 and the second gets the remaining 3. Without a first NUL
            // nothing remains and the model stays empty.
            const uint32_t used = TakeText(heap + offset, size, walk.names->maker);
            TakeText(heap + offset + used, size - used, walk.names->model);
            walk.done = true;
        }
    }
}

}  // namespace

bool ReadHeapBlock(const uint8_t* data, uint32_t size, HeapBlockNames* names) {
    memset(names, 0, sizeof *names);
    if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
    uint64_t position = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        if (position + 4 > size || data[position] != 0xFF || data[position + 1] != 0xE0) return false;
        const uint32_t segmentLength = (static_cast<uint32_t>(data[position + 2]) << 8) | data[position + 3];
        if (segmentLength < 2 || position + 2 + segmentLength > size) return false;
        const uint8_t* block = data + position + 4;
        const uint32_t dataLength = segmentLength - 2;
        if (dataLength >= 14 && memcmp(block + 6, "HEAP", 4) == 0 && memcmp(block + 10, "JPGM", 4) == 0) {
            HeapWalk walk{data, false, kMaxEntries, false, names};
            if (block[0] == 'M' && block[1] == 'M')
                walk.bigEndian = true;
            else if (!(block[0] == 'I' && block[1] == 'I'))
                return false;
            const uint32_t headerLength = Read(walk, block + 2, 4);
            // Signed 64-bit, so an oversized header length gives a negative result instead of
            // wrapping. A segment length of 1000 and a header of 26 give 972, which just fits the
            // 998 data bytes.
            const int64_t heapLength = int64_t{segmentLength} - 2 - headerLength;
            if (heapLength < 1 || kHeapStart + heapLength > dataLength) return false;
            WalkHeap(walk, block + kHeapStart, static_cast<uint32_t>(heapLength), 0);
            return true;
        }
        // The length counts its own two bytes but not the two of the marker.
        position += 2 + segmentLength;
    }
    return false;
}
