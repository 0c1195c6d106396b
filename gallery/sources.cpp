/*
 * Searches drives C to Z for gallery folders, asking the machine only through the two functions of
 * a SourceProbe. One pass reduces what exists to flag bits; the scan takes such flags, lists the
 * folders of the one gallery kind they select and copies the first place of the list into the
 * catalog root. A drive that is not present is skipped before its folders are tried.
 */
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gallery.h"

namespace {

constexpr char kFirstDrive = 'C';
constexpr char kLastDrive = 'Z';

void DriveFolder(char letter, const char* folder, char* path) {
    snprintf(path, kPathSize, "%c:%s", letter, folder);
}

void CopyPath(char* to, const char* from) {
    snprintf(to, kPathSize, "%s", from);
}

}  // namespace

uint8_t ProbeGalleriesWith(const SourceProbe& probe, const char* samplesFolder) {
    // The samples folder counts as a first gallery, so samples plus one second gallery on a drive
    // already give kSourceFlagsBoth.
    int first = probe.folderExists(samplesFolder) ? 1 : 0;
    int second = 0;
    char path[kPathSize];
    for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
        if (!probe.drivePresent(letter)) continue;
        DriveFolder(letter, kFirstGalleryFolder, path);
        if (probe.folderExists(path)) ++first;
        DriveFolder(letter, kSecondGalleryFolder, path);
        if (probe.folderExists(path)) ++second;
    }
    // Finding nothing ends with the same flags as finding first galleries alone: just
    // kSourceFlagsProbed.
    uint8_t flags = kSourceFlagsProbed;
    if (first != 0 && second != 0) return flags | kSourceFlagsBoth;
    if (second != 0) flags |= kSourceFlagsSecond;
    return flags;
}

bool SameFolder(const char* a, const char* b) {
    size_t lengthA = strlen(a), lengthB = strlen(b);
    while (lengthA > 0 && a[lengthA - 1] == '\\') --lengthA;
    while (lengthB > 0 && b[lengthB - 1] == '\\') --lengthB;
    if (lengthA != lengthB) return false;
    for (size_t i = 0; i < lengthA; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The list needs 25 places: one for each of the 24 letters and one for the samples folder.
int ScanSourcesWith(const SourceProbe& probe, uint8_t sourceFlags, const char* samplesFolder,
                    char (*sourceList)[kPathSize], int16_t* samplesIndex, char* catalogRoot) {
    const bool second = (sourceFlags & kSourceFlagsSecond) != 0;
    int n = 0;
    // Each candidate is written into the next free place before it is tried, so that with no
    // source found the first place names the last path tried.
    for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
        if (!probe.drivePresent(letter)) continue;
        DriveFolder(letter, second ? kSecondGalleryFolder : kFirstGalleryFolder, sourceList[n]);
        if (probe.folderExists(sourceList[n])) ++n;
    }
    *samplesIndex = -1;
    if (!second) {
        CopyPath(sourceList[n], samplesFolder);
        if (probe.folderExists(sourceList[n])) {
            *samplesIndex = static_cast<int16_t>(n);
            ++n;
        }
    }
    CopyPath(catalogRoot, sourceList[0]);
    return n;
}
