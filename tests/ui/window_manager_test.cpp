// The built module's window through Wine's TWAIN Source Manager (or, with --manager, the one
// named): enabling shows it, disabling hides it, closing it asks the application to close the
// source.
// Argument: the module to install.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using twainapp::Session;
using twainapp::TakeMessageBoxes;

// The system dialog class and the title together pick out the window. FindWindowA also returns
// hidden windows, so a non-null result proves existence only, and the tests check visibility on
// its own.
HWND SourceWindow() { return FindWindowA("#32770", "Lumet"); }

bool Has(const std::vector<TW_UINT16>& messages, TW_UINT16 message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

class ManagerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenManager());
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        // The result is dropped on purpose: boxes raised while opening must not count against the
        // check in TearDown.
        TakeMessageBoxes();
    }
    void TearDown() override {
        // The result is ignored because a test may already have closed the source itself.
        session.CloseSource();
        session.PumpEvents(50);
        EXPECT_EQ(SourceWindow(), nullptr) << "closing the source leaves no window";
        EXPECT_TRUE(TakeMessageBoxes().empty());
    }
    Session session;
};

TEST_F(ManagerWindow, EnablingBringsUpTheCentredWindowEvenWithShowUiZero) {
    ASSERT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
    session.PumpEvents(400);
    HWND window = SourceWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(session.window())) << "the application's window is disabled";
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 576);
    EXPECT_EQ(rect.bottom - rect.top, 452);
    // On a 1920 by 1080 screen this expects left (1920 - 576) / 2 = 672 and top (1080 - 452) / 2 =
    // 314.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 576) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 452) / 2);

    twainapp::Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(window, &capture));
    twainapp::WritePng(twainapp::ArtefactPath("manager_window.png"), capture);
    EXPECT_EQ(capture.At(60, 300), RGB(198, 198, 198));
    EXPECT_EQ(capture.At(250, 100), RGB(0, 0, 0));

    // A second enabling is out of sequence.
    EXPECT_EQ(session.EnableSource(FALSE), TWRC_FAILURE);
    // Read straight after the failed call, since the condition code describes the latest failure.
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    // Taking the box here also leaves none behind for TearDown, which expects an empty list.
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "General failure in response to MSG_ENABLEDS.  DG DAT MSG is out of expected sequence.");

    ASSERT_EQ(session.DisableSource(FALSE), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindowEnabled(session.window()));
}

TEST_F(ManagerWindow, DisablingWithShowUiLeavesTheWindowOnScreen) {
    ASSERT_EQ(session.EnableSource(TRUE), TWRC_SUCCESS);
    session.PumpEvents(200);
    ASSERT_EQ(session.DisableSource(TRUE), TWRC_SUCCESS);
    HWND window = SourceWindow();
    ASSERT_NE(window, nullptr);
    // The window is still up when the test ends, so TearDown also proves that closing the source
    // removes a visible window.
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(ManagerWindow, ClosingTheWindowAsksTheApplicationToCloseTheSource) {
    ASSERT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
    session.PumpEvents(300);
    HWND window = SourceWindow();
    ASSERT_NE(window, nullptr);
    // Posting returns before the window has handled the message, so the request has to be awaited
    // by pumping.
    PostMessageA(window, WM_CLOSE, 0, 0);
    std::vector<TW_UINT16> messages = session.PumpUntil(MSG_CLOSEDSREQ, 10000);
    session.PumpEvents(200);
    EXPECT_TRUE(Has(messages, MSG_CLOSEDSREQ));
    // The window is already gone before the source is disabled, yet disabling and closing must
    // both still succeed.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(session.DisableSource(FALSE), TWRC_SUCCESS);
    EXPECT_TRUE(IsWindowEnabled(session.window()));
    EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

TEST_F(ManagerWindow, AltXFromRealInputRunsTheCloseFlow) {
    ASSERT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
    session.PumpEvents(300);
    HWND window = SourceWindow();
    // Keyboard input goes to the foreground window, so this has to succeed before a key is sent.
    ASSERT_TRUE(twainapp::BringToFront(window));
    session.PumpEvents(50);
    // Alt+X on the window runs its close flow, which asks for the source to be closed.
    ASSERT_TRUE(twainapp::SendKey(VK_MENU, false));
    // X is pressed between the press (false) and the release (true) of Alt, so that it arrives as
    // Alt+X.
    ASSERT_TRUE(twainapp::PressKey('X'));
    ASSERT_TRUE(twainapp::SendKey(VK_MENU, true));
    std::vector<TW_UINT16> messages = session.PumpUntil(MSG_CLOSEDSREQ, 10000);
    session.PumpEvents(200);
    EXPECT_TRUE(Has(messages, MSG_CLOSEDSREQ));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(session.DisableSource(FALSE), TWRC_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    // A nonzero result becomes the exit code and no test runs.
    if (int rc = manager::StartTests(&argc, argv, "ui_manager_tests", "[--manager FILE] MODULE [gtest flags]", 1, true))
        return rc;
    return RUN_ALL_TESTS();
}
