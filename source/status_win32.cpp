// DG_CONTROL / DAT_STATUS and the error report.
#include "frame_win32.h"

void ShowConditionError(const char* prefix, TW_UINT16 code) {
    std::string text = ConditionMessage(prefix, code);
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
