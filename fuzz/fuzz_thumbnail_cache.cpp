// Fuzz target: thumbnail cache entry files through the entry reader, with the key taken from the
// entry's own header so that damaged entries get past the key checks; and the input kept as an
// entry and read back, whole, cut short and grown by a byte.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "thumbnail_cache.h"

namespace {

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i) value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return value;
}

// Reads the entry; a found entry's bytes must lie inside it.
bool Read(const std::vector<uint8_t>& entry, const ThumbnailCacheKey& key, std::vector<uint8_t>* bytes) {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!ParseCacheEntry(entry.data(), entry.size(), key, &data, &size)) return false;
    if (data < entry.data() || size > entry.size() || data + size > entry.data() + entry.size()) __builtin_trap();
    if (bytes != nullptr) bytes->assign(data, data + size);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input as an entry file, read with the key its header and texts name.
    std::vector<uint8_t> entry(data, data + size);
    // Magic, model, size, the two time words, the check, the two text lengths, then the texts.
    const size_t rootLength = size > 33 ? (data[32] | data[33] << 8) : 0;
    const size_t pathLength = size > 35 ? (data[34] | data[35] << 8) : 0;
    const size_t textStart = 36;
    ThumbnailCacheKey key{Word(data, size, 8), {}, {}, Word(data, size, 12), Word(data, size, 16), Word(data, size, 20)};
    if (textStart + rootLength <= size) key.root.assign(reinterpret_cast<const char*>(data + textStart), rootLength);
    if (textStart + rootLength + pathLength <= size)
        key.path.assign(reinterpret_cast<const char*>(data + textStart + rootLength), pathLength);
    Read(entry, key, nullptr);
    key.size = 0;
    Read(entry, key, nullptr);

    // The input kept as the bytes of an entry: read back exactly, and refused cut or grown.
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(data[0] % size, 1024);  // a path as long as an entry keeps
    const std::string path(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
    const ThumbnailCacheKey kept = MakeCacheKey(Word(data, size, 0), path.c_str(), static_cast<uint32_t>(size - split),
                                                Word(data, size, 4), Word(data, size, 8));
    if (kept.size == 0 || kept.path.size() != path.size()) return 0;  // a path with a zero in it
    std::vector<uint8_t> file = EncodeCacheEntry(kept, data + split);
    std::vector<uint8_t> back;
    if (!Read(file, kept, &back) || back.size() != kept.size || std::memcmp(back.data(), data + split, back.size()) != 0)
        __builtin_trap();
    ThumbnailCacheKey anySize = kept;
    anySize.size = 0;
    if (!Read(file, anySize, nullptr)) __builtin_trap();
    std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    std::vector<uint8_t> grown = file;
    grown.push_back(0);
    if (Read(cut, kept, nullptr) || Read(grown, kept, nullptr)) __builtin_trap();
    return 0;
}
