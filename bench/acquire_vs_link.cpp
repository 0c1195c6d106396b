// Acquisition of five 1600 x 1200 camera pictures at an emulated 115200 bit/s, in-process under
// Wine with the emulator on COM1, against the time the link alone needs to carry those files at
// the protocol's ceiling (every packet, acknowledgement and request at 11 bits a byte).
//   acquire_vs_link.exe CARD    (a Windows path; the emulator serves it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../camera/protocol.h"
#include "../ui/acquire_win32.h"
#include "../ui/requests_win32.h"
#include "../ui/ui_win32.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "receive.h"
#include "twain_app.h"

namespace {

// These constants fix the shape of the run: the card is filled with kPictures files, and the same
// count decides when the gallery is complete and when the last transfer has arrived.
constexpr int kPictures = 5;
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr double kBitsPerByte = 11;
constexpr double kRate = 115200;

// Sends one operation triplet to the source. The identity is built anew for each call but its Id
// is 5 every time, so the source sees one and the same application throughout. The signature fits
// twainapp::TripletCall, which lets main hand this function to ReceiveImage and EndTransfer.
TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    TW_IDENTITY identity{};
    identity.Id = 5;
    return DS_Entry(&identity, DG, DAT, MSG, data);
}

// Empties the thread's message queue without waiting. Once the source is open it is offered each
// message first, and a message it answers with TWRC_DSEVENT is already dealt with, so it must not
// be dispatched a second time.
void PumpOnce() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TW_EVENT event{&msg, MSG_NULL};
        if (SourceState >= kStateOpen && Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Keeps messages flowing for at least the given time, with one round even for 0. The wait of up to
// 10 ms stops the loop from spinning and ends early on input. The unsigned subtraction stays right
// when the tick count wraps around.
void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        PumpOnce();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

// Bytes on the wire for one command: its request packet, and for its reply of `length` bytes
// every data packet with a check and an acknowledgement per group.
double ExchangeBytes(size_t length) {
    // Both divisions round up, so a partly filled packet or group counts in full, and an empty
    // reply costs only the request packet. Three packets that fit in one group make 1 + 3 + 2 = 6
    // packets on the wire.
    const size_t packets = (length + wire::kPayloadSize - 1) / wire::kPayloadSize;
    const size_t groups = (packets + wire::kGroupPackets - 1) / wire::kGroupPackets;
    return double(wire::kPacketSize) * double(1 + packets + 2 * groups);
}

// The link's time for one file at the ceiling: open, size, the chunks, close.
double CeilingSeconds(uint32_t size) {
    double bytes = ExchangeBytes(24) + ExchangeBytes(24) + ExchangeBytes(20);
    // The last chunk carries only what is left, and each chunk's reply also pays for its header. A
    // size that is an exact multiple of kMaxChunk adds no empty chunk, and a size of 0 adds none
    // at all.
    for (uint32_t done = 0; done < size; done += kMaxChunk)
        bytes += ExchangeBytes(wire::kChunkHeaderSize + std::min<uint32_t>(kMaxChunk, size - done));
    // At 11 bits a byte the link moves 115200 / 11, about 10473 bytes a second.
    return bytes * kBitsPerByte / kRate;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: acquire_vs_link CARD\n");
        return 2;
    }
    const std::string card = twainapp::WindowsPathOf(argv[1]);
    // The card: five large pictures a minute apart.
    double ceiling = 0;
    // CreateDirectoryA makes one level at a time, so the parents come first. Its result is ignored
    // because the folders may already exist; a folder that is really absent shows when WriteFile
    // fails.
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA((card + "\\RI97").c_str(), nullptr);
    CreateDirectoryA((card + "\\RI97\\CTG_0001").c_str(), nullptr);
    for (int k = 0; k < kPictures; ++k) {
        cardgen::JpegOptions options;
        options.model = "Orvane Lumet";
        const cardgen::Bytes jpeg =
            cardgen::EncodeJpeg(cardgen::DrawPicture(kWidth, kHeight, 51 + k, 3), kWidth, kHeight, 3, options);
        char name[64];
        std::snprintf(name, sizeof name, "\\RI97\\CTG_0001\\AUT_%04d.JPG", 51 + k);
        if (!cardgen::WriteFile(card + name, jpeg)) return 1;
        // The ceiling is summed from the encoded sizes, since the length of a JPEG depends on its
        // content. With k from 0 to 4 the files are AUT_0051.JPG to AUT_0055.JPG.
        ceiling += CeilingSeconds(uint32_t(jpeg.size()));
        Sleep(1100);  // distinct file times keep the gallery's order
    }

    // The recorder goes in before ModuleLoad so that it is in place for the source's first code.
    // The texts it gathers are printed after the run.
    twainapp::InstallMessageBoxRecorder();
    ModuleLoad(GetModuleHandleA(nullptr));
    WNDCLASSA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "LmtAcquireBench";
    RegisterClassA(&cls);
    HWND app = CreateWindowExA(0, cls.lpszClassName, "benchmark", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120,
                               nullptr, nullptr, cls.hInstance, nullptr);
    // A copy is opened, so that setting the Id leaves the shared SourceIdentity as it was.
    TW_IDENTITY source = SourceIdentity;
    source.Id = 9;
    TW_USERINTERFACE ui{TRUE, FALSE, app};
    // The source must be open before it can be enabled; if opening fails, the second call is not
    // made.
    if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS ||
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
        std::fprintf(stderr, "acquire_vs_link: the source did not open\n");
        return 1;
    }
    Pump(200);
    StartRequest(kButtonCamera);
    DWORD start = GetTickCount();
    // The request advances while messages are pumped. Idle alone is not enough to stop, because
    // the gallery must also hold a picture; after 60 seconds the wait is given up and the count
    // below decides.
    do Pump(100);
    while ((PendingRequest != kRequestIdle || Dialog->PictureCount == 0) && GetTickCount() - start < 60000);
    // Another half second lets a follow-on request begin, which the next loop then waits out. Its
    // limit of 120 seconds is counted from the same start as the first wait.
    Pump(500);
    while (PendingRequest != kRequestIdle && GetTickCount() - start < 120000) Pump(100);
    if (Dialog->PictureCount != kPictures) {
        std::fprintf(stderr, "acquire_vs_link: the camera's gallery has %d pictures\n", Dialog->PictureCount);
        return 1;
    }
    // Selection is set directly in the records, and SelFirst and SelEnd are set to match: 0 and 5,
    // one past the last index. The second picture also gets a rotation, so the measured run
    // includes one.
    for (int i = 0; i < kPictures; ++i) Dialog->Pictures[i].selected = 1;
    Dialog->Pictures[1].rotation = 1;
    Dialog->SelFirst = 0;
    Dialog->SelEnd = kPictures;

    const twainapp::TripletCall call = Call;
    int received = 0;
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    // With no picture received, the elapsed time is then 0 instead of a value read from an unset
    // counter.
    end = begin;
    StartAcquisition();
    while (PendingRequest != kRequestIdle && received < kPictures) {
        PumpOnce();
        // A picture is taken only in the transfer-ready state, and EndTransfer must follow before
        // the next one. The end time is stamped anew after each picture, so the clock stops at the
        // last one and the later pumping is not counted.
        if (SourceState == kStateXferReady) {
            twainapp::ReceivedImage image;
            if (!twainapp::ReceiveImage(call, twainapp::XferMode::Native, "", &image)) {
                std::fprintf(stderr, "acquire_vs_link: %s\n", image.error.c_str());
                return 1;
            }
            twainapp::EndTransfer(call);
            ++received;
            QueryPerformanceCounter(&end);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    Pump(1500);
    const double seconds = double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart);
    for (const auto& box : twainapp::TakeMessageBoxes()) std::fprintf(stderr, "message box: %s\n", box.text.c_str());
    // Shutdown runs opposite to the start: the source is disabled first and then closed.
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    if (received != kPictures) {
        std::fprintf(stderr, "acquire_vs_link: %d of %d pictures arrived\n", received, kPictures);
        return 1;
    }
    std::printf("%d pictures of %d x %d: acquired in %.2f s; the link's ceiling for their files %.2f s\n", kPictures,
                kWidth, kHeight, seconds, ceiling);
    // Lower is better here: 1.10 means that acquisition took 10 percent longer than the link alone
    // would need.
    std::printf("RESULT acquire_vs_link ratio=%.3f goal=1.10\n", seconds / ceiling);
    return 0;
}
