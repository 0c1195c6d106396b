// Acquisition end to end: the built module through Wine's TWAIN Source Manager (or, with
// --manager, the one named), the camera emulator on COM1 serving a generated card, or the
// installed samples folder; the test application clicks its way to the pictures, acquires them
// and receives each by a transfer.
// Arguments: the module to install, the card folder (a Windows path), the transfer
// (native, memory or file).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/manager_session.h"
#include "acquire_session.h"
#include "reference.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using twainapp::AcquireOptions;
using twainapp::AcquireReport;
using twainapp::Session;

std::string Card;
twainapp::XferMode Mode = twainapp::XferMode::Native;

// A picture without a JFIF density gets its edition's resolution: 180 dots per inch in the
// edition with two galleries, 144 in the others.
uint32_t DefaultDpi(const TW_IDENTITY& source) {
    return std::string(source.ProductName) == "Arden Snapwell S2" ? 180 : 144;
}

std::string SamplesFolder() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\twain_32\\LMT_32\\SAMPLES";
}

// The received image is the file decoded, turned and with its resolution.
void ExpectPicture(const twainapp::ReceivedImage& got, const std::string& path, int rotation, uint32_t defaultDpi) {
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(reference::ReadFile(path, &jpeg)) << path;
    reference::Image expected;
    ASSERT_TRUE(reference::Decode(jpeg, &expected));
    expected = reference::Rotate(expected, rotation);
    uint32_t x = 0, y = 0;
    reference::Resolution(jpeg, defaultDpi, &x, &y);
    EXPECT_EQ(got.width, expected.width) << path;
    EXPECT_EQ(got.height, expected.height) << path;
    EXPECT_TRUE(got.rgb == expected.rgb) << path << " differs from what was received";
    EXPECT_EQ(got.info.XResolution.Whole, x) << path;
    EXPECT_EQ(got.info.YResolution.Whole, y) << path;
}

class ManagerAcquisition : public ManagerSessionTest {
protected:
    AcquireOptions Options(int pictures, std::vector<int> rotations, bool camera) {
        AcquireOptions options;
        options.mode = Mode;
        options.camera = camera;
        options.pictures = pictures;
        options.rotations = std::move(rotations);
        options.fileTarget = Card + "\\..\\received.bmp";
        options.screenshot = twainapp::ArtefactPath(std::string("acquire_") + twainapp::XferModeName(Mode) + ".png");
        return options;
    }
};

TEST_F(ManagerAcquisition, CameraPicturesArriveTurnedAsAsked) {
    const std::vector<int> rotations = {0, 1, 2, 3, 0};
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(5, rotations, true), &report)) << report.error;
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    ASSERT_EQ(report.images.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "\\RI97\\CTG_0001\\AUT_%04d.JPG", 51 + k);
        ExpectPicture(report.images[k], Card + name, rotations[k], DefaultDpi(session.source()));
    }
    // The camera answers at once: each picture still comes only after the last one's end.
    EXPECT_EQ(report.events, InTurnEvents(5));
    // The request is idle again: the window takes clicks and keys.
    EXPECT_NE(twainapp::FindSourceWindow(), nullptr);
}

TEST_F(ManagerAcquisition, DiskGalleryPicturesArrive) {
    // The card is drive D: as well; of D: and the samples, the source takes the first offered.
    const std::vector<int> rotations = {3, 0, 1};
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(3, rotations, false), &report)) << report.error;
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    EXPECT_EQ(twainapp::Caption(twainapp::FindSourceWindow()), "Lumet - D:");
    ASSERT_EQ(report.images.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "D:\\RI97\\CTG_0001\\AUT_%04d.JPG", 51 + k);
        ExpectPicture(report.images[k], name, rotations[k], DefaultDpi(session.source()));
    }
}

TEST_F(ManagerAcquisition, SamplesFolderPicturesArrive) {
    const std::vector<int> rotations = {1, 0, 0, 0, 0, 2};
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(6, rotations, false), &report)) << report.error;
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    ASSERT_EQ(report.images.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "\\AUT_%04d.JPG", 1 + k);
        ExpectPicture(report.images[k], SamplesFolder() + name, rotations[k], DefaultDpi(session.source()));
    }
    EXPECT_EQ(report.events, InTurnEvents(6));
}

// An application that disables and closes the source as soon as no transfer is pending gets the
// first picture; the window closes with the rest of the selection, and the source opens again.
TEST_F(ManagerAcquisition, AnApplicationEndingTheSessionWhenNonePendingGetsTheFirstPicture) {
    AcquireOptions options = Options(3, {}, false);
    options.closeWhenNonePending = true;
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, options, &report)) << report.error;
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    ASSERT_EQ(report.images.size(), 1u);
    ExpectPicture(report.images[0], SamplesFolder() + "\\AUT_0001.JPG", 0, DefaultDpi(session.source()));
    twainapp::PumpSource(session, 1500);
    EXPECT_EQ(twainapp::FindSourceWindow(), nullptr);
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    ASSERT_EQ(session.EnableSource(TRUE), TWRC_SUCCESS);
    twainapp::PumpSource(session, 300);
    EXPECT_NE(twainapp::FindSourceWindow(), nullptr);
}

// A TWAIN 2 application's view through the Working Group's Source Manager: the source calls
// itself a 2.x one, gets the manager's entry point and sends its messages through it. Where no
// TWAIN_32.DLL can be loaded (a 64-bit process, as on 64-bit Windows) that is its only way back.
class Twain2 : public ManagerAcquisition {
protected:
    void SetUp() override {}
    void Start(bool callback, bool parentElsewhere) {
        session.UseCallback(callback);
        session.UseParentOnAnotherThread(parentElsewhere);
        ASSERT_TRUE(session.OpenManager());
        twainapp::TakeMessageBoxes();
    }
    // Opens and enables the source, clicks Exit and waits in the loop, the way a polling
    // application does, for what the source asks.
    void ExpectCloseRequestAtExit() {
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        ASSERT_EQ(session.EnableSource(TRUE), TWRC_SUCCESS);
        twainapp::PumpSource(session, 500);
        HWND window = twainapp::FindSourceWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(twainapp::ClickAt(window, kExitButton.x, kExitButton.y));
        const std::vector<TW_UINT16> messages = session.PumpUntil(MSG_CLOSEDSREQ, 15000);
        ASSERT_FALSE(messages.empty()) << "the application never saw MSG_CLOSEDSREQ";
        EXPECT_EQ(messages.back(), MSG_CLOSEDSREQ);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(session.DisableSource(TRUE), TWRC_SUCCESS);
        EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
        EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
    }
    static constexpr POINT kExitButton{70, 397};
};

TEST_F(Twain2, NoTwain32InA64BitProcess) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "a 32-bit process has TWAIN_32.DLL beside TWAINDSM";
    EXPECT_EQ(LoadLibraryA("TWAIN_32.DLL"), nullptr) << "a 64-bit process on Windows has no TWAIN_32.DLL";
}

TEST_F(Twain2, TheSourceIsA2xSourceAtItsInstalledPath) {
    Start(false, false);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder = std::string(windows) + (sizeof(void*) == 8 ? "\\twain_64" : "\\twain_32");
    EXPECT_NE(GetFileAttributesA((folder + "\\LMT_32\\LMT_32.ds").c_str()), INVALID_FILE_ATTRIBUTES);
    auto sources = session.ListSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_EQ(sources[0].ProtocolMajor, 2);
    EXPECT_EQ(sources[0].ProtocolMinor, 1);
}

// One camera picture by each transfer, two of them to an application with a callback. (The card
// holds two pictures.)
TEST_F(Twain2, OneCameraPictureByEachTransfer) {
    const twainapp::XferMode modes[] = {twainapp::XferMode::Native, twainapp::XferMode::Memory,
                                        twainapp::XferMode::File};
    for (twainapp::XferMode mode : modes) {
        Session each;
        each.UseCallback(mode != twainapp::XferMode::Memory);
        each.UseParentOnAnotherThread(true);
        ASSERT_TRUE(each.OpenManager());
        Mode = mode;
        AcquireOptions options = Options(1, {1}, true);
        options.screenshot = twainapp::ArtefactPath(std::string("twain2_") + twainapp::XferModeName(mode) + ".png");
        AcquireReport report;
        ASSERT_TRUE(twainapp::RunAcquisition(each, options, &report)) << report.error;
        EXPECT_EQ(each.callbackRegistered(), mode != twainapp::XferMode::Memory);
        EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
        ASSERT_EQ(report.images.size(), 1u) << twainapp::XferModeName(mode);
        EXPECT_EQ(report.events, InTurnEvents(1)) << twainapp::XferModeName(mode);
        ExpectPicture(report.images[0], Card + "\\RI97\\CTG_0001\\AUT_0051.JPG", 1, DefaultDpi(each.source()));
        each.DisableSource(TRUE);
        each.CloseSource();
        twainapp::PumpSource(each, 100);
    }
}

// An application with a callback hears of each next picture only once its end of the last
// transfer has returned, never from inside that call.
TEST_F(Twain2, ACallbackHearsOfTheNextPictureOnlyAfterTheEndOfTheLast) {
    Start(true, true);
    AcquireOptions options = Options(2, {}, true);
    options.mode = twainapp::XferMode::Native;
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, options, &report)) << report.error;
    EXPECT_TRUE(session.callbackRegistered());
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    ASSERT_EQ(report.images.size(), 2u);
    EXPECT_EQ(report.events, InTurnEvents(2));
}

TEST_F(Twain2, ExitReachesAPollingApplicationWhoseWindowIsOnAnotherThread) {
    Start(false, true);
    ExpectCloseRequestAtExit();
}

TEST_F(Twain2, ExitReachesTheRegisteredCallback) {
    Start(true, true);
    ExpectCloseRequestAtExit();
    EXPECT_TRUE(session.callbackRegistered());
}

}  // namespace

int main(int argc, char** argv) {
    if (int rc = manager::StartTests(&argc, argv, "acquire_manager_tests",
                                     "[--manager FILE] MODULE CARD native|memory|file [gtest flags]", 3, true))
        return rc;
    if (!twainapp::ParseXferMode(argv[3], &Mode)) {
        std::fprintf(stderr, "acquire_manager_tests: not a transfer: %s\n", argv[3]);
        return 2;
    }
    Card = twainapp::WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
