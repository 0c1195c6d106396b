/*
 * Turns picture and catalog numbers into the names they have on disk and back, and looks names up
 * in folder listings. A catalog file's table is cut down to the files its folder lists, through
 * the same search that gallery loading uses. Picture numbers wrap at kPictureNumberModulus. The
 * functions keep no state between calls, but FindListingEntry may rewrite the name it is given.
 */
#include <cstring>

#include "gallery.h"

namespace {

constexpr int kNameLength = 12;
constexpr int kNumberAt = 3;
constexpr int kNumberLength = 5;
constexpr int kExtensionAt = 9;
constexpr uint32_t kCatalogEntrySize = 20;
constexpr uint32_t kCatalogTimeAt = 16;

// Clearing bit 0x20 suits letters but would turn '0' (0x30) into 0x10, so Matches compares the
// number part with memcmp instead.
char Upper(char c) { return static_cast<char>(c & ~0x20); }

bool SameUpper(const char* entry, const char* wanted, int count) {
    for (int i = 0; i < count; ++i)
        if (Upper(entry[i]) != wanted[i]) return false;
    return true;
}

bool Matches(const ListingEntry& entry, const char* name, int loose) {
    return (loose != 0 || SameUpper(entry.name, name, 3)) &&
           memcmp(entry.name + kNumberAt, name + kNumberAt, kNumberLength) == 0 &&
           SameUpper(entry.name + kExtensionAt, name + kExtensionAt, 3);
}

int Search(const ListingEntry* listing, const char* name, int loose) {
    for (int i = 0; i < kListingSlots && listing[i].inUse != 0; ++i)
        if (Matches(listing[i], name, loose)) return i;
    return -1;
}

uint32_t ReadCatalogInteger(const uint8_t* at, bool bigEndian) {
    if (bigEndian)
        return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
               (static_cast<uint32_t>(at[2]) << 8) | at[3];
    return (static_cast<uint32_t>(at[3]) << 24) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[1]) << 8) | at[0];
}

}  // namespace

void FormatNumber5(char* buffer, int32_t value) {
    // 151 is written "_0151", and 100000 wraps to "_0000".
    uint32_t rest = static_cast<uint32_t>(value < 0 ? -(int64_t{value} % kPictureNumberModulus)
                                                    : value % kPictureNumberModulus);
    for (int i = 4; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (buffer[0] == '0') buffer[0] = '_';
    buffer[5] = 0;
}

int32_t CatalogNumber(const char* name) {
    int32_t number = 0;
    for (int i = kNumberAt; i < kNumberAt + kNumberLength; ++i) {
        char c = name[i];
        if (i == kNumberAt && c == '_') c = '0';
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

int32_t CatalogBase(int32_t catalogNumber) {
    // Catalog 3 starts at 151; catalog 2000 gives 100001, which wraps to 1.
    return static_cast<int32_t>((int64_t{kPicturesPerCatalog} * catalogNumber + 1) % kPictureNumberModulus);
}

bool IsCatalogName(const char* name) { return SameUpper(name, "CTG", 3); }

int FindListingEntry(const ListingEntry* listing, char* name, int loose) {
    int found = Search(listing, name, loose);
    if (found < 0 && loose != 0 && memcmp(name + kExtensionAt, "JPG", 3) == 0) {
        // The name stays changed even if the second search fails. ParseCatalogFile relies on the
        // change to store the CRW name that the folder lists.
        memcpy(name + kExtensionAt, "CRW", 3);
        found = Search(listing, name, loose);
    }
    return found;
}

void ParseCatalogFile(const uint8_t* data, uint32_t size, const ListingEntry* folder, ListingEntry* entries) {
    if (data == nullptr || size < 6) return;
    const bool bigEndian = data[0] == 'M' && data[1] == 'M';
    // Held in 64 bits so that adding the entry size to an offset near the 32-bit limit cannot wrap
    // past the check below.
    uint64_t at = ReadCatalogInteger(data + 2, bigEndian);
    int slot = 0;
    for (; at + kCatalogEntrySize <= size && data[at] != 0 && slot < kListingEntries; at += kCatalogEntrySize) {
        ListingEntry candidate{};
        candidate.inUse = 1;
        candidate.continuation = 1;
        memcpy(candidate.name, data + at, kNameLength);
        candidate.time = ReadCatalogInteger(data + at + kCatalogTimeAt, bigEndian);
        // An entry missing from the folder takes no slot, so the result has no gaps and the
        // zero-filled rest marks its end.
        if (FindListingEntry(folder, candidate.name, 1) >= 0) entries[slot++] = candidate;
    }
}

void CameraCatalogRoot(const char* storageRoot, char* catalogRoot) {
    size_t length = strnlen(storageRoot, kPathSize - 1);
    // "A:\" becomes "A:", ready for a folder that starts with a backslash; an empty root stays
    // empty.
    if (length > 0) --length;
    memcpy(catalogRoot, storageRoot, length);
    catalogRoot[length] = 0;
}
