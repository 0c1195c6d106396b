// Fuzz target: catalog files against a folder listing.
#include <cstdio>
#include <cstring>
#include <vector>

#include "gallery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<ListingEntry> folder = [] {
        std::vector<ListingEntry> listing(kListingSlots);
        for (int i = 0; i < 100; ++i) {
            char name[13];
            // Numbers run from 0051 to 0150; 0051 is a WAV, 0052 a JPG and 0056 a CRW, so a loose
            // search for JPG 0056 takes the retry as CRW.
            snprintf(name, sizeof name, "AUT_%04d.%s", 51 + i, i % 3 == 0 ? "WAV" : i % 5 == 0 ? "CRW" : "JPG");
            listing[i].inUse = 1;
            memcpy(listing[i].name, name, 12);
        }
        return listing;
    }();
    // Exactly the input, so that any read past it is caught.
    std::vector<uint8_t> copy(data, data + size);
    std::vector<ListingEntry> entries(kListingSlots);
    ParseCatalogFile(copy.data(), static_cast<uint32_t>(copy.size()), folder.data(), entries.data());
    // Searches stop at the first unused slot, so parsing must leave the last one as the end
    // marker.
    if (entries[kListingSlots - 1].inUse != 0) __builtin_trap();
    if (size >= 12) {
        // FindListingEntry may rewrite the extension, so it gets a writable copy.
        char name[13];
        memcpy(name, data, 12);
        name[12] = 0;
        FindListingEntry(folder.data(), name, data[0] & 1);
    }
    return 0;
}
