// Sound memos in-process under Wine: the second edition's camera on COM1 (the emulator) with a
// memo of its own, a picture with a memo of three files and one without; the window connects
// through its Camera request, then the test clicks Play, Stop and Save Sound by real input.
// Played sound lands in WORK/played.wav through Wine's ALSA driver and a file sink.
// Arguments: the run's work folder, then gtest flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../../ui/sound.h"
#include "../../ui/requests_win32.h"
#include "../../ui/ui_win32.h"
#include "file_dialog.h"
#include "frame_win32.h"
#include "source.h"
#include "sound_win32.h"
#include "twain_app.h"
#include "window_points.h"
#include "window_tools.h"
#include "camera_ui.h"
#include "../support/camera_gallery.h"
#include "../support/window_fixture.h"
#include "sound_files.h"

namespace {

using sound_files::Get32;
using sound_files::ReadAll;

using twainapp::TakeMessageBoxes;
using Bytes = std::vector<uint8_t>;

std::string Work;  // Windows path of the run's folder

const char kPlayError[] = "There was a problem playing the sound file. Sound player may not be avilable.";
const char kSaveError[] = "There was a problem saving the sound file.";

std::string CardFile(const char* name) { return Work + "\\card\\SNAPWEL\\CTG_0001\\" + name; }

// The data of the card's memo files, read past their 44-byte headers.
Bytes MemoData(std::initializer_list<const char*> names) {
    Bytes all;
    for (const char* name : names) {
        const Bytes file = ReadAll(CardFile(name));
        EXPECT_GT(file.size(), 44u) << name;
        if (file.size() > 44) all.insert(all.end(), file.begin() + 44, file.end());
    }
    return all;
}

// The PCM data the file sink received: the "data" chunk after its header, up to the file's end.
Bytes PlayedData() {
    const Bytes file = ReadAll(Work + "\\played.wav");
    if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) != 0) return {};
    return Bytes(file.begin() + 44, file.end());
}

// Played data is the memo's data in order, with only the device's silence (0x80) around it and
// where playback was paused.
void ExpectPlayed(const Bytes& expected) {
    const Bytes played = PlayedData();
    ASSERT_GE(played.size(), expected.size()) << "the whole memo reached the device";
    size_t j = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        if (j < expected.size() && played[i] == expected[j]) ++j;
        else ASSERT_EQ(played[i], 0x80) << "a byte of neither the memo nor silence at " << i << " (memo byte " << j << ")";
    }
    EXPECT_EQ(j, expected.size()) << "samples in the memo's order";
}

// Stricter: what the device got, with the device's silence (0x80) left out, is exactly the memo
// with its own 0x80 bytes left out: a byte played twice or missing shows.
void ExpectPlayedOnce(const Bytes& expected) {
    auto sound = [](const Bytes& bytes) {
        Bytes out;
        for (uint8_t b : bytes)
            if (b != 0x80) out.push_back(b);
        return out;
    };
    const Bytes played = sound(PlayedData());
    const Bytes memo = sound(expected);
    ASSERT_EQ(played.size(), memo.size()) << "bytes of sound the device got";
    EXPECT_TRUE(played == memo) << "the memo's bytes in order";
}

constexpr POINT kPlay{211, 408};
constexpr POINT kStop{241, 408};
constexpr POINT kSave{337, 408};
using twainapp::CellCentre;

class SoundMemos : public SourceWindowTest {
protected:
    // The second edition: its camera's model, and a card that may hold the second gallery.
    void Loaded() override {
        EditionModelCode = 0x1000100;
        DualGalleryFlag = true;
    }

    void SetUp() override {
        OpenAndEnable("LmtSoundApp", TRUE);
        if (HasFatalFailure()) return;
        Pump(200);
        TakeMessageBoxes();
        inprocess::LoadCameraGallery([this](DWORD ms) { Pump(ms); }, 90000);
        ASSERT_EQ(Dialog->PictureCount, 3);
        ASSERT_TRUE(TakeMessageBoxes().empty());
        ASSERT_EQ(Dialog->Pictures[0].soundCount, 1) << "the memo of its own comes first";
        ASSERT_EQ(Dialog->Pictures[1].soundCount, 3);
        ASSERT_EQ(Dialog->Pictures[2].soundCount, 0);
        ASSERT_TRUE(twainapp::BringToFront(SourceDialog));
    }

    void TearDown() override {
        DisableAndClose();
        EXPECT_EQ(SoundOutput, nullptr) << "the wave output goes with the window";
        EXPECT_EQ(LoadedSound.data, nullptr);
        EXPECT_EQ(SoundTimer, 0u);
        DestroyApp();
    }

    // A real click, then the loop until the window has answered it.
    void Click(POINT point) {
        ASSERT_TRUE(twainapp::ClickAt(SourceDialog, point.x, point.y));
        Pump(300);
    }
    // Pumps until playback has stopped; false when it did not within `limit` ms.
    bool PumpUntilStopped(DWORD limit) {
        const DWORD start = GetTickCount();
        while (SoundTimer != 0 && GetTickCount() - start < limit) {
            PumpOnce();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return SoundTimer == 0;
    }
    // Plays on to the memo's end and releases it: the device got the three-file memo once.
    void PlayToTheEndAndExpectTheThreeFileMemoOnce() {
        ASSERT_TRUE(PumpUntilStopped(20000));
        Click(CellCentre(2));  // releases the memo: the device has all it got
        ExpectPlayedOnce(MemoData({"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"}));
        EXPECT_TRUE(TakeMessageBoxes().empty());
    }
    twainapp::Capture SoundLengthStrip() {
        twainapp::Capture capture;
        EXPECT_TRUE(twainapp::CaptureClient(SourceDialog, &capture));
        return capture;
    }
};

// The pixels of the sound-length strip, 259,401 37 x 14.
std::vector<COLORREF> StripPixels(const twainapp::Capture& capture) {
    std::vector<COLORREF> pixels;
    for (int y = 401; y < 415; ++y)
        for (int x = 259; x < 296; ++x) pixels.push_back(capture.At(x, y));
    return pixels;
}

TEST_F(SoundMemos, AMemoOfItsOwnAndAThreeFileMemoPlayPauseResumeAndEnd) {
    // The memo of its own, current after the load: Play plays it to its end.
    ASSERT_EQ(Dialog->CurrentPicture, 0);
    Click(kPlay);
    EXPECT_EQ(SoundMemo.dataLength, 11000u) << "loaded";
    ASSERT_TRUE(PumpUntilStopped(20000));
    EXPECT_EQ(SoundLoadStatus, 0);
    EXPECT_EQ(SoundMemo.dataLength, 11000u);
    // Moving to the picture with three files releases it; its sound is what the device got.
    Click(CellCentre(1));
    ASSERT_EQ(Dialog->CurrentPicture, 1);
    EXPECT_EQ(LoadedSound.data, nullptr) << "the previous memo is released";
    EXPECT_EQ(SoundOutput, nullptr);
    ExpectPlayed(MemoData({"AUT_0051.WAV"}));
    EXPECT_EQ(SoundMemo.owner, 1);
    EXPECT_EQ(SoundMemo.dataLength, 3u * 22044) << "before loading: the files' sizes";

    // Play, Play, Play: plays, pauses, resumes.
    Click(kPlay);
    EXPECT_EQ(SoundMemo.dataLength, 66000u) << "three files of 22000 data bytes";
    EXPECT_EQ(SoundPlayState, kSoundPlaying);
    EXPECT_NE(SoundTimer, 0u);
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].normal, 1277u) << "the pause look";
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].focused, 1279u);
    EXPECT_TRUE(Dialog->MainButtons[kButtonStopSound].enabled);
    EXPECT_FALSE(Dialog->MainButtons[kButtonSaveSound].enabled);
    Click(kPlay);
    EXPECT_EQ(SoundPlayState, kSoundPaused);
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].normal, 1247u) << "the play look while paused";
    Pump(200);
    const uint32_t pausedAt = SoundMemo.position;
    Pump(600);
    EXPECT_EQ(SoundMemo.position, pausedAt) << "nothing plays while paused";
    EXPECT_LT(pausedAt, 66000u);

    // Resumed, the remaining seconds count down on screen to the end.
    Click(kPlay);
    EXPECT_EQ(SoundPlayState, kSoundPlaying);
    std::set<uint32_t> shown;
    std::vector<std::vector<COLORREF>> strips;
    const DWORD start = GetTickCount();
    while (SoundTimer != 0 && GetTickCount() - start < 20000) {
        PumpOnce();
        const uint32_t seconds = (SoundMemo.dataLength - SoundMemo.position) / 11000;
        if (SoundTimer != 0 && shown.insert(seconds).second) {
            const twainapp::Capture capture = SoundLengthStrip();
            strips.push_back(StripPixels(capture));
            twainapp::WritePng(twainapp::ArtefactPath("sound_remaining_" + std::to_string(seconds) + "sec.png"),
                               capture);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    ASSERT_EQ(SoundTimer, 0u) << "playback ends";
    EXPECT_GE(strips.size(), 2u);
    for (size_t i = 1; i < strips.size(); ++i) EXPECT_NE(strips[i], strips[i - 1]) << "the text changes";
    // The end: the play look back and the focus on Play.
    EXPECT_EQ(SoundPlayState, kSoundStopped);
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].normal, 1247u);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPlay);
    EXPECT_EQ(SoundMemo.position, 0u);
    EXPECT_NE(SoundOutput, nullptr) << "the output stays open until the memo is released";
    twainapp::Capture ended = SoundLengthStrip();
    twainapp::WritePng(twainapp::ArtefactPath("sound_ended.png"), ended);

    // Moving to the picture without a memo releases it; the device got its data in order.
    Click(CellCentre(2));
    EXPECT_EQ(SoundMemo.owner, -1);
    EXPECT_EQ(SoundOutput, nullptr);
    ExpectPlayed(MemoData({"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"}));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// The device's position shows the whole memo long before it has played it (it counts what the
// device took into its buffers): the memo goes on playing until the device hands its buffer back,
// a pause then holds it and a resume carries on, and the device gets every byte once, in order.
TEST_F(SoundMemos, ResumeAfterAPauseCarriesOnWhereThePauseLeftTheMemo) {
    Click(CellCentre(1));
    Click(kPlay);
    ASSERT_EQ(SoundPlayState, kSoundPlaying);
    const DWORD start = GetTickCount();
    while (SoundMemo.position < SoundMemo.dataLength && SoundTimer != 0 && GetTickCount() - start < 20000) {
        PumpOnce();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    Pump(800);  // more than a few ticks of the position timer at the whole length
    if (SoundPlayState == kSoundPlaying) {
        Click(kPlay);
        EXPECT_EQ(SoundPlayState, kSoundPaused);
        Pump(2500);  // the camera's poll comes while the memo is paused
        Click(kPlay);
        EXPECT_EQ(SoundPlayState, kSoundPlaying);
    }
    PlayToTheEndAndExpectTheThreeFileMemoOnce();
}

// A press of Play while the memo plays pauses it even when the device's position already shows
// the whole memo, as a device does that counts what it has taken into its buffers (Wine's does,
// on some machines, long before it has played it): the device then gets nothing more until the
// next press resumes it, and the memo reaches it once, not again from its start.
TEST_F(SoundMemos, PlayPausesAMemoWhoseDevicePositionHasRunAhead) {
    Click(CellCentre(1));
    Click(kPlay);
    ASSERT_EQ(SoundPlayState, kSoundPlaying);
    Pump(150);
    ASSERT_EQ(SoundPlayState, kSoundPlaying) << "the memo is still playing";
    ASSERT_LT(PlayedData().size(), SoundMemo.dataLength) << "the device has not played it all";
    // The position as such a device reports it, then the press, with no tick between.
    SoundMemo.position = SoundMemo.dataLength;
    PlaySoundMemo();
    EXPECT_EQ(SoundPlayState, kSoundPaused);
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].normal, 1247u) << "the play look while paused";
    Pump(300);  // what the platform still carried to the device when it paused
    const size_t paused = PlayedData().size();
    Pump(1500);
    EXPECT_EQ(PlayedData().size(), paused) << "nothing reaches the device while paused";
    EXPECT_LT(paused, SoundMemo.dataLength);
    EXPECT_EQ(SoundPlayState, kSoundPaused);
    Click(kPlay);
    EXPECT_EQ(SoundPlayState, kSoundPlaying);
    PlayToTheEndAndExpectTheThreeFileMemoOnce();
}

TEST_F(SoundMemos, StopStopsAndGivesPlayTheFocus) {
    Click(CellCentre(1));
    Click(kPlay);
    ASSERT_EQ(SoundPlayState, kSoundPlaying);
    Click(kStop);
    EXPECT_EQ(SoundTimer, 0u);
    EXPECT_EQ(SoundPlayState, kSoundStopped);
    EXPECT_EQ(SoundMemo.position, 0u);
    EXPECT_EQ(Dialog->FocusedButton, kButtonPlay);
    EXPECT_FALSE(Dialog->MainButtons[kButtonStopSound].enabled);
    const uint32_t position = SoundMemo.position;
    Pump(500);
    EXPECT_EQ(SoundMemo.position, position) << "nothing plays after Stop";
    // Play starts the memo again from its beginning.
    Click(kPlay);
    EXPECT_EQ(SoundPlayState, kSoundPlaying);
    ASSERT_TRUE(PumpUntilStopped(20000));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(SoundMemos, SaveSoundWritesTheJoinedFileAndACancelWritesNothing) {
    Click(CellCentre(1));
    const std::string target = Work + "\\saved.wav";
    // Cancelled: nothing written, nothing shown.
    const int answered = twainapp::FileDialogsAnswered();
    twainapp::AnswerNextFileDialog("");
    Click(kSave);
    EXPECT_EQ(twainapp::FileDialogsAnswered(), answered + 1) << "the save dialog opened";
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    EXPECT_FALSE(SourceBusy);

    // Saved: the first file's header with the sizes of the whole, then every file's data.
    twainapp::SetMessageBoxAnswer(IDYES);
    twainapp::AnswerNextFileDialog(target);
    Click(kSave);
    Pump(300);
    twainapp::SetMessageBoxAnswer(IDOK);
    const Bytes saved = ReadAll(target);
    const Bytes first = ReadAll(CardFile("AUT_0053.WAV"));
    const Bytes data = MemoData({"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"});
    ASSERT_EQ(saved.size(), 44u + 66000u);
    EXPECT_EQ(Get32(saved.data() + 4), 66000u + 44 - 8) << "RIFF size";
    EXPECT_EQ(Get32(saved.data() + 40), 66000u) << "data size";
    EXPECT_EQ(std::memcmp(saved.data() + 8, first.data() + 8, 32), 0) << "WAVE and fmt as read";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), saved.begin() + 44));
    for (const auto& box : TakeMessageBoxes()) EXPECT_NE(box.text, kSaveError);
    EXPECT_EQ(SoundLoadStatus, 0);

    // A target that cannot be written: message 37.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    twainapp::SetMessageBoxAnswer(IDYES);
    twainapp::AnswerNextFileDialog(target);
    Click(kSave);
    Pump(300);
    twainapp::SetMessageBoxAnswer(IDOK);
    CloseHandle(held);
    std::vector<std::string> texts;
    for (const auto& box : TakeMessageBoxes()) texts.push_back(box.text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kSaveError);
    EXPECT_EQ(ReadAll(target), saved) << "the file held open is as it was";
}

// The window's progress drawing, wrapped: the first step drawn during a file's download presses Stop.
void (*WindowProgress)(int16_t) = nullptr;
bool PressStopAtProgress = false;
void ProgressPressingStop(int16_t step) {
    if (PressStopAtProgress && step > 0) {
        PressStopAtProgress = false;
        PostMessageA(ModuleUi.StopButton, WM_LBUTTONUP, 0, 0);
    }
    WindowProgress(step);
}

TEST_F(SoundMemos, StopDuringLoadingStopsTheMemoOnlyAndGivesBackTheRunningFlag) {
    // The memo of its own is one file: its download draws progress and reads Stop.
    WindowProgress = CameraUi.showProgress;
    CameraUi.showProgress = ProgressPressingStop;
    PressStopAtProgress = true;
    Click(kPlay);
    EXPECT_FALSE(PressStopAtProgress) << "Stop was pressed during the download";
    EXPECT_EQ(SoundPlayState, kSoundStopped);
    EXPECT_EQ(LoadedSound.data, nullptr) << "a stopped memo is released";
    EXPECT_NE(SoundLoadStatus, 0);
    EXPECT_FALSE(ModuleUi.OperationRunning);
    RECT stop{};
    GetWindowRect(ModuleUi.StopButton, &stop);
    EXPECT_EQ(stop.right - stop.left, 0) << "Stop is hidden again";
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);

    // Within a running operation (an acquisition loading it for a companion), the operation goes on.
    UpdateButtons();
    ASSERT_EQ(SoundMemo.owner, 0);
    ModuleUi.OperationRunning = true;
    PressStopAtProgress = true;
    EXPECT_NE(LoadSoundMemo(), 0);
    EXPECT_TRUE(ModuleUi.OperationRunning) << "the earlier value comes back";
    ModuleUi.OperationRunning = false;
    CameraUi.showProgress = WindowProgress;

    // Unstopped, the next Play loads and plays it.
    UpdateButtons();
    Click(kPlay);
    EXPECT_EQ(SoundLoadStatus, 0);
    EXPECT_EQ(SoundMemo.dataLength, 11000u);
    ASSERT_TRUE(PumpUntilStopped(20000));
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// With no sound device (LMT_SOUND_DEVICE=none): message 38, and nothing plays.
TEST_F(SoundMemos, NoWaveDeviceShowsMessage38) {
    Click(CellCentre(1));
    Click(kPlay);
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kPlayError);
    EXPECT_EQ(boxes[0].caption, std::string(ModuleUi.CaptionText));
    EXPECT_EQ(SoundPlayState, kSoundStopped);
    EXPECT_EQ(SoundTimer, 0u);
    EXPECT_EQ(SoundOutput, nullptr);
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
    EXPECT_EQ(Dialog->MainButtons[kButtonPlay].normal, 1247u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_inprocess_tests WORK [gtest flags]\n");
        return 2;
    }
    Work = twainapp::WindowsPathOf(argv[1]);
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
