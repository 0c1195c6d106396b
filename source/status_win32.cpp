// DG_CONTROL / DAT_STATUS and the error report.
#include <cstring>

#include "frame_win32.h"

void ShowConditionError(const char* prefix, TW_UINT16 code) {
    std::string text = ConditionMessage(prefix, code);
    if (QuietForTwain2(text.c_str())) return;
    // An application window that has gone since MSG_ENABLEDS would keep the box from showing.
    HWND owner = IsWindow(AppParentWindow) ? AppParentWindow : nullptr;
    SourceMessageBox(owner, text.c_str(), "Sample Source Error", MB_OK);
}

TW_UINT16 FailTriplet(const char* prefix, TW_UINT16 code) {
    ConditionCode = code;
    ShowConditionError(prefix, code);
    return TWRC_FAILURE;
}

// DG_CONTROL / DAT_STATUS / MSG_GET
TW_UINT16 HandleStatus(TripletRecord* record) {
    if (record->MSG != MSG_GET)
        return FailTriplet("General failure in response to DAT_STATUS.  ", TWCC_BADPROTOCOL);
    if (record->pData == nullptr) return FailNullData();
    auto* status = static_cast<TW_STATUS*>(record->pData);
    status->ConditionCode = ConditionCode;
    status->Reserved = 0;
    ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

// DG_CONTROL / DAT_STATUSUTF8 / MSG_GET: the text of a status the application got, as UTF-8 in the
// manager's memory (else moveable global memory).
TW_UINT16 HandleStatusUtf8(TripletRecord* record) {
    if (record->MSG != MSG_GET)
        return FailTriplet("General failure in response to DAT_STATUSUTF8.  ", TWCC_BADPROTOCOL);
    auto* status = static_cast<TW_STATUSUTF8*>(record->pData);
    if (status == nullptr) return FailNullData();
    const char* text = ConditionText(status->Status.ConditionCode);
    const TW_UINT32 size = static_cast<TW_UINT32>(std::strlen(text) + 1);
    TW_HANDLE block = AllocateHandOver(size);
    void* at = block != nullptr ? LockHandOver(block) : nullptr;
    if (at == nullptr) {
        if (block != nullptr) FreeHandOver(block);
        ConditionCode = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }
    std::memcpy(at, text, size);
    UnlockHandOver(block);
    status->Size = size;
    status->UTF8string = block;
    return TWRC_SUCCESS;
}
