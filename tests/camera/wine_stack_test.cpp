// The camera stack built for Windows, under Wine, on COM1 mapped to the
// emulator's pseudo-terminal: connection, listing, whole-file read, erase.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "port.h"
#include "link.h"
#include "commands.h"
#include "connection.h"
#include "files.h"
#include "camera_ui.h"

namespace {

std::string WorkFolder;  // the Unix folder of the run, as a Windows path

// Wine shows the Unix root as drive Z:, so an absolute path such as /tmp/run becomes Z:\tmp\run.
// The input must start with a slash, or the result would depend on the current folder of Z:.
std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Reads the log from its start on each call, so the counts cover the whole run, with lines caused
// by earlier tests included. A log that cannot be opened gives an empty list.
std::vector<std::string> EmulatorLog(const std::string& text) {
    std::ifstream in(WorkFolder + "\\emulator.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

std::vector<int16_t> Steps;

class WineCamera : public ::testing::Test {
protected:
    // Runs once for the whole suite. Only the first test connects, and the later camera tests rely
    // on that connection, so the tests must run in the order they are declared.
    static void SetUpTestSuite() {
        ProtocolSetup();
        AllocateProtocolBuffers();
        std::strcpy(CatalogRoot, "A:\\RI97");
    }
    void SetUp() override {
        // Set again before each test, because LocalModeReadsTheSameFile leaves 0 behind.
        StorageMode = 1;
        StallTimeout = kDefaultStallTimeout;
        CameraUi.showProgress = [](int16_t step) { Steps.push_back(step); };
        Steps.clear();
    }
};

TEST_F(WineCamera, ProbesAndConnectsAtFastestRate) {
    EXPECT_EQ(LinkProbe(1), 0);
    EXPECT_EQ(LinkProbe(5), PORTERR_NOPORT);
    ASSERT_EQ(ConnectCamera(1), 0);
    EXPECT_EQ(CameraModelCode, 0x2000100u);
    EXPECT_EQ(PortDriverCall(PORT_GET_SPEED, nullptr), 4);
    EXPECT_EQ(PortDriverCall(PORT_QUERY_MAX_SPEED, nullptr), MaxSpeedCode);
    StatusRecord status{};
    EXPECT_EQ(QueryStatus(&status), 0);
    EXPECT_EQ(status.words[1], 1u);
    // The emulator writes its log from another process, so the last exchange needs a moment to
    // reach the file.
    Sleep(200);
    auto statuses = EmulatorLog("QueryStatus");
    ASSERT_GE(statuses.size(), 6u);
    EXPECT_NE(statuses.back().find("baud=115200 "), std::string::npos) << statuses.back();
    EXPECT_EQ(EmulatorLog("RATE code=").size(), 6u);
}

TEST_F(WineCamera, ListsCatalogFolder) {
    ListingHandle listing = -1;
    ASSERT_EQ(ListOpen("A:\\RI97\\CTG_0001", &listing), 0);
    EXPECT_EQ(ListPrepare(listing), 0);
    std::vector<ListingEntry> entries(kListingSlots);
    std::memset(entries.data(), 0, kListingBufferSize);
    ASSERT_EQ(ListRead(entries.data(), listing), 0);
    EXPECT_EQ(ListClose(listing), 0);
    // The count ends at the first entry whose inUse is zero, so the listing has to leave at least
    // one slot free.
    int count = 0;
    while (entries[count].inUse) ++count;
    EXPECT_EQ(count, 17);  // ".", "..", seven pictures, seven thumbnails and BIG.JPG
    EXPECT_EQ(std::string(entries[2].name, 12), "AUT_0001.JPG");
}

TEST_F(WineCamera, ReadsWholeFileMatchingCard) {
    FileHandle handle = -1;
    ASSERT_EQ(FileOpen("A:\\RI97\\CTG_0001\\BIG.JPG", FILE_MODE_READ, &handle), 0);
    uint32_t size = 0;
    ASSERT_EQ(FileSize(handle, &size), 0);
    ASSERT_EQ(size, 20000u);
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(FileReadWhole(buffer.data(), handle, &size), 0);
    EXPECT_EQ(FileClose(handle), 0);
    // Binary mode matters: text mode on Windows would turn CR LF into LF and stop at a 0x1A byte.
    std::ifstream in(WorkFolder + "\\expected.bin", std::ios::binary);
    std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(buffer, expected);
    auto chunks = EmulatorLog("FileReadChunk");
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_NE(chunks[2].find("w5=1384"), std::string::npos);
}

TEST_F(WineCamera, ErasesPicturesInBatches) {
    // Goes in as the number of pictures to erase and is read again after the call, where it must
    // still be 7.
    int32_t count = 7;
    EXPECT_EQ(ErasePictures(&count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(Steps, (std::vector<int16_t>{15, 21}));
    EXPECT_EQ(EmulatorLog("EraseBatch").size(), 2u);
    // Guards against an erase that changes the timeout and does not put it back.
    EXPECT_EQ(StallTimeout, kDefaultStallTimeout);
}

TEST_F(WineCamera, LocalModeReadsTheSameFile) {
    StorageMode = 0;
    FileHandle handle = 0;
    ASSERT_EQ(FileOpen((WorkFolder + "\\expected.bin").c_str(), FILE_MODE_READ, &handle), 0);
    uint32_t size = 0;
    EXPECT_EQ(FileSize(handle, &size), 0);
    EXPECT_EQ(size, 20000u);
    FileClose(handle);
    ListingHandle listing = 0;
    ASSERT_EQ(ListOpen((WorkFolder + "\\card\\RI97").c_str(), &listing), 0);
    std::vector<ListingEntry> entries(kListingSlots);
    ASSERT_EQ(ListRead(entries.data(), listing), 0);
    ListClose(listing);
    // The local listing starts with the folder itself, whereas the camera listing above has "."
    // and ".." in its first two slots.
    EXPECT_EQ(std::string(entries[0].name, 8), "CTG_0001");
    EXPECT_EQ(entries[1].inUse, 0);
}

// Has to stay last: it ends the connection shared by the suite and tears down what SetUpTestSuite
// prepared.
TEST_F(WineCamera, DisconnectSendsClosingPacket) {
    EXPECT_EQ(DisconnectCamera(), 0);
    Sleep(300);
    EXPECT_EQ(EmulatorLog("CLOSE").size(), 1u);
    ProtocolTeardown();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so the first argument left is
    // the work folder.
    if (argc < 2) {
        std::fprintf(stderr, "usage: camera_wine_tests WORKDIR\n");
        return 2;
    }
    WorkFolder = WindowsPath(argv[1]);
    return RUN_ALL_TESTS();
}
