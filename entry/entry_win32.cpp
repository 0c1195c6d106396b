// DS_Entry: the caller check, event routing and the two dispatch tables.
#include <cstring>

#include "frame_win32.h"
#include "handlers_win32.h"

namespace {

const DispatchEntry ControlDispatchTable[] = {
    {DAT_IDENTITY, HandleIdentity},
    {DAT_USERINTERFACE, HandleUserInterface},
    {DAT_CAPABILITY, HandleCapability},
    {DAT_STATUS, HandleStatus},
    {DAT_STATUSUTF8, HandleStatusUtf8},
    {DAT_PENDINGXFERS, HandlePendingXfers},
    {DAT_SETUPMEMXFER, HandleSetupMemXfer},
    {DAT_SETUPFILEXFER, HandleSetupFileXfer},
    {DAT_XFERGROUP, HandleXferGroup},
    {DAT_ENTRYPOINT, HandleEntryPoint},
    {0, nullptr},
};

const DispatchEntry ImageDispatchTable[] = {
    {DAT_IMAGEINFO, HandleImageInfo},
    {DAT_IMAGELAYOUT, HandleImageLayout},
    {DAT_IMAGEMEMXFER, HandleImageMemXfer},
    {DAT_IMAGENATIVEXFER, HandleImageNativeXfer},
    {DAT_IMAGEFILEXFER, HandleImageFileXfer},
    {DAT_PALETTE8, HandlePalette8},
    {DAT_GRAYRESPONSE, HandleGrayResponse},
    {DAT_RGBRESPONSE, HandleRgbResponse},
    {DAT_CIECOLOR, HandleCieColor},
    {DAT_JPEGCOMPRESSION, HandleJpegCompression},
    {0, nullptr},
};

// Hands an application message to the source's window. A missing TW_EVENT or
// message is not ours and is left to the application.
TW_UINT16 ProcessEvent(TW_MEMREF pData) {
    WriteSourceLog(kLogProcessEvent);
    auto* event = static_cast<TW_EVENT*>(pData);
    MSG* message = event != nullptr ? static_cast<MSG*>(event->pEvent) : nullptr;
    if (SourceDialog != nullptr && message != nullptr && IsDialogMessageA(SourceDialog, message)) {
        WriteSourceLog(kLogDialogEvent);
        event->TWMessage = MSG_NULL;
        return TWRC_DSEVENT;
    }
    WriteSourceLog(kLogNotDsEvent);
    return TWRC_NOTDSEVENT;
}

// DG_CONTROL / DAT_IDENTITY / MSG_GET from a caller other than the application that opened the
// source: the Source Manager listing the sources for another application of the process (with
// that application's identity, or none). The identity is answered; everything else from such a
// caller is refused, and the opening application's pending condition stays either way.
TW_UINT16 AnswerIdentityQuery(TW_MEMREF pData) {
    if (pData == nullptr) return TWRC_FAILURE;
    std::memcpy(pData, &SourceIdentity, sizeof(TW_IDENTITY));
    return TWRC_SUCCESS;
}

// Applies the state table to a triplet before its handler runs: a triplet in a state that does
// not accept it fails with TWCC_SEQERROR and the table's error report (none where the table gives
// none); a message the table does not name is the handler's to refuse.
TW_UINT16 Dispatch(TripletRecord* record, const DispatchEntry* table) {
    const char* report = nullptr;
    if (CheckTripletState(record->DG, record->DAT, record->MSG, SourceState, &report, ApplicationIsTwain2()) ==
        TripletCheck::WrongState) {
        ConditionCode = TWCC_SEQERROR;
        if (report != nullptr) ShowConditionError(report, TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    return DispatchTriplet(record, table, record->DAT);
}

}  // namespace

// DG_ANY / DAT_ANY / MSG_ANY: every call from the Source Manager.
extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                    TW_MEMREF pData) {
    if (AppIdentity.Id != 0 && (pOrigin == nullptr || pOrigin->Id != AppIdentity.Id)) {
        if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET) return AnswerIdentityQuery(pData);
        return TWRC_FAILURE;
    }

    // An event comes only as DAT_EVENT: MSG_PROCESSEVENT with another data type is refused below
    // without reading its data as a TW_EVENT.
    if (DG == DG_CONTROL && DAT == DAT_EVENT && MSG == MSG_PROCESSEVENT) return ProcessEvent(pData);

    if (!(DG == DG_CONTROL && (DAT == DAT_STATUS || DAT == DAT_STATUSUTF8))) ConditionCode = TWCC_SUCCESS;

    if (IsUnsupportedTwain2Triplet(DG, DAT, MSG)) {
        ConditionCode = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }

    // The log goes at every MSG_OPENDS, whether or not the open succeeds.
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS) DeleteSourceLog();

    TripletRecord record{pOrigin, DG, DAT, MSG, pData};
    if (DG == DG_CONTROL) return Dispatch(&record, ControlDispatchTable);
    if (DG == DG_IMAGE) return Dispatch(&record, ImageDispatchTable);
    ConditionCode = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
}
