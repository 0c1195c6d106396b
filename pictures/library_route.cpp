#include "library_route.h"

#include <cstdlib>
#include <cstring>

#include "../base/progress.h"
#include "../camera/camera_ui.h"
#include "acquire.h"
#include "bmp.h"
#include "jpeg_codec.h"
#include "library_files.h"
#include "output_file.h"

const LibraryRowCalls kImageLibraryRows = {ImgBeginGreyRows, ImgPutGreyRow,   ImgEndGreyRows,
                                           ImgBeginColourRows, ImgPutColourRow, ImgEndColourRows};

ImgPropertyRecord PictureProperties[kImgPropertyRecordCount];
int16_t PicturePropertiesStatus = -1;
bool PictureHasColour = false;

namespace {

// Largest staged image the route writes.
constexpr uint64_t kMaxStagedBytes = 512u << 20;

bool Running() { return CameraOperationRunning(); }

// The library's progress: drawn, and a stop once the user has stopped.
void LibraryProgress(int16_t percent, int16_t steps, int32_t* error) {
    CameraShowProgress(static_cast<int16_t>(percent * steps / 100));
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
                CameraShowProgress(static_cast<int16_t>(uint64_t{k} * kProgressSteps / height));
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

// The input descriptor's reads served from the downloaded bytes, which the "SRC" file holds as
// well: the library reads the picture without reading that file back.
struct HeldPicture {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

HeldPicture* Held(ImgFileDescriptor* file) { return static_cast<HeldPicture*>(file->context); }

intptr_t OpenHeld(const char*, int16_t mode, int32_t* error) {
    *error = mode == IMG_OPEN_READ ? 0 : -1;
    return 0;
}

void SeekHeld(ImgFileDescriptor* file, uint32_t offset, int32_t* error) {
    Held(file)->position = offset;
    *error = 0;
}

void SizeHeld(ImgFileDescriptor* file, uint32_t* size, int32_t* error) {
    *size = Held(file)->size;
    *error = 0;
}

void ReadHeld(ImgFileDescriptor* file, void* buffer, uint32_t count, int32_t* error) {
    HeldPicture* held = Held(file);
    *error = -1;
    if (held->position > held->size || count > held->size - held->position) return;
    if (count > 0) memcpy(buffer, held->data + held->position, count);
    held->position += count;
    *error = 0;
}

void RefuseWrite(ImgFileDescriptor*, const void*, uint32_t, int32_t* error) { *error = -1; }
void RefuseRows(ImgFileDescriptor*, const void*, uint16_t, int32_t* error) { *error = -1; }

// A later open starts at the beginning again.
void CloseHeld(ImgFileDescriptor* file, int32_t* error) {
    Held(file)->position = 0;
    *error = 0;
}

void PointHeldDescriptor(ImgFileDescriptor* file, const char* path, HeldPicture* held) {
    *file = ImgFileDescriptor{path, SeekHeld, SizeHeld, RefuseWrite, ReadHeld, OpenHeld, CloseHeld, RefuseRows,
                              0, 0, held};
}

// The library's output rows, top row first, turned as they come into the staged image held in
// memory: 24-bit, blue, green, red, bottom row first, after room for the headers. The "DST" file is
// written from it only once every row has come, so a picture that fails leaves "DST" as it was.
struct StagingRows {
    uint32_t width;
    uint32_t height;
    uint32_t stride;  // of the 24-bit staged rows
    bool colour;
    uint32_t rowsDone;
    uint8_t* image;  // headers, then rows
};

void StageRows(ImgFileDescriptor* file, const void* rows, uint16_t count, int32_t* error) {
    auto* staging = static_cast<StagingRows*>(file->context);
    *error = -1;
    if (staging->image == nullptr || count == 0 || staging->rowsDone + count > staging->height) return;
    const auto* from = static_cast<const uint8_t*>(rows);
    const uint32_t pixels = 3 * staging->width;
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* to = staging->image + kBmpHeadersSize +
                      uint64_t{staging->height - 1 - staging->rowsDone - r} * staging->stride;
        if (staging->colour)
            SwapRow(from + uint64_t{r} * file->rowLength, to, staging->width);
        else
            GreyToColourRow(from + uint64_t{r} * file->rowLength, to, staging->width);
        memset(to + pixels, 0, staging->stride - pixels);
    }
    staging->rowsDone += count;
    *error = 0;
}

// The staged image's memory, kept for the next picture up to this size: fresh memory for every
// picture costs more than converting it.
constexpr size_t kKeptStagedBytes = 64u << 20;
uint8_t* StagedMemory = nullptr;
size_t StagedCapacity = 0;

uint8_t* TakeStagedMemory(size_t size) {
    if (size > StagedCapacity) {
        free(StagedMemory);
        StagedMemory = static_cast<uint8_t*>(malloc(size));
        StagedCapacity = StagedMemory != nullptr ? size : 0;
    }
    return StagedMemory;
}

void GiveBackStagedMemory() {
    if (StagedCapacity <= kKeptStagedBytes) return;
    free(StagedMemory);
    StagedMemory = nullptr;
    StagedCapacity = 0;
}

// The staged image written over the "DST" file; true when all of it was.
bool WriteStagedImage(const char* path, const uint8_t* image, size_t size) {
    OutputFile* file = OpenOutputFile(path);
    if (file == nullptr) return false;
    const bool ok = WriteOutputFile(file, image, size);
    return CloseOutputFile(file) && ok;
}

}  // namespace

size_t LibraryRouteMemoryHeld() { return StagedCapacity; }

void ReleaseLibraryRouteMemory() {
    free(StagedMemory);
    StagedMemory = nullptr;
    StagedCapacity = 0;
}

int16_t RunLibraryConversion(int16_t index, const uint8_t* data, uint32_t size, const LibraryRoute& route) {
    const LibraryRowCalls& rows = route.rows != nullptr ? *route.rows : kImageLibraryRows;
    const bool progressShown = ProgressShown;
    ProgressShown = false;

    HeldPicture held{data, data != nullptr ? size : 0, 0};
    ImgFileDescriptor input;
    PointHeldDescriptor(&input, route.srcPath, &held);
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
    // The library's output descriptor names "TMP", which stays empty: its rows land in memory in
    // the staged image's layout, which is then written over the "DST" file.
    StagingRows staging{info.width, info.height, converted ? infoHeader.biSizeImage / info.height : 0,
                        colour, 0, nullptr};
    if (converted && (staging.image = TakeStagedMemory(fileHeader.bfSize)) == nullptr) converted = false;
    ImgFileDescriptor output;
    PointDescriptor(&output, route.tmpPath, rowLength);
    output.writeRows = StageRows;
    output.context = &staging;

    if (converted && info.compressed == 0)
        converted = ImgConvertFile(&input, &output, kProgressSteps, LibraryProgress) == 0;
    else if (converted)
        converted = FeedJpegRows(data, size, info, &output, rows);

    int16_t status = -1;
    if (Running()) {
        // Only a picture the conversion produced whole, every row of it, is staged.
        if (converted && staging.rowsDone == info.height) {
            memcpy(staging.image, &fileHeader, sizeof fileHeader);
            memcpy(staging.image + sizeof fileHeader, &infoHeader, sizeof infoHeader);
            if (WriteStagedImage(route.dstPath, staging.image, fileHeader.bfSize)) status = 0;
        }
        if (status == 0 && route.companion) {
            if (route.hasSound && route.loadSoundMemos != nullptr) route.loadSoundMemos(index);
            PictureHasColour = colour;
            PicturePropertiesStatus = ImgReadProperties(&input, info.compressed != 0 ? IMG_KIND_JPEG : IMG_KIND_PICTURE,
                                                        PictureProperties);
            if (route.completeProperties != nullptr) route.completeProperties(index);
        }
    }
    GiveBackStagedMemory();
    ProgressShown = progressShown;
    return status;
}
