// Benchmark: a 1600 x 1200 staged picture received by memory transfer with the shipped
// buffer sizes, against the native transfer of the same picture, through DS_Entry in-process.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/inprocess_source.h"
#include "capabilities.h"
#include "frame_win32.h"
#include "transfer.h"
#include "twain_app.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kRounds = 15;
constexpr double kGoal = 1.2;

// Stores v low byte first, the order bitmap headers use: 1200 is 0x4B0 and becomes B0 04 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up 24-bit bitmap file as acquisition stages it.
std::vector<uint8_t> StagedPicture() {
    // Bitmap rows must be a multiple of 4 bytes long; 1600 * 3 = 4800 already is, so no padding is
    // added. Another width might need it.
    const uint32_t stride = kWidth * 3;
    // 54 is the 14-byte file header plus the 40-byte info header, so the pixels start there and
    // the file has 5760054 bytes.
    std::vector<uint8_t> b(54 + stride * kHeight);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, kWidth);
    Put32(b, 22, kHeight);
    b[26] = 1;
    b[28] = 24;
    Put32(b, 34, stride * kHeight);
    Put32(b, 38, 72);
    Put32(b, 42, 72);
    // Takes bits 24 to 31 of the product, so the pixels vary but are the same in each run,
    // whatever the width of size_t.
    for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return b;
}

// The triplets of an application whose identity is all zero.
TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return inprocess::Call(DG, DAT, MSG, data, 0);
}

// Gives -1 unless the whole picture arrives in one call. The handle is the caller's to free, and
// freeing it counts in the time.
double NativeSeconds() {
    auto start = Clock::now();
    TW_HANDLE handle = nullptr;
    if (Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE) return -1;
    GlobalFree(handle);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Asks for strip after strip until the source reports the end. Each strip overwrites the last in
// the same buffer, so no time goes into assembling a picture.
double MemorySeconds(std::vector<uint8_t>& buffer, int* calls) {
    auto start = Clock::now();
    *calls = 0;
    for (;;) {
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer.Memory.TheMem = buffer.data();
        TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        // Counted before the result is tested, because the call that returns TWRC_XFERDONE also
        // delivers a strip.
        ++*calls;
        if (rc == TWRC_XFERDONE) break;
        if (rc != TWRC_SUCCESS) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. With 15 rounds it returns element 7,
// the middle one; the list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: memxfer_vs_native SETTINGS_DIR\n");
        return 2;
    }
    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string control = std::string(temp) + "memxfer_bench.src";
    const std::string staged = std::string(temp) + "memxfer_bench.bmp";
    std::string shipped = twainapp::WindowsPathOf(argv[1]) + "\\LMT_32.src";
    if (!CopyFileA(shipped.c_str(), control.c_str(), FALSE)) {
        std::fprintf(stderr, "memxfer_vs_native: cannot copy %s\n", shipped.c_str());
        return 2;
    }
    std::strcpy(SourceControlPath, control.c_str());
    {
        // The block's end closes the stream, so the whole file is written before a transfer reads
        // it.
        auto bytes = StagedPicture();
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::strcpy(StagedImagePath, staged.c_str());
    // Set directly, as no acquisition runs here to bring the source to this state.
    SourceState = kStateXferReady;

    TW_SETUPMEMXFER setup{};
    Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    std::vector<uint8_t> buffer(setup.Preferred);

    std::vector<double> native, memory;
    int calls = 0;
    NativeSeconds();  // warm the file cache
    for (int round = 0; round < kRounds; ++round) {
        native.push_back(NativeSeconds());
        // Each round resets calls, so the count printed is the last round's.
        memory.push_back(MemorySeconds(buffer, &calls));
    }
    DeleteFileA(staged.c_str());
    DeleteFileA(control.c_str());
    if (Median(native) <= 0 || Median(memory) <= 0) {
        std::fprintf(stderr, "memxfer_vs_native: a transfer failed\n");
        return 1;
    }
    const double ratio = Median(memory) / Median(native);
    std::printf("native %.2f ms, memory %.2f ms in %d calls of %u bytes\n", Median(native) * 1e3,
                Median(memory) * 1e3, calls, setup.Preferred);
    // The goal is only printed: a ratio above it still exits with 0.
    std::printf("RESULT memxfer_vs_native ratio=%.3f goal=%.1f\n", ratio, kGoal);
    return 0;
}
