// Acquisition from the camera in-process under Wine, the emulator on COM1: the window connects
// through its Camera request, then the test plays the application. Stopping during a download,
// a corrupt picture on the card and a camera pulled during a download.
// Arguments: the run's work folder (its card is WORK/card), then gtest flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../ui/acquire_win32.h"
#include "../../ui/requests_win32.h"
#include "../../ui/ui_win32.h"
#include "frame_win32.h"
#include "receive.h"
#include "reference.h"
#include "twain_app.h"
#include "camera_ui.h"
#include "../support/camera_gallery.h"
#include "../support/window_fixture.h"

namespace {

using twainapp::ReceivedImage;
using twainapp::TakeMessageBoxes;

// Set once in main from the WORK argument, as a Windows path without a trailing backslash; the
// helpers below append names that begin with one.
std::string Work;

// The tests compare this text and kCorrupt with the whole text of a recorded box, so rewording
// either message in the source means changing it here too.
const char kLost[] =
    "Device error: The camera was not found. Connection may be bad or the camera may not be ready. Please check "
    "cable, power, or battery.";
const char kCorrupt[] = "Picture process error:  Data corruption has been detected. The file may have been lost.";

// The window's progress drawing, wrapped: acts once when a status text shows during a download.
void (*WindowProgress)(int16_t) = nullptr;
// A test sets ActAtStatus and Act before the acquisition starts. An empty ActAtStatus means
// nothing is armed.
std::string ActAtStatus;
void (*Act)() = nullptr;
void ProgressActing(int16_t step) {
    // Step 0 does not trigger the action, so it falls after the progress for that picture has
    // begun to move.
    if (!ActAtStatus.empty() && Dialog != nullptr && ActAtStatus == Dialog->StatusText && step > 0) {
        // Cleared before the call, because later steps show the same status text and would act
        // again.
        ActAtStatus.clear();
        Act();
    }
    WindowProgress(step);
}

void PressStop() { PostMessageA(ModuleUi.StopButton, WM_LBUTTONUP, 0, 0); }
void PullCamera() {
    const std::string trigger = Work + "\\pull-camera";
    FILE* file = std::fopen(trigger.c_str(), "w");
    if (file != nullptr) std::fclose(file);
    for (int i = 0; i < 100 && GetFileAttributesA((Work + "\\camera-pulled").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(20);
}

// The picture files the camera was asked to open, in order, from its log.
std::vector<std::string> OpenedPictures() {
    std::ifstream in(Work + "\\emulator.log");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("AUT_");
        if (line.find(" FileOpen ") != std::string::npos && at != std::string::npos)
            names.push_back(line.substr(at, 12));
    }
    return names;
}

// k counts from 0 like the window's picture index, while the names on the card start at 51: k = 1
// gives \card\RI97\CTG_0001\AUT_0052.JPG.
std::string CardPicture(int k) {
    char name[64];
    std::snprintf(name, sizeof name, "\\card\\RI97\\CTG_0001\\AUT_%04d.JPG", 51 + k);
    return Work + name;
}

class CameraAcquisition : public SourceWindowTest {
protected:
    void SetUp() override {
        OpenAndEnable("LmtAcquireCameraApp", TRUE);
        if (HasFatalFailure()) return;
        Pump(200);
        TakeMessageBoxes();
        inprocess::LoadCameraGallery([this](DWORD ms) { Pump(ms); }, 90000);
        ASSERT_EQ(Dialog->PictureCount, 5);
        ASSERT_NE(ModuleUi.PollTimer, 0u);
        ASSERT_TRUE(TakeMessageBoxes().empty());
        for (int i = 0; i < 5; ++i) Dialog->Pictures[i].selected = 1;
        Dialog->SelFirst = 0;
        Dialog->SelEnd = 5;
        WindowProgress = CameraUi.showProgress;
        CameraUi.showProgress = ProgressActing;
    }

    void TearDown() override {
        CameraUi.showProgress = WindowProgress;
        if (SourceState == kStateXferReady) twainapp::EndTransfer(Caller());
        DisableAndClose();
        DestroyApp();
    }

    // Acquires until the request is idle again; the indices of the images received.
    std::vector<int16_t> Acquire(std::vector<ReceivedImage>* images, DWORD timeout = 240000) {
        std::vector<int16_t> received;
        StartAcquisition();
        const DWORD start = GetTickCount();
        while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < timeout) {
            PumpOnce();
            if (SourceState == kStateXferReady) {
                ReceivedImage image;
                EXPECT_TRUE(twainapp::ReceiveImage(Caller(), twainapp::XferMode::Native, "", &image)) << image.error;
                EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
                received.push_back(static_cast<int16_t>(AcquireIndex - 1));
                if (images != nullptr) images->push_back(std::move(image));
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle) << "the acquisition ends";
        return received;
    }
};

TEST_F(CameraAcquisition, StopDuringTheThirdOfFiveDownloads) {
    ActAtStatus = "Loading picture #3";
    Act = PressStop;
    std::vector<ReceivedImage> images;
    EXPECT_EQ(Acquire(&images), (std::vector<int16_t>{0, 1}));
    for (size_t k = 0; k < images.size(); ++k) {
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(reference::ReadFile(CardPicture(int(k)), &jpeg));
        reference::Image expected;
        ASSERT_TRUE(reference::Decode(jpeg, &expected));
        EXPECT_TRUE(images[k].rgb == expected.rgb) << "picture " << k;
    }
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Acquisition terminated.");
    // Whether the camera keeps the line's pace or answers at once: the third picture's download
    // was begun, and no later picture's.
    EXPECT_EQ(OpenedPictures(), (std::vector<std::string>{"AUT_0051.JPG", "AUT_0052.JPG", "AUT_0053.JPG"}));
    EXPECT_NE(ModuleUi.PollTimer, 0u) << "the connection stays";
    EXPECT_FALSE(ModuleUi.OperationRunning);
}

TEST_F(CameraAcquisition, CorruptPictureOnTheCardIsReportedAndTheNextStillComes) {
    // The card's second picture lost everything after its first 300 bytes.
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(reference::ReadFile(CardPicture(1), &jpeg));
    jpeg.resize(300);
    // The cut file stays on the card when the test ends. The tests that follow need only the first
    // picture whole, since they act while the second is loading.
    FILE* file = std::fopen(CardPicture(1).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(jpeg.data(), 1, jpeg.size(), file);
    std::fclose(file);
    // Index 1 is missing and 2, 3 and 4 follow: a picture that fails is skipped without ending the
    // acquisition.
    EXPECT_EQ(Acquire(nullptr), (std::vector<int16_t>{0, 2, 3, 4}));
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kCorrupt);
}

TEST_F(CameraAcquisition, CameraPulledDuringADownloadEndsTheAcquisitionAndThePollReportsIt) {
    ActAtStatus = "Loading picture #2";
    Act = PullCamera;
    const DWORD start = GetTickCount();
    EXPECT_EQ(Acquire(nullptr), (std::vector<int16_t>{0}));
    // The link's time-outs and retries bound it.
    EXPECT_LT(GetTickCount() - start, 150000u) << "no hang";
    std::vector<std::string> texts;
    for (const auto& box : TakeMessageBoxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{kCorrupt, kLost}));
    EXPECT_EQ(ModuleUi.PollTimer, 0u) << "the connection has ended";
    EXPECT_FALSE(ModuleUi.OperationRunning);
    EXPECT_FALSE(ProgressShown);
    // The lost camera's gallery is gone and the window stays in camera mode over nothing.
    EXPECT_EQ(StorageMode, 1);
    EXPECT_EQ(Dialog->PictureCount, 0);
}

// Another thread asks the window's thread for an answer every 100 ms and times the answers
// while the camera is silent; it may press Stop a while into the silence.
struct WaitWatch {
    HWND window = nullptr;
    DWORD stopAfter = 0;           // ms into the silence; 0: no Stop
    // The window's thread writes this and the watching thread reads it; 0 means that the camera
    // still answers.
    volatile DWORD silentSince = 0;  // set when the camera is pulled
    volatile bool done = false;
    DWORD longest = 0;
    int unanswered = 0;
    DWORD stoppedAt = 0;
    DWORD stepEndedAt = 0;  // when the Stop button went away after the Stop
};
// Act takes no arguments, so the running test's watch is reached through this pointer. It must be
// set before the action is armed.
WaitWatch* CurrentWatch = nullptr;

void PullCameraWatched() {
    PullCamera();
    // Stamped after PullCamera returns, so the time that PullCamera itself blocks the window's
    // thread is not counted as silence.
    CurrentWatch->silentSince = GetTickCount();
}

DWORD WINAPI WatchWait(void* context) {
    auto* watch = static_cast<WaitWatch*>(context);
    while (!watch->done) {
        const bool silent = watch->silentSince != 0;
        const DWORD asked = GetTickCount();
        DWORD_PTR answer = 0;
        const bool answered = SendMessageTimeoutA(watch->window, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &answer) != 0;
        const DWORD took = GetTickCount() - asked;
        if (silent && !watch->done) {
            if (!answered) ++watch->unanswered;
            if (took > watch->longest) watch->longest = took;
        }
        if (silent && watch->stopAfter != 0 && watch->stoppedAt == 0 &&
            GetTickCount() - watch->silentSince >= watch->stopAfter) {
            watch->stoppedAt = GetTickCount();
            PostMessageA(ModuleUi.StopButton, WM_LBUTTONUP, 0, 0);
        }
        RECT stop{};
        if (watch->stoppedAt != 0 && watch->stepEndedAt == 0 && GetWindowRect(ModuleUi.StopButton, &stop) &&
            stop.right == stop.left)
            watch->stepEndedAt = GetTickCount();
        Sleep(watch->stoppedAt != 0 ? 20 : 100);
    }
    return 0;
}

// The camera goes silent in the middle of a download: the window's thread answers all the
// while, and the lost camera is reported after the link's bounded waiting.
TEST_F(CameraAcquisition, SilentWaitKeepsTheWindowAnsweringAndIsBounded) {
    WaitWatch watch;
    watch.window = SourceDialog;
    CurrentWatch = &watch;
    ActAtStatus = "Loading picture #2";
    Act = PullCameraWatched;
    HANDLE watcher = CreateThread(nullptr, 0, WatchWait, &watch, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    std::vector<std::string> texts;
    DWORD reportedAt = 0;
    StartAcquisition();
    const DWORD start = GetTickCount();
    while (reportedAt == 0 && GetTickCount() - start < 120000) {
        PumpOnce();
        for (const auto& box : TakeMessageBoxes()) {
            texts.push_back(box.text);
            if (box.text == kLost) {
                reportedAt = GetTickCount();
                watch.done = true;
            }
        }
        if (SourceState == kStateXferReady) {
            ReceivedImage image;
            twainapp::ReceiveImage(Caller(), twainapp::XferMode::Native, "", &image);
            twainapp::EndTransfer(Caller());
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    watch.done = true;
    WaitForSingleObject(watcher, 10000);
    CloseHandle(watcher);
    EXPECT_EQ(texts, (std::vector<std::string>{kCorrupt, kLost}));
    ASSERT_NE(reportedAt, 0u);
    // Two stall time-outs of waiting (12 s), quick failures after them, and the poll's period.
    const DWORD waited = reportedAt - watch.silentSince;
    std::printf("lost camera reported %lu ms after it went silent; longest answer %lu ms\n",
                static_cast<unsigned long>(waited), static_cast<unsigned long>(watch.longest));
    EXPECT_LT(waited, 25000u) << "bounded well below the 50 s of eight full time-outs";
    EXPECT_EQ(watch.unanswered, 0);
    EXPECT_LT(watch.longest, 1500u) << "the window's thread answers while the camera is waited for";
    EXPECT_EQ(ModuleUi.PollTimer, 0u);
}

// Stop while a silent camera is waited for ends the wait and the acquisition at once.
TEST_F(CameraAcquisition, SilentStopEndsTheWaitAtOnce) {
    WaitWatch watch;
    watch.window = SourceDialog;
    watch.stopAfter = 2000;
    CurrentWatch = &watch;
    ActAtStatus = "Loading picture #2";
    Act = PullCameraWatched;
    HANDLE watcher = CreateThread(nullptr, 0, WatchWait, &watch, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    StartAcquisition();
    const DWORD start = GetTickCount();
    while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < 120000) {
        PumpOnce();
        if (SourceState == kStateXferReady) {
            ReceivedImage image;
            twainapp::ReceiveImage(Caller(), twainapp::XferMode::Native, "", &image);
            twainapp::EndTransfer(Caller());
        }
        if (watch.stepEndedAt != 0) watch.done = true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    watch.done = true;
    ASSERT_NE(watcher, nullptr);
    WaitForSingleObject(watcher, 10000);
    CloseHandle(watcher);
    ASSERT_NE(watch.stoppedAt, 0u);
    ASSERT_NE(watch.stepEndedAt, 0u);
    EXPECT_LT(watch.stepEndedAt - watch.stoppedAt, 1500u) << "the wait and the download end at Stop";
    std::vector<std::string> texts;
    for (const auto& box : TakeMessageBoxes()) texts.push_back(box.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Acquisition terminated."), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), kCorrupt), texts.end()) << "a stop, not a failed picture";
    EXPECT_FALSE(ModuleUi.OperationRunning);
    EXPECT_EQ(watch.unanswered, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so the first argument left is
    // the work folder.
    if (argc < 2) {
        std::fprintf(stderr, "usage: acquire_camera_tests WORK [gtest flags]\n");
        return 2;
    }
    Work = twainapp::WindowsPathOf(argv[1]);
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
