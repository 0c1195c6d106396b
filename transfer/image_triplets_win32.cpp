// DG_CONTROL / DAT_XFERGROUP and the DG_IMAGE palette, response, CIE colour and JPEG triplets.
#include <cstdio>
#include <vector>

#include "transfer_win32.h"

namespace {

constexpr int kResponseElements = 16;

// The elements of the application's curve the source reads: its first sixteen, or fewer where
// the application's bit depth gives the curve fewer (two to the bits of one channel).
int ElementsToRead(bool rgb) {
    const int32_t depth = CurrentCapabilityValue("ICAP_BITDEPTH", 24);
    const int32_t channelBits = rgb && depth >= 3 ? depth / 3 : depth;
    if (channelBits < 1) return 1;
    return channelBits >= 4 ? kResponseElements : 1 << channelBits;
}

// A response curve into a section of the source control file: MSG_SET records the application's,
// MSG_RESET the identity curve, which it reads nothing for.
TW_UINT16 RecordResponse(TripletRecord* record, const char* section, bool rgb) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    const auto* elements = static_cast<const TW_ELEMENT8*>(record->pData);
    const bool reset = record->MSG == MSG_RESET;
    if (!reset && elements == nullptr) return FailNullData();
    const int count = reset ? kResponseElements : ElementsToRead(rgb);
    for (int i = 0; i < count; ++i) {
        char key[32];
        char value[48];
        std::snprintf(key, sizeof key, "Response[%d]", i);
        if (reset) std::snprintf(value, sizeof value, "{%d,%d,%d}", i, i, i);
        else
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

// DG_IMAGE / DAT_GRAYRESPONSE / MSG_SET, MSG_RESET
TW_UINT16 HandleGrayResponse(TripletRecord* record) { return RecordResponse(record, "GrayResponse", false); }

// DG_IMAGE / DAT_RGBRESPONSE / MSG_SET, MSG_RESET
TW_UINT16 HandleRgbResponse(TripletRecord* record) { return RecordResponse(record, "RGBResponse", true); }

// DG_IMAGE / DAT_CIECOLOR, any MSG
TW_UINT16 HandleCieColor(TripletRecord* record) {
    auto* color = static_cast<TW_CIECOLOR*>(record->pData);
    if (color == nullptr) return FailNullData();
    FillCieColor(color);
    return TWRC_SUCCESS;
}

// DG_IMAGE / DAT_JPEGCOMPRESSION, any MSG: accepted and ignored
TW_UINT16 HandleJpegCompression(TripletRecord*) { return TWRC_SUCCESS; }
