#include "sound_win32.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "../camera/camera_ui.h"
#include "../camera/files.h"
#include "../pictures/acquire.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "requests_win32.h"
#include "ui_win32.h"

SoundMemoData LoadedSound = {};
int16_t SoundLoadStatus = 0;
int16_t SoundPlayState = kSoundStopped;
HWAVEOUT SoundOutput = nullptr;
UINT_PTR SoundTimer = 0;

namespace {
// True while LoadSoundMemo reads the memo's files.
bool MemoLoading = false;
}  // namespace

bool SoundMemoLoading() { return MemoLoading; }

namespace {

constexpr UINT kSoundPeriod = 50;
// Bytes of sound per second shown as remaining time.
constexpr uint32_t kBytesPerSecond = 11000;

WAVEHDR SoundHeader = {};
// How long the memo has been playing, pauses left out: the milliseconds of the runs before the
// last pause, and when the current run began (0 while paused or stopped).
DWORD PlayedBefore = 0;
DWORD RunningSince = 0;
// Without the buffer handed back, a memo at the whole length ends this long after its playing time.
constexpr DWORD kEndGrace = 1000;
// The window the position timer belongs to.
HWND TimerWindow = nullptr;

struct Looks {
    uint32_t normal, pressed, disabled, focused;
};
constexpr Looks kPlayLooks{1247, 1246, 1248, 1249};
constexpr Looks kPauseLooks{1277, 1276, 1278, 1279};

void SetPlayLooks(bool playing) {
    if (Dialog == nullptr) return;
    const Looks& looks = playing ? kPauseLooks : kPlayLooks;
    SkinButton& play = Dialog->MainButtons[kButtonPlay];
    play.normal = looks.normal;
    play.pressed = looks.pressed;
    play.disabled = looks.disabled;
    play.focused = looks.focused;
}

bool StillRunning() { return ModuleUi.OperationRunning; }
void FileStarting(int k, int count) {
    if (!ProgressShown && count > 0) ShowProgress((k + 1) * kProgressSteps / count);
}

bool MemoLoaded() { return LoadedSound.header != nullptr && SoundLoadStatus == 0; }

// Loads the memo unless it is loaded: the current picture becomes its owner.
void EnsureLoaded() {
    if (LoadedSound.header != nullptr || Dialog == nullptr) return;
    if (SoundMemo.owner == -1 || SoundMemo.owner == Dialog->CurrentPicture) SoundMemo.owner = Dialog->CurrentPicture;
    LoadSoundMemo();
}

void ShowSoundMessage(UINT id, UINT flags) {
    if (SourceDialog != nullptr) ShowRequestMessage(SourceDialog, id, flags);
}

bool OpenOutput() {
    if (SoundOutput != nullptr) return true;
    WAVEFORMATEX format{};
    std::memcpy(&format, LoadedSound.format, kWavFormatSize);
    format.cbSize = 0;
    HWAVEOUT output = nullptr;
    if (waveOutOpen(&output, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(SourceDialog), 0, CALLBACK_WINDOW) !=
        MMSYSERR_NOERROR)
        return false;
    SoundOutput = output;
    return true;
}

void UnprepareHeader() {
    if (SoundOutput != nullptr && (SoundHeader.dwFlags & WHDR_PREPARED))
        waveOutUnprepareHeader(SoundOutput, &SoundHeader, sizeof SoundHeader);
    SoundHeader = WAVEHDR{};
}

// One write of the whole memo and the position timer; false when the device refused it.
bool StartPlaying() {
    UnprepareHeader();
    SoundHeader.lpData = reinterpret_cast<LPSTR>(LoadedSound.data);
    SoundHeader.dwBufferLength = LoadedSound.dataLength;
    if (waveOutPrepareHeader(SoundOutput, &SoundHeader, sizeof SoundHeader) != MMSYSERR_NOERROR) {
        SoundHeader = WAVEHDR{};
        return false;
    }
    if (waveOutWrite(SoundOutput, &SoundHeader, sizeof SoundHeader) != MMSYSERR_NOERROR) {
        UnprepareHeader();
        return false;
    }
    TimerWindow = SourceDialog;
    SoundTimer = SetTimer(SourceDialog, kSoundTimerId, kSoundPeriod, nullptr);
    PlayedBefore = 0;
    RunningSince = GetTickCount() | 1;
    return true;
}

DWORD PlayedMilliseconds() {
    return PlayedBefore + (RunningSince != 0 ? GetTickCount() - RunningSince : 0);
}

// The format's bytes per second.
uint32_t MemoByteRate() {
    const uint8_t* f = LoadedSound.format;
    return uint32_t(f[8]) | uint32_t(f[9]) << 8 | uint32_t(f[10]) << 16 | uint32_t(f[11]) << 24;
}

void PlayStep() {
    // A press while the memo plays pauses it wherever the device's position is: the position counts
    // what the device has taken into its buffers, which may be the whole memo long before it is
    // played.
    if (SoundPlayState == kSoundStopped && SoundMemo.position >= SoundMemo.dataLength) return;
    EnsureLoaded();
    if (!MemoLoaded() || Dialog == nullptr) return;
    if (LoadedSound.dataLength == 0) return;  // a memo of empty files: nothing to play
    if (!OpenOutput()) {
        ShowSoundMessage(kTextSoundPlayError, MB_OK | MB_ICONINFORMATION);
        return;
    }
    switch (SoundPlayState) {
        case kSoundStopped:
            if (!StartPlaying()) {
                ShowSoundMessage(kTextSoundPlayError, MB_OK | MB_ICONINFORMATION);
                return;
            }
            SoundPlayState = kSoundPlaying;
            break;
        case kSoundPlaying:
            waveOutPause(SoundOutput);
            SoundPlayState = kSoundPaused;
            PlayedBefore = PlayedMilliseconds();
            RunningSince = 0;
            break;
        default:
            waveOutRestart(SoundOutput);
            SoundPlayState = kSoundPlaying;
            RunningSince = GetTickCount() | 1;
            break;
    }
    SetPlayLooks(SoundPlayState == kSoundPlaying);
}

// The played position in bytes, from whatever unit the device answers in.
uint32_t DevicePosition() {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (SoundOutput == nullptr || waveOutGetPosition(SoundOutput, &time, sizeof time) != MMSYSERR_NOERROR)
        return SoundMemo.position;
    const uint32_t blockAlign = uint32_t(LoadedSound.format[12] | LoadedSound.format[13] << 8);
    const uint32_t perSecond = WavSampleRate(LoadedSound.format) * (blockAlign ? blockAlign : 1);
    switch (time.wType) {
        case TIME_BYTES: return time.u.cb;
        case TIME_SAMPLES: return time.u.sample * (blockAlign ? blockAlign : 1);
        case TIME_MS: return uint32_t(uint64_t(time.u.ms) * perSecond / 1000);
        default: return SoundMemo.position;
    }
}

bool WriteAll(HANDLE file, const uint8_t* bytes, uint32_t length) {
    DWORD written = 0;
    return length == 0 || (WriteFile(file, bytes, length, &written, nullptr) && written == length);
}

}  // namespace

int16_t LoadSoundMemo() {
    HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const bool savedShown = ProgressShown;
    const bool savedRunning = ModuleUi.OperationRunning;
    if (!ModuleUi.OperationRunning) ShowStopButton();
    ModuleUi.OperationRunning = true;
    ProgressShown = SoundMemo.fileCount < 2;
    MemoLoading = true;

    if (Dialog != nullptr) {
        char prefix[kPathSize] = {};
        LoadStringA(ModuleInstance, IDS_STATUS_LOADING_SOUND, prefix, sizeof prefix);
        PictureStatusText(Dialog->StatusText, sizeof Dialog->StatusText, prefix, SoundMemo.owner);
        ShowStatus(0);
    }
    SoundMemo.position = 0;
    SoundMemo.dataLength = 0;
    const MemoLoadCalls calls{FileStarting, StillRunning};
    const int16_t result = LoadMemoFiles(&LoadedSound, SoundMemo.folder, SoundMemo.names, SoundMemo.fileCount, calls);
    if (result != 0) FreeSoundMemo();
    else SoundMemo.dataLength = LoadedSound.dataLength;
    SoundLoadStatus = result;

    MemoLoading = false;
    ProgressShown = savedShown;
    ModuleUi.OperationRunning = savedRunning;
    if (!ModuleUi.OperationRunning) HideStopButton();
    DrawEmptyStatusStrip(SourceDialog);
    SetCursor(cursor);
    return result;
}

void StopSoundMemo() {
    if (SoundTimer != 0) KillTimer(TimerWindow, SoundTimer);
    SoundTimer = 0;
    // A buffer handed back is played whole: a reset then would only cut what the platform's
    // pipeline still carries to the device.
    if (SoundOutput != nullptr && !(SoundHeader.dwFlags & WHDR_DONE)) waveOutReset(SoundOutput);
    PlayedBefore = 0;
    RunningSince = 0;
    SoundMemo.position = 0;
    SoundPlayState = kSoundStopped;
    SetPlayLooks(false);
}

void FreeSoundMemo() {
    StopSoundMemo();
    UnprepareHeader();
    if (SoundOutput != nullptr) waveOutClose(SoundOutput);
    SoundOutput = nullptr;
    SoundLoadStatus = 0;
    ReleaseSoundMemoList(&SoundMemo);
    ReleaseSoundMemoData(&LoadedSound);
}

void PlaySoundMemo() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    ModuleUi.PendingRequest = kRequestPlaySound;
    PlayStep();
    ModuleUi.PendingRequest = kRequestIdle;
}

void OnSoundTimer() {
    if (SoundTimer == 0 || Dialog == nullptr) return;
    const int16_t savedPoll = ModuleUi.PollState;
    ModuleUi.PollState = kPollBusy;
    const uint32_t length = SoundMemo.dataLength;
    const uint32_t before = length > SoundMemo.position ? (length - SoundMemo.position) / kBytesPerSecond : 0;
    uint32_t position = DevicePosition();
    if (position > length) position = length;
    SoundMemo.position = position;
    // Ending on the position alone would stop a memo still playing, and the next Play would start
    // it again from the beginning.
    if (MemoPlaybackEnded((SoundHeader.dwFlags & WHDR_DONE) != 0, position, length, PlayedMilliseconds(),
                          MemoByteRate(), kEndGrace)) {
        StopSoundMemo();
        Dialog->FocusedButton = kButtonPlay;
        UpdateButtons();
    } else if ((length - position) / kBytesPerSecond != before) {
        DrawSoundLength();
    }
    ModuleUi.PollState = savedPoll;
}

bool WriteSoundMemoFile(const char* path) {
    if (!MemoLoaded() || path == nullptr) return false;
    std::vector<uint8_t> header(LoadedSound.header, LoadedSound.header + LoadedSound.headerLength);
    if (!RewriteWavHeader(header.data(), LoadedSound.headerLength, LoadedSound.dataLength)) return false;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteAll(file, header.data(), LoadedSound.headerLength) &&
                         WriteAll(file, LoadedSound.data, LoadedSound.dataLength);
    const bool closed = CloseHandle(file) != 0;
    // A file cut short would claim sound it does not hold.
    if (!written || !closed) DeleteFileA(path);
    return written && closed;
}

void SaveSoundMemo() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    ModuleUi.PendingRequest = kRequestSaveSound;
    const bool wasBusy = SourceBusy;
    SourceBusy = true;  // keys and requests wait while the save dialog is open
    char path[MAX_PATH] = "*.WAV";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = SourceDialog;
    dialog.lpstrFilter = "*.WAV\0*.WAV\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrDefExt = "WAV";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT;
    if (GetSaveFileNameA(&dialog)) {
        // The Enter that closed the dialog is released later: its key-up must reach the main
        // window, not the Stop button of the loading that follows, which would take it as a stop.
        MSG message;
        while (ModuleUi.StopButton != nullptr &&
               PeekMessageA(&message, ModuleUi.StopButton, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
        SetFocus(SourceDialog);
        EnsureLoaded();
        bool saved = false;
        if (MemoLoaded()) {
            HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            saved = WriteSoundMemoFile(path);
            SetCursor(cursor);
        }
        if (!saved) ShowSoundMessage(kTextSoundSaveError, MB_OK | MB_ICONEXCLAMATION);
    }
    SourceBusy = wasBusy;
    ModuleUi.PendingRequest = kRequestIdle;
}
