// Camera requests, camera supervision and the port, source and folder dialogs, end to end:
// the built module through Wine's Source Manager, the camera emulator on a COM port, drives
// D: and E: on folders of the run, and real mouse and key input.
// Arguments: the module to install, the run's work folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
// GUID_DEVCLASS_PORTS, defined in this program for the adapter device it makes.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include "../support/manager_window.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using namespace managerwindow;

using twainapp::Capture;
using twainapp::Session;
using twainapp::TakeMessageBoxes;

std::string Work;  // the run's folder, as a Windows path

const char kLost[] =
    "Device error: The camera was not found. Connection may be bad or the camera may not be ready. Please check "
    "cable, power, or battery.";
const char kBatteryEmpty[] =
    "The camera battery is extremely low. cannot access the camera. Please recharge or replace the batteries.";
const char kCameraError[] = "The camera has encountered an error.  It may have timed out.";
const char kNoCard[] = "No CF card found.";
const char kCommunication[] = "There was a communication problem with the camera.";
const char kInaccessible[] = "Camera is inaccessible. Please check cable, power, or battery and try again.";
const char kNoPictures[] = "The are no pictures in selected image source.";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> LogLines(const std::string& text) {
    std::ifstream in(Work + "\\emulator.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

// All lines of the emulator's log, in order.
std::vector<std::string> AllLogLines() { return LogLines(""); }

// The second field of a log line: seconds on the emulator's clock.
double LineSeconds(const std::string& line) {
    const size_t space = line.find(' ');
    return space == std::string::npos ? 0 : std::atof(line.c_str() + space + 1);
}

std::string SourceFolder() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\twain_32\\LMT_32";
}

// A screenshot of one of the source's windows; on a palette display the window also realises its
// palette when it is about to become active, as every window of the source does.
void Screenshot(HWND window, const std::string& name) {
    Capture capture;
    if (twainapp::CaptureClient(window, &capture)) twainapp::WritePng(twainapp::ArtefactPath(name), capture);
    HDC screen = GetDC(nullptr);
    const bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0) != 0, palette) << name << ": the palette answer";
}

// Touches a control file for the harness and waits for its answer.
bool AskHarness(const char* request, const char* answer, Session& session) {
    const std::string done = Work + "\\" + answer;
    DeleteFileA(done.c_str());
    std::ofstream(Work + "\\" + request).put('\n');
    for (int i = 0; i < 200 && !Exists(done); ++i) session.PumpEvents(25);
    return Exists(done);
}

// Moves a prepared picture folder of the run onto a drive, or back.
bool PlaceFolder(const std::string& card, const std::string& folder, const std::string& drivePath) {
    return MoveFileA((Work + "\\cards\\" + card + folder).c_str(), drivePath.c_str()) != 0;
}
bool RemoveFolder(const std::string& card, const std::string& folder, const std::string& drivePath) {
    return MoveFileA(drivePath.c_str(), (Work + "\\cards\\" + card + folder).c_str()) != 0;
}

// The visible window that `owner` owns, for a dialog without a caption.
struct OwnedWindow {
    HWND owner, found;
};
BOOL CALLBACK FindOwnedWindow(HWND w, LPARAM data) {
    auto* o = reinterpret_cast<OwnedWindow*>(data);
    if (!IsWindowVisible(w) || GetWindow(w, GW_OWNER) != o->owner) return TRUE;
    o->found = w;
    return FALSE;
}

class Requests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenManager());
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        product = session.source().ProductName;
        AskFirstCapability(session);
        TakeMessageBoxes();
    }
    void TearDown() override {
        if (IsWindow(window)) session.DisableSource(FALSE);
        session.CloseSource();
        session.PumpEvents(50);
    }

    void StorePort(const char* port) { ASSERT_TRUE(managerwindow::StorePort(session, port)); }
    std::string StoredPort() {
        char text[16] = {};
        GetPrivateProfileStringA(product.c_str(), "Com", "", text, sizeof text, ControlFile().c_str());
        return text;
    }

    void Enable() { managerwindow::EnableMainWindow(session, &window); }

    // The window enabled (where it is not yet) and Camera pressed where the stored port gives no
    // camera: the port dialog, settled, or null.
    HWND CameraOpensPortDialog() {
        if (!IsWindow(window)) Enable();
        Click(window, kCameraButton);
        HWND dialog = WaitForDialog("Select Port");
        session.PumpEvents(300);
        return dialog;
    }

    // The port dialog closed with its close box, then Camera again: the new dialog, or null.
    HWND ReopenPortDialog(HWND dialog) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (!PumpUntil([&] { return !IsWindow(dialog); }, 10000)) return nullptr;
        session.PumpEvents(300);
        return CameraOpensPortDialog();
    }

    // Automatic selection chosen in the port dialog and Enter pressed: the dialog closes on the
    // camera found, whose port is then stored.
    void SearchFindsCamera(HWND dialog, const char* port) {
        SendMessageA(GetDlgItem(dialog, 1153), CB_SETCURSEL, 0, 0);
        ASSERT_TRUE(twainapp::BringToFront(dialog));
        session.PumpEvents(100);
        Key(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 180000));
        ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
        EXPECT_EQ(StoredPort(), port);
        EXPECT_TRUE(TakeMessageBoxes().empty());
    }

    // The port dialog with its list dropped, as the screen shows both, written as `name`.
    void ScreenshotDropped(HWND dialog, HWND list, const std::string& name) {
        SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
        session.PumpEvents(500);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        RECT area{}, dropped{};
        GetWindowRect(dialog, &area);
        if (GetComboBoxInfo(list, &info) && info.hwndList != nullptr && GetWindowRect(info.hwndList, &dropped))
            UnionRect(&area, &area, &dropped);
        Capture capture;
        if (twainapp::CaptureScreenArea(area, &capture)) twainapp::WritePng(twainapp::ArtefactPath(name), capture);
        SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
        session.PumpEvents(100);
    }

    // The source disabled, closed and opened again, as an application does for a new session.
    void Reopen() {
        ASSERT_EQ(session.DisableSource(FALSE), TWRC_SUCCESS);
        ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
        session.PumpEvents(300);
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        AskFirstCapability(session);
        TakeMessageBoxes();
        window = nullptr;
    }

    void Click(HWND target, POINT point) {
        ASSERT_TRUE(twainapp::ClickAt(target, point.x, point.y));
        session.PumpEvents(60);
    }

    // The camera on COM1: the port stored, the window enabled and Camera pressed.
    void PressCamera() {
        StorePort("1");
        Enable();
        Click(window, kCameraButton);
    }

    bool PumpUntil(const std::function<bool()>& done, DWORD deadline = 60000) {
        return managerwindow::PumpUntil(session, done, deadline);
    }

    // Pumps until a box has been recorded, collecting all recorded boxes.
    bool PumpUntilBox(std::vector<twainapp::MessageBoxRecord>* boxes, DWORD deadline = 60000) {
        return PumpUntil(
            [&] {
                for (auto& box : TakeMessageBoxes()) boxes->push_back(box);
                return !boxes->empty();
            },
            deadline);
    }

    HWND WaitForDialog(const char* caption) {
        HWND dialog = nullptr;
        PumpUntil([&] { return (dialog = FindWindowA("#32770", caption)) != nullptr; }, 60000);
        return dialog;
    }

    bool CaptionIs(const std::string& text, DWORD deadline = 60000) {
        return PumpUntil([&] { return Caption(window) == text; }, deadline);
    }

    void ExpectStatusReported(const char* text, const char* screenshot);

    void Key(WORD key) {
        ASSERT_TRUE(twainapp::PressKey(key));
        session.PumpEvents(80);
    }

    // The PC request's dialog of this caption, Tab pressed `tabs` times in it and then Enter,
    // which closes it.
    void TabsAndEnterInPcDialog(const char* caption, int tabs) {
        Click(window, kPcButton);
        HWND dialog = WaitForDialog(caption);
        ASSERT_NE(dialog, nullptr);
        session.PumpEvents(300);
        ASSERT_TRUE(twainapp::BringToFront(dialog));
        session.PumpEvents(100);
        for (int i = 0; i < tabs; ++i) Key(VK_TAB);
        Key(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
        session.PumpEvents(300);
    }

    Session session;
    std::string product;
    HWND window = nullptr;
};

// ---------------------------------------------------------------------------
// The camera on its stored port
// ---------------------------------------------------------------------------

TEST_F(Requests, CameraConnectsLoadsPollsAndIsGivenUpWhenPulled) {
    StorePort(nullptr);  // no port stored: COM1, and it is stored once the camera answers there
    Enable();
    Click(window, kCameraButton);
    ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
    session.PumpEvents(1500);
    Screenshot(window, "requests_camera_gallery.png");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(LogLines("GREETING").size(), 1u);
    EXPECT_FALSE(LogLines("path=\"A:\\RI97\"").empty()) << "the card's first gallery is listed";
    EXPECT_EQ(StoredPort(), "1") << "the port is written back after connecting";
    EXPECT_FALSE(LogLines("THM_").empty()) << "the thumbnails come from the camera";
    Capture loaded;
    ASSERT_TRUE(twainapp::CaptureClient(window, &loaded));
    EXPECT_NE(loaded.At(220, 100), RGB(0, 0, 0)) << "the first cell shows its thumbnail";

    // The poll asks for the status every 2000 ms while the connection is open.
    const size_t before = LogLines("QueryStatus").size();
    session.PumpEvents(7000);
    std::vector<std::string> polls = LogLines("QueryStatus");
    ASSERT_GE(polls.size(), before + 2);
    for (size_t i = before + 1; i < polls.size(); ++i)
        EXPECT_GE(LineSeconds(polls[i]) - LineSeconds(polls[i - 1]), 1.5) << polls[i];

    // A second press goes straight on with the open connection, polling once first.
    const size_t linesBefore = AllLogLines().size();
    Click(window, kCameraButton);
    ASSERT_TRUE(PumpUntil([&] { return LogLines("QueryStorageRoot").size() >= 2; }));
    ASSERT_TRUE(CaptionIs("Lumet - Camera"));
    EXPECT_EQ(LogLines("GREETING").size(), 1u) << "no second connection";
    std::vector<std::string> after = AllLogLines();
    std::vector<std::string> requests;
    for (size_t i = linesBefore; i < after.size(); ++i)
        if (after[i].find("REQUEST") != std::string::npos) requests.push_back(after[i]);
    size_t power = 0;
    while (power < requests.size() && requests[power].find("QueryPowerState") == std::string::npos) ++power;
    ASSERT_LT(power, requests.size());
    ASSERT_GE(power, 1u);
    EXPECT_NE(requests[power - 1].find("QueryStatus"), std::string::npos) << "one poll before the power state";

    // Pulled: the camera answers nothing more.
    ASSERT_TRUE(AskHarness("pull-camera", "camera-pulled", session));
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes, 90000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLost);
    EXPECT_EQ(boxes[0].caption, "Lumet - Camera");
    session.PumpEvents(300);
    EXPECT_EQ(Caption(window), "Lumet");
    Screenshot(window, "requests_camera_lost.png");
    Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(window, &capture));
    for (POINT p : {POINT{220, 100}, POINT{340, 220}, POINT{460, 330}})
        EXPECT_EQ(capture.At(p.x, p.y), RGB(0, 0, 0)) << "the gallery is empty at " << p.x << "," << p.y;

    // Plugged back in, the camera hears no more polls: the connection is closed.
    ASSERT_TRUE(AskHarness("plug-camera", "camera-plugged", session));
    session.PumpEvents(1500);
    const size_t settled = LogLines("QueryStatus").size();
    session.PumpEvents(5000);
    EXPECT_EQ(LogLines("QueryStatus").size(), settled);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(window));
}

// The first poll after connecting gets no answer: the camera is given up at once.
TEST_F(Requests, CameraPollFailingDuringTheRequestGivesString33AndLoadsNothing) {
    PressCamera();
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes, 90000));
    session.PumpEvents(2500);
    for (auto& box : TakeMessageBoxes()) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLost);
    EXPECT_EQ(FindWindowA("#32770", "Select Port"), nullptr);
    EXPECT_TRUE(LogLines("QueryPowerState").empty());
    EXPECT_TRUE(LogLines("ListOpen").empty());
    EXPECT_EQ(Caption(window), "Lumet");
    EXPECT_TRUE(IsWindowEnabled(window));
    const size_t polls = LogLines("QueryStatus").size();
    session.PumpEvents(4500);
    EXPECT_EQ(LogLines("QueryStatus").size(), polls) << "the poll has stopped";
}

TEST_F(Requests, CameraInfoConnectsAndKeepsTheGalleryAndTheConnection) {
    StorePort("1");
    Enable();
    Click(window, kPcButton);
    ASSERT_TRUE(CaptionIs("Lumet - Samples"));
    Click(window, kCameraInfoButton);
    ASSERT_TRUE(PumpUntil([&] { return !LogLines("QueryPowerState").empty(); }));
    session.PumpEvents(1000);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(Caption(window), "Lumet - Samples") << "the disk gallery stays";
    // The camera information dialog is open over the window; its Close button ends it.
    EXPECT_FALSE(IsWindowEnabled(window));
    OwnedWindow owned{window, nullptr};
    EnumWindows(FindOwnedWindow, reinterpret_cast<LPARAM>(&owned));
    HWND profile = owned.found;
    ASSERT_NE(profile, nullptr);
    Click(profile, POINT{68, 268});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(profile); }, 10000));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_TRUE(LogLines("ListOpen").empty()) << "no camera gallery is loaded";
    // The connection stays open and polled; Camera then goes on without connecting again.
    const size_t polls = LogLines("QueryStatus").size();
    session.PumpEvents(4500);
    EXPECT_GT(LogLines("QueryStatus").size(), polls);
    Click(window, kCameraButton);
    ASSERT_TRUE(CaptionIs("Lumet - Camera"));
    EXPECT_EQ(LogLines("GREETING").size(), 1u);
}

// A status flag of the camera: the speed trials and then the poll report it, and the poll gives
// the camera up without loading a gallery.
void Requests::ExpectStatusReported(const char* text, const char* screenshot) {
    PressCamera();
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes));
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& box : TakeMessageBoxes()) boxes.push_back(box);
        return LogLines("QueryStatus").size() >= 6 && FindWindowA("#32770", "Select Port") == nullptr;
    }));
    session.PumpEvents(3000);
    for (auto& box : TakeMessageBoxes()) boxes.push_back(box);
    ASSERT_FALSE(boxes.empty());
    for (auto& box : boxes) EXPECT_EQ(box.text, text);
    EXPECT_TRUE(LogLines("QueryStorageRoot").empty()) << "no gallery is loaded";
    EXPECT_EQ(Caption(window), "Lumet");
    const size_t polls = LogLines("QueryStatus").size();
    session.PumpEvents(4500);
    EXPECT_EQ(LogLines("QueryStatus").size(), polls) << "the poll has stopped";
    Screenshot(window, screenshot);
}

TEST_F(Requests, CameraStatusErrorGivesString39AndEndsTheConnection) {
    ExpectStatusReported(kCameraError, "requests_camera_status_39.png");
}

TEST_F(Requests, CameraStatusLowBatteryGivesString32AndEndsTheConnection) {
    ExpectStatusReported(kBatteryEmpty, "requests_camera_status_32.png");
}

TEST_F(Requests, CameraStatusNoCardGivesString41AndEndsTheConnection) {
    ExpectStatusReported(kNoCard, "requests_camera_status_41.png");
}

TEST_F(Requests, CameraStatusCommunicationGivesString40AndEndsTheConnection) {
    ExpectStatusReported(kCommunication, "requests_camera_status_40.png");
}

// The camera (an Arden Snapwell S2) is not the edition's: the user is told which camera the driver
// is for, the debug log says what the camera reported, and the source asks to be closed.
TEST_F(Requests, CameraOfAnotherModelIsNamedInAMessageThenTheSourceCloses) {
    PressCamera();
    std::vector<TW_UINT16> messages;
    for (DWORD start = GetTickCount(); messages.empty() && GetTickCount() - start < 60000;)
        for (TW_UINT16 m : session.PumpEvents(50)) messages.push_back(m);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], MSG_CLOSEDSREQ);
    EXPECT_FALSE(IsWindow(window));
    const std::vector<twainapp::MessageBoxRecord> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The camera on COM1 is not a camera of this edition: this driver is for the Orvane Lumet. The window "
              "closes; connect the Orvane Lumet, or install the driver of your camera's edition.");
    EXPECT_EQ(boxes[0].caption, "Lumet");
    std::ifstream log("c:\\twsrc.log", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Camera: the camera on COM1 reports model code 0x1000100, not 0x2000100 of this edition "
                          "(Orvane Lumet)\r\n"),
              std::string::npos)
        << logged;
    EXPECT_TRUE(LogLines("QueryPowerState").empty());
    EXPECT_EQ(session.DisableSource(FALSE), TWRC_SUCCESS);
}

TEST_F(Requests, CameraWithEmptyBatteryGivesString32) {
    PressCamera();
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kBatteryEmpty);
    EXPECT_TRUE(LogLines("QueryStorageRoot").empty());
    session.PumpEvents(500);
    EXPECT_EQ(Caption(window), "Lumet");
    // The connection stays open and polled.
    const size_t polls = LogLines("QueryStatus").size();
    session.PumpEvents(4500);
    EXPECT_GT(LogLines("QueryStatus").size(), polls);
}

TEST_F(Requests, CameraWithoutCardGivesString41) {
    PressCamera();
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoCard);
    // The query is asked four times, with a resynchronisation between; no gallery is listed.
    EXPECT_EQ(LogLines("QueryStorageSize").size(), 4u);
    EXPECT_TRUE(LogLines("ListRead").empty()) << "no gallery is loaded";
    EXPECT_TRUE(LogLines("path=\"A:\\RI97\"").empty()) << "no gallery is loaded";
    session.PumpEvents(500);
    EXPECT_EQ(Caption(window), "Lumet");
}

// One reply to the storage-size query never comes: the query is asked again and the card loads,
// with no "No CF card found." for a card that is there.
TEST_F(Requests, CameraWhoseStorageReplyIsLostOnceStillLoadsTheCard) {
    PressCamera();
    ASSERT_TRUE(CaptionIs("Lumet - Camera", 90000)) << Caption(window);
    session.PumpEvents(500);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(LogLines("QueryStorageSize").size(), 2u);
    EXPECT_FALSE(LogLines("path=\"A:\\RI97\"").empty()) << "the card's gallery is listed";
}

// The size query gets no reply and neither does the status request after it: the camera is lost,
// not without a card.
TEST_F(Requests, CameraSilentAtTheStorageQueryIsLostNotWithoutACard) {
    PressCamera();
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes, 90000));
    session.PumpEvents(500);
    for (auto& box : TakeMessageBoxes()) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLost);
    EXPECT_EQ(LogLines("QueryStorageSize").size(), 1u);
    EXPECT_TRUE(LogLines("ListRead").empty()) << "no gallery is loaded";
    EXPECT_EQ(Caption(window), "Lumet");
    const size_t polls = LogLines("QueryStatus").size();
    session.PumpEvents(4500);
    EXPECT_EQ(LogLines("QueryStatus").size(), polls) << "the connection is given up";
}

// The second edition's camera with both galleries on its card asks for the folder.
TEST_F(Requests, CameraWithBothGalleriesAsksForTheFolder) {
    PressCamera();
    HWND dialog = WaitForDialog("Select Folder");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    EXPECT_FALSE(LogLines("path=\"A:\\RI97\"").empty()) << "the card is probed for both galleries";
    EXPECT_FALSE(LogLines("path=\"A:\\SNAPWEL\"").empty());
    Screenshot(dialog, "requests_camera_folder_dialog.png");
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    Key(VK_RIGHT);
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
    EXPECT_FALSE(LogLines("A:\\SNAPWEL\\").empty()) << "the second gallery is loaded";
    EXPECT_TRUE(TakeMessageBoxes().empty());
    Screenshot(window, "requests_camera_second_gallery.png");
}

// ---------------------------------------------------------------------------
// The port dialog
// ---------------------------------------------------------------------------

TEST_F(Requests, UnreachablePortOpensPortDialogAndAutomaticSelectionFindsCom3) {
    StorePort("2");
    Enable();
    Click(window, kCameraButton);
    HWND dialog = WaitForDialog("Select Port");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    EXPECT_FALSE(IsWindowEnabled(window)) << "the main window waits for the dialog";
    EXPECT_TRUE(LogLines("GREETING").empty()) << "nothing reached the camera on COM3";
    HWND list = GetDlgItem(dialog, 1153);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 5);
    const char* items[] = {"Automatic selection", "Connection port ( COM1 )", "Connection port ( COM2 )",
                           "Connection port ( COM3 )", "Connection port ( COM4 )"};
    for (int i = 0; i < 5; ++i) {
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, items[i]);
    }
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2) << "the stored port is selected";
    Screenshot(dialog, "requests_port_dialog.png");

    // Tab to the list, End selects COM4, where nothing answers: string 69, the dialog stays.
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), list);
    Key(VK_END);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 4);
    Key(VK_RETURN);
    std::vector<twainapp::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntilBox(&boxes));
    for (auto& box : boxes) EXPECT_EQ(box.text, kInaccessible);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(IsWindow(dialog));

    // Automatic selection tries COM1 to COM4 and finds the camera on COM3.
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    SetFocus(list);
    Key(VK_HOME);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0);
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(StoredPort(), "3");
    EXPECT_EQ(LogLines("GREETING").size(), 1u);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    Screenshot(window, "requests_port_found_gallery.png");
}

// A camera that says nothing: the port probes, the connection fails and is closed, and the port
// dialog opens instead of a message.
TEST_F(Requests, PortThatProbesButDoesNotConnectOpensThePortDialog) {
    PressCamera();
    HWND dialog = WaitForDialog("Select Port");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(LogLines("GREETING").empty()) << "the camera was greeted on the stored port";
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_FALSE(IsWindowEnabled(window));
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    session.PumpEvents(300);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(Caption(window), "Lumet");
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Requests, PortDialogCancelEndsTheRequestAndLeavesTheWindowAsItWas) {
    StorePort("2");
    Enable();
    const size_t greetings = LogLines("GREETING").size();
    Click(window, kCameraButton);
    HWND dialog = WaitForDialog("Select Port");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    RECT rect{};
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    ASSERT_TRUE(GetClientRect(cancel, &rect));
    Click(cancel, POINT{rect.right / 2, rect.bottom / 2});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    session.PumpEvents(2500);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(Caption(window), "Lumet");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(LogLines("GREETING").size(), greetings);
    EXPECT_EQ(StoredPort(), "2");
    // The window still answers its buttons: PC loads the samples.
    Click(window, kPcButton);
    EXPECT_TRUE(CaptionIs("Lumet - Samples"));
}

// The share of a capture's pixels of one colour.
double ShareOf(const Capture& c, COLORREF colour) {
    size_t n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) n += c.At(x, y) == colour;
    return c.width * c.height == 0 ? 0 : double(n) / (c.width * c.height);
}

// What another thread sees of the window's thread during a search for the camera: whether it
// answers, how long the longest answer took, and when it pressed Cancel.
struct SearchWatch {
    HWND dialog = nullptr;
    DWORD longest = 0;
    bool allAnswered = true;
    DWORD cancelledAt = 0;
    Capture screen;
};

DWORD WINAPI WatchSearch(void* context) {
    auto* watch = static_cast<SearchWatch*>(context);
    Sleep(1500);  // the search is then waiting on COM2, which says nothing
    const DWORD until = GetTickCount() + 1500;
    while (GetTickCount() < until) {
        const DWORD start = GetTickCount();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(watch->dialog, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer))
            watch->allAnswered = false;
        const DWORD took = GetTickCount() - start;
        if (took > watch->longest) watch->longest = took;
        Sleep(100);
    }
    twainapp::CaptureOnScreen(watch->dialog, &watch->screen);
    RECT cancel{};
    GetWindowRect(GetDlgItem(watch->dialog, IDCANCEL), &cancel);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& in : input) in.type = INPUT_MOUSE;
    input[0].mi.dx = ((cancel.left + cancel.right) / 2 * 65535 + width / 2) / (width - 1);
    input[0].mi.dy = ((cancel.top + cancel.bottom) / 2 * 65535 + height / 2) / (height - 1);
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    watch->cancelledAt = GetTickCount();
    SendInput(3, input, sizeof input[0]);
    return 0;
}

// No camera anywhere: COM1 leads nowhere, COM2 is a port with nothing that answers on it (the
// emulator held stopped), COM3 and COM4 do not exist. The port dialog paints at once, the
// window's thread answers all through the search, Cancel ends the search and restores the
// window; then a camera appears on COM2 and OK connects it.
TEST_F(Requests, NoCameraAnywherePortDialogPaintsAtOnceAndItsSearchAnswersCancel) {
    StorePort("1");
    ASSERT_TRUE(AskHarness("pull-camera", "camera-pulled", session));
    Enable();
    Click(window, kCameraButton);
    HWND dialog = WaitForDialog("Select Port");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    Capture shown;
    ASSERT_TRUE(twainapp::CaptureOnScreen(dialog, &shown));
    twainapp::WritePng(twainapp::ArtefactPath("requests_no_camera_port_dialog.png"), shown);
    EXPECT_LT(ShareOf(shown, RGB(0, 0, 0)), 0.2) << "not black";
    EXPECT_GT(ShareOf(shown, RGB(192, 192, 192)), 0.4) << "the dialog's grey";
    HWND list = GetDlgItem(dialog, 1153);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1) << "the stored port";
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_FALSE(IsWindowEnabled(window));

    // Automatic selection: COM1 fails at once, COM2 is waited for; Cancel meanwhile.
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    SearchWatch watch;
    watch.dialog = dialog;
    HANDLE watcher = CreateThread(nullptr, 0, WatchSearch, &watch, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    RECT ok{};
    GetClientRect(GetDlgItem(dialog, IDOK), &ok);
    ASSERT_TRUE(twainapp::ClickAt(GetDlgItem(dialog, IDOK), ok.right / 2, ok.bottom / 2));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 30000));
    const DWORD closedAt = GetTickCount();
    WaitForSingleObject(watcher, 10000);
    CloseHandle(watcher);
    EXPECT_TRUE(watch.allAnswered) << "the window's thread answered all through the search";
    EXPECT_LT(watch.longest, 1000u);
    twainapp::WritePng(twainapp::ArtefactPath("requests_no_camera_searching.png"), watch.screen);
    EXPECT_LT(ShareOf(watch.screen, RGB(0, 0, 0)), 0.2) << "painted while searching";
    ASSERT_NE(watch.cancelledAt, 0u);
    EXPECT_LT(closedAt - watch.cancelledAt, 2000u) << "Cancel ends the search";
    session.PumpEvents(300);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(Caption(window), "Lumet");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(StoredPort(), "1");
    Screenshot(window, "requests_no_camera_cancelled.png");

    // A camera appears on COM2: Camera again, COM2 chosen, OK connects.
    ASSERT_TRUE(AskHarness("plug-camera", "camera-plugged", session));
    Click(window, kCameraButton);
    dialog = WaitForDialog("Select Port");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    SendMessageA(GetDlgItem(dialog, 1153), CB_SETCURSEL, 2, 0);
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    GetClientRect(GetDlgItem(dialog, IDOK), &ok);
    ASSERT_TRUE(twainapp::ClickAt(GetDlgItem(dialog, IDOK), ok.right / 2, ok.bottom / 2));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 60000));
    ASSERT_TRUE(CaptionIs("Lumet - Camera")) << Caption(window);
    EXPECT_EQ(StoredPort(), "2");
    EXPECT_TRUE(TakeMessageBoxes().empty());
    Screenshot(window, "requests_no_camera_found_on_com2.png");
}

// ---------------------------------------------------------------------------
// Ports above COM4: the prefix has the ports the harness maps, the camera on one of them
// ---------------------------------------------------------------------------

// The emulator's port number, as the harness wrote it.
std::string CameraPortNumber() {
    std::ifstream in(Work + "\\camera-port");
    std::string number;
    std::getline(in, number);
    return number;
}

// The lines of a silent port's emulator log that hold `text`.
std::vector<std::string> SilentLogLines(const char* port, const char* text) {
    std::ifstream in(Work + "\\silent-" + port + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

std::vector<std::string> NumberedEntries(std::initializer_list<int> ports) {
    std::vector<std::string> entries{"Automatic selection"};
    for (int port : ports) entries.push_back("Connection port ( COM" + std::to_string(port) + " )");
    return entries;
}

// The port held open by another program (here the test), as a busy port is.
struct HeldPort {
    HANDLE handle;
    explicit HeldPort(int port)
        : handle(CreateFileA(("\\\\.\\COM" + std::to_string(port)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr)) {}
    ~HeldPort() { Release(); }
    void Release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

// A device of the ports class with a friendly name, as an adapter's driver installs one; removed
// again at the end.
struct NamedPortDevice {
    HDEVINFO set;
    SP_DEVINFO_DATA device{};
    bool made = false;
    NamedPortDevice(const char* friendlyName, const char* portName)
        : set(SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr)) {
        device.cbSize = sizeof device;
        if (set == INVALID_HANDLE_VALUE ||
            !SetupDiCreateDeviceInfoA(set, "PORTS", &GUID_DEVCLASS_PORTS, nullptr, nullptr, DICD_GENERATE_ID, &device) ||
            !SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr))
            return;
        made = SetupDiSetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME,
                                                 reinterpret_cast<const BYTE*>(friendlyName),
                                                 DWORD(std::strlen(friendlyName) + 1)) != FALSE;
        HKEY key = SetupDiCreateDevRegKeyA(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
        made = made && key != INVALID_HANDLE_VALUE &&
               RegSetValueExA(key, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName),
                              DWORD(std::strlen(portName) + 1)) == ERROR_SUCCESS;
        if (key != INVALID_HANDLE_VALUE) RegCloseKey(key);
    }
    ~NamedPortDevice() {
        if (set == INVALID_HANDLE_VALUE) return;
        SetupDiRemoveDevice(set, &device);
        SetupDiDestroyDeviceInfoList(set);
    }
};

// The camera's port stored (COM7, then COM12 in another run): Camera connects there at once, with
// no port dialog, and the stored port is still the camera's after the source is closed and opened
// again.
TEST_F(Requests, StoredPortAboveFourIsUsedAtOnceAndSurvivesAReopen) {
    const std::string port = CameraPortNumber();
    ASSERT_GT(std::atoi(port.c_str()), 4);
    const size_t greetings = LogLines("GREETING").size();
    StorePort(port.c_str());
    for (int round = 0; round < 2; ++round) {
        Enable();
        Click(window, kCameraButton);
        ASSERT_TRUE(PumpUntil([&] {
            return Caption(window) == "Lumet - Camera" || FindWindowA("#32770", "Select Port");
        })) << Caption(window);
        EXPECT_EQ(FindWindowA("#32770", "Select Port"), nullptr) << "round " << round;
        ASSERT_EQ(Caption(window), "Lumet - Camera");
        EXPECT_EQ(LogLines("GREETING").size(), greetings + round + 1) << "one connection a session";
        EXPECT_TRUE(TakeMessageBoxes().empty());
        EXPECT_EQ(StoredPort(), port);
        if (round == 0) Screenshot(window, "requests_port_com" + port + "_gallery.png");
        // Closed and opened again: the settings file still names the camera's port.
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_EQ(StoredPort(), port);
    }
}

// COM1 leads nowhere, the camera is on COM7, COM12 opens and says nothing; the port stored
// (COM4) is not among them. The dialog lists exactly those three, with automatic selection
// selected; automatic selection tries COM4, COM1, then COM7, where it connects.
TEST_F(Requests, PortDialogListsExactlyTheSystemsPortsAndAutomaticSelectionFindsCom7) {
    const size_t greetings = LogLines("GREETING").size();
    StorePort("4");
    HWND dialog = CameraOpensPortDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LogLines("GREETING").size(), greetings);
    HWND list = GetDlgItem(dialog, 1153);
    EXPECT_EQ(ListEntries(list), NumberedEntries({1, 7, 12}));
    // An adapter's device with its name: the list shows that name for its port.
    {
        NamedPortDevice adapter("USB-SERIAL CH340 (COM12)", "COM12");
        ASSERT_TRUE(adapter.made);
        dialog = ReopenPortDialog(dialog);
        ASSERT_NE(dialog, nullptr);
        list = GetDlgItem(dialog, 1153);
        std::vector<std::string> named = NumberedEntries({1, 7});
        named.push_back("USB-SERIAL CH340 (COM12)");
        EXPECT_EQ(ListEntries(list), named);
        ScreenshotDropped(dialog, list, "requests_port_dialog_named_adapter.png");
    }
    dialog = ReopenPortDialog(dialog);
    ASSERT_NE(dialog, nullptr);
    list = GetDlgItem(dialog, 1153);
    EXPECT_EQ(ListEntries(list), NumberedEntries({1, 7, 12})) << "the adapter's device is gone";
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0) << "the stored port is gone: automatic selection";
    EXPECT_TRUE(TakeMessageBoxes().empty()) << "the dialog says nothing else";
    Screenshot(dialog, "requests_port_dialog_com1_com7_com12.png");
    ScreenshotDropped(dialog, list, "requests_port_dialog_com1_com7_com12_dropped.png");

    ASSERT_NO_FATAL_FAILURE(SearchFindsCamera(dialog, "7"));
    EXPECT_EQ(LogLines("GREETING").size(), greetings + 1);
    EXPECT_TRUE(SilentLogLines("COM12", "GREETING").empty()) << "COM12 comes after the camera's port";
}

// The camera on COM12; of COM1 to COM11, COM2, COM5 and COM9 open and say nothing, COM1, COM3,
// COM4, COM8 and COM11 lead nowhere, COM6, COM7 and COM10 do not exist. The stored COM1 fails;
// the dialog's list, longer than its box, scrolls; automatic selection greets the silent ports in
// number order and finds the camera on COM12, which is stored.
TEST_F(Requests, AutomaticSelectionFindsTheCameraOnCom12AfterTheEmptyPorts) {
    StorePort("1");
    HWND dialog = CameraOpensPortDialog();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1153);
    EXPECT_EQ(ListEntries(list), NumberedEntries({1, 2, 3, 4, 5, 8, 9, 11, 12}));
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1) << "the stored port";
    // The dropped list shows fewer entries than it holds, with a vertical scroll bar.
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    session.PumpEvents(200);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(list, &info));
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(info.hwndList, OBJID_VSCROLL, &bar));
    EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "the list scrolls";
    RECT shown{};
    GetClientRect(info.hwndList, &shown);
    const LRESULT itemHeight = SendMessageA(list, CB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(itemHeight, 0);
    EXPECT_LT(shown.bottom / itemHeight, 10) << "fewer shown than the ten entries";
    SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
    ScreenshotDropped(dialog, list, "requests_port_dialog_scrolls.png");

    ASSERT_NO_FATAL_FAILURE(SearchFindsCamera(dialog, "12"));
    // Each empty port was greeted, in number order, before the camera was.
    std::vector<double> firstGreeting;
    for (const char* port : {"COM2", "COM5", "COM9"}) {
        const std::vector<std::string> greetings = SilentLogLines(port, "GREETING");
        ASSERT_FALSE(greetings.empty()) << port;
        firstGreeting.push_back(LineSeconds(greetings.front()));
    }
    const std::vector<std::string> camera = LogLines("GREETING");
    ASSERT_EQ(camera.size(), 1u);
    firstGreeting.push_back(LineSeconds(camera.front()));
    for (size_t i = 1; i < firstGreeting.size(); ++i) EXPECT_LT(firstGreeting[i - 1], firstGreeting[i]) << i;
}

// COM7, the stored port, is held by another program: Camera opens the dialog at once, and
// automatic selection skips COM7 at once, goes on and finds the camera on COM12; nothing reached
// COM7.
TEST_F(Requests, BusyPortIsSkippedNotWaitedOn) {
    const size_t greetings = LogLines("GREETING").size();
    StorePort("7");
    HeldPort held(7);
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    ASSERT_EQ(HeldPort(7).handle, INVALID_HANDLE_VALUE) << "a held port opens no second time";
    HWND dialog = CameraOpensPortDialog();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1153);
    EXPECT_EQ(ListEntries(list), NumberedEntries({1, 7, 12}));
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2) << "the stored port, busy, still exists";
    EXPECT_TRUE(TakeMessageBoxes().empty());
    ASSERT_NO_FATAL_FAILURE(SearchFindsCamera(dialog, "12"));
    EXPECT_EQ(LogLines("GREETING").size(), greetings + 1);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(held.handle, &size));
    EXPECT_EQ(size.QuadPart, 0) << "nothing was written to the busy port";
}

// A stored port outside 1..256, or not a number, is COM1, where the camera is: it connects at
// once and COM1 is stored.
TEST_F(Requests, StoredPortOutOfRangeOrTextGivesCom1) {
    size_t greetings = LogLines("GREETING").size();
    for (const char* stored : {"0", "257", "-3", "COM7", "twelve"}) {
        StorePort(stored);
        Enable();
        Click(window, kCameraButton);
        ASSERT_TRUE(PumpUntil([&] {
            return Caption(window) == "Lumet - Camera" || FindWindowA("#32770", "Select Port");
        })) << stored;
        EXPECT_EQ(FindWindowA("#32770", "Select Port"), nullptr) << stored;
        EXPECT_EQ(Caption(window), "Lumet - Camera") << stored;
        EXPECT_EQ(LogLines("GREETING").size(), ++greetings) << stored;
        EXPECT_EQ(StoredPort(), "1") << stored;
        EXPECT_TRUE(TakeMessageBoxes().empty()) << stored;
        ASSERT_NO_FATAL_FAILURE(Reopen());
    }
}

// ---------------------------------------------------------------------------
// Picture folders on the drives
// ---------------------------------------------------------------------------

TEST_F(Requests, PcWithOnlyTheSamplesLoadsThemAtOnce) {
    Enable();
    Click(window, kPcButton);
    ASSERT_TRUE(CaptionIs("Lumet - Samples"));
    EXPECT_EQ(FindWindowA("#32770", "Choose One of the following."), nullptr);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    Screenshot(window, "requests_pc_samples.png");
}

// The installed samples belong to every user of the machine: Mark and Erase All are disabled for
// them, by the mouse and by Alt+E, and every sample stays.
TEST_F(Requests, PcWithOnlyTheSamplesOffersNeitherMarkNorEraseAll) {
    const std::string samples = SourceFolder() + "\\SAMPLES\\";
    const auto listing = [&] {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((samples + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    };
    const std::vector<std::string> before = listing();
    ASSERT_GT(before.size(), 2u);
    Enable();
    Click(window, kPcButton);
    ASSERT_TRUE(CaptionIs("Lumet - Samples"));
    session.PumpEvents(500);
    Click(window, CellCentre(0));
    Screenshot(window, "requests_pc_samples_fixed.png");
    Click(window, kEraseAllButton);
    Click(window, kMarkButton);
    ASSERT_TRUE(twainapp::SendKey(VK_MENU, false));
    ASSERT_TRUE(twainapp::PressKey('E'));
    ASSERT_TRUE(twainapp::SendKey(VK_MENU, true));
    session.PumpEvents(500);
    EXPECT_TRUE(TakeMessageBoxes().empty()) << "no question";
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(Caption(window), "Lumet - Samples");
    // Leaving with Exit deletes nothing either: nothing could be marked.
    Click(window, kExitButton);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(listing(), before);
}

TEST_F(Requests, PcWithTwoDrivesAndSamplesAsksWhichAndCancelKeepsTheGallery) {
    ASSERT_TRUE(PlaceFolder("d", "\\RI97", "D:\\RI97"));
    ASSERT_TRUE(PlaceFolder("e", "\\RI97", "E:\\RI97"));
    Enable();
    Click(window, kPcButton);
    HWND dialog = WaitForDialog("Choose One of the following.");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(400);
    EXPECT_FALSE(IsWindowEnabled(window));
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, 306);
    EXPECT_EQ(rect.bottom - rect.top, 105);
    Capture first;
    ASSERT_TRUE(twainapp::CaptureClient(dialog, &first));
    twainapp::WritePng(twainapp::ArtefactPath("requests_source_dialog_1of3.png"), first);
    int white = 0;
    for (int y = 54; y < 70; ++y)
        for (int x = 250; x < 280; ++x) white += first.At(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 10) << "the counter is drawn";

    // Right steps to the second source; the counter changes; Enter chooses it.
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    Key(VK_RIGHT);
    session.PumpEvents(200);
    Capture second;
    ASSERT_TRUE(twainapp::CaptureClient(dialog, &second));
    twainapp::WritePng(twainapp::ArtefactPath("requests_source_dialog_2of3.png"), second);
    int changed = 0;
    for (int y = 54; y < 70; ++y)
        for (int x = 250; x < 280; ++x) changed += first.At(x, y) != second.At(x, y);
    EXPECT_GT(changed, 0) << "the counter shows the second source";
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    ASSERT_TRUE(CaptionIs("Lumet - E:")) << Caption(window);
    EXPECT_TRUE(TakeMessageBoxes().empty());

    // Cancelled, the choice leaves the gallery of E: in place.
    Click(window, kPcButton);
    dialog = WaitForDialog("Choose One of the following.");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    Click(dialog, POINT{160, 61});  // Cancel
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    session.PumpEvents(300);
    EXPECT_EQ(Caption(window), "Lumet - E:");
    EXPECT_TRUE(IsWindowEnabled(window));

    // Tab takes the focus from OK to Cancel, where Enter cancels too.
    ASSERT_NO_FATAL_FAILURE(TabsAndEnterInPcDialog("Choose One of the following.", 1));
    EXPECT_EQ(Caption(window), "Lumet - E:");
    EXPECT_TRUE(IsWindowEnabled(window));

    // A double click on the picture box chooses the source shown, the first.
    Click(window, kPcButton);
    dialog = WaitForDialog("Choose One of the following.");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    ASSERT_TRUE(twainapp::DoubleClickAt(dialog, 260, 30));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    EXPECT_TRUE(CaptionIs("Lumet - D:")) << Caption(window);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    Screenshot(window, "requests_pc_drive_d.png");

    EXPECT_TRUE(RemoveFolder("d", "\\RI97", "D:\\RI97"));
    EXPECT_TRUE(RemoveFolder("e", "\\RI97", "E:\\RI97"));
}

TEST_F(Requests, PcWithNoSourceGivesString34) {
    const std::string samples = SourceFolder() + "\\SAMPLES";
    const std::string hidden = SourceFolder() + "\\SAMPLES.HIDDEN";
    ASSERT_TRUE(MoveFileA(samples.c_str(), hidden.c_str()));
    Enable();
    Click(window, kPcButton);
    std::vector<twainapp::MessageBoxRecord> boxes;
    const bool shown = PumpUntilBox(&boxes);
    MoveFileA(hidden.c_str(), samples.c_str());
    ASSERT_TRUE(shown);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoPictures);
    EXPECT_EQ(Caption(window), "Lumet");
}

// The second edition, with both galleries on drive D:.
TEST_F(Requests, PcWithBothGalleriesAsksForTheFolder) {
    ASSERT_TRUE(PlaceFolder("d", "\\RI97", "D:\\RI97"));
    ASSERT_TRUE(PlaceFolder("d", "\\SNAPWEL", "D:\\SNAPWEL"));
    Enable();
    Click(window, kPcButton);
    HWND dialog = WaitForDialog("Select Folder");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(400);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, 256);
    EXPECT_EQ(rect.bottom - rect.top, 125);
    EXPECT_FALSE(IsWindowEnabled(window));
    Screenshot(dialog, "requests_folder_dialog.png");

    // Right chooses SNAPWEL, Enter takes it: only D: holds it, so it loads at once.
    ASSERT_TRUE(twainapp::BringToFront(dialog));
    session.PumpEvents(100);
    Key(VK_RIGHT);
    Screenshot(dialog, "requests_folder_dialog_snapwel.png");
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    ASSERT_TRUE(CaptionIs("Lumet - D:")) << Caption(window);
    EXPECT_TRUE(TakeMessageBoxes().empty());

    // The close box cancels: the gallery stays.
    Click(window, kPcButton);
    dialog = WaitForDialog("Select Folder");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    session.PumpEvents(300);
    EXPECT_EQ(Caption(window), "Lumet - D:");
    EXPECT_TRUE(IsWindowEnabled(window));

    // Tab steps from the folder choice to OK and on to Cancel, where Enter cancels.
    ASSERT_NO_FATAL_FAILURE(TabsAndEnterInPcDialog("Select Folder", 2));
    EXPECT_EQ(FindWindowA("#32770", "Choose One of the following."), nullptr) << "no choice was taken";
    EXPECT_EQ(Caption(window), "Lumet - D:");
    EXPECT_TRUE(IsWindowEnabled(window));

    // The mouse: the left half and OK choose RI97, which D: and the samples both hold.
    Click(window, kPcButton);
    dialog = WaitForDialog("Select Folder");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    Click(dialog, POINT{40, 60});
    Click(dialog, POINT{205, 51});
    HWND sources = WaitForDialog("Choose One of the following.");
    ASSERT_NE(sources, nullptr);
    session.PumpEvents(300);
    Click(sources, POINT{70, 61});  // OK: the first, D:
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(sources); }, 10000));
    EXPECT_TRUE(CaptionIs("Lumet - D:"));
    EXPECT_TRUE(TakeMessageBoxes().empty());

    // A double click on the right half takes SNAPWEL at once.
    Click(window, kPcButton);
    dialog = WaitForDialog("Select Folder");
    ASSERT_NE(dialog, nullptr);
    session.PumpEvents(300);
    ASSERT_TRUE(twainapp::DoubleClickAt(dialog, 120, 60));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    session.PumpEvents(300);
    EXPECT_EQ(FindWindowA("#32770", "Choose One of the following."), nullptr) << "SNAPWEL is only on D:";
    EXPECT_TRUE(CaptionIs("Lumet - D:"));
    EXPECT_TRUE(TakeMessageBoxes().empty());

    EXPECT_TRUE(RemoveFolder("d", "\\RI97", "D:\\RI97"));
    EXPECT_TRUE(RemoveFolder("d", "\\SNAPWEL", "D:\\SNAPWEL"));
}

}  // namespace

int main(int argc, char** argv) {
    if (int rc = manager::StartTests(&argc, argv, "ui_requests_tests", "MODULE WORKDIR [gtest flags]", 2)) return rc;
    Work = twainapp::WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
