// Acquisition in-process under Wine: the window is enabled through DS_Entry, a disk gallery or the
// samples folder is loaded, pictures are selected and acquired, and the test plays the imaging
// application: image information, a native, memory or file transfer, the end of the transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../ui/acquire_win32.h"
#include "../../ui/ui_win32.h"
#include "cardgen.h"
#include "frame_win32.h"
#include "../../ui/gallery_load_win32.h"
#include "receive.h"
#include "reference.h"
#include "test_files.h"
#include "transfer.h"
#include "twain_app.h"
#include "../support/inprocess_helpers.h"

namespace {

using twainapp::ReceivedImage;
using twainapp::TakeMessageBoxes;
using twainapp::XferMode;

constexpr uint32_t kDefaultDpi = 144;  // the default edition's resolution without JFIF

std::vector<std::string> Texts(const std::vector<twainapp::MessageBoxRecord>& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
}

// The test's stand-in for the window's progress drawing: presses Stop when a status text shows.
void (*WindowProgress)(int16_t) = nullptr;
std::string StopAtStatus;
void ProgressPressingStop(int16_t step) {
    if (!StopAtStatus.empty() && Dialog != nullptr && StopAtStatus == Dialog->StatusText) {
        StopAtStatus.clear();
        PostMessageA(StopButton, WM_LBUTTONUP, 0, 0);
    }
    WindowProgress(step);
}

struct Received {
    int16_t index;
    ReceivedImage image;
};

class Acquisition : public ::testing::Test {
protected:
    HWND app = nullptr;
    std::string dir;

    void SetUp() override {
        ModuleLoad(GetModuleHandleA(nullptr));
        AppParentWindow = nullptr;
        WNDCLASSA cls{};
        cls.lpfnWndProc = DefWindowProcA;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "LmtAcquireTestApp";
        RegisterClassA(&cls);
        app = CreateWindowExA(0, cls.lpszClassName, "test application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              200, 120, nullptr, nullptr, cls.hInstance, nullptr);
        ASSERT_NE(app, nullptr);
        SourceState = kStateClosed;
        TW_IDENTITY source = SourceIdentity;
        source.Id = 9;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
        TW_USERINTERFACE ui{TRUE, FALSE, app};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_NE(Dialog, nullptr);
        Pump(100);
        TakeMessageBoxes();
        StorageMode = 0;
        dir = Backslashed(testfiles::TempDir());
    }

    void TearDown() override {
        StopAtStatus.clear();
        if (WindowProgress != nullptr) ShowProgressHook = WindowProgress;
        WindowProgress = nullptr;
        if (SourceState == kStateXferReady) twainapp::EndTransfer(Caller());
        TW_USERINTERFACE ui{TRUE, FALSE, app};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        EXPECT_EQ(AcquireTimer, 0u);
        DestroyWindow(app);
        Pump(50);
        TakeMessageBoxes();
    }

    TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        TW_IDENTITY identity{};
        identity.Id = 5;
        return DS_Entry(&identity, DG, DAT, MSG, data);
    }
    twainapp::TripletCall Caller() {
        return [this](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) { return Call(DG, DAT, MSG, data); };
    }

    void Pump(DWORD milliseconds) {
        const DWORD start = GetTickCount();
        do {
            PumpOnce();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } while (GetTickCount() - start < milliseconds);
    }
    void PumpOnce() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TW_EVENT event{&msg, MSG_NULL};
            if (SourceState >= kStateOpen && Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // A disk gallery of `count` pictures in RI97, loaded into the window.
    void LoadDiskGallery(int count) {
        ASSERT_TRUE(cardgen::WriteFirstGallery(dir, count, 1, "Lumet 1000"));
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", dir.c_str());
        LoadGallery();
        ASSERT_EQ(Dialog->PictureCount, count);
        ASSERT_TRUE(TakeMessageBoxes().empty());
        Settle();
    }

    // The window paints the page and loads its thumbnails, as before the user can press Acquire.
    void Settle() {
        const DWORD start = GetTickCount();
        do Pump(50);
        while (PendingRequest != kRequestIdle && GetTickCount() - start < 5000);
        Pump(100);
    }

    void SelectAll() {
        for (int i = 0; i < Dialog->PictureCount; ++i) Dialog->Pictures[i].selected = 1;
        Dialog->SelFirst = 0;
        Dialog->SelEnd = Dialog->PictureCount;
        Dialog->CurrentPicture = 0;
    }

    std::string PicturePathOf(int16_t index) {
        const PictureRecord& record = Dialog->Pictures[index];
        return std::string(record.folder) + record.pictureName;
    }

    // Acquires until the request is idle again, receiving each announced image by `mode`.
    std::vector<Received> Acquire(XferMode mode, DWORD timeout = 30000) {
        std::vector<Received> received;
        StartAcquisition();
        const DWORD start = GetTickCount();
        while (PendingRequest != kRequestIdle && GetTickCount() - start < timeout) {
            PumpOnce();
            if (SourceState == kStateXferReady) {
                Received one{static_cast<int16_t>(AcquireIndex - 1), {}};
                const std::string target = dir + "\\received.bmp";
                EXPECT_TRUE(twainapp::ReceiveImage(Caller(), mode, target, &one.image)) << one.image.error;
                EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
                received.push_back(std::move(one));
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        EXPECT_EQ(PendingRequest, kRequestIdle) << "the acquisition ends";
        EXPECT_GT(GetTickCount() - start, 900u) << "the first tick comes after a second";
        return received;
    }

    // The received image is the picture file decoded, turned and with its resolution.
    void ExpectPicture(const Received& got, uint8_t rotation) {
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(reference::ReadFile(PicturePathOf(got.index), &jpeg));
        reference::Image expected;
        ASSERT_TRUE(reference::Decode(jpeg, &expected));
        expected = reference::Rotate(expected, rotation);
        uint32_t x = 0, y = 0;
        reference::Resolution(jpeg, kDefaultDpi, &x, &y);
        EXPECT_EQ(got.image.width, expected.width);
        EXPECT_EQ(got.image.height, expected.height);
        EXPECT_TRUE(got.image.rgb == expected.rgb) << "picture " << got.index << " differs from its file";
        EXPECT_EQ(got.image.info.XResolution.Whole, x);
        EXPECT_EQ(got.image.info.YResolution.Whole, y);
        EXPECT_EQ(got.image.info.XResolution.Frac, 0);
        EXPECT_EQ(got.image.info.PixelType, 2);  // TWPT_RGB
    }

    void ExpectIdleAfterwards() {
        EXPECT_EQ(AcquireTimer, 0u);
        EXPECT_FALSE(OperationRunning);
        EXPECT_FALSE(ProgressShown);
        EXPECT_EQ(SourceState, kStateEnabled);
        EXPECT_EQ(PollState, 1);
    }
};

class AcquisitionByTransfer : public Acquisition, public ::testing::WithParamInterface<XferMode> {};

TEST_P(AcquisitionByTransfer, DiskGalleryPicturesArriveTurnedAsAsked) {
    LoadDiskGallery(5);
    SelectAll();
    const uint8_t rotations[5] = {0, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i) Dialog->Pictures[i].rotation = rotations[i];
    const std::vector<Received> received = Acquire(GetParam());
    ASSERT_EQ(received.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i].index, i);
        ExpectPicture(received[i], rotations[i]);
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
    ExpectIdleAfterwards();
}

INSTANTIATE_TEST_SUITE_P(Transfers, AcquisitionByTransfer,
                         ::testing::Values(XferMode::Native, XferMode::Memory, XferMode::File),
                         [](const auto& info) { return std::string(twainapp::XferModeName(info.param)); });

TEST_F(Acquisition, SamplesFolderPicturesArrive) {
    const std::string samples = dir + "\\SAMPLES";
    ASSERT_TRUE(cardgen::WriteSamples(samples, 3, "Orvane Lumet"));
    snprintf(CatalogRoot, sizeof CatalogRoot, "%s", samples.c_str());
    LoadGallery();
    ASSERT_EQ(Dialog->PictureCount, 3);
    Settle();
    SelectAll();
    Dialog->Pictures[2].rotation = 3;
    const std::vector<Received> received = Acquire(XferMode::Native);
    ASSERT_EQ(received.size(), 3u);
    for (const Received& got : received) ExpectPicture(got, Dialog->Pictures[got.index].rotation);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Acquisition, OnlyTheSelectedPicturesOfTheSpanArrive) {
    LoadDiskGallery(6);
    for (int i = 0; i < 6; ++i) Dialog->Pictures[i].selected = 0;
    Dialog->Pictures[1].selected = 1;
    Dialog->Pictures[4].selected = 1;
    Dialog->Pictures[5].selected = 1;  // outside the span
    Dialog->SelFirst = 1;
    Dialog->SelEnd = 5;
    const std::vector<Received> received = Acquire(XferMode::Native);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].index, 1);
    EXPECT_EQ(received[1].index, 4);
}

TEST_F(Acquisition, StagedImageHasTheTransferLayout) {
    LoadDiskGallery(1);
    SelectAll();
    StartAcquisition();
    const DWORD start = GetTickCount();
    while (SourceState != kStateXferReady && GetTickCount() - start < 5000) Pump(20);
    ASSERT_EQ(SourceState, kStateXferReady);
    EXPECT_STREQ(StagedImagePath, WorkingFiles[kWorkingDst]);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(reference::ReadFile(StagedImagePath, &bmp));
    ASSERT_GE(bmp.size(), 54u);
    auto u32 = [&](size_t at) { return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24); };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), 921654u);
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 640u);
    EXPECT_EQ(u32(22), 480u);
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 921600u);
    EXPECT_EQ(u32(38), 72u);  // the first picture carries a JFIF density of 72
    EXPECT_EQ(u32(42), 72u);
    EXPECT_EQ(bmp.size(), 921654u);
    // The downloaded file's copy.
    std::vector<uint8_t> src, picture;
    ASSERT_TRUE(reference::ReadFile(WorkingFiles[kWorkingSrc], &src));
    ASSERT_TRUE(reference::ReadFile(PicturePathOf(0), &picture));
    EXPECT_TRUE(src == picture);
    EXPECT_STREQ(Dialog->StatusText, "Processing picture #1");
    twainapp::EndTransfer(Caller());
    Pump(1500);
    EXPECT_EQ(PendingRequest, kRequestIdle);
}

TEST_F(Acquisition, StopDuringTheThirdOfFiveEndsWithAcquisitionTerminated) {
    LoadDiskGallery(5);
    SelectAll();
    WindowProgress = ShowProgressHook;
    ShowProgressHook = ProgressPressingStop;
    StopAtStatus = "Loading picture #3";
    const std::vector<Received> received = Acquire(XferMode::Native);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].index, 1);
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Acquisition terminated.");
    EXPECT_EQ(boxes[0].caption, CaptionText);
    ExpectIdleAfterwards();
}

TEST_F(Acquisition, CorruptPictureIsReportedAndTheNextStillArrives) {
    LoadDiskGallery(4);
    SelectAll();
    // The second picture's file lost its data after the header.
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(reference::ReadFile(PicturePathOf(1), &jpeg));
    jpeg.resize(200);
    ASSERT_TRUE(testfiles::Write(PicturePathOf(1), jpeg));
    const std::vector<Received> received = Acquire(XferMode::Memory);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].index, 0);
    EXPECT_EQ(received[1].index, 2);
    EXPECT_EQ(received[2].index, 3);
    for (const Received& got : received) ExpectPicture(got, 0);
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Picture process error:  Data corruption has been detected. The file may have been lost.");
    EXPECT_EQ(boxes[0].caption, CaptionText);
    ExpectIdleAfterwards();
}

TEST_F(Acquisition, MissingAndEmptyPictureFilesAreReportedLikeCorruptOnes) {
    LoadDiskGallery(3);
    SelectAll();
    ASSERT_TRUE(DeleteFileA(PicturePathOf(0).c_str()));
    ASSERT_TRUE(testfiles::Write(PicturePathOf(1), {}));
    const std::vector<Received> received = Acquire(XferMode::Native);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].index, 2);
    const auto texts = Texts(TakeMessageBoxes());
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& text : texts) EXPECT_EQ(text.substr(0, 22), "Picture process error:");
}

TEST_F(Acquisition, ApplicationThatDoesNotEndTheTransferHoldsTheSourceInState600) {
    LoadDiskGallery(3);
    SelectAll();
    StartAcquisition();
    DWORD start = GetTickCount();
    while (SourceState != kStateXferReady && GetTickCount() - start < 5000) Pump(20);
    ASSERT_EQ(SourceState, kStateXferReady);
    std::vector<uint8_t> staged;
    ASSERT_TRUE(reference::ReadFile(StagedImagePath, &staged));
    // Ticks go by: nothing more is staged.
    Pump(2600);
    EXPECT_EQ(SourceState, kStateXferReady);
    EXPECT_EQ(AcquireIndex, 1);
    std::vector<uint8_t> still;
    ASSERT_TRUE(reference::ReadFile(StagedImagePath, &still));
    EXPECT_TRUE(still == staged);
    // Information, layout, palette and all three transfers answer.
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    TW_PALETTE8 palette{};
    palette.NumColors = 77;
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    EXPECT_EQ(palette.NumColors, 0) << "a 24-bit staged image has no palette";
    for (XferMode mode : {XferMode::Native, XferMode::Memory, XferMode::File}) {
        ReceivedImage image;
        EXPECT_TRUE(twainapp::ReceiveImage(Caller(), mode, dir + "\\held.bmp", &image)) << image.error;
        Received got{0, image};
        ExpectPicture(got, 0);
    }
    EXPECT_EQ(SourceState, kStateXferReady);
    EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
    // Now the others follow.
    std::vector<Received> rest;
    start = GetTickCount();
    while (PendingRequest != kRequestIdle && GetTickCount() - start < 10000) {
        PumpOnce();
        if (SourceState == kStateXferReady) {
            Received one{static_cast<int16_t>(AcquireIndex - 1), {}};
            EXPECT_TRUE(twainapp::ReceiveImage(Caller(), XferMode::Native, "", &one.image));
            twainapp::EndTransfer(Caller());
            rest.push_back(one);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].index, 1);
    EXPECT_EQ(rest[1].index, 2);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Acquisition, ApplicationClosingTheWindowMidwayLeavesNoProgressBehind) {
    LoadDiskGallery(3);
    SelectAll();
    StartAcquisition();
    const DWORD start = GetTickCount();
    while (SourceState != kStateXferReady && GetTickCount() - start < 5000) Pump(20);
    ASSERT_EQ(SourceState, kStateXferReady);
    ASSERT_TRUE(ProgressShownHook());
    EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
    TW_USERINTERFACE ui{TRUE, FALSE, app};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Dialog, nullptr);
    EXPECT_EQ(AcquireTimer, 0u);
    EXPECT_FALSE(ProgressShownHook()) << "file reads of a later window draw no progress";
    Pump(1500);
    EXPECT_EQ(SourceState, kStateClosed);
}

TEST_F(Acquisition, SelectionWithAPictureMarkedForDeletionIsRefused) {
    LoadDiskGallery(4);
    SelectAll();
    Dialog->Pictures[2].markedForDeletion = 1;
    StartAcquisition();
    EXPECT_EQ(Texts(TakeMessageBoxes()), std::vector<std::string>{"Deleted images can not be acquired."});
    EXPECT_EQ(PendingRequest, kRequestIdle);
    EXPECT_EQ(AcquireTimer, 0u);
    Pump(1300);
    EXPECT_EQ(SourceState, kStateEnabled);
}

TEST_F(Acquisition, ASingleSoundMemoIsRefusedAndSeveralEndWithoutAMessage) {
    LoadDiskGallery(3);
    // Entries of sound memos alone.
    for (int i = 0; i < 3; ++i) {
        Dialog->Pictures[i].pictureName[0] = '\0';
        Dialog->Pictures[i].soundCount = 1;
        Dialog->Pictures[i].selected = 1;
    }
    Dialog->SelFirst = 1;
    Dialog->SelEnd = 2;
    Dialog->CurrentPicture = 1;
    StartAcquisition();
    EXPECT_EQ(Texts(TakeMessageBoxes()), std::vector<std::string>{"Sound files can not be acquired."});
    EXPECT_EQ(PendingRequest, kRequestIdle);
    EXPECT_EQ(AcquireTimer, 0u);

    SelectAll();
    const std::vector<Received> received = Acquire(XferMode::Native);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(TakeMessageBoxes().empty());
    ExpectIdleAfterwards();
    for (int i = 0; i < 3; ++i) Dialog->Pictures[i].soundCount = 0;
}

TEST_F(Acquisition, KeysAndClicksWaitWhileAcquiring) {
    LoadDiskGallery(2);
    SelectAll();
    StartAcquisition();
    EXPECT_EQ(PendingRequest, kRequestAcquire);
    EXPECT_NE(AcquireTimer, 0u);
    EXPECT_TRUE(OperationRunning);
    EXPECT_TRUE(ProgressShown);
    // A close request is not acted on while the acquisition runs.
    PostMessageA(SourceDialog, WM_CLOSE, 0, 0);
    Pump(100);
    EXPECT_NE(SourceDialog, nullptr);
    const DWORD start = GetTickCount();
    while (PendingRequest != kRequestIdle && GetTickCount() - start < 10000) {
        PumpOnce();
        if (SourceState == kStateXferReady) twainapp::EndTransfer(Caller());
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_EQ(PendingRequest, kRequestIdle);
    EXPECT_NE(SourceDialog, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
