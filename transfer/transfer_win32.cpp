// The transfer triplets. Each answers by the state rules and refuses the rest
// as unsupported until the staged image and the settings files exist.
#include "../source/frame_win32.h"

// DG_CONTROL / DAT_PENDINGXFERS
TW_UINT16 HandlePendingXfers(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_PENDINGXFER.  ");
}

// DG_CONTROL / DAT_SETUPMEMXFER
TW_UINT16 HandleSetupMemXfer(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_SETUPMEMXFER, not supported.  ");
}

// DG_CONTROL / DAT_SETUPFILEXFER
TW_UINT16 HandleSetupFileXfer(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_SETUPFILEXFER, not supported.  ");
}

// DG_CONTROL / DAT_XFERGROUP
TW_UINT16 HandleXferGroup(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_XFERGROUP, not supported.  ");
}

// DG_IMAGE / DAT_IMAGEINFO
TW_UINT16 HandleImageInfo(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in transfer.  ");
}

// DG_IMAGE / DAT_IMAGELAYOUT
TW_UINT16 HandleImageLayout(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_IMAGELAYOUT.  ");
}

// DG_IMAGE / DAT_IMAGEMEMXFER
TW_UINT16 HandleImageMemXfer(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_IMAGEMEMXFER.  ");
}

// DG_IMAGE / DAT_IMAGENATIVEXFER
TW_UINT16 HandleImageNativeXfer(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_IMAGENATIVEXFER.  ");
}

// DG_IMAGE / DAT_IMAGEFILEXFER
TW_UINT16 HandleImageFileXfer(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_IMAGEFILEXFER.  ");
}

// DG_IMAGE / DAT_PALETTE8
TW_UINT16 HandlePalette8(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_PALETTE8.  ");
}

// DG_IMAGE / DAT_GRAYRESPONSE
TW_UINT16 HandleGrayResponse(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_GRAYRESPONSE.  ");
}

// DG_IMAGE / DAT_RGBRESPONSE
TW_UINT16 HandleRgbResponse(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_RGBRESPONSE.  ");
}

// DG_IMAGE / DAT_CIECOLOR
TW_UINT16 HandleCieColor(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_CIECOLOR.  ");
}

// DG_IMAGE / DAT_JPEGCOMPRESSION
TW_UINT16 HandleJpegCompression(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_JPEGCOMPRESSION.  ");
}
