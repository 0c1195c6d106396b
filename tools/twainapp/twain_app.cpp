#include "twain_app.h"

#include <cstdio>
#include <cstring>

#include "message_loop.h"

namespace twainapp {

namespace {

HHOOK cbtHook = nullptr;
int boxAnswer = IDOK;
UINT boxAnswerDelay = 0;
int boxesWaiting = 0;  // delayed boxes not yet answered
std::vector<MessageBoxRecord> boxes;

void AnswerBox(HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(boxAnswer, BN_CLICKED), 0); }

VOID CALLBACK AnswerBoxLater(HWND box, UINT, UINT_PTR timer, DWORD) {
    KillTimer(box, timer);
    --boxesWaiting;
    AnswerBox(box);
}

// A box's icon is a Static too, so the longest text is taken as the message; of equal lengths the
// first stays. TRUE keeps the enumeration going. Text beyond 2047 characters is cut.
BOOL CALLBACK LongestStatic(HWND child, LPARAM param) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) return TRUE;
    char text[2048] = {};
    GetWindowTextA(child, text, sizeof text);
    auto* best = reinterpret_cast<std::string*>(param);
    if (std::strlen(text) > best->size()) *best = text;
    return TRUE;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[32] = {};
        GetClassNameA(box, cls, sizeof cls);
        // A message box is a dialog with a text; a source's own skinned dialogs have none, and
        // its port dialog has a list besides its text.
        if (std::strcmp(cls, "#32770") == 0 && GetPropA(box, "twainapp.seen") == nullptr &&
            FindWindowExA(box, nullptr, "Static", nullptr) != nullptr &&
            FindWindowExA(box, nullptr, "ComboBox", nullptr) == nullptr) {
            SetPropA(box, "twainapp.seen", reinterpret_cast<HANDLE>(1));
            MessageBoxRecord record;
            char caption[512] = {};
            GetWindowTextA(box, caption, sizeof caption);
            record.caption = caption;
            EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&record.text));
            boxes.push_back(record);
            if (boxAnswer != kBoxesToThePerson) {
                // A box that opens over a waiting one is answered at once, so that a source that
                // opens box after box still ends.
                if (boxAnswerDelay != 0 && boxesWaiting == 0 && SetTimer(box, 1, boxAnswerDelay, AnswerBoxLater) != 0)
                    ++boxesWaiting;
                else
                    AnswerBox(box);
            }
        }
    }
    return CallNextHookEx(cbtHook, code, wParam, lParam);
}

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The field arrives as a pointer, so the size is taken from the type. Clearing it first and
// copying at most one byte less keeps the text terminated.
void CopyName(TW_STR32 field, const char* text) {
    std::memset(field, 0, sizeof(TW_STR32));
    std::strncpy(field, text, sizeof(TW_STR32) - 1);
}

}  // namespace

// A second call does nothing, so boxes are not recorded twice.
void InstallMessageBoxRecorder() {
    if (cbtHook == nullptr) cbtHook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

void SetMessageBoxAnswer(int answer) { boxAnswer = answer; }
void SetMessageBoxAnswerDelay(UINT milliseconds) {
    boxAnswerDelay = milliseconds;
    boxesWaiting = 0;
}

// Swapping hands the records over and leaves the list empty for the next step.
std::vector<MessageBoxRecord> TakeMessageBoxes() {
    std::vector<MessageBoxRecord> taken;
    taken.swap(boxes);
    return taken;
}

// Wine maps Z: to the Unix root: "/tmp/a.bmp" becomes "Z:\tmp\a.bmp". A path with a drive letter
// is returned as it is. A relative "out" becomes "Z:out", which is resolved against the current
// folder of Z:.
std::string WindowsPathOf(const std::string& unixPath) {
    if (unixPath.size() > 1 && unixPath[1] == ':') return unixPath;
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

namespace {

std::string managerLibrary = "TWAIN_32.DLL";

std::string TwainFolder() {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    return std::string(windowsDir) + "\\twain_32";
}

// Where a Source Manager of this program's bitness looks for sources.
std::string ModuleFolder() {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    return std::string(windowsDir) + (sizeof(void*) == 8 ? "\\twain_64" : "\\twain_32");
}

// The folder of Wine's sane.ds slot: 64-bit Wine looks for sources in twain_64.
std::string WineSlot() {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    return std::string(windowsDir) + (sizeof(void*) == 8 ? "\\twain_64" : "\\twain_32") + "\\sane.ds";
}

// Makes the source's folder and copies into it the settings files and sample pictures that lie
// beside the built module (a Windows path).
void InstallSourceFolder(const std::string& module, const std::string& twainDir) {
    // CreateDirectoryA makes one level at a time, so the outer folder comes first. Failures are
    // ignored, as the folders may exist already.
    CreateDirectoryA(twainDir.c_str(), nullptr);
    CreateDirectoryA((twainDir + "\\LMT_32").c_str(), nullptr);
    // Keeps the closing backslash. For a bare file name npos + 1 is 0, so the folder is empty and
    // the names below are looked up in the current folder.
    const std::string folder = module.substr(0, module.find_last_of('\\') + 1);
    for (const char* name : {"LMT_32.ini", "LMT_32.src"}) {
        // FALSE overwrites a copy from an earlier install; a settings file that is absent is
        // passed over.
        CopyFileA((folder + name).c_str(), (twainDir + "\\LMT_32\\" + name).c_str(), FALSE);
    }
    const std::string samples = twainDir + "\\LMT_32\\SAMPLES";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "SAMPLES\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        CreateDirectoryA(samples.c_str(), nullptr);
        do {
            // Also skips the "." and ".." entries.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                CopyFileA((folder + "SAMPLES\\" + found.cFileName).c_str(), (samples + "\\" + found.cFileName).c_str(),
                          FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

// A module whose manufacturer string is ours: a build of this source.
bool IsBuildOfOurs(const std::string& path) {
    // Loaded as data, so that the strings can be read without running the module's code. A file
    // that is absent gives false.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return false;
    char manufacturer[64] = {};
    LoadStringA(module, 0, manufacturer, sizeof manufacturer);
    FreeLibrary(module);
    return std::strcmp(manufacturer, "BREVIK CORPORATION") == 0;
}

}  // namespace

// A bare name is kept so that LoadLibraryA can search for it; a path with '/' is turned into a
// Windows path.
void UseSourceManager(const std::string& library) {
    managerLibrary = library.find('/') != std::string::npos ? WindowsPathOf(library) : library;
}

// Compares the whole string without regard to case, so a full path ending in TWAIN_32.DLL counts
// as another manager.
bool UsingWineSourceManager() { return lstrcmpiA(managerLibrary.c_str(), "TWAIN_32.DLL") == 0; }

// Removes the first --manager and its value from argv, so later parsing does not meet them. False
// means that the named file is absent and the caller should end as skipped. A --manager without a
// value is left in place.
bool TakeManagerOption(int* argc, char** argv) {
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp(argv[i], "--manager") != 0) continue;
        const std::string library = argv[i + 1];
        // Moves the closing null pointer along too: {app, --manager, X, identity, null} becomes
        // {app, identity, null} and argc goes from 4 to 2.
        for (int k = i; k + 2 <= *argc; ++k) argv[k] = argv[k + 2];
        *argc -= 2;
        UseSourceManager(library);
        if (GetFileAttributesA(managerLibrary.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "SKIPPED: the Source Manager %s is not there; its tests do not run\n",
                         library.c_str());
            return false;
        }
        return true;
    }
    return true;
}

// Under Wine's manager the module is copied under the name of Wine's own source, while its
// settings and samples still go to the source's real folder.
bool InstallSource(const std::string& dsPath) {
    if (!UsingWineSourceManager()) return InstallSourceAtRealPath(dsPath);
    const std::string twainDir = TwainFolder();
    const std::string module = WindowsPathOf(dsPath);
    InstallSourceFolder(module, twainDir);
    return CopyFileA(module.c_str(), WineSlot().c_str(), FALSE) != 0;
}

bool InstallSourceAtRealPath(const std::string& dsPath) {
    const std::string twainDir = TwainFolder();
    const std::string module = WindowsPathOf(dsPath);
    InstallSourceFolder(module, twainDir);
    if (!RemoveSourceFromWineSlot()) return false;
    const std::string moduleDir = ModuleFolder();
    CreateDirectoryA(moduleDir.c_str(), nullptr);
    CreateDirectoryA((moduleDir + "\\LMT_32").c_str(), nullptr);
    return CopyFileA(module.c_str(), (moduleDir + "\\LMT_32\\LMT_32.ds").c_str(), FALSE) != 0;
}

// True as well when the slot is empty or holds another module, such as Wine's own, which is left
// alone.
bool RemoveSourceFromWineSlot() {
    const std::string slot = WineSlot();
    return !IsBuildOfOurs(slot) || DeleteFileA(slot.c_str()) != 0;
}

// Fills in the identity that accompanies each later call and makes the window that serves as
// parent. The window is not shown.
Session::Session() {
    app_.Id = 0;
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_USA;
    app_.Version.Country = TWCY_USA;
    CopyName(app_.Version.Info, "1.0");
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 5;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyName(app_.Manufacturer, "LMT test rig");
    CopyName(app_.ProductFamily, "Test applications");
    CopyName(app_.ProductName, "TWAIN test application");

    WNDCLASSA cls{};
    cls.lpfnWndProc = AppWindowProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "LmtTwainTestApp";
    // For a second Session this fails because the class exists, and the window is still created
    // from the existing class.
    RegisterClassA(&cls);
    window_ = CreateWindowExA(0, cls.lpszClassName, "TWAIN test application", WS_OVERLAPPEDWINDOW, 0, 0, 320,
                              200, nullptr, nullptr, cls.hInstance, nullptr);
}

Session::~Session() {
    CloseSource();
    CloseManager();
    if (window_ != nullptr) DestroyWindow(window_);
    if (otherThread_ != nullptr) {
        PostThreadMessageA(otherThreadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(otherThread_, 5000);
        CloseHandle(otherThread_);
    }
}

namespace {

std::vector<TW_UINT16> callbackMessages;

// The application's callback: it only notes the message, which the message loop then handles.
TW_UINT16 WINAPI SourceCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF) {
    if (DAT == DAT_NULL) callbackMessages.push_back(MSG);
    return TWRC_SUCCESS;
}

// A window of a thread of its own, running its own message loop, as a console's window is to
// the application's thread.
DWORD WINAPI OtherWindowThread(LPVOID param) {
    auto* window = static_cast<HWND*>(param);
    *window = CreateWindowExA(0, "LmtTwainTestApp", "Console of the test application", WS_OVERLAPPEDWINDOW, 0, 0,
                              200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

}  // namespace

std::vector<TW_UINT16> TakeCallbackMessages() {
    std::vector<TW_UINT16> taken;
    taken.swap(callbackMessages);
    return taken;
}

bool Session::OpenManager() {
    if (managerOpen_) return true;
    if (parentElsewhere_ && otherThread_ == nullptr) {
        otherThread_ = CreateThread(nullptr, 0, OtherWindowThread, &otherWindow_, 0, &otherThreadId_);
        for (int i = 0; i < 200 && otherWindow_ == nullptr; ++i) Sleep(5);
        if (otherWindow_ == nullptr) return false;
    }
    if (manager_ == nullptr) manager_ = LoadLibraryA(managerLibrary.c_str());
    if (manager_ == nullptr) return false;
    entry_ = reinterpret_cast<DsmEntryProc>(reinterpret_cast<void*>(GetProcAddress(manager_, "DSM_Entry")));
    if (entry_ == nullptr) return false;
    HWND parent = managerWindow();
    managerOpen_ = CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
    return managerOpen_;
}

void Session::CloseManager() {
    if (!managerOpen_) return;
    HWND parent = managerWindow();
    CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    managerOpen_ = false;
}

// Stops at the first result other than success, be it the end of the list or a failure. Without an
// open manager library the list is empty.
std::vector<TW_IDENTITY> Session::ListSources() {
    std::vector<TW_IDENTITY> found;
    TW_IDENTITY id{};
    TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
    while (rc == TWRC_SUCCESS) {
        found.push_back(id);
        id = TW_IDENTITY{};
        rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id);
    }
    return found;
}

TW_UINT16 Session::OpenSource(const std::string& productName) {
    std::vector<TW_IDENTITY> sources = ListSources();
    for (const TW_IDENTITY& candidate : sources) {
        if (!productName.empty() && productName != candidate.ProductName) continue;
        source_ = candidate;
        TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
        sourceOpen_ = rc == TWRC_SUCCESS;
        callbackRegistered_ = false;
        if (sourceOpen_ && useCallback_) {
            TW_CALLBACK callback{reinterpret_cast<TW_MEMREF>(&SourceCallback), 0, 0};
            callbackRegistered_ = Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) == TWRC_SUCCESS;
        }
        return rc;
    }
    return TWRC_FAILURE;
}

TW_UINT16 Session::CloseSource() {
    if (!sourceOpen_) return TWRC_FAILURE;
    TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    // A source that refuses to close stays marked as open, so the destructor tries again.
    if (rc == TWRC_SUCCESS) sourceOpen_ = false;
    return rc;
}

std::string Session::managerPath() const {
    char path[MAX_PATH] = {};
    if (manager_ == nullptr || GetModuleFileNameA(manager_, path, MAX_PATH) == 0) return {};
    return path;
}

std::string Session::SourceModulePath() {
    // At its real path the module keeps its name; in Wine's Source Manager slot it is sane.ds.
    for (const char* name : {"LMT_32.ds", "sane.ds"}) {
        HMODULE module = GetModuleHandleA(name);
        char path[MAX_PATH] = {};
        if (module != nullptr && GetModuleFileNameA(module, path, MAX_PATH) != 0) return path;
    }
    return {};
}

// Addresses the source; CallManager passes null in its place, which addresses the manager itself.
// Both fail without a call until OpenManager has found the entry point.
TW_UINT16 Session::Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    if (entry_ == nullptr) return TWRC_FAILURE;
    return entry_(&app_, &source_, DG, DAT, MSG, data);
}

TW_UINT16 Session::CallManager(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    if (entry_ == nullptr) return TWRC_FAILURE;
    return entry_(&app_, nullptr, DG, DAT, MSG, data);
}

TW_UINT16 Session::SourceCondition() {
    TW_STATUS status{};
    // 0xFFFF marks that the status could not be read.
    if (Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return 0xFFFF;
    return status.ConditionCode;
}

TW_UINT16 Session::EnableSource(TW_BOOL showUI) {
    TW_USERINTERFACE ui{showUI, FALSE, window_};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 Session::DisableSource(TW_BOOL showUI) {
    TW_USERINTERFACE ui{showUI, FALSE, window_};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

// MSG_NULL stands for no awaited message, so this runs for the full time and returns everything
// collected.
std::vector<TW_UINT16> Session::PumpEvents(DWORD milliseconds) {
    return PumpUntil(MSG_NULL, milliseconds);
}

std::vector<TW_UINT16> Session::PumpUntil(TW_UINT16 message, DWORD milliseconds) {
    std::vector<TW_UINT16> twainMessages;
    const TripletCall call = [this](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return sourceOpen_ ? Call(DG, DAT, MSG, data) : TWRC_NOTDSEVENT;
    };
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        for (TW_UINT16 called : TakeCallbackMessages()) twainMessages.push_back(called);
        if (message != MSG_NULL && !twainMessages.empty() && twainMessages.back() == message) break;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        const TW_UINT16 answered = RouteToSource(call, msg);
        if (answered != MSG_NULL) twainMessages.push_back(answered);
    }
    return twainMessages;
}

const char* ReturnCodeName(TW_UINT16 rc) {
    switch (rc) {
        case TWRC_SUCCESS: return "TWRC_SUCCESS";
        case TWRC_FAILURE: return "TWRC_FAILURE";
        case TWRC_CHECKSTATUS: return "TWRC_CHECKSTATUS";
        case TWRC_CANCEL: return "TWRC_CANCEL";
        case TWRC_DSEVENT: return "TWRC_DSEVENT";
        case TWRC_NOTDSEVENT: return "TWRC_NOTDSEVENT";
        case TWRC_XFERDONE: return "TWRC_XFERDONE";
        case TWRC_ENDOFLIST: return "TWRC_ENDOFLIST";
        default: return "TWRC_?";
    }
}

}  // namespace twainapp
