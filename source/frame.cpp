// Process-wide state of the frame, the dispatch walk, the edition table and the paths.
#include <cstring>

#include "editions_table.h"
#include "source.h"

// Keeps the state that the entry point and the handlers share, with helpers that make no Win32
// calls. A triplet is matched by DAT against a table, and the handler's return code goes back
// unchanged. The product name selects the edition, and the Windows directory and folder name give
// two bounded paths.
int32_t SourceState = kStateClosed;
TW_UINT16 ConditionCode = TWCC_SUCCESS;
TW_IDENTITY AppIdentity{};
TW_IDENTITY SourceIdentity{};
uint32_t EditionModelCode = 0;
bool DualGalleryFlag = false;
char SourceFolder[kPathSize]{};
char SourceBasePath[kPathSize]{};

TW_UINT16 DispatchTriplet(TripletRecord* record, const DispatchEntry* table, TW_UINT16 DAT) {
    // The walk ends at the null handler, not at DAT 0, so a table without that last entry would be
    // read past its end.
    for (const DispatchEntry* entry = table; entry->handler != nullptr; ++entry) {
        if (entry->DAT == DAT) return entry->handler(record);
    }
    ConditionCode = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
}

Edition EditionForProductName(const char* productName) {
    for (const EditionRow& row : kEditionTable) {
        if (std::strcmp(productName, row.productName) == 0) return {row.modelCode, row.dualGallery};
    }
    return {kEditionTable[0].modelCode, kEditionTable[0].dualGallery};
}

namespace {
// Appends text to a buffer of kPathSize characters, cutting what does not fit.
void AppendCut(char* buffer, const char* text) {
    size_t used = std::strlen(buffer);
    // One byte stays reserved for the terminator: with 250 characters used, room is 9, and a text
    // of 12 loses its last 3.
    size_t room = kPathSize - 1 - used;
    size_t n = std::strlen(text);
    if (n > room) n = room;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
}
}  // namespace

void BuildSourcePaths(const char* windowsDir, const char* folderName, char* folder, char* basePath) {
    std::memset(folder, 0, kPathSize);
    std::memset(basePath, 0, kPathSize);
    AppendCut(folder, windowsDir);
    AppendCut(folder, "\\TWAIN_32");
    AppendCut(folder, folderName);
    // The folder name goes in twice: C:\WINDOWS and \LMT_32 give the folder
    // C:\WINDOWS\TWAIN_32\LMT_32 and the base path C:\WINDOWS\TWAIN_32\LMT_32\LMT_32.
    AppendCut(basePath, folder);
    AppendCut(basePath, folderName);
}
