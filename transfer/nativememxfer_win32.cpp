// DG_CONTROL / DAT_SETUPMEMXFER, DG_IMAGE / DAT_IMAGENATIVEXFER and DAT_IMAGEMEMXFER.
#include <cstring>

#include "transfer_win32.h"

namespace {

constexpr const char* kMemSection = "Setup Memory Transfer";

int32_t MemMin() { return ReadControlInt(kMemSection, "Min", 512); }
int32_t MemMax() { return ReadControlInt(kMemSection, "Max", 2048); }
int32_t MemPreferred() { return ReadControlInt(kMemSection, "Preferred", 1024); }

// The memory transfer's staged file and buffer limits, taken at the call that starts a transfer
// and kept until it ends: one open of the file and one reading of the limits per transfer.
struct MemXferSource {
    char path[kPathSize] = {};
    int32_t min = 0;
    int32_t max = 0;
    OpenBitmap bitmap;  // the staged file, or none when it could not be opened
};
MemXferSource XferSource;

// Makes XferSource the transfer's own: taken afresh when the transfer has delivered nothing yet,
// when the staged file is not open, or when the staged file is another one.
void TakeMemXferSource() {
    if (MemXferState.BytesDelivered != 0 && XferSource.bitmap.file != INVALID_HANDLE_VALUE &&
        std::strcmp(XferSource.path, StagedImagePath) == 0)
        return;
    CloseBitmapFile(&XferSource.bitmap);
    std::strcpy(XferSource.path, StagedImagePath);
    XferSource.min = MemMin();
    XferSource.max = MemMax();
    OpenBitmapFile(StagedImagePath, &XferSource.bitmap);
}

// The staged file's plan, or null when it could not be opened.
const DibPlan* StagedPlan() {
    return XferSource.bitmap.file != INVALID_HANDLE_VALUE ? &XferSource.bitmap.plan : nullptr;
}

// Rows the transfer in progress has not yet delivered, seen from the staged file.
bool RowsLeftUndelivered() {
    const DibPlan* plan = StagedPlan();
    if (plan == nullptr) return true;
    const BmpInfoHeader& h = plan->header;
    const uint32_t bytesPerRow = RowBytes(h.biBitCount, h.biWidth);
    return MemXferState.BytesDelivered / bytesPerRow < static_cast<uint32_t>(h.biHeight);
}

// The call that ends a transfer still fills the whole structure, so that an application
// trusting Rows and BytesPerRow there appends nothing: no rows, the picture's columns and row
// size, and the offsets just past its last row.
void DescribeEndOfImage(TW_IMAGEMEMXFER* xfer) {
    if (xfer == nullptr) return;
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = 0;
    xfer->Columns = 0;
    xfer->YOffset = 0;
    if (const DibPlan* plan = StagedPlan()) {
        const BmpInfoHeader& h = plan->header;
        xfer->BytesPerRow = RowBytes(h.biBitCount, h.biWidth);
        xfer->Columns = static_cast<TW_UINT32>(h.biWidth);
        xfer->YOffset = static_cast<TW_UINT32>(h.biHeight);
    }
    xfer->Rows = 0;
    xfer->XOffset = 0;
    xfer->BytesWritten = 0;
}

// The call past the limit: a transfer that has delivered every row ends as done;
// one that would drop rows is aborted and reported as failed.
TW_UINT16 EndAtCallLimit(TW_IMAGEMEMXFER* xfer) {
    const bool dropped = RowsLeftUndelivered();
    if (xfer != nullptr) xfer->BytesWritten = 0;
    if (!dropped) {
        DescribeEndOfImage(xfer);
        EndMemXfer();
        WriteSourceLog("XferDone returned\n");
        return TWRC_XFERDONE;
    }
    EndMemXfer();
    ShowSourceMessage("The source aborts a memory transfer", "Sample Source");
    ConditionCode = TWCC_OPERATIONERROR;
    return TWRC_FAILURE;
}

// The memory of a strip: TheMem as a pointer, or locked when the flags say it is a handle;
// null for a null pointer, a handle that does not lock, or a block shorter than Length.
struct StripBuffer {
    HGLOBAL handle = nullptr;
    uint8_t* bytes = nullptr;
    explicit StripBuffer(const TW_MEMORY& memory) {
        if (memory.TheMem == nullptr) return;
        if (!(memory.Flags & TWMF_HANDLE)) {
            bytes = static_cast<uint8_t*>(memory.TheMem);
            return;
        }
        handle = static_cast<HGLOBAL>(memory.TheMem);
        if (GlobalSize(handle) < memory.Length) {
            handle = nullptr;
            return;
        }
        bytes = static_cast<uint8_t*>(GlobalLock(handle));
        if (bytes == nullptr) handle = nullptr;
    }
    ~StripBuffer() {
        if (handle != nullptr) GlobalUnlock(handle);
    }
    StripBuffer(const StripBuffer&) = delete;
    StripBuffer& operator=(const StripBuffer&) = delete;
};

// Reads the strip's rows in file order into the buffer; bytes past the pixel data stay zero.
void ReadStripRows(const OpenBitmap& bitmap, const MemStrip& strip, uint32_t bytesPerRow, uint8_t* buffer) {
    const uint64_t start = uint64_t{strip.firstFileRow} * bytesPerRow;
    const uint64_t wanted = strip.BytesWritten;
    const uint64_t pixelBytes = bitmap.plan.header.biSizeImage;
    uint64_t available = start >= pixelBytes ? 0 : pixelBytes - start;
    if (available > wanted) available = wanted;
    uint32_t got = 0;
    if (available > 0)
        got = ReadFileAt(bitmap.file, bitmap.plan.bitsOffset + start, buffer, static_cast<uint32_t>(available));
    std::memset(buffer + got, 0, static_cast<size_t>(wanted - got));
}

}  // namespace

// DG_CONTROL / DAT_SETUPMEMXFER / MSG_GET
TW_UINT16 HandleSetupMemXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    auto* setup = static_cast<TW_SETUPMEMXFER*>(record->pData);
    if (setup == nullptr) return FailNullData();
    setup->MinBufSize = static_cast<TW_UINT32>(MemMin());
    setup->MaxBufSize = static_cast<TW_UINT32>(MemMax());
    setup->Preferred = static_cast<TW_UINT32>(MemPreferred());
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET
TW_UINT16 HandleImageNativeXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    auto* handle = static_cast<TW_HANDLE*>(record->pData);
    if (handle == nullptr) return FailNullData();
    TW_HANDLE dib = LoadDIBFile(StagedImagePath);
    if (dib == nullptr) {
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    *handle = dib;
    return TWRC_XFERDONE;
}

// DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET, in state 600
TW_UINT16 HandleImageMemXfer(TripletRecord* record) {
    auto* xfer = static_cast<TW_IMAGEMEMXFER*>(record->pData);
    WriteSourceLog("MemXfer Start\n");
    TakeMemXferSource();
    if (MemXferState.Done) {
        DescribeEndOfImage(xfer);
        EndMemXfer();
        WriteSourceLog("XferDone returned\n");
        return TWRC_XFERDONE;
    }
    if (++MemXferState.CallCount > kMemXferCallLimit) return EndAtCallLimit(xfer);
    if (record->MSG != MSG_GET) return FailTriplet(TripletReport(DG_IMAGE, DAT_IMAGEMEMXFER), TWCC_BADPROTOCOL);
    if (xfer == nullptr) return FailNullData();
    WriteSourceLog("MSG_GET\n");

    const int64_t length = xfer->Memory.Length;
    if (XferSource.min > length || XferSource.max < length) {
        ConditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    // The application's buffer: a pointer, or a handle that must lock to a block of that length.
    StripBuffer target(xfer->Memory);
    if (target.bytes == nullptr) return FailNullData();

    const DibPlan* plan = StagedPlan();
    if (plan == nullptr) {
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    WriteSourceLog("Incremented pointer\n");
    const BmpInfoHeader& h = plan->header;
    const uint32_t bytesPerRow = RowBytes(h.biBitCount, h.biWidth);
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = bytesPerRow;
    if (bytesPerRow > xfer->Memory.Length) {
        ShowSourceMessage("Buffer is too small for strip transfers", nullptr);
        ConditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    xfer->Columns = static_cast<TW_UINT32>(h.biWidth);
    xfer->XOffset = 0;
    WriteSourceLog("Set structure\n");

    MemStrip strip = NextMemStrip(MemXferState, static_cast<uint32_t>(h.biHeight), bytesPerRow, xfer->Memory.Length);
    xfer->YOffset = strip.YOffset;
    xfer->Rows = strip.Rows;
    xfer->BytesWritten = strip.BytesWritten;
    uint8_t* buffer = target.bytes;
    ReadStripRows(XferSource.bitmap, strip, bytesPerRow, buffer);
    ArrangeStrip(buffer, strip.Rows, bytesPerRow, xfer->Columns, h.biBitCount);
    WriteSourceLog("Copied memory\n");
    WriteSourceLog("Mem Success\n");
    return TWRC_SUCCESS;
}

void EndMemXfer() {
    ResetMemXferState();
    CloseBitmapFile(&XferSource.bitmap);
}
