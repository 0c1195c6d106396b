// Sound memos end to end: the second edition's module through Wine's TWAIN Source Manager, the
// camera emulator on COM1 serving a card with a memo of three files; the test application clicks
// the Camera button, the picture and Play, then Save Sound and answers the save dialog.
// Played sound lands in WORK/played.wav through Wine's ALSA driver and a file sink.
// Arguments: the run's work folder, the module to install, then gtest flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquire_session.h"
#include "file_dialog.h"
#include "twain_app.h"
#include "window_points.h"
#include "window_tools.h"
#include "sound_files.h"

namespace {

using sound_files::Get32;
using sound_files::ReadAll;

using Bytes = std::vector<uint8_t>;
std::string Work;

Bytes MemoData() {
    Bytes all;
    for (const char* name : {"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"}) {
        const Bytes file = ReadAll(Work + "\\card\\SNAPWEL\\CTG_0001\\" + name);
        if (file.size() > 44) all.insert(all.end(), file.begin() + 44, file.end());
    }
    return all;
}

using twainapp::Caption;
using twainapp::CellCentre;

class ManagerSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenManager());
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
        ASSERT_EQ(session.EnableSource(TRUE), TWRC_SUCCESS);
        twainapp::PumpSource(session, 500);
        window = twainapp::FindSourceWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(twainapp::BringToFront(window));
        Click(twainapp::kCameraButton);
        const DWORD start = GetTickCount();
        while (Caption(window).find(" - ") == std::string::npos && GetTickCount() - start < 90000)
            twainapp::PumpSource(session, 100);
        ASSERT_EQ(Caption(window), "Lumet - Camera");
        twainapp::PumpSource(session, 6000);  // the thumbnails
        ASSERT_TRUE(twainapp::TakeMessageBoxes().empty());
    }
    void TearDown() override {
        session.DisableSource(TRUE);
        session.CloseSource();
        twainapp::PumpSource(session, 100);
        twainapp::TakeMessageBoxes();
    }
    void Click(POINT point) {
        ASSERT_TRUE(twainapp::ClickAt(window, point.x, point.y));
        twainapp::PumpSource(session, 400);
    }
    twainapp::Session session;
    HWND window = nullptr;
};

TEST_F(ManagerSound, PlayPlaysTheJoinedMemoAndSaveSoundWritesIt) {
    const Bytes data = MemoData();
    ASSERT_EQ(data.size(), 66000u);
    Click(CellCentre(1));
    Click({211, 408});  // Play
    twainapp::PumpSource(session, 8000);
    Click(CellCentre(2));  // another picture releases the memo and closes the device
    const Bytes played = ReadAll(Work + "\\played.wav");
    ASSERT_GE(played.size(), 44u + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), played.begin() + 44)) << "the samples in the memo's order";
    for (size_t i = 44 + data.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0x80) << "silence after it";

    Click(CellCentre(1));
    const std::string target = Work + "\\saved.wav";
    twainapp::SetMessageBoxAnswer(IDYES);
    twainapp::AnswerNextFileDialog(target);
    Click({337, 408});  // Save Sound
    twainapp::PumpSource(session, 1000);
    twainapp::SetMessageBoxAnswer(IDOK);
    const Bytes saved = ReadAll(target);
    const Bytes first = ReadAll(Work + "\\card\\SNAPWEL\\CTG_0001\\AUT_0053.WAV");
    ASSERT_EQ(saved.size(), 44u + 66000u);
    EXPECT_EQ(std::memcmp(saved.data(), first.data(), 4), 0);
    EXPECT_EQ(Get32(saved.data() + 4), 66000u + 44 - 8);
    EXPECT_EQ(std::memcmp(saved.data() + 8, first.data() + 8, 32), 0);
    EXPECT_EQ(Get32(saved.data() + 40), 66000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), saved.begin() + 44));
    for (const auto& box : twainapp::TakeMessageBoxes())
        EXPECT_EQ(box.text.find("There was a problem"), std::string::npos) << box.text;
}

// Play, pause, resume: the device gets every byte of the memo once, in order; only the device's
// silence (0x80) may come between. (Whether a position-only ending would have cut it depends on
// how far Wine's file sink runs ahead of what it has played; the rule itself is tested natively.)
TEST_F(ManagerSound, APauseAndAResumeCarryOnWhereThePauseLeftTheMemo) {
    const Bytes data = MemoData();
    const std::string played = Work + "\\played.wav";
    Click(CellCentre(1));
    DeleteFileA(played.c_str());
    ASSERT_EQ(GetFileAttributesA(played.c_str()), INVALID_FILE_ATTRIBUTES);
    Click({211, 408});  // Play
    Click({211, 408});  // pause
    twainapp::PumpSource(session, 2500);
    Click({211, 408});  // resume
    twainapp::PumpSource(session, 9000);
    Click(CellCentre(2));  // releases the memo and closes the device
    auto sound = [](const Bytes& bytes, size_t from) {
        Bytes out;
        for (size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] != 0x80) out.push_back(bytes[i]);
        return out;
    };
    const Bytes got = ReadAll(played);
    ASSERT_GE(got.size(), 44u);
    const Bytes heard = sound(got, 44), memo = sound(data, 0);
    EXPECT_EQ(heard.size(), memo.size()) << "bytes of sound the device got, of " << got.size() - 44;
    EXPECT_TRUE(heard == memo) << "the memo's bytes once, in order";
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sound_manager_tests WORK MODULE [gtest flags]\n");
        return 2;
    }
    Work = twainapp::WindowsPathOf(argv[1]);
    if (!twainapp::InstallSource(argv[2])) {
        std::fprintf(stderr, "sound_manager_tests: cannot install %s\n", argv[2]);
        return 2;
    }
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
