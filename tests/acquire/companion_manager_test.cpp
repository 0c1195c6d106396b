// The companion application end to end: the second edition's module through Wine's TWAIN Source
// Manager, the camera emulator on COM1 serving a card with a sound memo gallery in "\SNAPWEL" and
// pictures in "\RI97", and our companion program running as a process of its own beside the
// application. After each MSG_XFERREADY the companion fetches the entry's data into a folder.
// Arguments: the module to install, the card folder, the companion program, a work folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/manager_session.h"
#include "acquire_session.h"
#include "cardgen.h"
#include "reference.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using twainapp::AcquireOptions;
using twainapp::AcquireReport;
using twainapp::Session;

// main fills these before the tests run, as a gtest fixture takes no program arguments.
std::string Card, CompanionProgram, Work;

// A file that cannot be opened gives an empty vector, which JoinedMemo then treats as too short.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    reference::ReadFile(path, &bytes);
    return bytes;
}

// A missing file gives no lines, so the tests assert the line count before they index. Binary mode
// keeps a carriage return, if there is one, as part of the line.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string SnapwelFile(const std::string& name) { return Card + "\\SNAPWEL\\CTG_0001\\" + name; }

// The memo's files joined: the first file's header with its sizes for all the data, then the data.
std::vector<uint8_t> JoinedMemo(std::initializer_list<const char*> names) {
    std::vector<uint8_t> joined, data;
    for (const char* name : names) {
        const std::vector<uint8_t> file = Bytes(SnapwelFile(name));
        // The first 44 bytes are the WAV header; a file no longer than that has no sound data, and
        // the empty result makes the caller's assertion fail.
        if (file.size() <= 44) return {};
        if (joined.empty()) joined.assign(file.begin(), file.begin() + 44);
        data.insert(data.end(), file.begin() + 44, file.end());
    }
    // The RIFF size leaves out the first 8 bytes of the file. Three files of 1044 bytes give 3000
    // bytes of data, a RIFF size of 44 + 3000 - 8 = 3036 and a data size of 3000.
    const uint32_t riff = static_cast<uint32_t>(joined.size() + data.size() - 8);
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Both sizes are written low byte first, the RIFF size at offset 4 and the data size at offset
    // 40: 3036 is 0x0BDC and becomes DC 0B 00 00.
    for (int i = 0; i < 4; ++i) {
        joined[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
        joined[40 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    joined.insert(joined.end(), data.begin(), data.end());
    return joined;
}

// The companion program as a process of its own, ended by its own handle.
class CompanionProcess {
public:
    CompanionProcess(const std::string& folder, const std::string& name, int entries) {
        CreateDirectoryA(folder.c_str(), nullptr);
        // The program and the folder are quoted because their paths may contain spaces. The name
        // is not, so it must be a single word.
        std::string command = "\"" + CompanionProgram + "\" \"" + folder + "\" " + name + " " + std::to_string(entries);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // CreateProcessA takes a writable command line, which is why it gets the string's own
        // buffer.
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != 0;
    }
    // The companion has ten seconds to finish its files by itself and is ended by force only after
    // that. Without a successful start there are no handles to wait for or close.
    ~CompanionProcess() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool started() const { return started_; }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

// The labels as the module's strings give them: what the companion reads before each value.
const char* const kLabels[9] = {"Image Quality=LIST=",  nullptr,           "Camera Owner=TEXT=",
                                "Shooting Date=DATE=",  "Shooting Time=TEXT=", "Shooting Mode=LIST=",
                                "Macro(Close Up)Used=LIST=", "Flash Used=LIST=", "Exposure Compensation=LIST="};

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class Companion : public ManagerSessionTest {
protected:
    // The event name must be the one given to the companion process, or the two sides would not
    // meet. An empty name runs the acquisition without a companion.
    AcquireOptions Options(bool second, int pictures, const std::string& events) {
        AcquireOptions options;
        options.camera = true;
        options.secondGallery = second;
        options.pictures = pictures;
        options.companionEvents = events;
        return options;
    }
};

TEST_F(Companion, ReadsEveryEntrysDataBesideTheApplication) {
    const std::string out = Work + "\\companion-second";
    AcquireReport report;
    {
        // The inner block ends the companion before anything is checked: its destructor waits for
        // the process, so the files read below are complete.
        CompanionProcess companion(out, "LmtCompanionSecond", 3);
        ASSERT_TRUE(companion.started());
        ASSERT_TRUE(twainapp::RunAcquisition(session, Options(true, 3, "LmtCompanionSecond"), &report))
            << report.error;
    }
    EXPECT_TRUE(report.boxes.empty());
    ASSERT_EQ(report.images.size(), 3u) << "the memo alone arrives as well";
    // The camera answers at once: each entry still waits for the companion and the last end.
    EXPECT_EQ(report.events, InTurnEvents(3, true));
    EXPECT_EQ(report.images[0].width, 10);
    EXPECT_EQ(report.images[0].height, 1);
    // Ten pixels by one row at three bytes a pixel make 30 zero bytes.
    EXPECT_EQ(report.images[0].rgb, std::vector<uint8_t>(30, 0)) << "the black placeholder";

    // The memo alone.
    std::vector<std::string> memo = Lines(out + "\\entry0.txt");
    ASSERT_EQ(memo.size(), 13u);
    EXPECT_EQ(memo[0], "soundonly=1");
    EXPECT_EQ(memo[1], "sound=0");
    EXPECT_EQ(memo[2], "savesound=0");
    EXPECT_EQ(memo[3], "copytif=1");
    EXPECT_EQ(Bytes(out + "\\entry0.wav"), Bytes(SnapwelFile("AUT_0051.WAV")));

    // The picture with a memo of three files and properties: the library route's values.
    std::vector<std::string> picture = Lines(out + "\\entry1.txt");
    ASSERT_EQ(picture.size(), 13u);
    EXPECT_EQ(picture[0], "soundonly=0");
    EXPECT_EQ(picture[1], "sound=1");
    EXPECT_EQ(picture[2], "savesound=0");
    EXPECT_EQ(picture[3], "copytif=0");
    const std::vector<uint8_t> joined = JoinedMemo({"AUT_0053.WAV", "AUT_0054.WAV", "AUT_0055.WAV"});
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(Bytes(out + "\\entry1.wav"), joined) << "the saved memo is the joined memo, byte for byte";
    EXPECT_EQ(Bytes(out + "\\entry1.tif"), Bytes(SnapwelFile("THM_0052.TIF")));
    const cardgen::PictureProperties properties = cardgen::CompanionCardProperties();
    EXPECT_EQ(picture[4], std::string(kLabels[0]) + "Better");
    // This label has no entry in kLabels, so only its beginning and its value at the end are
    // compared.
    EXPECT_TRUE(StartsWith(picture[5], "Image Color")) << picture[5];
    EXPECT_TRUE(picture[5].size() > 5 && picture[5].substr(picture[5].size() - 5) == "Color") << picture[5];
    EXPECT_EQ(picture[6], std::string(kLabels[2]) + properties.owner);
    // Date and time are checked by their length alone, 10 and 8 characters after the label.
    EXPECT_TRUE(StartsWith(picture[7], kLabels[3]) && picture[7].size() == strlen(kLabels[3]) + 10) << picture[7];
    EXPECT_TRUE(StartsWith(picture[8], kLabels[4]) && picture[8].size() == strlen(kLabels[4]) + 8) << picture[8];
    EXPECT_EQ(picture[9], std::string(kLabels[5]) + properties.mode);
    EXPECT_EQ(picture[10], std::string(kLabels[6]) + "Yes");
    EXPECT_EQ(picture[11], std::string(kLabels[7]) + "Yes");
    EXPECT_EQ(picture[12], std::string(kLabels[8]) + "-2/3");

    std::vector<std::string> last = Lines(out + "\\entry2.txt");
    ASSERT_EQ(last.size(), 13u);
    EXPECT_EQ(last[1], "sound=0");
    EXPECT_EQ(last[3], "copytif=0");
    EXPECT_EQ(Bytes(out + "\\entry2.tif"), Bytes(SnapwelFile("THM_0056.TIF")));
}

// The first gallery's picture is staged without the library, and its property lines end right
// after the label. The shooting date is the exception and still carries 10 characters.
TEST_F(Companion, DirectRouteGivesBareLabels) {
    const std::string out = Work + "\\companion-first";
    AcquireReport report;
    {
        CompanionProcess companion(out, "LmtCompanionFirst", 1);
        ASSERT_TRUE(companion.started());
        ASSERT_TRUE(twainapp::RunAcquisition(session, Options(false, 1, "LmtCompanionFirst"), &report))
            << report.error;
    }
    ASSERT_EQ(report.images.size(), 1u);
    EXPECT_EQ(report.events, InTurnEvents(1, true));
    std::vector<std::string> entry = Lines(out + "\\entry0.txt");
    ASSERT_EQ(entry.size(), 13u);
    EXPECT_EQ(entry[0], "soundonly=0");
    EXPECT_EQ(entry[1], "sound=0");
    EXPECT_EQ(entry[3], "copytif=0");
    EXPECT_EQ(entry[4], kLabels[0]);
    EXPECT_EQ(entry[6], kLabels[2]);
    EXPECT_TRUE(StartsWith(entry[7], kLabels[3]) && entry[7].size() == strlen(kLabels[3]) + 10) << entry[7];
    for (int k = 5; k < 9; ++k) EXPECT_EQ(entry[4 + k], kLabels[k]);
    EXPECT_EQ(Bytes(out + "\\entry0.tif"), Bytes(Card + "\\RI97\\CTG_0001\\THM_0051.JPG"))
        << "the second file, under the name asked for";
}

// Three entries are asked for and two images arrive. The width check shows that the first is a
// real picture and not the placeholder, which is 10 pixels wide.
TEST_F(Companion, WithoutACompanionTheMemoAloneIsSkipped) {
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(true, 3, ""), &report)) << report.error;
    ASSERT_EQ(report.images.size(), 2u);
    EXPECT_GT(report.images[0].width, 10);
}

}  // namespace

int main(int argc, char** argv) {
    // A result other than zero ends the program here, before the arguments are read; the 4 is the
    // number of arguments the usage text names ahead of the gtest flags.
    if (int rc = manager::StartTests(&argc, argv, "companion_manager_tests", "MODULE CARD COMPANION WORK [gtest flags]", 4))
        return rc;
    Card = twainapp::WindowsPathOf(argv[2]);
    CompanionProgram = twainapp::WindowsPathOf(argv[3]);
    Work = twainapp::WindowsPathOf(argv[4]);
    return RUN_ALL_TESTS();
}
