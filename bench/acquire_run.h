// What the acquisition benchmarks share, in-process under Wine with the source's window: the
// window's selection acquired as an application does, each announced image received and its
// transfer ended as it comes, and a picture's file read through the file operations alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../camera/files.h"
#include "../pictures/acquire.h"
#include "../tests/support/inprocess_source.h"
#include "../ui/acquire_win32.h"
#include "../ui/ui_win32.h"
#include "receive.h"
#include "twain_app.h"

namespace bench {

// Seconds on the performance counter.
inline double Now() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

struct AcquireRun {
    std::vector<double> ends;  // seconds from Acquire to each transfer's end
    uint64_t fileBytes = 0;    // what the file transfers wrote
    std::string error;         // the transfer that failed, empty when none did
};

// Selects the window's first `pictures` pictures, presses Acquire and receives each announced
// image by `mode` (a file transfer writes `format` to `target`) until `pictures` have arrived or
// the acquisition has ended.
inline AcquireRun AcquireSelection(int pictures, twainapp::XferMode mode, const std::string& target = "",
                                   TW_UINT16 format = TWFF_BMP) {
    for (int i = 0; i < pictures; ++i) Dialog->Pictures[i].selected = 1;
    Dialog->SelFirst = 0;
    Dialog->SelEnd = static_cast<int16_t>(pictures);
    const twainapp::TripletCall call = [](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return inprocess::Call(DG, DAT, MSG, data);
    };
    AcquireRun run;
    const double begin = Now();
    StartAcquisition();
    while (ModuleUi.PendingRequest != kRequestIdle && int(run.ends.size()) < pictures) {
        inprocess::PumpOnce();
        if (SourceState == kStateXferReady) {
            twainapp::ReceivedImage image;
            if (!twainapp::ReceiveImage(call, mode, target, &image, format)) {
                run.error = image.error;
                return run;
            }
            run.fileBytes += image.file.size();
            twainapp::EndTransfer(call);
            run.ends.push_back(Now() - begin);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return run;
}

// Picture `index`'s file read whole through the file operations (the camera's or the local ones,
// by StorageMode), as acquisition reads it; empty when it cannot be read.
inline std::vector<uint8_t> ReadPictureFile(int16_t index) {
    std::vector<uint8_t> bytes;
    char path[kPathSize + kPictureNameSize];
    if (!PicturePath(Dialog->Pictures[index], path, sizeof path)) return bytes;
    FileHandle file = 0;
    uint32_t size = 0;
    if (FileOpen(path, FILE_MODE_READ, &file) == 0 && file >= 0 && FileSize(file, &size) == 0 && size > 0) {
        bytes.resize(size);
        uint32_t read = size;
        if (FileReadWhole(bytes.data(), file, &read) != 0 || read != size) bytes.clear();
    }
    FileClose(file);
    return bytes;
}

// Each box the window showed, on the error stream; how many there were.
inline size_t ReportBoxes(const char* name) {
    const auto boxes = twainapp::TakeMessageBoxes();
    for (const auto& box : boxes) std::fprintf(stderr, "%s: message box: %s\n", name, box.text.c_str());
    return boxes.size();
}

}  // namespace bench
