// The thumbnail cache's portable part: entry names, the entry layout read as untrusted input, and
// which files go when the folder is over its bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "thumbnail_cache.h"

namespace {

const char kPath[] = "A:\\RI97\\CTG_0001\\THM_0051.JPG";

// Since 7 is odd, the values repeat only after 256 bytes, so bytes shifted by a small distance do
// not compare equal. The sequence starts at 3, and index 37 wraps from 262 to 6.
std::vector<uint8_t> Data(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

TEST(CacheKey, RootIsThePathsFirstComponent) {
    // The root runs up to and including the first backslash. A path without one, or a null path,
    // gives an empty root instead of failing.
    EXPECT_EQ(CacheStorageRoot(kPath), "A:\\");
    EXPECT_EQ(CacheStorageRoot("\\RI97\\X"), "\\");
    EXPECT_EQ(CacheStorageRoot("NOSLASH"), "");
    EXPECT_EQ(CacheStorageRoot(nullptr), "");
    const ThumbnailCacheKey key = MakeCacheKey(0x1000000, kPath, 2083, 0, 1700000000);
    EXPECT_EQ(key.root, "A:\\");
    EXPECT_EQ(key.path, kPath);
    EXPECT_EQ(key.size, 2083u);
    EXPECT_EQ(key.timeLow, 1700000000u);
}

TEST(CacheEntryName, OnePerModelAndPathWhateverTheSizeAndTime) {
    const std::string name = CacheEntryName(0x1000000, kPath);
    // Sixteen hexadecimal digits and the four characters of .thc. Size and time are not inputs to
    // the name, so a changed thumbnail at the same path maps to the same file.
    ASSERT_EQ(name.size(), 20u);
    EXPECT_EQ(name.substr(16), ".thc");
    EXPECT_TRUE(IsCacheFileName(name));
    EXPECT_EQ(CacheEntryName(0x1000000, kPath), name) << "the same on every call";
    EXPECT_NE(CacheEntryName(0x1000001, kPath), name);
    EXPECT_NE(CacheEntryName(0x1000000, "A:\\RI97\\CTG_0001\\THM_0052.JPG"), name);
    EXPECT_NE(CacheEntryName(0x1000000, "B:\\RI97\\CTG_0001\\THM_0051.JPG"), name);
}

TEST(CacheFileName, OnlyEntriesAndFilesWrittenAside) {
    for (const char* name : {"0123456789abcdef.thc", "0123456789ABCDEF.thc", "0123456789abcdef.412.tmp"})
        EXPECT_TRUE(IsCacheFileName(name)) << name;
    // The second name fails on its letter g, which is not a hexadecimal digit; the others fail on
    // the extension or on the number of digits.
    for (const char* name : {"desktop.ini", "0123456789abcdeg.thc", "0123456789abcdef.txt", "123.thc", ".thc"})
        EXPECT_FALSE(IsCacheFileName(name)) << name;
}

TEST(CacheEntry, RoundTripsTheBytesOfExactlyItsKey) {
    const std::vector<uint8_t> data = Data(2083);
    const ThumbnailCacheKey key = MakeCacheKey(0x1000000, kPath, 2083, 0, 1700000000);
    const std::vector<uint8_t> entry = EncodeCacheEntry(key, data.data());
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // The returned pointer points into the entry itself, so the entry's buffer must outlive it and
    // the pointer must not be freed.
    ASSERT_TRUE(ParseCacheEntry(entry.data(), entry.size(), key, &bytes, &size));
    EXPECT_EQ(size, 2083u);
    EXPECT_EQ(memcmp(bytes, data.data(), data.size()), 0);
    EXPECT_EQ(bytes + data.size(), entry.data() + entry.size()) << "the bytes end the entry";
    // Asked without a size, the entry gives the size it was kept with.
    ThumbnailCacheKey anySize = key;
    anySize.size = 0;
    // Reset so that the value from the first call cannot satisfy the next check.
    size = 0;
    ASSERT_TRUE(ParseCacheEntry(entry.data(), entry.size(), anySize, &bytes, &size));
    EXPECT_EQ(size, 2083u);

    // Any part of the key that differs: not this entry.
    struct Case {
        const char* what;
        ThumbnailCacheKey key;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 6; ++i) cases.push_back({"", key});
    cases[0] = {"model", MakeCacheKey(0x1000001, kPath, 2083, 0, 1700000000)};
    cases[1] = {"size", MakeCacheKey(0x1000000, kPath, 2084, 0, 1700000000)};
    cases[2] = {"time, low word", MakeCacheKey(0x1000000, kPath, 2083, 0, 1700000001)};
    cases[3] = {"time, high word", MakeCacheKey(0x1000000, kPath, 2083, 1, 1700000000)};
    cases[4] = {"path", MakeCacheKey(0x1000000, "A:\\RI97\\CTG_0001\\THM_0052.JPG", 2083, 0, 1700000000)};
    cases[5] = {"root", key};
    // MakeCacheKey derives the root from the path, so only a direct change gives a key whose root
    // alone differs.
    cases[5].key.root = "B:\\";
    for (Case& c : cases) {
        EXPECT_FALSE(ParseCacheEntry(entry.data(), entry.size(), c.key, &bytes, &size)) << c.what;
        // With its size set to 0 this key would equal anySize and match, so it is left out of the
        // second check.
        if (c.key.size == 2084) continue;
        c.key.size = 0;
        EXPECT_FALSE(ParseCacheEntry(entry.data(), entry.size(), c.key, &bytes, &size)) << c.what << ", any size";
    }
}

TEST(CacheEntry, RefusesEveryShortLongOrDamagedFile) {
    const std::vector<uint8_t> data = Data(300);
    const ThumbnailCacheKey key = MakeCacheKey(7, kPath, 300, 0, 99);
    const std::vector<uint8_t> entry = EncodeCacheEntry(key, data.data());
    const uint8_t* bytes = nullptr;
    uint32_t kept = 0;
    ThumbnailCacheKey anySize = key;
    anySize.size = 0;
    // Tries every cut length, starting from an empty file. The key without a size is tried as
    // well, because then the entry's length must be checked from the entry's own contents.
    for (size_t size = 0; size < entry.size(); ++size) {
        EXPECT_FALSE(ParseCacheEntry(entry.data(), size, key, &bytes, &kept)) << "cut to " << size;
        EXPECT_FALSE(ParseCacheEntry(entry.data(), size, anySize, &bytes, &kept)) << "cut to " << size;
    }
    std::vector<uint8_t> longer = entry;
    longer.push_back(0);
    EXPECT_FALSE(ParseCacheEntry(longer.data(), longer.size(), key, &bytes, &kept)) << "a byte more";
    EXPECT_FALSE(ParseCacheEntry(longer.data(), longer.size(), anySize, &bytes, &kept)) << "a byte more";
    for (size_t at = 0; at < entry.size(); ++at) {
        std::vector<uint8_t> damaged = entry;
        // Flips the lowest bit of one byte at a time through the whole entry. Damage to the
        // thumbnail's bytes must be noticed as well as damage to the fields before them.
        damaged[at] ^= 0x01;
        EXPECT_FALSE(ParseCacheEntry(damaged.data(), damaged.size(), key, &bytes, &kept)) << "byte " << at;
        EXPECT_FALSE(ParseCacheEntry(damaged.data(), damaged.size(), anySize, &bytes, &kept)) << "byte " << at;
    }
    EXPECT_FALSE(ParseCacheEntry(nullptr, 0, key, &bytes, &kept));
}

TEST(CacheTrim, OldestGoFirstUntilTheRestFitAndTheNewEntryStays) {
    // The sizes add up to 450. The new entry has the oldest write time, 5, so only its name
    // protects it from going first.
    const std::vector<CacheFileInfo> files = {
        {"c.thc", 100, 30}, {"a.thc", 100, 10}, {"b.thc", 100, 20}, {"d.tmp", 50, 10}, {"new.thc", 100, 5}};
    struct Case {
        uint64_t bound;
        // Indexes into files, in the order of deletion.
        std::vector<size_t> gone;
    };
    // Write times 10 are tied: by name, "a.thc" before "d.tmp".
    const std::vector<Case> cases = {{450, {}},          {449, {1}},          {350, {1}},
                                     {300, {1, 3}},      {200, {1, 3, 2}},    {100, {1, 3, 2, 0}},
                                     {0, {1, 3, 2, 0}}};
    // At a bound of 300, a.thc goes first and leaves 350, then d.tmp leaves exactly 300, which
    // fits. At 0 the new entry still stays, although its 100 bytes are over the bound.
    for (const Case& c : cases) EXPECT_EQ(CacheFilesToDelete(files, c.bound, "new.thc"), c.gone) << c.bound;
    EXPECT_TRUE(CacheFilesToDelete({}, 0, "x").empty());
}

}  // namespace
