// Acquisition in-process under Wine: the window is enabled through DS_Entry, a disk gallery or the
// samples folder is loaded, pictures are selected and acquired, and the test plays the imaging
// application: image information, a native, memory or file transfer, the end of the transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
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
#include "../../pictures/companion_texts.h"
#include "../../pictures/library_route.h"
#include "../../source/companion.h"
#include "companion_client.h"
#include "sound_win32.h"
#include "../support/window_fixture.h"
#include "camera_ui.h"

namespace {

using twainapp::ReceivedImage;
using twainapp::TakeMessageBoxes;
using twainapp::XferMode;

constexpr uint32_t kDefaultDpi = 144;  // the default edition's resolution without JFIF

// Only the texts are kept, in the order the boxes appeared, so comparing the result with a list
// checks the number and order of the messages as well as their words.
std::vector<std::string> Texts(const std::vector<twainapp::MessageBoxRecord>& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
}

// The test's stand-in for the window's progress drawing: presses Stop when a status text shows.
void (*WindowProgress)(int16_t) = nullptr;
// An empty text means no Stop is pending. A test arms it with the status to wait for, and one
// press disarms it.
std::string StopAtStatus;
// Steps in for CameraUi.showProgress. WindowProgress must already hold the real drawing routine
// when this is installed, because the last line calls it without a null check.
void ProgressPressingStop(int16_t step) {
    if (!StopAtStatus.empty() && Dialog != nullptr && StopAtStatus == Dialog->StatusText) {
        // Cleared before the press, since the same status text can still be showing at later
        // progress steps and would press Stop again.
        StopAtStatus.clear();
        // Posted, not sent: the button handles the press when messages are next dispatched, not
        // inside this drawing call.
        PostMessageA(ModuleUi.StopButton, WM_LBUTTONUP, 0, 0);
    }
    WindowProgress(step);
}

// The index is the position in Dialog->Pictures, through which ExpectPicture finds the file to
// compare the image with.
struct Received {
    int16_t index;
    ReceivedImage image;
};

// The events without the ticks that fell while the application held a picture, when the
// acquisition waits for the application; a tick anywhere else is a step that waited for the timer.
std::vector<std::string> WithoutHeldTicks(const std::vector<std::string>& events) {
    // For example, acquire, ready, tick, image, end becomes acquire, ready, image, end. In
    // acquire, ready, image, end, tick, ready the tick falls between two pictures and stays, which
    // makes the comparison in AcquireEach fail.
    std::vector<std::string> kept;
    bool held = false;
    for (const std::string& event : events) {
        if (event == "ready") held = true;
        if (event == "end") held = false;
        if (event != "tick" || !held) kept.push_back(event);
    }
    return kept;
}

// Fixture in which the test plays the application. SetUp leaves the source enabled with no gallery
// of its own; a test then loads one, selects pictures and runs an acquisition, and TearDown
// unwinds whatever state the test stopped in. The tests and the source share the globals Dialog,
// ModuleUi, SourceState and AcquireIndex, so a change to a picture record here is what the
// acquisition sees.
class Acquisition : public SourceWindowTest {
protected:
    std::string dir;

    void SetUp() override {
        OpenAndEnable("LmtAcquireTestApp", TRUE);
        // A fatal failure inside OpenAndEnable returns from that function only, so it has to be
        // asked for here before the window is used.
        if (HasFatalFailure()) return;
        Pump(100);
        // Boxes left from opening are dropped, so that a test counting messages sees just its own.
        TakeMessageBoxes();
        StorageMode = 0;
        dir = Backslashed(testfiles::TempDir());
    }

    // Runs after a failed test or SetUp too, so it cannot assume that a transfer has ended or that
    // the progress routine was replaced.
    void TearDown() override {
        StopAtStatus.clear();
        // WindowProgress is null unless the test installed the wrapper; restoring unconditionally
        // would put a null routine into CameraUi.
        if (WindowProgress != nullptr) CameraUi.showProgress = WindowProgress;
        WindowProgress = nullptr;
        // A test that broke off with a picture announced leaves the source in kStateXferReady. The
        // transfer is ended first, so that disabling starts from the enabled state.
        if (SourceState == kStateXferReady) twainapp::EndTransfer(Caller());
        DisableAndClose();
        EXPECT_EQ(ModuleUi.AcquireTimer, 0u);
        DestroyApp();
    }

    // A disk gallery of `count` pictures in RI97, loaded into the window.
    void LoadDiskGallery(int count) {
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on
        // unless it asks HasFatalFailure.
        ASSERT_TRUE(cardgen::WriteFirstGallery(dir, count, 1, "Lumet 1000"));
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\RI97", dir.c_str());
        LoadGallery();
        ASSERT_EQ(Dialog->PictureCount, count);
        // A clean load shows no message, so boxes found later in a test come from what it did
        // after loading.
        ASSERT_TRUE(TakeMessageBoxes().empty());
        Settle();
    }

    // The window paints the page and loads its thumbnails, as before the user can press Acquire.
    void Settle() {
        const DWORD start = GetTickCount();
        // Messages are pumped once before the request is looked at, because a request raised by
        // painting does not exist until the paint has been handled. Running out of the five
        // seconds is not reported as a failure here.
        do Pump(50);
        while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < 5000);
        Pump(100);
    }

    // The acquisition takes a picture that is both marked selected and inside the span from
    // SelFirst up to, but not including, SelEnd. With three pictures the span is 0 to 3, covering
    // indices 0, 1 and 2.
    void SelectAll() {
        for (int i = 0; i < Dialog->PictureCount; ++i) Dialog->Pictures[i].selected = 1;
        Dialog->SelFirst = 0;
        Dialog->SelEnd = Dialog->PictureCount;
        Dialog->CurrentPicture = 0;
    }

    std::string PicturePathOf(int16_t index) {
        const PictureRecord& record = Dialog->Pictures[index];
        // The two texts are joined as they are, so the record's folder has to end in a backslash.
        return std::string(record.folder) + record.pictureName;
    }

    // What the application sees, in order: "acquire" at the Acquire command, "ready" when a
    // picture is announced, "image" once it is received, "end" once its transfer has ended, and
    // "tick" for each tick of the acquisition's timer.
    std::vector<std::string> events;
    // NoteAnnouncement is called for pumped messages and again after PumpOnce. This flag keeps one
    // announced picture from being noted twice, and AcquireEach clears it once the transfer has
    // ended.
    bool announcementNoted = false;
    void NoteAnnouncement() {
        if (SourceState != kStateXferReady || announcementNoted) return;
        events.push_back("ready");
        announcementNoted = true;
    }
    void Seen(const MSG& msg) override {
        // The announcement is noted before the tick. If a picture is already waiting when the tick
        // is seen, "ready" comes first in the list and WithoutHeldTicks drops the tick as one that
        // fell while the application held the picture.
        NoteAnnouncement();
        // Both the window and the timer id are compared, so ticks of other timers do not count as
        // steps of the acquisition.
        if (msg.message == WM_TIMER && msg.hwnd == SourceDialog && msg.wParam == kAcquireTimerId)
            events.push_back("tick");
    }

    // Acquires until the request is idle again; `take` receives each announced picture, whose
    // transfer is then ended. Each step follows the one before at once: the first the Acquire
    // command, the next the end of the last transfer, after that call has returned.
    void AcquireEach(const std::function<void()>& take, DWORD timeout) {
        // The list is started anew, so a test can acquire more than once and have each run judged
        // by itself.
        events = {"acquire"};
        announcementNoted = false;
        size_t pictures = 0;
        StartAcquisition();
        const DWORD start = GetTickCount();
        while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < timeout) {
            PumpOnce();
            NoteAnnouncement();
            if (SourceState == kStateXferReady) {
                // The picture is taken while the source is still in kStateXferReady; the staged
                // image and the entry's companion data belong to this picture until EndTransfer
                // below.
                take();
                events.push_back("image");
                EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
                // The next picture may be staged only from the message loop, after the call has
                // returned to the application. Staging it inside the call would leave the state at
                // kStateXferReady here.
                EXPECT_EQ(SourceState, kStateEnabled) << "nothing is staged inside MSG_ENDXFER";
                events.push_back("end");
                announcementNoted = false;
                ++pictures;
            }
            // Sleeps until a message arrives or 10 ms have passed, which keeps the loop from
            // spinning while messages are still handled promptly.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        // The loop also ends on its time-out; this is where an acquisition that hangs shows up as
        // a failure.
        EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle) << "the acquisition ends";
        std::vector<std::string> inTurn = {"acquire"};
        // For two pictures the expected list is acquire, ready, image, end, ready, image, end. It
        // is built from the number actually received, so it proves the order but not the number;
        // the calling test checks that.
        for (size_t k = 0; k < pictures; ++k) inTurn.insert(inTurn.end(), {"ready", "image", "end"});
        EXPECT_EQ(WithoutHeldTicks(events), inTurn) << "no step waits for the timer";
    }

    // Acquires until the request is idle again, receiving each announced image by `mode`.
    std::vector<Received> Acquire(XferMode mode, DWORD timeout = 30000) {
        std::vector<Received> received;
        AcquireEach(
            [&] {
                // AcquireIndex has already moved past the announced picture: it is 1 while picture
                // 0 is held, hence the subtraction.
                Received one{static_cast<int16_t>(AcquireIndex - 1), {}};
                const std::string target = dir + "\\received.bmp";
                EXPECT_TRUE(twainapp::ReceiveImage(Caller(), mode, target, &one.image)) << one.image.error;
                // Stored even when the reception failed, so the number of entries stays the number
                // of announced pictures and the failure is reported by the EXPECT above.
                received.push_back(std::move(one));
            },
            timeout);
        return received;
    }

    // The received image is the picture file decoded, turned and with its resolution.
    void ExpectPicture(const Received& got, uint8_t rotation) {
        // The expected image is worked out from the picture file by the reference code, apart from
        // the source's own decoding. The rotation is a parameter and is not read from the record,
        // so a test states which turn it wants.
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(reference::ReadFile(PicturePathOf(got.index), &jpeg));
        reference::Image expected;
        ASSERT_TRUE(reference::Decode(jpeg, &expected));
        expected = reference::Rotate(expected, rotation);
        uint32_t x = 0, y = 0;
        // A density stored in the file wins and kDefaultDpi stands in when there is none: a
        // picture with a JFIF density of 72 expects 72, one without expects 144.
        reference::Resolution(jpeg, kDefaultDpi, &x, &y);
        EXPECT_EQ(got.image.width, expected.width);
        EXPECT_EQ(got.image.height, expected.height);
        EXPECT_TRUE(got.image.rgb == expected.rgb) << "picture " << got.index << " differs from its file";
        EXPECT_EQ(got.image.info.XResolution.Whole, x);
        EXPECT_EQ(got.image.info.YResolution.Whole, y);
        EXPECT_EQ(got.image.info.XResolution.Frac, 0);
        EXPECT_EQ(got.image.info.PixelType, 2);  // TWPT_RGB
    }

    // Holds only after the acquisition has ended by itself. The source must be back in
    // kStateEnabled with its timer gone, so that the application can acquire again or disable it.
    void ExpectIdleAfterwards() {
        EXPECT_EQ(ModuleUi.AcquireTimer, 0u);
        EXPECT_FALSE(ModuleUi.OperationRunning);
        EXPECT_FALSE(ProgressShown);
        EXPECT_EQ(SourceState, kStateEnabled);
        EXPECT_EQ(ModuleUi.PollState, kPollIdle);
    }
};

class AcquisitionByTransfer : public Acquisition, public ::testing::WithParamInterface<XferMode> {};

TEST_P(AcquisitionByTransfer, DiskGalleryPicturesArriveTurnedAsAsked) {
    LoadDiskGallery(5);
    SelectAll();
    // All four turns occur, and 1 comes again after 3, so a rotation carried over from the picture
    // before would be noticed.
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

// gtest builds the test names from the generator's text, so XferModeName has to give a distinct
// name of letters, digits or underscores for each mode.
INSTANTIATE_TEST_SUITE_P(Transfers, AcquisitionByTransfer,
                         ::testing::Values(XferMode::Native, XferMode::Memory, XferMode::File),
                         [](const auto& info) { return std::string(twainapp::XferModeName(info.param)); });

TEST_F(Acquisition, SamplesFolderPicturesArrive) {
    const std::string samples = dir + "\\SAMPLES";
    ASSERT_TRUE(cardgen::WriteSamples(samples, 3, "Orvane Lumet"));
    // The folder itself is the root here, without the RI97 level that LoadDiskGallery adds.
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
    // The span covers indices 1 to 4. Pictures 2 and 3 lie in it but are not selected, and 5 is
    // selected but equals SelEnd, so 1 and 4 remain.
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
    // The acquisition is run by hand up to the first announcement, because AcquireEach would end
    // the transfer and the staged file has to be read while it is held.
    StartAcquisition();
    const DWORD start = GetTickCount();
    while (SourceState != kStateXferReady && GetTickCount() - start < 5000) Pump(20);
    ASSERT_EQ(SourceState, kStateXferReady);
    EXPECT_STREQ(StagedImagePath, ModuleUi.WorkingFiles[kWorkingDst]);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(reference::ReadFile(StagedImagePath, &bmp));
    // Must come before the header bytes are indexed; a shorter file would be read past its end.
    ASSERT_GE(bmp.size(), 54u);
    // Puts four bytes together with the lowest first. The top byte is widened to unsigned before
    // its shift, since shifting a value of 128 or more by 24 would not fit in an int.
    auto u32 = [&](size_t at) { return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24); };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The whole file: 54 bytes of headers and 640 x 480 x 3 = 921600 bytes of pixels. A row takes
    // 1920 bytes, already a multiple of four, so no row padding is added.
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
    ASSERT_TRUE(reference::ReadFile(ModuleUi.WorkingFiles[kWorkingSrc], &src));
    ASSERT_TRUE(reference::ReadFile(PicturePathOf(0), &picture));
    EXPECT_TRUE(src == picture);
    // Status texts count from one, so the picture at index 0 is "#1".
    EXPECT_STREQ(Dialog->StatusText, "Processing picture #1");
    twainapp::EndTransfer(Caller());
    Pump(1500);
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
}

TEST_F(Acquisition, StopDuringTheThirdOfFiveEndsWithAcquisitionTerminated) {
    LoadDiskGallery(5);
    SelectAll();
    // The real routine is saved before it is replaced. In the other order the wrapper would end up
    // calling itself.
    WindowProgress = CameraUi.showProgress;
    CameraUi.showProgress = ProgressPressingStop;
    // "#3" is the picture at index 2, so the pictures at 0 and 1 have been delivered when Stop is
    // pressed and the third is not.
    StopAtStatus = "Loading picture #3";
    const std::vector<Received> received = Acquire(XferMode::Native);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].index, 1);
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Acquisition terminated.");
    EXPECT_EQ(boxes[0].caption, ModuleUi.CaptionText);
    ExpectIdleAfterwards();
}

TEST_F(Acquisition, CorruptPictureIsReportedAndTheNextStillArrives) {
    LoadDiskGallery(4);
    SelectAll();
    // The second picture's file lost its data after the header.
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(reference::ReadFile(PicturePathOf(1), &jpeg));
    // The file is cut after the gallery was loaded, so the record still lists the picture and the
    // fault appears only when it is acquired.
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
    EXPECT_EQ(boxes[0].caption, ModuleUi.CaptionText);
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
    // Only the first 22 characters, the length of that prefix, are compared; the wording after it
    // is left open.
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
    // Still one past picture 0, so no tick has moved on to the second picture.
    EXPECT_EQ(AcquireIndex, 1);
    std::vector<uint8_t> still;
    ASSERT_TRUE(reference::ReadFile(StagedImagePath, &still));
    EXPECT_TRUE(still == staged);
    // Information, layout, palette and all three transfers answer.
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    TW_PALETTE8 palette{};
    // Preset to a value the call must overwrite; an answer that left the structure untouched would
    // otherwise pass as zero colours.
    palette.NumColors = 77;
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    EXPECT_EQ(palette.NumColors, 0) << "a 24-bit staged image has no palette";
    // The same staged image is fetched three times without ending the transfer: receiving does not
    // use it up, and only MSG_ENDXFER releases it.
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
    while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < 10000) {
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
    ASSERT_TRUE(CameraProgressShown());
    EXPECT_EQ(twainapp::EndTransfer(Caller()), 0);
    // With ShowUI set, disabling leaves the window on screen, so it is the MSG_CLOSEDS below that
    // has to take the window and its progress away.
    TW_USERINTERFACE ui{TRUE, FALSE, app};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Dialog, nullptr);
    EXPECT_EQ(ModuleUi.AcquireTimer, 0u);
    EXPECT_FALSE(CameraProgressShown()) << "file reads of a later window draw no progress";
    // Time for a leftover tick to arrive: it must not wake the acquisition, which still had two
    // pictures to go, in a closed source.
    Pump(1500);
    EXPECT_EQ(SourceState, kStateClosed);
}

TEST_F(Acquisition, SelectionWithAPictureMarkedForDeletionIsRefused) {
    LoadDiskGallery(4);
    SelectAll();
    // One marked picture refuses the whole selection, the three unmarked ones included, before a
    // request or a timer is set.
    Dialog->Pictures[2].markedForDeletion = 1;
    StartAcquisition();
    EXPECT_EQ(Texts(TakeMessageBoxes()), std::vector<std::string>{"Deleted images can not be acquired."});
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    EXPECT_EQ(ModuleUi.AcquireTimer, 0u);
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
    // The span from 1 to 2 holds a single entry, and that is the case answered with a message.
    // With all three selected the acquisition does start, finds no picture to deliver and ends
    // silently.
    Dialog->SelFirst = 1;
    Dialog->SelEnd = 2;
    Dialog->CurrentPicture = 1;
    StartAcquisition();
    EXPECT_EQ(Texts(TakeMessageBoxes()), std::vector<std::string>{"Sound files can not be acquired."});
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    EXPECT_EQ(ModuleUi.AcquireTimer, 0u);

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
    // Checked before any message is pumped: StartAcquisition itself sets the request, the timer
    // and the running flag, so there is no gap in which a key or click could slip in.
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestAcquire);
    EXPECT_NE(ModuleUi.AcquireTimer, 0u);
    EXPECT_TRUE(ModuleUi.OperationRunning);
    EXPECT_TRUE(ProgressShown);
    // A close request is not acted on while the acquisition runs.
    PostMessageA(SourceDialog, WM_CLOSE, 0, 0);
    // Gives the posted close time to be handled, so that the window still being there means it was
    // turned down and not merely waiting.
    Pump(100);
    EXPECT_NE(SourceDialog, nullptr);
    const DWORD start = GetTickCount();
    while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < 10000) {
        PumpOnce();
        if (SourceState == kStateXferReady) twainapp::EndTransfer(Caller());
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    EXPECT_NE(SourceDialog, nullptr);
}


// ---------------------------------------------------------------------------------------------
// The companion window and the data of each acquired entry
// ---------------------------------------------------------------------------------------------

std::string Label(int k) {
    // The labels are consecutive string resources from 176 on, one for each property text. The
    // buffer starts zeroed, so a string that is not found gives an empty label.
    char text[kPropertyTextSize] = {};
    LoadStringA(ModuleInstance, 176 + k, text, sizeof text);
    return text;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    reference::ReadFile(path, &bytes);
    return bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The date and time texts of a record's "yy/mm/dd hh:mm:ss".
std::string DateOf(const char* dateTime) {
    // Two-digit years below 70 belong to the 2000s and the others to the 1900s: "03/05/17
    // 10:20:30" gives "05/17/2003" and "98/12/31 10:20:30" gives "12/31/1998".
    const int yy = (dateTime[0] - '0') * 10 + (dateTime[1] - '0');
    return std::string(dateTime + 3, 5) + "/" + (yy < 70 ? "20" : "19") + std::string(dateTime, 2);
}

// The stages share one window and depend on their order: the messages and flags first, then the
// atoms, the file copies, and last a close and reopening, after which the window has to be looked
// up again.
TEST_F(Acquisition, CompanionWindowAnswersItsMessages) {
    HWND window = companion::FindCompanionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, DTW_ATTACH, 0, 77), 1);
    EXPECT_EQ(CompanionAttached, 77u);
    EXPECT_EQ(SendMessageA(window, DTW_RESERVED, 5, 6), 1);
    EXPECT_EQ(SendMessageA(window, 1931, 5, 6), 0) << "the default procedure's answer";
    AcquiredSoundOnly = 1;
    AcquiredHasSound = 1;
    EXPECT_EQ(SendMessageA(window, DTW_QUERYSOUNDONLY, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, DTW_QUERYSOUND, 0, 0), 1);
    AcquiredSoundOnly = 0;
    AcquiredHasSound = 0;

    // Nine atoms, then 0; each given back is deleted, the caller's own atom is not.
    for (int k = 0; k < kPropertyCount; ++k) snprintf(PropertyTable[k], kPropertyTextSize, "companion text %d", k);
    // Refilling also restarts the hand-out, so the first DTW_NEXTPROPERTY after it returns the
    // text at index 0.
    RefillPropertyTable();
    const ATOM own = GlobalAddAtomA("the companion's own atom");
    // The first call passes an atom the source did not create, as a caller might. The source has
    // to tell it from its own and leave it alone.
    WPARAM previous = own;
    for (int call = 0; call < 10; ++call) {
        const ATOM atom = static_cast<ATOM>(SendMessageA(window, DTW_NEXTPROPERTY, previous, 0));
        if (call == 9) {
            EXPECT_EQ(atom, 0) << "a tenth call gives nothing";
            break;
        }
        char text[256] = {};
        ASSERT_NE(atom, 0) << call;
        GlobalGetAtomNameA(atom, text, sizeof text);
        EXPECT_EQ(std::string(text), "companion text " + std::to_string(call));
        // Each atom goes back with the next request, and that request is what deletes it. The
        // tenth call therefore returns the ninth atom and gets 0, leaving none of them behind.
        previous = atom;
    }
    char name[256] = {};
    EXPECT_GT(GlobalGetAtomNameA(own, name, sizeof name), 0u) << "an atom the source did not hand out stays";
    GlobalDeleteAtom(own);
    for (int k = 0; k < kPropertyCount; ++k)
        EXPECT_EQ(GlobalFindAtomA(PropertyTable[k]), 0) << "every atom given back is deleted: " << k;
    // An atom never given back goes when the table is refilled.
    RefillPropertyTable();
    // This atom is deliberately not given back, so the refill below is the only thing that can
    // remove it.
    ASSERT_NE(SendMessageA(window, DTW_NEXTPROPERTY, 0, 0), 0);
    EXPECT_NE(GlobalFindAtomA(PropertyTable[0]), 0);
    RefillPropertyTable();
    EXPECT_EQ(GlobalFindAtomA(PropertyTable[0]), 0);

    // DTW_COPYTIF: a whole working copy, to a plain file path ending in TIF in any case.
    const std::string work = dir + "\\companion-work.tmp";
    const std::vector<uint8_t> tif = {'I', 'I', 42, 0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(cardgen::WriteFile(work, tif));
    snprintf(CompanionTifPath, sizeof CompanionTifPath, "%s", work.c_str());
    // The recorded size must equal the length of the working file, here 9 bytes. Below it is set
    // to 10 for the same file, and the copy is refused as incomplete.
    CompanionTifSize = static_cast<uint32_t>(tif.size());
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string inWindows = std::string(windows) + "\\companion.tif";
    DeleteFileA(inWindows.c_str());
    struct Case {
        std::string path;
        LRESULT result;
    };
    const Case cases[] = {
        {dir + "\\lower.tif", 0},
        {dir + "\\mixed.TiF", 0},
        {dir + "\\picture.bmp", 1},
        {"relative.tif", 1},
        {dir + "\\NUL.tif", 1},
        {"\\\\.\\COM1\\x.tif", 1},
        {dir + "\\..\\up.tif", 1},
        {dir + "\\what?.tif", 1},
        {inWindows, 1},
    };
    for (const Case& c : cases) {
        // An old file is removed first, so one found after the message was made by it.
        DeleteFileA(c.path.c_str());
        EXPECT_EQ(companion::SendPath(window, DTW_COPYTIF, c.path), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(FileBytes(c.path), tif) << c.path;
        } else if (c.path.find("NUL") == std::string::npos && c.path.find("COM1") == std::string::npos) {
            // A device name always "exists"; a file is not made for it.
            EXPECT_FALSE(Exists(c.path)) << "nothing copied to " << c.path;
        }
    }
    EXPECT_EQ(companion::SendPath(window, DTW_COPYTIF, dir + "\\tif"), 0) << "a last part of three characters is enough";
    EXPECT_EQ(SendMessageA(window, DTW_COPYTIF, 0, 0), 1) << "no atom";
    const ATOM empty = GlobalAddAtomA("");
    EXPECT_EQ(SendMessageA(window, DTW_COPYTIF, empty, 0), 1) << "an empty name";
    if (empty != 0) GlobalDeleteAtom(empty);
    // A working copy cut short, or none written for the entry, is not handed on.
    CompanionTifSize = static_cast<uint32_t>(tif.size() + 1);
    DeleteFileA((dir + "\\short.tif").c_str());
    EXPECT_EQ(companion::SendPath(window, DTW_COPYTIF, dir + "\\short.tif"), 1);
    EXPECT_FALSE(Exists(dir + "\\short.tif"));
    // An empty path stands for an entry with no second file, the state in which there is nothing
    // to copy.
    CompanionTifPath[0] = '\0';
    CompanionTifSize = 0;
    EXPECT_EQ(companion::SendPath(window, DTW_COPYTIF, dir + "\\none.tif"), 1);
    // No memo loaded: nothing is saved and no file is made.
    DeleteFileA((dir + "\\none.wav").c_str());
    EXPECT_EQ(companion::SendPath(window, DTW_SAVESOUND, dir + "\\none.wav"), 1);
    EXPECT_FALSE(Exists(dir + "\\none.wav"));

    // Close and open: the companion must attach again.
    TW_USERINTERFACE ui{TRUE, FALSE, app};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // Attachment ends with MSG_CLOSEDS and opening does not bring it back, so a companion has to
    // send DTW_ATTACH after each opening.
    EXPECT_EQ(CompanionAttached, 0u);
    TW_IDENTITY source = SourceIdentity;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(CompanionAttached, 0u);
    EXPECT_EQ(SendMessageA(companion::FindCompanionWindow(), DTW_ATTACH, 0, 1), 1);
    EXPECT_EQ(CompanionAttached, 1u);
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    Pump(100);
}

// What one entry gave the application and the companion. The two strings are the paths asked for;
// whether a file exists at them is part of what the tests check.
struct CompanionEntry {
    Received received;
    companion::EntryData data;
    std::string wav, tif;
};

class CompanionAcquisition : public Acquisition {
protected:
    // The second gallery's memo card: a memo alone, a picture with a memo of three files (with
    // properties of its own) and a picture without.
    void LoadSoundGallery() {
        ASSERT_TRUE(cardgen::WriteCompanionCard(dir, 1, "Arden Snapwell S2"));
        EditionModelCode = 0x1000100;
        DualGalleryFlag = true;
        Dialog->SourceFlags |= 1;
        snprintf(CatalogRoot, sizeof CatalogRoot, "%s\\SNAPWEL", dir.c_str());
        LoadGallery();
        ASSERT_EQ(Dialog->PictureCount, 3);
        ASSERT_TRUE(TakeMessageBoxes().empty());
        Settle();
        // The tests address the entries by position: 0 is the memo alone, 1 the picture with three
        // memo files, 2 the picture without. These checks catch a card that loads in another
        // order.
        ASSERT_EQ(Dialog->Pictures[0].pictureName[0], '\0');
        ASSERT_EQ(Dialog->Pictures[1].soundCount, 3);
    }
    std::string Card(const char* name) { return dir + "\\SNAPWEL\\CTG_0001\\" + name; }
    // Called with the entry's number before the companion's questions.
    std::function<void(size_t)> beforeFetch;

    // Acquires like Acquire, and after each MSG_XFERREADY asks what a companion asks.
    std::vector<CompanionEntry> AcquireForCompanion() {
        std::vector<CompanionEntry> entries;
        AcquireEach(
            [&] {
                CompanionEntry entry;
                entry.received.index = static_cast<int16_t>(AcquireIndex - 1);
                const std::string n = std::to_string(entries.size());
                // Numbered by entry, so the files of earlier entries are still there for the
                // checks after the acquisition.
                entry.wav = dir + "\\companion" + n + ".wav";
                entry.tif = dir + "\\companion" + n + ".tif";
                DeleteFileA(entry.wav.c_str());
                DeleteFileA(entry.tif.c_str());
                EXPECT_TRUE(twainapp::ReceiveImage(Caller(), XferMode::Native, dir + "\\received.bmp",
                                                   &entry.received.image));
                if (beforeFetch) beforeFetch(entries.size());
                // Asked before AcquireEach ends the transfer, while the source's sound flags,
                // property texts and second file still describe this entry.
                entry.data = companion::FetchEntry(companion::FindCompanionWindow(), entry.wav, entry.tif);
                entries.push_back(std::move(entry));
            },
            30000);
        return entries;
    }

    // The memo's files joined: the first file's header with its sizes for all the data, then the data.
    std::vector<uint8_t> JoinedMemo(std::initializer_list<const char*> names) {
        // A WAV header takes 44 bytes here, with the RIFF size at offset 4 and the data size at
        // offset 40. Files with 100, 50 and 50 bytes of data join to a data size of 200 and a RIFF
        // size of 44 + 200 - 8 = 236, both stored lowest byte first.
        std::vector<uint8_t> joined, data;
        for (const char* name : names) {
            const std::vector<uint8_t> file = FileBytes(Card(name));
            EXPECT_GT(file.size(), 44u);
            if (joined.empty()) joined.assign(file.begin(), file.begin() + 44);
            data.insert(data.end(), file.begin() + 44, file.end());
        }
        const uint32_t riff = static_cast<uint32_t>(joined.size() + data.size() - 8);
        const uint32_t size = static_cast<uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) {
            joined[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
            joined[40 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        joined.insert(joined.end(), data.begin(), data.end());
        return joined;
    }
};

TEST_F(CompanionAcquisition, EveryEntryOfTheMemoCardReachesTheCompanion) {
    LoadSoundGallery();
    // Without an attached companion the memo alone would be skipped and two entries would arrive,
    // not three.
    ASSERT_EQ(SendMessageA(companion::FindCompanionWindow(), DTW_ATTACH, 0, 1), 1);
    SelectAll();
    // While the player is busy the memo is not saved, and no file is made.
    LRESULT whileBusy = -1;
    const std::string busyWav = dir + "\\busy.wav";
    DeleteFileA(busyWav.c_str());
    beforeFetch = [&](size_t n) {
        // Entry 1 is the picture with a memo. The player is set to paused just for this one
        // request and put back to stopped, because the regular fetch that follows must be able to
        // save the same memo.
        if (n != 1) return;
        SoundPlayState = kSoundPaused;
        whileBusy = companion::SendPath(companion::FindCompanionWindow(), DTW_SAVESOUND, busyWav);
        SoundPlayState = kSoundStopped;
    };
    const std::vector<CompanionEntry> entries = AcquireForCompanion();
    ASSERT_EQ(entries.size(), 3u) << "the memo alone is delivered too";
    EXPECT_EQ(whileBusy, 1);
    EXPECT_FALSE(Exists(busyWav));
    EXPECT_TRUE(TakeMessageBoxes().empty());

    // The memo alone: the 10 x 1 black placeholder, its memo, the labels with its date and time.
    const CompanionEntry& memo = entries[0];
    EXPECT_EQ(memo.received.index, 0);
    EXPECT_EQ(memo.received.image.width, 10);
    EXPECT_EQ(memo.received.image.height, 1);
    // 10 x 1 pixels of three bytes each, all black.
    EXPECT_EQ(memo.received.image.rgb, std::vector<uint8_t>(30, 0));
    EXPECT_EQ(memo.data.soundOnly, 1);
    // The two flags exclude each other here: a memo alone is told by soundOnly and a picture with
    // a memo by hasSound, though the memo can be saved in both cases.
    EXPECT_EQ(memo.data.hasSound, 0);
    EXPECT_EQ(memo.data.saveSound, 0);
    EXPECT_EQ(FileBytes(memo.wav), FileBytes(Card("AUT_0051.WAV"))) << "one file: the memo as it is";
    EXPECT_EQ(memo.data.copyTif, 1) << "a memo has no second file";
    EXPECT_FALSE(Exists(memo.tif));
    ASSERT_EQ(memo.data.properties.size(), 9u);
    EXPECT_FALSE(memo.data.extraProperty);
    const char* memoTime = Dialog->Pictures[0].dateTime;
    EXPECT_EQ(memo.data.properties[3], Label(3) + DateOf(memoTime));
    EXPECT_EQ(memo.data.properties[4], Label(4) + std::string(memoTime + 9, 8));
    EXPECT_EQ(memo.data.properties[0], Label(0));

    // The picture with a memo of three files: the library route's values.
    const CompanionEntry& picture = entries[1];
    EXPECT_EQ(picture.data.soundOnly, 0);
    EXPECT_EQ(picture.data.hasSound, 1);
    EXPECT_EQ(picture.data.saveSound, 0);
    EXPECT_EQ(FileBytes(picture.wav), JoinedMemo({"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"}));
    EXPECT_EQ(picture.data.copyTif, 0);
    EXPECT_GT(FileBytes(picture.tif).size(), 8u);
    EXPECT_EQ(FileBytes(picture.tif), FileBytes(Card(Dialog->Pictures[1].thumbnailName)));
    const char* pictureTime = Dialog->Pictures[1].dateTime;
    const std::vector<std::string> expected = {
        Label(0) + "Better",
        Label(1) + "Color",
        Label(2) + cardgen::CompanionCardProperties().owner,
        Label(3) + DateOf(pictureTime),
        Label(4) + std::string(pictureTime + 9, 8),
        Label(5) + "Portrait",
        Label(6) + "Yes",
        Label(7) + "Yes",
        Label(8) + "-2/3",
    };
    EXPECT_EQ(picture.data.properties, expected);

    // The picture without a memo: no memo to save, though the last entry's is still loaded.
    EXPECT_EQ(entries[2].data.soundOnly, 0);
    EXPECT_EQ(entries[2].data.hasSound, 0);
    EXPECT_EQ(entries[2].data.saveSound, 1);
    EXPECT_FALSE(Exists(entries[2].wav)) << "no file for an entry without a memo";
    EXPECT_EQ(entries[2].data.copyTif, 0);
    EXPECT_EQ(FileBytes(entries[2].tif), FileBytes(Card(Dialog->Pictures[2].thumbnailName)));
    EXPECT_EQ(entries[2].data.properties.size(), 9u);
}

// Second-gallery JPEGs without property records, as any camera's: the colour text from the
// picture's components; macro and flash say nothing. The staging memory goes with the window.
TEST_F(CompanionAcquisition, JpegsWithoutPropertyRecordsGiveTheirColourFromTheirComponents) {
    struct Case {
        int components;
        const char* colour;
    };
    for (const Case& c : {Case{3, "Color"}, Case{1, "Grayscale"}}) {
        LoadSoundGallery();
        if (HasFatalFailure()) return;
        const cardgen::Bytes plain = cardgen::EncodeJpeg(cardgen::DrawPicture(640, 480, 56, c.components), 640, 480,
                                                         c.components, cardgen::JpegOptions{});
        // Replaces the third entry's file after the gallery was loaded. The next round of the loop
        // writes the card anew, so the two cases do not affect each other.
        ASSERT_TRUE(testfiles::Write(Card("AUT_0056.JPG"), plain));
        ASSERT_EQ(SendMessageA(companion::FindCompanionWindow(), DTW_ATTACH, 0, 1), 1);
        Dialog->Pictures[2].selected = 1;
        Dialog->SelFirst = 2;
        Dialog->SelEnd = 3;
        Dialog->CurrentPicture = 2;
        const std::vector<CompanionEntry> entries = AcquireForCompanion();
        ASSERT_EQ(entries.size(), 1u) << c.components;
        const std::vector<std::string>& texts = entries[0].data.properties;
        ASSERT_EQ(texts.size(), 9u);
        EXPECT_EQ(texts[1], Label(1) + c.colour) << c.components;
        EXPECT_EQ(texts[6], Label(6)) << "macro: nothing says";
        EXPECT_EQ(texts[7], Label(7)) << "flash: nothing says";
        EXPECT_TRUE(TakeMessageBoxes().empty());
    }
    EXPECT_GT(LibraryRouteMemoryHeld(), 0u) << "kept for the next picture while the window is up";
    DisableAndClose();
    EXPECT_EQ(LibraryRouteMemoryHeld(), 0u) << "given back with the window";
    // Opened and enabled again because TearDown disables and closes the source once more.
    OpenSource();
    EnableSource(TRUE);
    Pump(100);
}

// A memo alone whose memo does not load stages nothing: the staged image stays as it was.
TEST_F(CompanionAcquisition, AMemoAloneThatDoesNotLoadLeavesTheStagedImage) {
    LoadSoundGallery();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testfiles::Write(Card("AUT_0051.WAV"), cardgen::Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}));
    const cardgen::Bytes before = {'s', 't', 'a', 'g', 'e', 'd'};
    // Recognizable bytes are put where the staged image goes. Staging the black placeholder before
    // the memo had loaded would overwrite them.
    ASSERT_TRUE(testfiles::Write(ModuleUi.WorkingFiles[kWorkingDst], before));
    ASSERT_EQ(SendMessageA(companion::FindCompanionWindow(), DTW_ATTACH, 0, 1), 1);
    Dialog->Pictures[0].selected = 1;
    Dialog->SelFirst = 0;
    Dialog->SelEnd = 1;
    Dialog->CurrentPicture = 0;
    const std::vector<CompanionEntry> entries = AcquireForCompanion();
    EXPECT_TRUE(entries.empty()) << "nothing to transfer";
    EXPECT_EQ(FileBytes(ModuleUi.WorkingFiles[kWorkingDst]), before) << "no placeholder over it";
    TakeMessageBoxes();
}

TEST_F(CompanionAcquisition, WithoutACompanionTheMemoAloneIsSkipped) {
    LoadSoundGallery();
    SelectAll();
    const std::vector<CompanionEntry> entries = AcquireForCompanion();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].received.index, 1);
    EXPECT_EQ(entries[1].received.index, 2);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(CompanionAcquisition, DirectRouteGivesBareLabelsWithDateAndTime) {
    LoadDiskGallery(1);
    ASSERT_EQ(SendMessageA(companion::FindCompanionWindow(), DTW_ATTACH, 0, 1), 1);
    SelectAll();
    const std::vector<CompanionEntry> entries = AcquireForCompanion();
    ASSERT_EQ(entries.size(), 1u);
    const char* time = Dialog->Pictures[0].dateTime;
    std::vector<std::string> expected;
    // Pictures from this gallery bring no property values, so the labels stay bare except 3 and 4,
    // which take the date and time from the picture's record.
    for (int k = 0; k < 9; ++k) expected.push_back(Label(k));
    expected[3] += DateOf(time);
    expected[4] += std::string(time + 9, 8);
    EXPECT_EQ(entries[0].data.properties, expected);
    EXPECT_EQ(entries[0].data.hasSound, 0);
    EXPECT_EQ(entries[0].data.copyTif, 0) << "the second file, whatever it holds, under the name asked for";
    const PictureRecord& record = Dialog->Pictures[0];
    EXPECT_EQ(FileBytes(entries[0].tif), FileBytes(std::string(record.folder) + record.thumbnailName));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Installed before the first test, because a real message box would wait for a user and the
    // tests read their messages from the recorder.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
