// DG_CONTROL / DAT_PENDINGXFERS, DG_IMAGE / DAT_IMAGEINFO and DAT_IMAGELAYOUT.
#include "transfer_win32.h"

namespace {

// The staged file's first bytes: the bytes read, 0 when it cannot be opened.
uint32_t ReadStagedHead(uint8_t (&head)[kFileHeaderSize + kInfoHeaderSize], bool* opened) {
    HANDLE file = CreateFileA(StagedImagePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    *opened = file != INVALID_HANDLE_VALUE;
    if (!*opened) return 0;
    const uint32_t got = ReadFileAt(file, 0, head, sizeof head);
    CloseHandle(file);
    return got;
}

// Whether the image is described as the file a file transfer will write: a JPEG or TIFF file is
// set up and the application has chosen the file transfer. Otherwise the native and memory
// transfers' bitmap is what the application receives.
bool DescribesTheFile() {
    return FileXferFormat != TWFF_BMP && CurrentCapabilityValue("ICAP_XFERMECH", TWSX_NATIVE) == TWSX_FILE;
}

}  // namespace

// DG_CONTROL / DAT_PENDINGXFERS / MSG_GET, MSG_ENDXFER, MSG_RESET
TW_UINT16 HandlePendingXfers(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    auto* pending = static_cast<TW_PENDINGXFERS*>(record->pData);
    if (pending == nullptr) return FailNullData();
    if (record->MSG == MSG_GET) {
        pending->Count = static_cast<TW_UINT16>(ReadControlInt("ADF", "PendingImages", 0));
        return TWRC_SUCCESS;
    }
    EndMemXfer();
    SourceState = kStateEnabled;
    pending->Count = 0;
    WriteControlText("ADF", "PendingImages", "0");
    NotifyXferEnded();
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_IMAGEINFO / MSG_GET: the staged bitmap, as the transfer chosen will deliver it
TW_UINT16 HandleImageInfo(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    auto* info = static_cast<TW_IMAGEINFO*>(record->pData);
    if (info == nullptr) return FailNullData();

    uint8_t head[kFileHeaderSize + kInfoHeaderSize] = {};
    bool opened = false;
    const uint32_t got = ReadStagedHead(head, &opened);
    if (!opened) return FailTriplet("General failure in transfer file open.  ", TWCC_OPERATIONERROR);

    BmpInfoHeader header{};
    switch (CheckStagedHeaders(head, got, &header)) {
        case StagedCheck::ShortFileHeader:
            return FailTriplet("General failure in transfer reading file header.  ", TWCC_BUMMER);
        case StagedCheck::WrongType:
            return FailTriplet("General failure in transfer file is wrong type.  ", TWCC_BADVALUE);
        case StagedCheck::ShortInfoHeader:
            return FailTriplet("General failure in transfer reading file info header.  ", TWCC_BUMMER);
        case StagedCheck::BadInfoHeader:
            return FailTriplet("General failure in transfer bad info header info.  ", TWCC_BADVALUE);
        case StagedCheck::Ok: break;
    }
    FillImageInfo(header, info);
    if (DescribesTheFile()) DescribeWrittenFile(FileXferFormat, StagedOrigin, info);
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET
TW_UINT16 HandleImageLayout(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    if (record->MSG == MSG_SET || record->MSG == MSG_RESET) return TWRC_SUCCESS;
    auto* layout = static_cast<TW_IMAGELAYOUT*>(record->pData);
    if (layout == nullptr) return FailNullData();
    // Once a JPEG or TIFF file transfer is set up and chosen, a staged picture is described as it
    // will be written; otherwise the fixed layout.
    if (SourceState == kStateXferReady && DescribesTheFile()) {
        uint8_t head[kFileHeaderSize + kInfoHeaderSize] = {};
        bool opened = false;
        BmpInfoHeader header{};
        if (CheckStagedHeaders(head, ReadStagedHead(head, &opened), &header) == StagedCheck::Ok) {
            FillPictureLayout(header, layout);
            return TWRC_SUCCESS;
        }
    }
    FillImageLayout(layout);
    return TWRC_SUCCESS;
}
