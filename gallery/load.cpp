/*
 * Fills the picture records of a gallery from its folders and sets up the view that shows them.
 * LoadGalleryRecords lists CatalogRoot and hands each catalog folder or sample picture to a
 * Loader, which appends records with their names, times, thumbnails and sound memos. The records
 * are then sorted by time and one near the end is selected. The loading functions share one
 * catalog listing and one scratch block for sound names, both reused from catalog to catalog.
 * Sound names are moved to a block owned by their record, which ReleasePictureRecords frees.
 */
#include "load.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

constexpr int kNameLength = 12;
constexpr int kExtensionAt = 9;
constexpr int kSoundScratchSize = kSoundScratchSlots * kSoundNameSlot;  // 754

// A listing entry's name as a zero-terminated string.
void EntryName(const ListingEntry& entry, char* name) {
    // The 12 characters in a listing entry are copied without relying on a terminator, so `name`
    // needs room for 13.
    memcpy(name, entry.name, kNameLength);
    name[kNameLength] = 0;
}

bool StartsWithUpper(const char* name, const char* prefix) {
    for (int i = 0; prefix[i] != 0; ++i)
        if ((name[i] & ~0x20) != prefix[i]) return false;
    return true;
}

// Appends `text` to the zero-terminated `path` of `size` bytes; false (path unchanged) when it does not fit.
bool Append(char* path, size_t size, const char* text) {
    // Text without a terminator within `size` gives `have` equal to `size`, so it is refused like
    // text that does not fit.
    const size_t have = strnlen(path, size);
    const size_t add = strlen(text);
    if (have + add >= size) return false;
    memcpy(path + have, text, add + 1);
    return true;
}

void CopyText(char* to, size_t size, const char* from) {
    snprintf(to, size, "%s", from);
}

// A wanted name: prefix, the number by FormatNumber5, a full stop and an extension.
void WantedName(char* name, const char* prefix, int32_t number, const char* extension) {
    // "AUT", 151 and "WAV" give "AUT_0151.WAV". The last picture of catalog 1999 is number 100000,
    // which FormatNumber5 wraps to "AUT_0000.JPG".
    char digits[6];
    FormatNumber5(digits, number);
    snprintf(name, kNameLength + 1, "%.3s%.5s.%.3s", prefix, digits, extension);
}

// The thumbnail of a picture: its wanted name with THM in front and `extension` ("" keeps its own).
void ThumbnailFor(const ListingEntry* listing, const char* wanted, const char* extension, PictureRecord* record) {
    char name[kNameLength + 1];
    // Works on a copy because the caller's name must survive. The search is exact, as a loose one
    // ignores the prefix and could return the picture itself instead of its thumbnail.
    memcpy(name, wanted, kNameLength + 1);
    memcpy(name, "THM", 3);
    if (extension[0] != 0) memcpy(name + kExtensionAt, extension, 3);
    const int j = FindListingEntry(listing, name, 0);
    if (j >= 0) EntryName(listing[j], record->thumbnailName);
}

void ListInto(const char* path, ListingEntry* entries) {
    // Cleared before opening, so that a folder that cannot be opened reads as an empty listing.
    memset(entries, 0, kListingBufferSize);
    ListingHandle listing = 0;
    if (ListOpen(path, &listing) != 0) return;
    ListPrepare(listing);
    memset(entries, 0, kListingBufferSize);
    ListRead(entries, listing);
    ListClose(listing);
    // The last slot is kept as an end marker, whatever the listing delivered.
    entries[kListingEntries].inUse = 0;
}

// A local first-gallery record's time from its folder's times, else by opening the picture.
void SetLocalRecordTime(PictureRecord* record, FolderTimes* times, uint8_t sourceFlags) {
    uint64_t local = 0;
    LocalTimeParts parts{};
    bool partsValid = false;
    if (times == nullptr || !FolderWriteTime(times, record->pictureName, &local, &parts, &partsValid)) {
        SetRecordTime(record, sourceFlags);
        return;
    }
    record->timeKeyHigh = static_cast<uint32_t>(local >> 32);
    record->timeKeyLow = static_cast<uint32_t>(local);
    // Cleared first: a time that cannot be broken down still sorts by its keys but shows no text.
    record->dateTime[0] = 0;
    if (partsValid)
        FormatRecordTime(record->dateTime, parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

// Appends records at `count` while walking the root listing. The records from `count` on must be
// blank, because AddSound counts up from the soundCount it finds there; an entry given up halfway
// is therefore reset before its slot is used again.
struct Loader {
    PictureRecord* records;
    int16_t count;
    uint8_t sourceFlags;
    bool second;
    ListingEntry* catalog;
    char* scratch;  // kSoundScratchSlots names of the record being filled
    bool localTimes;            // a disk's first gallery or samples: times are the files' own
    FolderTimes* rootTimes = nullptr;
    // Remembers the attempt rather than the result, so that a failed read is not repeated for each
    // sample.
    bool rootTimesRead = false;

    bool Full() const { return count >= kMaxPictures; }

    // Adds a sound name to the scratch of `record`; false when its slots are full.
    bool AddSound(PictureRecord* record, const ListingEntry& entry) {
        if (record->soundCount >= kSoundScratchSlots) return false;
        char* slot = scratch + record->soundCount * kSoundNameSlot;
        EntryName(entry, slot);
        ++record->soundCount;
        return true;
    }

    // Moves the record's used scratch slots into a block of its own; false (the record keeps no
    // sound memos) when there is no memory for it.
    bool KeepSounds(PictureRecord* record) {
        // Call with at least one sound added. The block passes to the record and is freed with it.
        const size_t size = static_cast<size_t>(record->soundCount) * kSoundNameSlot;
        void* block = malloc(size);
        if (block == nullptr) {
            record->soundCount = 0;
            return false;
        }
        memcpy(block, scratch, size);
        record->soundNames = block;
        return true;
    }

    // The first sound memo of an entry without a picture gives it its folder and time.
    void StartSoundEntry(PictureRecord* record, const char* folder, const ListingEntry& entry) {
        CopyText(record->folder, sizeof record->folder, folder);
        // The listing's time must be stored first, since SetRecordTime takes its seconds from
        // timeKeyLow.
        record->timeKeyLow = entry.time;
        SetRecordTime(record, sourceFlags);
    }

    void LoadCatalog(const ListingEntry& root, const char* catalogRoot);
    void LoadSample(const ListingEntry& root, const ListingEntry* rootListing, const char* catalogRoot);
};

void Loader::LoadCatalog(const ListingEntry& root, const char* catalogRoot) {
    char name[kNameLength + 1];
    EntryName(root, name);
    char path[kPathSize];
    CopyText(path, sizeof path, catalogRoot);
    char folderName[9];
    // The folder is the first 8 characters of the listed name, such as "CTG_0003".
    snprintf(folderName, sizeof folderName, "%.8s", name);
    if (!Append(path, sizeof path, folderName)) return;
    // The buffer still holds the previous catalog, and ReadCatalogFile expects it zero-filled.
    memset(catalog, 0, kListingBufferSize);
    if (second)
        ReadCatalogFile(path, catalog);
    else
        ListInto(path, catalog);
    catalog[kListingEntries].inUse = 0;
    // Added after the listing is read, because ReadCatalogFile takes the folder's name from the
    // end of the path. Records keep the path with the backslash so that a file name can follow
    // directly.
    if (!Append(path, sizeof path, "\\")) return;

    // Every path from here on must reach FreeFolderTimes at the end, so leave the loops with break
    // or continue and do not return.
    FolderTimes* times = localTimes ? ReadFolderTimes(path) : nullptr;
    const int32_t base = CatalogBase(CatalogNumber(name));
    int32_t n = base;
    memset(scratch, 0, kSoundScratchSize);
    char wanted[kNameLength + 1];

    // Sound memos before the catalog's first picture form an entry of their own.
    if (second && !Full()) {
        PictureRecord* record = &records[count];
        for (;;) {
            WantedName(wanted, "AUT", n, "WAV");
            const int j = FindListingEntry(catalog, wanted, 1);
            // For catalog 3, memos 151 and 152 before a picture 153 leave n at 153, where the
            // picture loop then starts.
            if (j < 0 || n >= base + kSoundScratchSlots) break;
            if (!AddSound(record, catalog[j])) break;
            if (record->soundCount == 1) StartSoundEntry(record, path, catalog[j]);
            ++n;
        }
        if (record->soundCount > 0) {
            if (KeepSounds(record))
                ++count;
            else
                *record = PictureRecord{};
        }
    }

    // n carries on from the leading memos, and the memo search below advances it too, so a number
    // used for a memo is not tried again as a picture.
    for (; n < base + kPicturesPerCatalog && !Full(); ++n) {
        WantedName(wanted, "AUT", n, "JPG");
        // In the second gallery a missing JPG may be found as CRW, which also changes `wanted`.
        // The thumbnail search is unaffected, as it sets its own extension.
        const int j = FindListingEntry(catalog, wanted, second ? 1 : 0);
        const bool picture = j >= 0;
        if (picture) {
            PictureRecord* record = &records[count];
            CopyText(record->folder, sizeof record->folder, path);
            EntryName(catalog[j], record->pictureName);
            record->timeKeyLow = catalog[j].time;
            if (localTimes)
                SetLocalRecordTime(record, times, sourceFlags);
            else
                SetRecordTime(record, sourceFlags);
            ThumbnailFor(catalog, wanted, second ? "TIF" : "JPG", record);
            ++count;
        }
        // First-gallery catalogs are not searched for sound memos.
        if (!second) continue;

        // The sound memos numbered right after a picture are its own; after a number without a
        // picture they form an entry of sound memos only.
        PictureRecord* owner = picture ? &records[count - 1] : (Full() ? nullptr : &records[count]);
        // Looks one number ahead: after picture 151, memos 152 and 153 leave n at 153, and the
        // outer loop goes on with 154. A null owner means that the records are full and there is
        // no free record to collect memos into.
        for (;;) {
            WantedName(wanted, "AUT", n + 1, "WAV");
            const int j = FindListingEntry(catalog, wanted, 1);
            if (j < 0 || n >= base + kSoundScratchSlots || owner == nullptr) break;
            if (!AddSound(owner, catalog[j])) break;
            if (!picture && owner->soundCount == 1) StartSoundEntry(owner, path, catalog[j]);
            ++n;
        }
        if (owner == nullptr || owner->soundCount == 0) continue;
        const bool kept = KeepSounds(owner);
        memset(scratch, 0, kSoundScratchSize);
        // A picture was counted when it was found, and it stays even if its memos could not be
        // kept. An entry of memos alone is counted here, or blanked so that its slot can be
        // reused.
        if (picture) continue;
        if (kept)
            ++count;
        else
            *owner = PictureRecord{};
    }
    FreeFolderTimes(times);
}

void Loader::LoadSample(const ListingEntry& root, const ListingEntry* rootListing, const char* catalogRoot) {
    // The caller must have checked Full() first.
    PictureRecord* record = &records[count];
    CopyText(record->folder, sizeof record->folder, catalogRoot);
    EntryName(root, record->pictureName);
    if (localTimes && !rootTimesRead) {
        rootTimes = ReadFolderTimes(catalogRoot);
        rootTimesRead = true;
    }
    if (localTimes)
        SetLocalRecordTime(record, rootTimes, sourceFlags);
    else
        SetRecordTime(record, sourceFlags);
    // The record's own name serves as the wanted name, so "AUT_0151.JPG" looks for "THM_0151.JPG"
    // in the same listing.
    ThumbnailFor(rootListing, record->pictureName, "", record);
    ++count;
}

bool IsSampleName(const char* name) {
    return StartsWithUpper(name, "AUT") && StartsWithUpper(name + kExtensionAt, "JPG");
}

// Orders the two key halves as one unsigned 64-bit number, high half first.
struct TimeKeyLess {
    const PictureRecord* records;
    bool operator()(int a, int b) const {
        if (records[a].timeKeyHigh != records[b].timeKeyHigh) return records[a].timeKeyHigh < records[b].timeKeyHigh;
        return records[a].timeKeyLow < records[b].timeKeyLow;
    }
};

}  // namespace

void FormatRecordTime(char* text, int year, int month, int day, int hour, int minute, int second) {
    // Limits each part to two digits, so the text has 17 characters for any input: 1999 gives "99"
    // and a negative part "00".
    auto two = [](int v) { return static_cast<unsigned>(v < 0 ? 0 : v % 100); };
    snprintf(text, kDateTimeTextSize, "%02u/%02u/%02u %02u:%02u:%02u", two(year), two(month), two(day), two(hour),
             two(minute), two(second));
}

void SetRecordTime(PictureRecord* record, uint8_t sourceFlags) {
    // Two sources of time follow. A disk's first gallery or samples take it from the file itself;
    // otherwise timeKeyLow must already hold the seconds from the listing. Each early return
    // leaves the text empty.
    record->dateTime[0] = 0;
    if (StorageMode == kStorageLocal && (sourceFlags & kSourceFlagsSecond) == 0) {
        record->timeKeyHigh = 0;
        record->timeKeyLow = 0;
        char path[kPathSize + kPictureNameSize];
        // The precisions stop at the field sizes, so a field filled to its last byte is not read
        // past its end.
        snprintf(path, sizeof path, "%.*s%.*s", static_cast<int>(sizeof record->folder), record->folder,
                 static_cast<int>(sizeof record->pictureName), record->pictureName);
        FileHandle file = 0;
        if (FileOpen(path, FILE_MODE_READ, &file) == 0) {
            uint64_t local = 0;
            LocalTimeParts parts{};
            bool partsValid = false;
            if (LocalFileWriteTime(file, &local, &parts, &partsValid)) {
                record->timeKeyHigh = static_cast<uint32_t>(local >> 32);
                record->timeKeyLow = static_cast<uint32_t>(local);
                if (partsValid)
                    FormatRecordTime(record->dateTime, parts.year, parts.month, parts.day, parts.hour, parts.minute,
                                     parts.second);
            }
        }
        FileClose(file);
        return;
    }
    // Seconds since 1970 as a signed 32-bit time: a negative one cannot be broken down everywhere.
    const int32_t seconds = static_cast<int32_t>(record->timeKeyLow);
    // The low half is kept even for a time that cannot be shown; being compared as unsigned, it
    // sorts after the times that can.
    record->timeKeyHigh = 0;
    if (seconds < 0) return;
    const time_t value = seconds;
    struct tm parts{};
#ifdef _WIN32
    const struct tm* broken = gmtime(&value);
    if (broken == nullptr) return;
    parts = *broken;
#else
    if (gmtime_r(&value, &parts) == nullptr) return;
#endif
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 0 become year "01" and month "01".
    FormatRecordTime(record->dateTime, parts.tm_year % 100, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min, parts.tm_sec);
}

void SortPictureRecords(PictureRecord* records, int count) {
    if (count < 2) return;
    // order[r] is the record that belongs at position r; target[i] the position of record i.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps pictures with equal times in the order they were loaded.
    std::stable_sort(order.begin(), order.end(), TimeKeyLess{records});
    std::vector<int> target(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) target[static_cast<size_t>(order[static_cast<size_t>(r)])] = r;
    // Keys 30, 10, 20 give the targets 2, 0, 1. Swapping positions 0 and 2, then 0 and 1, yields
    // 10, 20, 30. Each swap puts at least one record in its final place, so the inner loop ends.
    for (int i = 0; i < count; ++i) {
        while (target[static_cast<size_t>(i)] != i) {
            const int t = target[static_cast<size_t>(i)];
            std::swap(records[i], records[t]);
            std::swap(target[static_cast<size_t>(i)], target[static_cast<size_t>(t)]);
        }
    }
}

const char* SoundMemoName(const PictureRecord& record, int i) {
    // The pointer returned below leads into the record's own block and is valid until the records
    // are released.
    if (record.soundNames == nullptr || i < 0 || i >= record.soundCount) return nullptr;
    return static_cast<const char*>(record.soundNames) + static_cast<size_t>(i) * kSoundNameSlot;
}

void ReleasePictureRecords(PictureRecord* records, int count) {
    if (records == nullptr) return;
    count = std::clamp(count, 0, kMaxPictures);
    for (int i = 0; i < count; ++i) {
        for (int r = 0; r < 4; ++r) free(records[i].thumbnails[r]);
        free(records[i].soundNames);
    }
    // Zeroing drops the freed pointers, so releasing the same records again frees nothing twice.
    memset(records, 0, sizeof(PictureRecord) * static_cast<size_t>(count));
}

void LoadGalleryRecords(PictureRecord* records, uint8_t sourceFlags, const GalleryTexts& texts, GalleryView* view) {
    *view = GalleryView{};
    view->CurrentPicture = -1;
    // CatalogRoot is used as text from here on, and this call extends it: by the gallery folder
    // for a camera and by a last backslash. It must be set anew before the next load.
    CatalogRoot[kCatalogRootSize - 1] = 0;
    const bool second = (sourceFlags & kSourceFlagsSecond) != 0;
    CopyText(view->CaptionText, sizeof view->CaptionText, texts.caption);
    if (StorageMode == kStorageLocal) {
        view->SourcePairFocus = 1;
        // Shows the first two characters of the root, such as "C:".
        snprintf(view->CaptionText, sizeof view->CaptionText, "%s - %.2s", texts.caption, CatalogRoot);
    } else {
        view->SourcePairFocus = 0;
        snprintf(view->CaptionText, sizeof view->CaptionText, "%s - %s", texts.caption, texts.camera);
        Append(CatalogRoot, sizeof CatalogRoot, second ? kSecondGalleryFolder : kFirstGalleryFolder);
    }

    auto* rootListing = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    auto* catalogListing = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    auto* scratch = static_cast<char*>(calloc(kSoundScratchSlots, kSoundNameSlot));
    Loader loader{records, 0, sourceFlags, second, catalogListing, scratch, StorageMode == kStorageLocal && !second};
    // Without all three buffers nothing is loaded, and the gallery comes out empty.
    if (rootListing != nullptr && catalogListing != nullptr && scratch != nullptr) {
        // The root is listed before its last backslash is added; the catalog paths built
        // afterwards need it.
        ListInto(CatalogRoot, rootListing);
        Append(CatalogRoot, sizeof CatalogRoot, "\\");
        for (int i = 0; i < kListingEntries && rootListing[i].inUse != 0 && !loader.Full(); ++i) {
            char name[kNameLength + 1];
            EntryName(rootListing[i], name);
            if (IsCatalogName(name)) {
                loader.LoadCatalog(rootListing[i], CatalogRoot);
            } else if (IsSampleName(name)) {
                snprintf(view->CaptionText, sizeof view->CaptionText, "%s - %s", texts.caption, texts.samples);
                loader.LoadSample(rootListing[i], rootListing, CatalogRoot);
            }
        }
    }
    FreeFolderTimes(loader.rootTimes);
    free(scratch);
    free(catalogListing);
    free(rootListing);

    view->PictureCount = loader.count;
    if (loader.count > 0) {
        SortPictureRecords(records, loader.count);
        // With 20 pictures in rows of three the last row is 19 / 3 = 6, so the top row is 4 and
        // picture 12 is selected. With 5 pictures the result would be -1 and is raised to 0.
        const int16_t top = static_cast<int16_t>(std::max(0, (loader.count - 1) / 3 - 2));
        view->TopRow = view->LastTopRow = top;
        view->SelFirst = view->SelAnchor = view->CurrentPicture = static_cast<int16_t>(top * 3);
        view->SelEnd = static_cast<int16_t>(view->SelFirst + 1);
        // Marked after sorting, because the index refers to the sorted order.
        records[view->CurrentPicture].selected = 1;
        view->FocusedButton = kGalleryFocus;
    } else {
        // Takes back the drive, camera or samples part of the caption when there is nothing to
        // show.
        CopyText(view->CaptionText, sizeof view->CaptionText, texts.caption);
    }
}
