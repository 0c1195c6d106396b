// The test application's message-box recorder: in tests it answers every box at once; in an
// interactive session the boxes stay for the person, and are still recorded.
#include <windows.h>

#include <gtest/gtest.h>

#include "twain_app.h"

namespace {

constexpr char kCaption[] = "Recorder check";
constexpr int kPersonTicks = 5;  // 100 ms ticks the "person" waits before pressing Cancel
int ticksWithBoxOpen = 0;

// Stands for the person: presses Cancel once the box has been open for a while.
void CALLBACK PersonTick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", kCaption);
    if (box == nullptr) return;
    if (++ticksWithBoxOpen == kPersonTicks) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

struct BoxCase {
    const char* name;
    int answer;            // what the recorder is told to answer
    int expectedResult;    // what MessageBox returns
    bool personAnswered;   // the box stayed until the person pressed Cancel
};

class BoxRecorder : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxRecorder, AnswersOrLeavesTheBoxAndRecordsIt) {
    const BoxCase& c = GetParam();
    twainapp::InstallMessageBoxRecorder();
    twainapp::SetMessageBoxAnswer(c.answer);
    twainapp::TakeMessageBoxes();
    ticksWithBoxOpen = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, PersonTick);
    ASSERT_NE(timer, 0u);
    int result = MessageBoxA(nullptr, "Delete the marked pictures?", kCaption, MB_OKCANCEL | MB_ICONINFORMATION);
    KillTimer(nullptr, timer);
    twainapp::SetMessageBoxAnswer(IDOK);

    EXPECT_EQ(result, c.expectedResult);
    if (c.personAnswered) EXPECT_EQ(ticksWithBoxOpen, kPersonTicks);
    else EXPECT_LT(ticksWithBoxOpen, kPersonTicks);
    std::vector<twainapp::MessageBoxRecord> boxes = twainapp::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].text, "Delete the marked pictures?");
}

INSTANTIATE_TEST_SUITE_P(Answers, BoxRecorder,
                         ::testing::Values(BoxCase{"TestAnswersOk", IDOK, IDOK, false},
                                           BoxCase{"TestAnswersCancel", IDCANCEL, IDCANCEL, false},
                                           BoxCase{"InteractiveLeavesItToThePerson", twainapp::kBoxesToThePerson,
                                                   IDCANCEL, true}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
