// Galleries: the folder layout of picture catalogs, their names and numbers, the catalog
// files of the second gallery, the image sources on the drives, and the picture record.
#pragma once

#include <cstdint>

#include "../camera/files.h"
#include "../source/source.h"

// The catalog root is set from the source paths of a gallery scan.
static_assert(kCatalogRootSize == kPathSize);

// Gallery folders and the samples folder below SourceFolder.
inline constexpr const char* kFirstGalleryFolder = "\\RI97";
inline constexpr const char* kSecondGalleryFolder = "\\SNAPWEL";
inline constexpr const char* kSamplesFolder = "\\SAMPLES";

// A catalog holds the pictures numbered from its base to base + 49.
constexpr int kPicturesPerCatalog = 50;
constexpr int kPictureNumberModulus = 100000;

#include "picture_record.h"

// Writes exactly five characters, the digits of `value` modulo 100000 with leading zeros, and a
// terminating zero; a first digit 0 is written "_". `buffer` holds 6 characters.
void FormatNumber5(char* buffer, int32_t value);

// The catalog number of a catalog folder name ("CTG" and five characters): characters 4 to 8 as
// a decimal number, a leading "_" read as 0; reading stops at the first character that is no digit.
int32_t CatalogNumber(const char* name);
// The first picture number of catalog `catalogNumber`.
int32_t CatalogBase(int32_t catalogNumber);
// True for a listing name that starts with CTG in any case.
bool IsCatalogName(const char* name);

// Index of the first entry before the end marker whose name matches the 12-character `name`:
// exact (loose 0) compares prefix, number and extension; loose (1) number and extension, and when
// nothing matches a wanted "JPG" is changed to "CRW" in `name` and searched again. -1 if none.
int FindListingEntry(const ListingEntry* listing, char* name, int loose);

// Fills `entries` (kListingSlots, zero-filled by the caller) from a catalog file's bytes: one entry
// per table entry whose file `folder` lists, in the file's order, at most kListingEntries. The table
// and its entries are read only as far as `size` reaches.
void ParseCatalogFile(const uint8_t* data, uint32_t size, const ListingEntry* folder, ListingEntry* entries);

// Reads the catalog file of `catalogFolder` (the folder's path; the file is the folder's name and
// ".CTG" inside it) through the file operations. A catalog that cannot be read gives no entries.
void ReadCatalogFile(const char* catalogFolder, ListingEntry* entries);

// Image sources: what the source scan needs from the platform.
struct SourceProbe {
    bool (*folderExists)(const char* path);
    bool (*drivePresent)(char letter);
};

constexpr int kSourceListSize = 36;
constexpr uint8_t kSourceFlagsProbed = 0x80;
constexpr uint8_t kSourceFlagsBoth = 0x40;
constexpr uint8_t kSourceFlagsSecond = 0x01;

// SourceFlags from the galleries on drives C to Z and the samples folder.
uint8_t ProbeGalleriesWith(const SourceProbe& probe, const char* samplesFolder);
// Fills `sourceList` and `samplesIndex` and sets `catalogRoot` to the first source; returns the count.
int ScanSourcesWith(const SourceProbe& probe, uint8_t sourceFlags, const char* samplesFolder,
                    char (*sourceList)[kPathSize], int16_t* samplesIndex, char* catalogRoot);

// The same on this machine: drive letters by GetDriveTypeA, folders by a find-first search, the
// samples folder below SourceFolder; ScanSources sets CatalogRoot.
uint8_t ProbeGalleries();
// True when `folder` (with or without its last backslash) is the installed samples folder.
bool IsSamplesFolder(const char* folder);
// True when two folder paths name the same folder: compared without regard to case or to a last
// backslash.
bool SameFolder(const char* a, const char* b);
int ScanSources(uint8_t sourceFlags, char (*sourceList)[kPathSize], int16_t* samplesIndex);

// A camera is accepted only when the model code of its greeting is the edition's.
inline bool CameraModelAccepted(uint32_t cameraModelCode, uint32_t editionModelCode) {
    return cameraModelCode == editionModelCode;
}

// CatalogRoot of a camera source before gallery loading appends the gallery folder: the storage
// root without its last character.
void CameraCatalogRoot(const char* storageRoot, char* catalogRoot);
