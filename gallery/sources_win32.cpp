/*
 * Connects the portable gallery search to the real machine, testing folders with a find-first call
 * and drives by their Win32 type. Each entry point builds the samples path anew from SourceFolder,
 * and a scan overwrites the global CatalogRoot.
 */
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "../source/source.h"
#include "gallery.h"

namespace {

// A folder exists when a find-first search on its path finds an entry.
bool FolderExists(const char* path) {
    _finddata_t found;
    const intptr_t search = _findfirst(path, &found);
    if (search == -1) return false;
    // Only a search that succeeded holds a handle, so the failure path above has nothing to close.
    _findclose(search);
    return true;
}

bool DrivePresent(char letter) {
    const char root[3] = {letter, ':', 0};
    return GetDriveTypeA(root) != DRIVE_UNKNOWN;
}

constexpr SourceProbe kMachineProbe{FolderExists, DrivePresent};

// The two parts are joined without a separator, so a backslash between them must come from one of
// the parts.
void SamplesPath(char* path) { snprintf(path, kPathSize, "%s%s", SourceFolder, kSamplesFolder); }

}  // namespace

uint8_t ProbeGalleries() {
    char samples[kPathSize];
    SamplesPath(samples);
    return ProbeGalleriesWith(kMachineProbe, samples);
}

bool IsSamplesFolder(const char* folder) {
    char samples[kPathSize];
    SamplesPath(samples);
    return SameFolder(folder, samples);
}

int ScanSources(uint8_t sourceFlags, char (*sourceList)[kPathSize], int16_t* samplesIndex) {
    char samples[kPathSize];
    SamplesPath(samples);
    return ScanSourcesWith(kMachineProbe, sourceFlags, samples, sourceList, samplesIndex, CatalogRoot);
}
