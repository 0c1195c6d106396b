// Module-level state of image transfer.
#include "transfer.h"

// Holds the state the transfer triplets share, starting with no staged path, no rows delivered and
// BMP as the file format.
char StagedImagePath[kPathSize]{};
MemXferRecord MemXferState{false, 0, 0};
char FileXferTarget[kFileXferTargetSize] = "c:\\twain.bmp";

void ResetMemXferState() { MemXferState = MemXferRecord{false, 0, 0}; }
TW_UINT16 FileXferFormat = TWFF_BMP;
StagedOriginRecord StagedOrigin{};
StagedFileWriterCall StagedFileWriter = nullptr;
