#include "library_route.h"

#include <cstdlib>
#include <cstring>

#include "../camera/camera.h"
#include "acquire.h"
#include "bmp.h"
#include "jpeg_codec.h"
#include "library_files.h"
#include "output_file.h"

const LibraryRowCalls kImageLibraryRows = {ImgBeginGreyRows, ImgPutGreyRow,   ImgEndGreyRows,
                                           ImgBeginColourRows, ImgPutColourRow, ImgEndColourRows};

ImgPropertyRecord PictureProperties[kImgPropertyRecordCount];
int16_t PicturePropertiesStatus = -1;

namespace {

constexpr int16_t kProgressSteps = 21;
// Largest staged image the route writes.
constexpr uint64_t kMaxStagedBytes = 512u << 20;

bool Running() { return OperationRunningHook == nullptr || OperationRunningHook(); }

void ShowProgress(int step) {
    if (ShowProgressHook != nullptr) ShowProgressHook(static_cast<int16_t>(step));
}

// The library's progress: drawn, and a stop once the user has stopped.
void LibraryProgress(int16_t percent, int16_t steps, int32_t* error) {
    ShowProgress(percent * steps / 100);
    *error = Running() ? 0 : -1;
}

// The JPEG picture decoded and handed to the library row by row; true when every row went out.
bool FeedJpegRows(const uint8_t* data, uint32_t size, const ImgInfo& info, ImgFileDescriptor* output,
                  const LibraryRowCalls& rows) {
    JpegHandle jpeg = JpegOpen(data, size);
    if (jpeg == nullptr) return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0;
    JpegGetInfo(jpeg, &width, &height, &bits, nullptr);
    const bool colour = info.colourType == 1;
    uint32_t blockSize = 0;
    // The decoder must agree with what the library read from the picture.
    const uint8_t* block = width == info.width && height == info.height && bits == (colour ? 24 : 8)
                               ? JpegDecode(jpeg, &blockSize, nullptr, nullptr)
                               : nullptr;
    bool complete = false;
    if (block != nullptr && colour) {
        const uint64_t stride = BmpStride(24, width);
        const uint8_t* pixels = block + 40;
        auto* previous = static_cast<uint8_t*>(calloc(1, stride));
        auto* current = static_cast<uint8_t*>(calloc(1, stride));
        if (previous != nullptr && current != nullptr && rows.beginColour(&info, output) == 0) {
            // Block rows are bottom row first: the top row is the last.
            SwapRow(pixels + (height - 1) * stride, current, width);
            bool written = true;
            uint32_t k = 1;
            for (; k <= height; ++k) {
                ShowProgress(static_cast<int>(uint64_t{k} * kProgressSteps / height));
                if (!Running()) break;
                memcpy(previous, current, stride);
                SwapRow(pixels + (height - k) * stride, current, width);
                if (rows.putColour(previous, current) != 0) written = false;
            }
            complete = written && k > height;
            if (rows.endColour() != 0) complete = false;
        } else {
            rows.endColour();
        }
        free(previous);
        free(current);
    } else if (block != nullptr) {
        const uint64_t stride = BmpStride(8, width);
        const uint8_t* pixels = block + kJpegBlockRows8;
        if (rows.beginGrey(&info, output, kProgressSteps, LibraryProgress) == 0) {
            uint32_t y = 0;
            while (y < height && rows.putGrey(pixels + (height - 1 - y) * stride) == 0) ++y;
            complete = y == height;
        }
        if (rows.endGrey() != 0) complete = false;
    }
    JpegClose(jpeg);
    return complete;
}

// The "TMP" rows, top row first, written as the staged image: bottom row first, 24-bit, blue,
// green, red. False when the rows are not all there or the file cannot be written.
bool WriteStagedImage(const char* tmpPath, const char* dstPath, const ImgInfo& info, uint32_t rowLength,
                      uint32_t xResolution, uint32_t yResolution) {
    BmpFileHeader fileHeader;
    BmpInfoHeader infoHeader;
    if (!MakeBmpHeaders24(info.width, info.height, xResolution, yResolution, &fileHeader, &infoHeader) ||
        infoHeader.biSizeImage > kMaxStagedBytes)
        return false;
    uint8_t* rows = nullptr;
    uint64_t size = 0;
    if (!ReadWholeFile(tmpPath, &rows, &size)) return false;
    // Exactly the rows of this picture: nothing left over from another.
    if (size != uint64_t{rowLength} * info.height) {
        free(rows);
        return false;
    }
    const uint32_t stride = infoHeader.biSizeImage / info.height;
    uint32_t batch = (256u << 10) / stride;
    if (batch == 0) batch = 1;
    auto* out = static_cast<uint8_t*>(calloc(batch, stride));
    OutputFile* file = out != nullptr ? OpenOutputFile(dstPath) : nullptr;
    bool ok = file != nullptr && WriteOutputFile(file, &fileHeader, sizeof fileHeader) &&
              WriteOutputFile(file, &infoHeader, sizeof infoHeader);
    const bool colour = info.colourType == 1;
    for (uint32_t y = info.height; ok && y > 0;) {
        uint32_t count = 0;
        for (; count < batch && y > 0; ++count) {
            const uint8_t* from = rows + uint64_t{--y} * rowLength;
            uint8_t* to = out + uint64_t{count} * stride;
            if (colour)
                SwapRow(from, to, info.width);
            else
                GreyToColourRow(from, to, info.width);
        }
        ok = WriteOutputFile(file, out, uint64_t{count} * stride);
    }
    if (file != nullptr) ok = CloseOutputFile(file) && ok;
    free(out);
    free(rows);
    return ok;
}

}  // namespace

int16_t RunLibraryConversion(int16_t index, const uint8_t* data, uint32_t size, const LibraryRoute& route) {
    const LibraryRowCalls& rows = route.rows != nullptr ? *route.rows : kImageLibraryRows;
    const bool progressShown = ProgressShown;
    ProgressShown = false;

    ImgFileDescriptor input;
    PointDescriptor(&input, route.srcPath, 0);
    ImgInfo info{};
    bool converted = ImgReadInfo(&input, &info) == 0;
    input.rowLength = info.rowLength;

    // The bitmap the library's rows fill: 24 or 8 bits, its stride the output row length.
    const bool colour = info.colourType == 1;
    const uint32_t rowLength = static_cast<uint32_t>(BmpStride(colour ? 24 : 8, info.width));
    const uint32_t xResolution = info.xDpi == 0 ? kNoResolution : info.xDpi;
    const uint32_t yResolution = info.yDpi == 0 ? kNoResolution : info.yDpi;
    ImgFileDescriptor output;
    PointDescriptor(&output, route.tmpPath, rowLength);

    if (converted && info.compressed == 0)
        converted = ImgConvertFile(&input, &output, kProgressSteps, LibraryProgress) == 0;
    else if (converted)
        converted = FeedJpegRows(data, size, info, &output, rows);

    int16_t status = -1;
    if (Running()) {
        // A picture the conversion did not produce whole is not staged: the "TMP" file would hold
        // stale or partial rows.
        if (converted && WriteStagedImage(route.tmpPath, route.dstPath, info, rowLength, xResolution, yResolution))
            status = 0;
        if (status == 0 && route.companion) {
            if (route.hasSound && route.loadSoundMemos != nullptr) route.loadSoundMemos(index);
            PicturePropertiesStatus = ImgReadProperties(&input, info.compressed != 0 ? IMG_KIND_JPEG : IMG_KIND_PICTURE,
                                                        PictureProperties);
            if (route.completeProperties != nullptr) route.completeProperties(index);
        }
    }
    ProgressShown = progressShown;
    return status;
}
