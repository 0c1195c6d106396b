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

// The library's output rows, top row first, turned as they come into the staged image's layout in
// the "TMP" file: 24-bit, blue, green, red, each batch at its place counted from the bottom row.
struct StagingRows {
    uint32_t width;
    uint32_t height;
    uint32_t stride;  // of the 24-bit staged rows
    bool colour;
    uint32_t rowsDone;
    uint8_t* buffer;
    uint32_t bufferRows;
};

void StageRows(ImgFileDescriptor* file, const void* rows, uint16_t count, int32_t* error) {
    auto* staging = static_cast<StagingRows*>(file->context);
    *error = -1;
    if (count == 0 || staging->rowsDone + count > staging->height) return;
    if (count > staging->bufferRows) {
        free(staging->buffer);
        staging->buffer = static_cast<uint8_t*>(calloc(count, staging->stride));
        staging->bufferRows = staging->buffer != nullptr ? count : 0;
        if (staging->buffer == nullptr) return;
    }
    // Only the pixels of a row are written: the bytes up to its stride stay 0.
    const auto* from = static_cast<const uint8_t*>(rows);
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* to = staging->buffer + uint64_t{count - 1 - r} * staging->stride;
        if (staging->colour)
            SwapRow(from + uint64_t{r} * file->rowLength, to, staging->width);
        else
            GreyToColourRow(from + uint64_t{r} * file->rowLength, to, staging->width);
    }
    const uint64_t offset =
        kBmpHeadersSize + uint64_t{staging->height - staging->rowsDone - count} * staging->stride;
    if (offset > 0xFFFFFFFF) return;
    file->seek(file, static_cast<uint32_t>(offset), error);
    if (*error == 0) file->write(file, staging->buffer, count * staging->stride, error);
    if (*error == 0) staging->rowsDone += count;
}

// The headers at the start of the staged rows; true when written.
bool WriteStagingHeaders(const char* path, const BmpFileHeader& fileHeader, const BmpInfoHeader& infoHeader) {
    ImgFileDescriptor file;
    PointDescriptor(&file, path, 0);
    int32_t error = 0;
    file.handle = file.open(path, IMG_OPEN_READ_WRITE, &error);
    if (error != 0) return false;
    uint8_t headers[kBmpHeadersSize];
    memcpy(headers, &fileHeader, sizeof fileHeader);
    memcpy(headers + sizeof fileHeader, &infoHeader, sizeof infoHeader);
    file.seek(&file, 0, &error);
    if (error == 0) file.write(&file, headers, sizeof headers, &error);
    int32_t closed = 0;
    file.close(&file, &closed);
    return error == 0 && closed == 0;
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
    BmpFileHeader fileHeader;
    BmpInfoHeader infoHeader;
    if (converted && (!MakeBmpHeaders24(info.width, info.height, xResolution, yResolution, &fileHeader, &infoHeader) ||
                      infoHeader.biSizeImage > kMaxStagedBytes))
        converted = false;
    // The library writes into "TMP"; its rows land there in the staged image's layout, which then
    // replaces the "DST" file whole. A picture that fails leaves "DST" as it was.
    StagingRows staging{info.width, info.height, converted ? infoHeader.biSizeImage / info.height : 0,
                        colour, 0, nullptr, 0};
    ImgFileDescriptor output;
    PointDescriptor(&output, route.tmpPath, rowLength);
    output.writeRows = StageRows;
    output.context = &staging;

    if (converted && info.compressed == 0)
        converted = ImgConvertFile(&input, &output, kProgressSteps, LibraryProgress) == 0;
    else if (converted)
        converted = FeedJpegRows(data, size, info, &output, rows);
    free(staging.buffer);

    int16_t status = -1;
    if (Running()) {
        // Only a picture the conversion produced whole, every row of it, is staged.
        if (converted && staging.rowsDone == info.height &&
            WriteStagingHeaders(route.tmpPath, fileHeader, infoHeader) &&
            ReplaceWorkingFile(route.tmpPath, route.dstPath))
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
