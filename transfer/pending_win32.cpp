// DG_CONTROL / DAT_PENDINGXFERS, DG_IMAGE / DAT_IMAGEINFO and DAT_IMAGELAYOUT.
#include "transfer_win32.h"

namespace {

constexpr const char* kPendingPrefix = "General failure in response to DAT_PENDINGXFER.  ";
constexpr const char* kLayoutPrefix = "General failure in response to DAT_IMAGELAYOUT.  ";

}  // namespace

// DG_CONTROL / DAT_PENDINGXFERS / MSG_GET, MSG_ENDXFER, MSG_RESET
TW_UINT16 HandlePendingXfers(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, kPendingPrefix, &result)) return result;
    auto* pending = static_cast<TW_PENDINGXFERS*>(record->pData);
    if (pending == nullptr) return FailNullData();
    if (record->MSG == MSG_GET) {
        pending->Count = static_cast<TW_UINT16>(ReadControlInt("ADF", "PendingImages", 0));
        return TWRC_SUCCESS;
    }
    CloseMemXferFile();
    SourceState = kStateEnabled;
    pending->Count = 0;
    WriteControlText("ADF", "PendingImages", "0");
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_IMAGEINFO / MSG_GET
TW_UINT16 HandleImageInfo(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, "General failure in transfer.  ", &result)) return result;
    auto* info = static_cast<TW_IMAGEINFO*>(record->pData);
    if (info == nullptr) return FailNullData();

    HANDLE file = CreateFileA(StagedImagePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FailTriplet("General failure in transfer file open.  ", TWCC_OPERATIONERROR);
    uint8_t head[kFileHeaderSize + kInfoHeaderSize] = {};
    uint32_t got = ReadFileAt(file, 0, head, sizeof head);
    CloseHandle(file);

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
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET
TW_UINT16 HandleImageLayout(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, kLayoutPrefix, &result)) return result;
    if (record->MSG == MSG_SET || record->MSG == MSG_RESET) return TWRC_SUCCESS;
    auto* layout = static_cast<TW_IMAGELAYOUT*>(record->pData);
    if (layout == nullptr) return FailNullData();
    FillImageLayout(layout);
    return TWRC_SUCCESS;
}
