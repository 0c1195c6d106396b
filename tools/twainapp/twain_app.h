// The TWAIN test application's core: talks to a source through a Source Manager (Wine's, or
// the Working Group's TWAINDSM.DLL) the way imaging applications do, and records every
// message box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "../../source/twain.h"

namespace twainapp {

using DsmEntryProc = DSMENTRYPROC;

struct MessageBoxRecord {
    std::string caption;
    std::string text;
};

// Closes every message box of this thread as soon as it opens, answering
// `answer` (IDOK unless set), and keeps its caption and text. With the answer
// kBoxesToThePerson the boxes are only recorded and stay for the person to answer.
constexpr int kBoxesToThePerson = 0;
void InstallMessageBoxRecorder();
void SetMessageBoxAnswer(int answer);
// With a delay, each box stays up that many milliseconds before it is answered, as while a person
// reads it, so that the box's own message loop runs meanwhile; 0 (the default) answers at once.
void SetMessageBoxAnswerDelay(UINT milliseconds);
std::vector<MessageBoxRecord> TakeMessageBoxes();

// The Source Manager library that sessions load: Wine's TWAIN_32.DLL unless another one (a
// name, or a Windows or Unix path, such as the Working Group's TWAINDSM.DLL) is chosen first.
void UseSourceManager(const std::string& library);
bool UsingWineSourceManager();

// Takes "--manager FILE" out of the arguments, if there, and uses that Source Manager. False,
// having said why on stderr, when FILE does not exist: the caller then skips its tests and
// exits with kSkipExitCode.
bool TakeManagerOption(int* argc, char** argv);
constexpr int kSkipExitCode = 77;

// Installs a built source (with the settings files and samples beside it) where the chosen
// Source Manager finds it: for Wine's, in its sane.ds slot with the settings in the source's
// folder; for any other, at its real path, as below.
bool InstallSource(const std::string& dsPath);

// Installs a built source where its installer puts it, %WINDIR%\twain_32\LMT_32\LMT_32.ds
// (a 64-bit build: %WINDIR%\twain_64\LMT_32\LMT_32.ds) with its settings files and samples in
// %WINDIR%\twain_32\LMT_32, which both builds share, and takes a build of ours out of Wine's
// sane.ds slot, so that a Source Manager that scans its folder finds it there once.
bool InstallSourceAtRealPath(const std::string& dsPath);

// Deletes Wine's sane.ds slot when it holds a build of ours (a Wine-manager test installed one),
// so that a manager that scans %WINDIR%\twain_32 sees only a module installed at its real path,
// for example by the installer. True when the slot holds no build of ours afterwards.
bool RemoveSourceFromWineSlot();

// A Windows path for a Unix one, through Wine's Z: drive.
std::string WindowsPathOf(const std::string& unixPath);

struct TripletResult {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 condition = TWCC_SUCCESS;  // from DAT_STATUS after a failure
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // How the application waits for the source's messages: with a callback registered through
    // the Source Manager (DAT_CALLBACK / MSG_REGISTER_CALLBACK, after each MSG_OPENDS), and with
    // the window given at MSG_OPENDSM on a thread of its own, as a console application's is, so
    // that only the loop's own messages bring DAT_EVENT. Both chosen before OpenManager.
    void UseCallback(bool on) { useCallback_ = on; }
    void UseParentOnAnotherThread(bool on) { parentElsewhere_ = on; }
    bool callbackRegistered() const { return callbackRegistered_; }

    bool OpenManager();
    void CloseManager();
    std::vector<TW_IDENTITY> ListSources();
    // Opens the source whose product name matches, or the first one when empty.
    TW_UINT16 OpenSource(const std::string& productName = {});
    TW_UINT16 CloseSource();

    // One triplet to the open source.
    TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    // A triplet to the Source Manager itself.
    TW_UINT16 CallManager(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    TW_UINT16 SourceCondition();

    // DG_CONTROL / DAT_USERINTERFACE MSG_ENABLEDS and MSG_DISABLEDS, with this
    // application's window as the parent.
    TW_UINT16 EnableSource(TW_BOOL showUI);
    TW_UINT16 DisableSource(TW_BOOL showUI);

    // Runs the message loop for `milliseconds`, passing each message to the
    // source with MSG_PROCESSEVENT; returns the TWAIN messages it answered with.
    std::vector<TW_UINT16> PumpEvents(DWORD milliseconds);
    // The same until the source has answered with `message`, or at most `milliseconds`.
    std::vector<TW_UINT16> PumpUntil(TW_UINT16 message, DWORD milliseconds);

    HWND window() const { return window_; }
    // The file of the loaded Source Manager, and of the source module it loaded (empty when none
    // is in the process), with this process's bitness: what the session ran.
    std::string managerPath() const;
    static std::string SourceModulePath();
    // The window given at MSG_OPENDSM: window() unless it lives on another thread.
    HWND managerWindow() const { return parentElsewhere_ ? otherWindow_ : window_; }
    TW_IDENTITY& app() { return app_; }
    TW_IDENTITY& source() { return source_; }

private:
    HMODULE manager_ = nullptr;
    DsmEntryProc entry_ = nullptr;
    HWND window_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
    bool useCallback_ = false;
    bool callbackRegistered_ = false;
    bool parentElsewhere_ = false;
    HWND otherWindow_ = nullptr;
    HANDLE otherThread_ = nullptr;
    DWORD otherThreadId_ = 0;
};

// The messages that the registered callback received since the last call, in order.
std::vector<TW_UINT16> TakeCallbackMessages();

const char* ReturnCodeName(TW_UINT16 rc);

}  // namespace twainapp
