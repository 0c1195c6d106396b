// The whole camera stack through the POSIX port backend against the emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "port.h"
#include "link.h"
#include "commands.h"
#include "connection.h"
#include "files.h"
#include "camera_ui.h"
#include "emulator_harness.h"
#include "protocol.h"

namespace {

// The user interface callbacks are plain function pointers and cannot carry a fixture, so what
// they see is kept at file level. SetUp clears both lists for each test.
std::vector<int16_t> ProgressSteps;
std::vector<uint32_t> StallTimeoutsSeen;
// Notes the stall time-out in force at each step as well, because an operation may raise it while
// running and put it back before it returns.
void RecordProgress(int16_t step) {
    ProgressSteps.push_back(step);
    StallTimeoutsSeen.push_back(StallTimeout);
}
bool Shown() { return true; }

// Runs the real stack against an emulator process whose card is a host folder. A test puts files
// into that folder, starts the emulator with faults or settings, calls the stack, and then judges
// the traffic by the emulator's log. The stack keeps its state in globals, so SetUp puts back
// those that tests change, such as StorageMode and StallTimeout.
class CameraStack : public ::testing::Test {
protected:
    EmulatorRun emulator;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have slashes in their names, as in Cases/Negotiation, which would
        // otherwise be taken as folder levels.
        for (char& c : name)
            if (c == '/') c = '_';
        emulator.card = MakeTempFolder(name);
        ProtocolSetup();
        AllocateProtocolBuffers();
        StorageMode = 1;
        StallTimeout = kDefaultStallTimeout;
        std::strcpy(CatalogRoot, "A:\\RI97");
        ProgressSteps.clear();
        StallTimeoutsSeen.clear();
        CameraUi.showProgress = RecordProgress;
        CameraUi.progressShown = nullptr;
        CameraUi.operationRunning = nullptr;
    }
    void TearDown() override {
        // Disconnecting comes first because it may send a closing packet, which needs both the
        // buffers and a running emulator.
        DisconnectCamera();
        ProtocolTeardown();
        emulator.Stop();
    }

    void Start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), "--no-pace");
        ASSERT_TRUE(emulator.Start(args));
    }
    // Faults given here are in force during the connection too, which itself sends status
    // requests. The settle at the end keeps late log lines of the connection out of counts a test
    // takes as its baseline.
    void StartConnected(std::vector<std::string> args = {}) {
        Start(args);
        ASSERT_EQ(ConnectCamera(1), 0);
        Settle();
    }
    // Lets the emulator log the resume byte, which it takes once the line is quiet.
    void Settle() { PortPause(150); }
    // Makes one level only, so a parent folder has to be made before its child.
    void MakeFolder(const std::string& relative) { mkdir((emulator.card + "/" + relative).c_str(), 0755); }
    // Writes each picture as a pair of files, AUT and THM, of 100 and 50 bytes. The number seeds
    // the pattern.
    void MakeGallery(int pictures) {
        MakeFolder("RI97");
        MakeFolder("RI97/CTG_0001");
        for (int i = 1; i <= pictures; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "RI97/CTG_0001/AUT_%04d.JPG", i);
            WriteFile(emulator.card + "/" + name, PatternBytes(100, unsigned(i)));
            std::snprintf(name, sizeof name, "RI97/CTG_0001/THM_%04d.JPG", i);
            WriteFile(emulator.card + "/" + name, PatternBytes(50, unsigned(i)));
        }
    }
    // Matches any log line that contains the text, so a command name that is part of a longer one
    // would count both.
    size_t Count(const std::string& text) const { return emulator.LinesWith(text).size(); }
};

// ---------------------------------------------------------------------------
// Connection and speed negotiation

TEST_F(CameraStack, ConnectLearnsModelAndRaisesLineToFastestRate) {
    Start({"--model", "0x1000100"});
    EXPECT_EQ(ConnectCamera(1), 0);
    EXPECT_TRUE(CameraConnected);
    EXPECT_EQ(CameraModelCode, 0x1000100u);
    // The reading of the speed code needs no parameters. Code 4 is 115200.
    EXPECT_EQ(PortDriverCall(PORT_GET_SPEED, nullptr), 4);
    Settle();
    auto rates = emulator.LinesWith("RATE code=");
    // Five trials, codes 0 to 4, and then the request for the agreed rate.
    ASSERT_EQ(rates.size(), 6u);
    // Rate requests travel at 9600 whatever rate they ask for, so the line must be back at 9600
    // between trials.
    for (const auto& line : rates) EXPECT_NE(line.find("baud=9600 "), std::string::npos) << line;
    EXPECT_NE(rates[5].find("code=4 accepted"), std::string::npos);
    auto statuses = emulator.LinesWith("QueryStatus");
    ASSERT_EQ(statuses.size(), 5u);
    const char* trialBauds[] = {"baud=9600 ", "baud=19200 ", "baud=38400 ", "baud=57600 ", "baud=115200 "};
    // The status request that proves a trial goes out at the rate on trial, one for each rate in
    // rising order.
    for (int i = 0; i < 5; ++i) EXPECT_NE(statuses[i].find(trialBauds[i]), std::string::npos) << statuses[i];
    EXPECT_EQ(Count("RESUME"), 6u);  // after each trial and after the connection
}

struct NegotiationCase {
    const char* name;
    const char* mask;
    const char* accepted;
    int16_t result;
    int16_t speed;
};
// Printed by its name in the test listing.
void PrintTo(const NegotiationCase& c, std::ostream* out) { *out << c.name; }

// Brings the whole stack fixture to each case, so every case has an emulator and card folder of
// its own.
class Negotiation : public CameraStack, public ::testing::WithParamInterface<NegotiationCase> {};

TEST_P(Negotiation, EndsAtExpectedRate) {
    const NegotiationCase& c = GetParam();
    Start({"--mask", c.mask, "--accept", c.accepted});
    EXPECT_EQ(ConnectCamera(1), c.result);
    // The speed is compared after a successful connection only; the speed given in the -114 case
    // plays no part.
    if (c.result == 0) {
        EXPECT_EQ(PortDriverCall(PORT_GET_SPEED, nullptr), c.speed);
    }
}

// Trials rise from code 0 and stop at the first refusal, so with 0,1,2,4 accepted code 4 is not
// reached and the result is 2. The mask can then lower what the trials found: 0x40 brings 4 down
// to 3. In the last case code 0 is refused, both as a trial and as the rate fallen back to, and
// the connection fails with -114.
INSTANTIATE_TEST_SUITE_P(
    Cases, Negotiation,
    ::testing::Values(NegotiationCase{"Mask40AllTrialsPassLowersTo57600", "0x40", "0,1,2,3,4", 0, 3},
                      NegotiationCase{"RefusalAtCode3EndsAt38400", "0xFF", "0,1,2,4", 0, 2},
                      NegotiationCase{"MaskZeroAllows115200", "0x00", "0,1,2,3,4", 0, 4},
                      NegotiationCase{"HighestBit10DoesNotLowerCandidate", "0x1F", "0,1,2,3,4", 0, 4},
                      NegotiationCase{"RefusedAgreedRateGives114", "0x80", "1,2,3,4", -114, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraStack, FirstTrialFailingFallsBackTo9600) {
    Start({"--fault", "silence:cmd=0x60010031:nth=1", "--fault", "silence:cmd=0x60010031:nth=2"});
    // Set before connecting, since the silences fall inside the connection itself.
    StallTimeout = 400;
    EXPECT_EQ(ConnectCamera(1), 0);
    EXPECT_EQ(PortDriverCall(PORT_GET_SPEED, nullptr), 0);
    auto rates = emulator.LinesWith("RATE code=");
    // The first trial and the agreed rate. Once the lowest trial has failed, no faster one is
    // tried.
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_NE(rates[1].find("code=0 accepted"), std::string::npos);
}

TEST_F(CameraStack, SilentCameraFailsGreetingAndSecondConnectDoesNothing) {
    Start({"--silent"});
    StallTimeout = 300;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectCamera(1), -1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 2000);  // only the first greeting waits for the stall
    EXPECT_EQ(Count("GREETING"), 1u);
    // The flag is set even though the greeting failed, so the next ConnectCamera returns 0 without
    // sending a thing. A caller who wants a real second try has to disconnect first.
    EXPECT_TRUE(CameraConnected);
    EXPECT_EQ(ConnectCamera(1), 0);
    EXPECT_EQ(Count("GREETING"), 1u);
}

TEST_F(CameraStack, DisconnectSendsClosingPacket) {
    StartConnected();
    EXPECT_EQ(DisconnectCamera(), 0);
    EXPECT_FALSE(CameraConnected);
    // Closing puts the speed code back to 0, so the next connection starts at 9600.
    EXPECT_EQ(PortDriverCall(PORT_GET_SPEED, nullptr), 0);
    // The emulator sees the packet once the line has carried it.
    for (int i = 0; i < 50 && Count("CLOSE") == 0; ++i) PortPause(20);
    EXPECT_EQ(Count("CLOSE"), 1u);
}

TEST_F(CameraStack, DisconnectWithLinkErrorSendsNothing) {
    StartConnected();
    SetLinkError(1);
    // The pending link error is returned as the result and then cleared, so it does not reach the
    // next connection.
    EXPECT_EQ(DisconnectCamera(), 1);
    EXPECT_EQ(GetLinkError(), 0);
    // Gives a closing packet time to show up in the log, so that the zero below means something.
    PortPause(200);
    EXPECT_EQ(Count("CLOSE"), 0u);
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(CameraStack, StatusRequestIsTwelveBytesAndConsumesSequence) {
    StartConnected({"--status", "1,2,3,4,5,6,7"});
    // Sequence numbers run from 1 to 256 and then start again at 1.
    auto next = [](int16_t s) { return int16_t(s >= 256 ? 1 : s + 1); };
    int16_t before = NextSequence();
    StatusRecord record{};
    EXPECT_EQ(QueryStatus(&record), 0);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(record.words[i], i + 1);
    // The test's first call takes one number, the request takes the next, and this call sees the
    // one after. From 255, the request uses 256 and this call gives 1.
    EXPECT_EQ(NextSequence(), next(next(before)));
    auto lines = emulator.LinesWith("QueryStatus");
    // The connection's trials logged status requests too, so the last line is the one sent here.
    EXPECT_NE(lines.back().find("length=12"), std::string::npos);
}

TEST_F(CameraStack, IdentityPowerStorageClockOwnerAndLevel) {
    MakeGallery(1);
    StartConnected({"--name", "Lumet 1", "--version", "2.10", "--owner", "Ann", "--power", "2", "--root", "A:\\",
                    "--storage-size", "12345678", "--level", "73"});
    EXPECT_EQ(QueryCameraInfo(CameraInfoBuffer), 0);
    const char* p = reinterpret_cast<const char*>(CameraInfoBuffer);
    // The information is a run of zero-terminated strings, and each step goes past one string and
    // its zero. The first string is passed over; name, version and owner follow.
    p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "Lumet 1");
    p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "2.10");
    p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "Ann");
    int32_t power = -1;
    EXPECT_EQ(QueryPowerState(&power), 0);
    EXPECT_EQ(power, 2);
    char root[260] = {};
    EXPECT_EQ(QueryStorageRoot(root), 0);
    EXPECT_STREQ(root, "A:\\");
    // Starts at 99 so that the expected 0 proves the value was written.
    uint32_t size = 0, second = 99;
    EXPECT_EQ(QueryStorageSize("A:", &size, &second), 0);
    EXPECT_EQ(size, 12345678u);
    EXPECT_EQ(second, 0u);
    int32_t first = 0, running = 0;
    EXPECT_EQ(QueryClock(&first, &running), 0);
    EXPECT_EQ(SetClock(first + 3600, running), 0);
    int32_t first2 = 0, running2 = 0;
    EXPECT_EQ(QueryClock(&first2, &running2), 0);
    // Compares the sum of both clock values, which is the same however the time is split between
    // them. The tolerance of 2 allows for the clock running on between the calls.
    EXPECT_NEAR(double(first2) + running2, double(first) + running + 3600, 2);
    EXPECT_EQ(SetOwner("Bob"), 0);
    // Asks the camera again, so the new owner is read from its reply and not from the earlier
    // buffer contents.
    EXPECT_EQ(QueryCameraInfo(CameraInfoBuffer), 0);
    p = reinterpret_cast<const char*>(CameraInfoBuffer);
    for (int i = 0; i < 3; ++i) p += std::strlen(p) + 1;
    EXPECT_STREQ(p, "Bob");
    uint32_t level[9] = {};
    EXPECT_EQ(QueryLevel(level), 0);
    EXPECT_NE(level[7], 0u);
    EXPECT_EQ(level[8], 73u);
}

TEST_F(CameraStack, MissingStoragePathFails) {
    StartConnected();
    uint32_t size = 0, second = 0;
    EXPECT_EQ(QueryStorageSize("A:\\NOCARD", &size, &second), -1);
}

// With StorageMode 0, commands that need a camera report success and leave their outputs alone.
// Callers therefore cannot tell from the result that a value was filled in and must give it a
// sensible start.
TEST_F(CameraStack, LocalModeCameraOnlyCommandsDoNotTouchLine) {
    StartConnected();
    size_t before = emulator.LogLines().size();
    // Changed after connecting, so the line is open and anything sent would appear in the log.
    StorageMode = 0;
    int32_t power = 77, a = 5, b = 6;
    char root[260] = "keep";
    uint32_t size = 9, second = 9, level[9] = {};
    int32_t count = 3;
    EXPECT_EQ(QueryPowerState(&power), 0);
    EXPECT_EQ(QueryStorageRoot(root), 0);
    EXPECT_EQ(QueryStorageSize("A:", &size, &second), 0);
    EXPECT_EQ(QueryClock(&a, &b), 0);
    EXPECT_EQ(SetClock(1, 2), 0);
    EXPECT_EQ(SetOwner("x"), 0);
    EXPECT_EQ(QueryLevel(level), 0);
    EXPECT_EQ(ErasePictures(&count), 0);
    EXPECT_EQ(ListPrepare(0), 0);
    EXPECT_EQ(power, 77);
    EXPECT_STREQ(root, "keep");
    EXPECT_EQ(count, 3);
    PortPause(100);
    EXPECT_EQ(emulator.LogLines().size(), before);
}

// Refuses the command on each attempt. Four attempts have three gaps between them, and each gap
// holds one status request and one resynchronisation, which opens and closes a listing of the
// catalog root.
TEST_F(CameraStack, PowerStateRefusedFourTimesGivesMinusOneAfterThreeResyncs) {
    // The resynchronisation lists A:\RI97, so that folder has to exist on the card.
    MakeGallery(1);
    StartConnected({"--fault", "refuse:cmd=0x6001001E:nth=0"});
    // The connection already sent status requests, so the difference is what counts.
    size_t statusBefore = Count("QueryStatus");
    int32_t power = 5;
    EXPECT_EQ(QueryPowerState(&power), -1);
    EXPECT_EQ(Count("QueryPowerState"), 4u);
    EXPECT_EQ(Count("QueryStatus") - statusBefore, 3u);
    EXPECT_EQ(Count("ListOpen"), 3u);
    EXPECT_EQ(Count("ListClose"), 3u);
    EXPECT_NE(emulator.LinesWith("ListOpen")[0].find("path=\"A:\\RI97\""), std::string::npos);
}

// The read-only queries under the retry pattern: one failed exchange (a reply that never comes)
// is followed by a status request, a resynchronisation and a second attempt that succeeds.
struct ReadOnlyQuery {
    // Also the text looked for in the log, so it must match the emulator's name for the command.
    const char* name;
    uint32_t code;
    // Runs the query and checks its data as well: -99 means that it reported success but delivered
    // wrong values, which keeps this apart from the query's own failure codes.
    int16_t (*run)();
};
int16_t RunStorageRoot() {
    char root[260] = {};
    int16_t rc = QueryStorageRoot(root);
    return rc == 0 && std::strcmp(root, "A:\\") != 0 ? int16_t{-99} : rc;
}
int16_t RunStorageSize() {
    uint32_t size = 0, second = 0;
    int16_t rc = QueryStorageSize("A:", &size, &second);
    return rc == 0 && size != 12345678u ? int16_t{-99} : rc;
}
int16_t RunCameraInfo() {
    // Clears what an earlier query left, which could otherwise pass for this one's answer.
    std::memset(CameraInfoBuffer, 0, kCameraInfoBufferSize);
    int16_t rc = QueryCameraInfo(CameraInfoBuffer);
    const char* p = reinterpret_cast<const char*>(CameraInfoBuffer);
    return rc == 0 && std::strcmp(p + std::strlen(p) + 1, "Lumet 1") != 0 ? int16_t{-99} : rc;
}
int16_t RunPowerState() {
    int32_t power = -1;
    int16_t rc = QueryPowerState(&power);
    return rc == 0 && power != 2 ? int16_t{-99} : rc;
}
int16_t RunClock() {
    int32_t first = 0, second = 0;
    int16_t rc = QueryClock(&first, &second);
    // The clock's value cannot be known beforehand, so the check is merely that the two values are
    // not both still zero.
    return rc == 0 && first == 0 && second == 0 ? int16_t{-99} : rc;
}
int16_t RunLevel() {
    uint32_t level[9] = {};
    int16_t rc = QueryLevel(level);
    return rc == 0 && level[8] != 73u ? int16_t{-99} : rc;
}
const ReadOnlyQuery kReadOnlyQueries[] = {
    {"QueryStorageRoot", 0x60010018, RunStorageRoot}, {"QueryStorageSize", 0xA0210014, RunStorageSize},
    {"QueryCameraInfo", 0x6001002C, RunCameraInfo},   {"QueryPowerState", 0x6001001E, RunPowerState},
    {"QueryClock", 0x60010019, RunClock},             {"QueryLevel", 0x60010023, RunLevel},
};

// Each query is silenced on its first sending only. As a fault is tied to a command code, all six
// can be set up at once, and each fires when its own query runs.
TEST_F(CameraStack, ReadOnlyQueriesTryAgainAfterAFailedExchange) {
    MakeGallery(1);
    std::vector<std::string> args = {"--power", "2", "--storage-size", "12345678", "--level", "73"};
    for (const ReadOnlyQuery& q : kReadOnlyQueries) {
        char fault[64];
        std::snprintf(fault, sizeof fault, "silence:cmd=0x%08X:nth=1", q.code);
        args.push_back("--fault");
        args.push_back(fault);
    }
    StartConnected(args);
    // Shortened after connecting, because each of the six silences costs a wait.
    StallTimeout = 300;
    for (const ReadOnlyQuery& q : kReadOnlyQueries) {
        SCOPED_TRACE(q.name);
        size_t statusBefore = Count("QueryStatus");
        EXPECT_EQ(q.run(), 0);
        EXPECT_TRUE(CameraAnswered());
        // The silenced attempt and the one that succeeded.
        EXPECT_EQ(Count(q.name), 2u);
        EXPECT_EQ(Count("QueryStatus") - statusBefore, 1u);
    }
}

// "No card" and the like come from the camera's answer; a camera that does not answer is lost.
TEST_F(CameraStack, RefusalIsTheCamerasAnswerAndSilenceIsNot) {
    MakeGallery(1);
    StartConnected({"--fault", "refuse:cmd=0xA0210014:nth=0", "--fault", "silence:cmd=0x60010018:nth=0"});
    StallTimeout = 300;
    uint32_t size = 7, second = 7;
    EXPECT_EQ(QueryStorageSize("A:", &size, &second), -1);
    EXPECT_TRUE(CameraAnswered()) << "the card's absence is the camera's own answer";
    char root[260] = {};
    EXPECT_NE(QueryStorageRoot(root), 0);
    EXPECT_FALSE(CameraAnswered()) << "a camera that stops answering is lost, not without a card";
    EXPECT_EQ(Count("QueryStorageRoot"), 4u);
    EXPECT_EQ(Count("QueryStorageSize"), 4u);
}

// Twelve pictures go in batches of 5, 5 and 2, each one request whose w4 is the batch size.
TEST_F(CameraStack, EraseTwelvePicturesInBatchesWithProgress) {
    MakeGallery(12);
    StartConnected();
    int32_t count = 12;
    EXPECT_EQ(ErasePictures(&count), 0);
    EXPECT_EQ(count, 12);
    // Steps run on a scale of 21, rounded down: 5 * 21 / 12 gives 8, 10 * 21 / 12 gives 17, and 12
    // of 12 gives 21.
    EXPECT_EQ(ProgressSteps, (std::vector<int16_t>{8, 17, 21}));
    // The time-out grows by 7500 from one step to the next, since erasing keeps the camera busy.
    // The check below shows that the default is back afterwards; without that, later commands
    // would wait too long for a lost camera.
    EXPECT_EQ(StallTimeoutsSeen, (std::vector<uint32_t>{6000, 13500, 21000}));
    EXPECT_EQ(StallTimeout, 6000u);
    auto batches = emulator.LinesWith("EraseBatch");
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_NE(batches[0].find("length=20"), std::string::npos);
    EXPECT_NE(batches[0].find("w4=5"), std::string::npos);
    EXPECT_NE(batches[1].find("w4=5"), std::string::npos);
    EXPECT_NE(batches[2].find("w4=2"), std::string::npos);
    struct stat st{};
    // Looks at the host folder itself, so the erasure is proved on the card and not just in the
    // replies.
    EXPECT_NE(stat((emulator.card + "/RI97/CTG_0001/AUT_0012.JPG").c_str(), &st), 0);
}

TEST_F(CameraStack, EraseZeroPicturesSendsNothing) {
    StartConnected();
    size_t before = emulator.LogLines().size();
    int32_t count = 0;
    EXPECT_EQ(ErasePictures(&count), 0);
    PortPause(100);
    EXPECT_EQ(emulator.LogLines().size(), before);
}

// ---------------------------------------------------------------------------
// File operations

class CameraFiles : public CameraStack {
protected:
    std::vector<unsigned char> content = PatternBytes(20000);
    void SetUp() override {
        // The base SetUp goes first because it makes the card folder that the next lines write
        // into.
        CameraStack::SetUp();
        MakeGallery(2);
        WriteFile(emulator.card + "/RI97/CTG_0001/BIG.JPG", content);
    }
    // Uses EXPECT and not ASSERT, since the ASSERT macros work only in functions that return
    // nothing.
    FileHandle OpenBig() {
        FileHandle handle = -1;
        EXPECT_EQ(FileOpen("A:\\RI97\\CTG_0001\\BIG.JPG", FILE_MODE_READ, &handle), 0);
        EXPECT_GE(handle, 0);
        return handle;
    }
    // Takes the byte count of each chunk request from the log, in order. The number starts three
    // characters after the beginning of "w5=", and stoul stops at the first character that is not
    // a digit.
    std::vector<uint32_t> ChunkCounts() const {
        std::vector<uint32_t> counts;
        for (const auto& line : emulator.LinesWith("FileReadChunk")) {
            size_t at = line.find("w5=");
            counts.push_back(uint32_t(std::stoul(line.substr(at + 3))));
        }
        return counts;
    }
};

TEST_F(CameraFiles, ReadsWholeFileInChunks) {
    StartConnected();
    FileHandle handle = OpenBig();
    uint32_t size = 0;
    EXPECT_EQ(FileSize(handle, &size), 0);
    EXPECT_EQ(size, 20000u);
    std::vector<uint8_t> buffer(size);
    // SetUp leaves this callback null. The progress steps are checked here, so the test reports
    // the progress display as visible.
    CameraUi.progressShown = Shown;
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_EQ(size, 20000u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin()));
    // Two full chunks of 9308 and the remainder: 20000 - 18616 = 1384. A full chunk lies 36 bytes
    // below the 9344 that one group of 32 packets carries.
    EXPECT_EQ(ChunkCounts(), (std::vector<uint32_t>{9308, 9308, 1384}));
    // Bytes read so far on the scale of 21, rounded down: 9308 * 21 / 20000 gives 9, 18616 gives
    // 19, and the whole file gives 21.
    EXPECT_EQ(ProgressSteps, (std::vector<int16_t>{9, 19, 21}));
    EXPECT_EQ(FileClose(handle), 0);
    auto open = emulator.LinesWith("FileOpen");
    EXPECT_NE(open[0].find("w4=1"), std::string::npos);
    EXPECT_NE(open[0].find("path=\"A:\\RI97\\CTG_0001\\BIG.JPG\""), std::string::npos);
}

TEST_F(CameraFiles, FailedChunkIsReadAgainAfterSeek) {
    // Silences the second chunk, so one good chunk is already in the buffer when the failure
    // comes.
    StartConnected({"--fault", "silence:cmd=0x60010012:nth=2"});
    StallTimeout = 400;
    FileHandle handle = OpenBig();
    uint32_t size = 20000;
    std::vector<uint8_t> buffer(size);
    CameraUi.progressShown = Shown;
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_EQ(size, 20000u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin()));
    // First chunk, the second without an answer, the second again, then the rest.
    EXPECT_EQ(ChunkCounts(), (std::vector<uint32_t>{9308, 9308, 9308, 1384}));
    auto seeks = emulator.LinesWith("FileSeek");
    ASSERT_EQ(seeks.size(), 1u);
    // Seeks to 9308, the end of the last good chunk. The failed request may or may not have moved
    // the camera's file position, so reading on without the seek could skip a chunk.
    EXPECT_NE(seeks[0].find("w5=0 w6=9308"), std::string::npos);
    // Repeated values are allowed, but the display must not go backwards when a chunk is read
    // again.
    EXPECT_TRUE(std::is_sorted(ProgressSteps.begin(), ProgressSteps.end()));
}

TEST_F(CameraFiles, DroppedAndCorruptedPacketsAreResentAfterAcknowledgement) {
    StartConnected({"--fault", "drop:cmd=0x60010012:nth=1:packet=3", "--fault", "crc:cmd=0x60010012:nth=2:packet=7"});
    FileHandle handle = OpenBig();
    uint32_t size = 20000;
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin()));
    // Bit 3 for the dropped packet 3; the next line has bit 7 for the corrupted packet 7.
    EXPECT_EQ(Count("missing=0x00000008"), 1u);
    EXPECT_EQ(Count("missing=0x00000080"), 1u);
    // Still three requests: lost packets are recovered within the running exchange, below the
    // level that would read a chunk again.
    EXPECT_EQ(ChunkCounts(), (std::vector<uint32_t>{9308, 9308, 1384}));
}

// Line faults that spoil bytes without a whole packet going missing: each chunk still arrives in
// one request, the spoiled packet asked for again, and nothing drained or read twice.
struct LineFault {
    const char* name;
    // Each entry is passed to the emulator as a --fault argument of its own.
    std::vector<std::string> faults;
    uint32_t missing;  // what the first chunk's acknowledgement asks for
};

void PrintTo(const LineFault& f, std::ostream* out) { *out << f.name; }

class LineFaults : public CameraFiles, public ::testing::WithParamInterface<LineFault> {};

TEST_P(LineFaults, ChunkArrivesInOneRequest) {
    std::vector<std::string> args;
    for (const std::string& f : GetParam().faults) {
        args.push_back("--fault");
        args.push_back(f);
    }
    StartConnected(args);
    FileHandle handle = OpenBig();
    uint32_t size = 20000;
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_EQ(size, 20000u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin()));
    EXPECT_EQ(ChunkCounts(), (std::vector<uint32_t>{9308, 9308, 1384}));
    // A seek would mean that a chunk had failed and was read again.
    EXPECT_EQ(Count("FileSeek"), 0u);
    char missing[32];
    std::snprintf(missing, sizeof missing, "missing=0x%08X", GetParam().missing);
    EXPECT_EQ(Count(missing), 1u);
    // Makes sure that the faults really struck; a fault that did not fire would let the rest pass
    // for nothing.
    EXPECT_EQ(Count("FAULT"), GetParam().faults.size());
}

// With 300-byte packets back to back, the masks follow from the offsets. A fault within packet 4
// gives bit 4, 0x10. A burst of 40 from byte 280 ends at 319, 20 bytes into packet 5: 0x30. A
// burst of 400 from byte 250 ends at 649, covering all of packet 5 and reaching into packet 6:
// 0x70.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LineFaults,
    ::testing::Values(LineFault{"SpoiledStartByte", {"frame:cmd=0x60010012:nth=1:packet=4"}, 0x10},
                      LineFault{"SpoiledEndByte", {"endbyte:cmd=0x60010012:nth=1:packet=4"}, 0x10},
                      LineFault{"LostByteShiftsTheStream", {"lose:cmd=0x60010012:nth=1:packet=4:at=150"}, 0x10},
                      LineFault{"LostStartByte", {"lose:cmd=0x60010012:nth=1:packet=4:at=0"}, 0x10},
                      LineFault{"BurstOverTwoPackets", {"burst:cmd=0x60010012:nth=1:packet=4:at=280:len=40"}, 0x30},
                      LineFault{"BurstOverAWholePacket",
                                {"burst:cmd=0x60010012:nth=1:packet=4:at=250:len=400"}, 0x70}),
    [](const ::testing::TestParamInfo<LineFault>& info) { return std::string(info.param.name); });

TEST_F(CameraFiles, StoppedReadResynchronisesAndFails) {
    StartConnected();
    FileHandle handle = OpenBig();
    uint32_t size = 20000;
    std::vector<uint8_t> buffer(size);
    CameraUi.progressShown = Shown;
    // Says stop at the first time of asking. One chunk has been requested by then, and the read
    // resynchronises once before it returns.
    CameraUi.operationRunning = [] { return false; };
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), -1);
    // A stopped read leaves the size as it was passed in, so it does not tell how much of the
    // buffer is filled.
    EXPECT_EQ(size, 20000u);
    EXPECT_EQ(Count("FileReadChunk"), 1u);
    EXPECT_EQ(Count("ListOpen"), 1u);
}

// The exchange succeeds each time, but the camera hands out a negative handle. FileOpen tries four
// times with a resynchronisation between attempts and then returns 0 all the same, so callers have
// to check the handle as well as the result.
TEST_F(CameraFiles, NegativeHandlesMakeFourAttempts) {
    StartConnected({"--open-negative"});
    size_t statusBefore = Count("QueryStatus");
    FileHandle handle = 0;
    EXPECT_EQ(FileOpen("A:\\RI97\\CTG_0001\\BIG.JPG", FILE_MODE_READ, &handle), 0);
    EXPECT_LT(handle, 0);
    EXPECT_EQ(Count("FileOpen"), 4u);
    EXPECT_EQ(Count("QueryStatus") - statusBefore, 3u);
    EXPECT_EQ(Count("ListOpen"), 3u);
    EXPECT_EQ(Count("ListClose"), 3u);
}

// Each reply is valid but brings no bytes, so the read makes no headway. The limit of six attempts
// keeps it from going on for ever, and the size comes back as 0.
TEST_F(CameraFiles, ChunkDeliveringNothingEndsAfterSixAttempts) {
    StartConnected({"--chunk-zero"});
    FileHandle handle = OpenBig();
    uint32_t size = 20000;
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), -1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Count("FileReadChunk"), 6u);
}

TEST_F(CameraFiles, ChunkClaimingMoreThanAskedIsRefused) {
    StartConnected({"--chunk-overcount"});
    FileHandle handle = OpenBig();
    uint32_t count = 1000;
    // The 16 bytes beyond the requested 1000 are a guard against a copy that believes the camera's
    // count.
    std::vector<uint8_t> buffer(1000 + 16, 0xEE);
    EXPECT_EQ(FileReadChunk(buffer.data(), handle, &count), -1);
    // The count is zeroed on refusal, so a caller that ignores the result still finds nothing to
    // use.
    EXPECT_EQ(count, 0u);
    for (size_t i = 1000; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
}

TEST_F(CameraFiles, MissingFileFailsAfterRetries) {
    StartConnected();
    FileHandle handle = 0;
    EXPECT_EQ(FileOpen("A:\\RI97\\NONE.JPG", FILE_MODE_READ, &handle), -1);
    EXPECT_LT(handle, 0);
}

TEST_F(CameraFiles, DeletesFile) {
    StartConnected();
    EXPECT_EQ(FileDelete("A:\\RI97\\CTG_0001\\AUT_0001.JPG"), 0);
    struct stat st{};
    EXPECT_NE(stat((emulator.card + "/RI97/CTG_0001/AUT_0001.JPG").c_str(), &st), 0);
    // The file is gone by now, so a second deletion fails; the path below that climbs with ..
    // fails too.
    EXPECT_EQ(FileDelete("A:\\RI97\\CTG_0001\\AUT_0001.JPG"), -1);
    EXPECT_EQ(FileDelete("A:\\..\\escape"), -1);
}

TEST_F(CameraFiles, ListsCatalogFolder) {
    StartConnected();
    ListingHandle listing = -1;
    ASSERT_EQ(ListOpen("A:\\RI97\\CTG_0001", &listing), 0);
    EXPECT_EQ(ListPrepare(listing), 0);
    std::vector<ListingEntry> entries(kListingSlots);
    // Slots the reply does not fill must read as not in use, because the loop below stops at the
    // first such slot.
    std::memset(entries.data(), 0, kListingBufferSize);
    EXPECT_EQ(ListRead(entries.data(), listing), 0);
    EXPECT_EQ(ListClose(listing), 0);
    std::vector<std::string> names;
    for (const auto& e : entries) {
        if (!e.inUse) break;
        // Each entry's inUse holds the number of entries in the listing, here the two dot entries
        // and five files.
        EXPECT_EQ(e.inUse, 7);
        EXPECT_EQ(e.continuation, 0);
        // A name such as AUT_0001.JPG has all 12 characters, so the length is bounded and no
        // terminating zero is relied on.
        names.push_back(std::string(e.name, strnlen(e.name, 12)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "AUT_0001.JPG", "AUT_0002.JPG", "BIG.JPG", "THM_0001.JPG",
                                               "THM_0002.JPG"}));
    EXPECT_NE(entries[2].time, 0u);
    EXPECT_EQ(entries[2].attributes[0], 0x20);
    EXPECT_EQ(emulator.LinesWith("ListRead")[0].find("w5=1000 w6=0") != std::string::npos, true);
}

TEST_F(CameraFiles, ListingOfMoreThan384EntriesStopsAtCapacity) {
    MakeFolder("MANY");
    // Counting from 1000 gives all names the same length. With the two dot entries the folder has
    // 402 entries, 18 more than a listing holds.
    for (int i = 0; i < 400; ++i) WriteFile(emulator.card + "/MANY/F" + std::to_string(1000 + i) + ".JPG", {1});
    StartConnected();
    ListingHandle listing = -1;
    ASSERT_EQ(ListOpen("A:\\MANY", &listing), 0);
    // Four slots more than the listing buffer, filled with 0x5A to show any write past its end.
    std::vector<ListingEntry> entries(kListingSlots + 4);
    std::memset(entries.data(), 0x5A, entries.size() * sizeof(ListingEntry));
    EXPECT_EQ(ListRead(entries.data(), listing), 0);
    EXPECT_EQ(entries[383].inUse, kListingEntries);
    // The slot after the last of the 384 entries stays marked as free, so a loop that stops at
    // inUse 0 ends even on a full listing.
    EXPECT_EQ(entries[384].inUse, 0);
    EXPECT_EQ(entries[385].inUse, 0x5A5A);  // nothing past the listing buffer
    ListClose(listing);
}

// ---------------------------------------------------------------------------
// Bad input from the camera

TEST_F(CameraStack, CameraInfoLongerThanBufferIsCut) {
    // The owner's name alone is longer than the information buffer, so the cut falls inside it.
    StartConnected({"--owner", std::string(700, 'o')});
    std::vector<uint8_t> guard(kCameraInfoBufferSize + 64, 0xEE);
    EXPECT_EQ(QueryCameraInfo(guard.data()), 0);
    // The last byte is kept for the terminating zero and the one before it still holds text, so
    // the buffer is used in full and a string walk stays inside it.
    EXPECT_EQ(guard[kCameraInfoBufferSize - 1], 0);
    EXPECT_EQ(guard[kCameraInfoBufferSize - 2], 'o');
    for (size_t i = kCameraInfoBufferSize; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0xEE);
}

TEST_F(CameraStack, ReplyLongerThanReplyBufferIsRefused) {
    // The fault strikes each status request, including those of the connection. The connection
    // still succeeds, because a failed first trial falls back to 9600.
    StartConnected({"--fault", "overlong:cmd=0x60010031:nth=0"});
    StallTimeout = 300;
    StatusRecord record{};
    EXPECT_EQ(QueryStatus(&record), LINKERR_FRAME);
}

TEST_F(CameraStack, DataPacketNumbered32IsRefused) {
    // Group slots run from 0 to 31. The refusal seen at link level must come through the command
    // layer unchanged.
    StartConnected({"--fault", "badnumber:cmd=0x60010031:nth=0"});
    StallTimeout = 300;
    StatusRecord record{};
    EXPECT_EQ(QueryStatus(&record), LINKERR_FRAME);
}

TEST_F(CameraStack, PacketDroppedEveryTimeGivesRetriesExhausted) {
    // With resends=1 the packet is dropped from the repeats too. Group checks keep arriving, so
    // the line is not silent and the result is the retry error, not a time-out.
    StartConnected({"--fault", "drop:cmd=0x60010031:nth=0:packet=0:resends=1"});
    StatusRecord record{};
    EXPECT_EQ(QueryStatus(&record), LINKERR_RETRIES);
}

TEST_F(CameraStack, CameraVanishingMidReplyGivesPortFailure) {
    StartConnected({"--fault", "vanish:cmd=0x60010031:nth=0:packet=0"});
    StallTimeout = 300;
    StatusRecord record{};
    // The reply had begun, but the line then stays quiet until the stall time-out, so this counts
    // as a port failure. The link keeps the time-out as its reason.
    EXPECT_EQ(QueryStatus(&record), LINKERR_PORT);
    EXPECT_EQ(GetLinkError(), PORTERR_TIMEOUT);
}

TEST_F(CameraStack, EmulatorSurvivesGarbageAndStillAnswers) {
    StartConnected();
    std::vector<unsigned char> junk = PatternBytes(5000, 3);
    // Puts ten start bytes into the junk, at 0, 500 and so on up to 4500, so the emulator has to
    // try and reject packets and not merely skip bytes.
    for (size_t i = 0; i < junk.size(); i += 500) {
        junk[i] = wire::kStartByte;  // starts of packets that never check out
    }
    EXPECT_EQ(LinkWrite(junk.data(), uint32_t(junk.size())), 0);
    // Lets the emulator finish with the junk, so that the request below is not taken for part of
    // it.
    PortPause(1500);
    StatusRecord record{};
    EXPECT_EQ(QueryStatus(&record), 0);
    // Which of the two lines is logged depends on how the junk is cut up; either one proves that
    // it arrived.
    EXPECT_GT(Count("GARBAGE") + Count("BADPACKET"), 0u);
}

}  // namespace
