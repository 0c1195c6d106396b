/*
 * Names, encodes and checks the cache's entries and chooses which to delete, all in memory without
 * touching a file. EncodeCacheEntry writes the key's fields lowest byte first and ParseCacheEntry
 * finds them by fixed offsets, so the two must change together. An entry's name depends on model
 * and path alone; size and times are compared inside the entry. One hash serves both the names and
 * the check of the bytes.
 */
#include "thumbnail_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "../base/bytes.h"

namespace {

// A file that starts with anything else is refused, so new values here make all stored entries
// unreadable. The whole fixed header is 8 + 16 + 8 + 4 = 36 bytes.
constexpr uint8_t kEntryMagic[8] = {'L', 'M', 'T', 'T', 'H', 'C', '0', '1'};
// Magic, model, size, the two time words, the data check, then the two text lengths.
constexpr size_t kFixedHeader = sizeof kEntryMagic + 4 * 4 + 8 + 2 * 2;
// Keeps each text length within its two-byte field. A longer text is cut when written and then
// fails the length comparison in ParseCacheEntry.
constexpr size_t kMaxText = 1024;

// Takes the hash so far, so several pieces can be chained as CacheEntryName does; the first call
// starts from kFnvStart. The product wraps at 64 bits, which the hash relies on.
uint64_t Fnv1a(uint64_t hash, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

// Reads up to eight bytes, lowest first, whatever the host's byte order or the pointer's
// alignment: 34 12 gives 0x1234.
uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

bool EndsWith(const std::string& name, const char* tail) {
    const size_t n = strlen(tail);
    // The length is tested first, as the subtraction would wrap for a name shorter than the tail.
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

}  // namespace

std::string CacheStorageRoot(const char* path) {
    const char* slash = path != nullptr ? strchr(path, '\\') : nullptr;
    return slash == nullptr ? std::string() : std::string(path, static_cast<size_t>(slash - path + 1));
}

ThumbnailCacheKey MakeCacheKey(uint32_t model, const char* path, uint32_t size, uint32_t timeHigh, uint32_t timeLow) {
    // A null path becomes an empty text, since a std::string cannot be made from null.
    return ThumbnailCacheKey{model, CacheStorageRoot(path), path != nullptr ? path : "", size, timeHigh, timeLow};
}

std::string CacheEntryName(uint32_t model, const char* path) {
    uint8_t code[4];
    // A fixed byte order keeps the names the same on any host.
    for (int i = 0; i < 4; ++i) code[i] = static_cast<uint8_t>(model >> (8 * i));
    uint64_t hash = Fnv1a(kFnvStart, code, sizeof code);
    if (path != nullptr) hash = Fnv1a(hash, path, strlen(path));
    char name[kCacheEntryNameSize];
    // Leading zeros are kept, so the name has the 16 digits IsCacheFileName expects.
    snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(hash), kCacheEntryExtension);
    return name;
}

std::vector<uint8_t> EncodeCacheEntry(const ThumbnailCacheKey& key, const uint8_t* data) {
    std::vector<uint8_t> out(kEntryMagic, kEntryMagic + sizeof kEntryMagic);
    const size_t root = std::min(key.root.size(), kMaxText);
    const size_t path = std::min(key.path.size(), kMaxText);
    out.reserve(kFixedHeader + root + path + key.size);
    AppendLe32(&out, key.model);
    AppendLe32(&out, key.size);
    AppendLe32(&out, key.timeHigh);
    AppendLe32(&out, key.timeLow);
    // Covers the thumbnail's bytes only; the header's fields are compared with the key instead.
    AppendLe64(&out, Fnv1a(kFnvStart, data, key.size));
    out.push_back(static_cast<uint8_t>(root));
    out.push_back(static_cast<uint8_t>(root >> 8));
    out.push_back(static_cast<uint8_t>(path));
    out.push_back(static_cast<uint8_t>(path >> 8));
    out.insert(out.end(), key.root.begin(), key.root.begin() + static_cast<std::ptrdiff_t>(root));
    out.insert(out.end(), key.path.begin(), key.path.begin() + static_cast<std::ptrdiff_t>(path));
    out.insert(out.end(), data, data + key.size);
    return out;
}

bool ParseCacheEntry(const uint8_t* entry, size_t entrySize, const ThumbnailCacheKey& key, const uint8_t** data,
                     uint32_t* size) {
    if (entry == nullptr || entrySize < kFixedHeader || memcmp(entry, kEntryMagic, sizeof kEntryMagic) != 0)
        return false;
    // From here the model is at 0, the size at 4, the times at 8 and 12, the check at 16 and the
    // text lengths at 24 and 26.
    const uint8_t* p = entry + sizeof kEntryMagic;
    const uint32_t kept = static_cast<uint32_t>(Get(p + 4, 4));
    if (Get(p, 4) != key.model || kept == 0 || (key.size != 0 && kept != key.size) || Get(p + 8, 4) != key.timeHigh ||
        Get(p + 12, 4) != key.timeLow)
        return false;
    const uint64_t check = Get(p + 16, 8);
    const size_t root = static_cast<size_t>(Get(p + 24, 2));
    const size_t path = static_cast<size_t>(Get(p + 26, 2));
    // Equal lengths keep the text comparisons inside the key's strings. With a root of 3, a path
    // of 29 and 5000 bytes kept, the entry must be 36 + 3 + 29 + 5000 = 5068 bytes long.
    if (root != key.root.size() || path != key.path.size()) return false;
    // Exactly the header, the two texts and the bytes: a short or a long file is not this entry.
    if (entrySize - kFixedHeader < static_cast<uint64_t>(root) + path || entrySize - kFixedHeader - root - path != kept)
        return false;
    const uint8_t* text = entry + kFixedHeader;
    if (memcmp(text, key.root.data(), root) != 0 || memcmp(text + root, key.path.data(), path) != 0) return false;
    const uint8_t* bytes = text + root + path;
    // Hashed last, once the sizes have shown that `kept` bytes are really there. The outputs are
    // set only after this passes.
    if (Fnv1a(kFnvStart, bytes, kept) != check) return false;
    *data = bytes;
    *size = kept;
    return true;
}

std::vector<size_t> CacheFilesToDelete(const std::vector<CacheFileInfo>& files, uint64_t bound,
                                       const std::string& keep) {
    uint64_t total = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < files.size(); ++i) {
        // The kept file counts towards the total though it cannot be chosen, so the rest may still
        // exceed the bound when it is large.
        total += files[i].size;
        if (files[i].name != keep) order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (files[a].written != files[b].written) return files[a].written < files[b].written;
        return files[a].name < files[b].name;
    });
    std::vector<size_t> gone;
    for (size_t i : order) {
        // Sizes 10, 20 and 30, oldest first, with a bound of 45: 60 falls to 50, then to 30, and
        // the third file stays.
        if (total <= bound) break;
        total -= files[i].size;
        gone.push_back(i);
    }
    return gone;
}

bool IsCacheFileName(const std::string& name) {
    if (name.size() < 16) return false;
    for (size_t i = 0; i < 16; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i]))) return false;
    // Whatever stands between the digits and the extension is accepted, which lets in temporary
    // names that carry a process number there.
    return EndsWith(name, kCacheEntryExtension) || EndsWith(name, kCacheTempExtension);
}
