// DG_CONTROL / DAT_XFERGROUP and the DG_IMAGE palette, response, CIE colour and JPEG triplets.
#include <cstdio>
#include <vector>

#include "transfer_win32.h"

namespace {

constexpr int kResponseElements = 16;

// The sixteen elements of a response curve into a section of the source control file.
TW_UINT16 RecordResponse(const TripletRecord* record, const char* section) {
    const auto* elements = static_cast<const TW_ELEMENT8*>(record->pData);
    if (elements == nullptr) return FailNullData();
    for (int i = 0; i < kResponseElements; ++i) {
        char key[32];
        char value[48];
        std::snprintf(key, sizeof key, "Response[%d]", i);
        std::snprintf(value, sizeof value, "{%d,%d,%d}", elements[i].Channel1, elements[i].Channel2,
                      elements[i].Channel3);
        WriteControlText(section, key, value);
    }
    return TWRC_SUCCESS;
}

}  // namespace

// DG_CONTROL / DAT_XFERGROUP / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET
TW_UINT16 HandleXferGroup(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    if (record->MSG == MSG_SET) return TWRC_SUCCESS;
    auto* group = static_cast<TW_UINT32*>(record->pData);
    if (group == nullptr) return FailNullData();
    *group = DG_IMAGE;
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_PALETTE8 / MSG_GET, MSG_GETDEFAULT, MSG_SET, MSG_RESET
TW_UINT16 HandlePalette8(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    if (record->MSG != MSG_GET) return TWRC_SUCCESS;
    auto* palette = static_cast<TW_PALETTE8*>(record->pData);
    if (palette == nullptr) return FailNullData();
    OpenBitmap bitmap;
    if (!OpenBitmapFile(StagedImagePath, &bitmap)) {
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    std::vector<uint8_t> table(size_t{4} * bitmap.plan.colourCount + 4);
    ReadColourTable(bitmap, table.data());
    CloseBitmapFile(&bitmap);
    FillPalette8(table.data(), bitmap.plan.header.biClrUsed, palette);
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_GRAYRESPONSE, any MSG
TW_UINT16 HandleGrayResponse(TripletRecord* record) { return RecordResponse(record, "GrayResponse"); }

// DG_IMAGE / DAT_RGBRESPONSE, any MSG
TW_UINT16 HandleRgbResponse(TripletRecord* record) { return RecordResponse(record, "RGBResponse"); }

// DG_IMAGE / DAT_CIECOLOR, any MSG
TW_UINT16 HandleCieColor(TripletRecord* record) {
    auto* color = static_cast<TW_CIECOLOR*>(record->pData);
    if (color == nullptr) return FailNullData();
    FillCieColor(color);
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_JPEGCOMPRESSION, any MSG: accepted and ignored
TW_UINT16 HandleJpegCompression(TripletRecord*) { return TWRC_SUCCESS; }
