// The WAV parser, the joining of a memo's files and the saved header, as tables of files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "memo.h"
#include "wav.h"
#include "sound_files.h"

// Builds WAV files in memory with chosen defects and checks how they are parsed, joined into one
// memo, loaded from disk and written back with new sizes. MakeWav and Samples supply the input,
// and since Samples is deterministic the expected bytes can be made again for comparison. The
// joining tests start from a zeroed SoundMemoData, because joining appends to what the memo holds,
// and release it at the end. The loading test writes real files to a temporary folder and steers a
// stop through globals. The last test checks the rule for the end of playback with plain numbers.
extern int StorageMode;

namespace {

using sound_files::Get32;

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores numbers: 0x01020304 becomes 04 03 02 01. Get32 reads the same
// order back.
void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Copies exactly four bytes without a terminator, so a tag needs at least four characters; "fmt "
// and "AVI " carry a space for that reason.
void Text(Bytes& out, const char* t) { out.insert(out.end(), t, t + 4); }

// The defaults describe a plain file with a 44-byte header, and a test names just what differs.
// Designated initializers must follow the order of declaration, so moving a field can break the
// callers.
struct WavShape {
    uint32_t rate = 11000;
    uint32_t formatSize = 16;     // size field of "fmt "
    bool withData = true;
    // Changes the size field alone, not the bytes written, which lets a file claim more data than
    // it has.
    uint32_t dataSize = 0;        // 0: the data's own size
    const char* riff = "RIFF";
    const char* wave = "WAVE";
};

// A memo file of `data` at 8-bit mono `rate`; a longer "fmt " carries extra bytes 0xEE.
Bytes MakeWav(const Bytes& data, const WavShape& shape = {}) {
    Bytes out;
    Text(out, shape.riff);
    // Holds the place of the RIFF size, which is known only when the whole file is built.
    Put32(out, 0);
    Text(out, shape.wave);
    Text(out, "fmt ");
    Put32(out, shape.formatSize);
    Bytes format;
    // PCM, one channel, then the rate twice: at one byte a sample, bytes per second equal samples
    // per second. Block size 1 and 8 bits complete the 16 bytes.
    Put16(format, 1);
    Put16(format, 1);
    Put32(format, shape.rate);
    Put32(format, shape.rate);
    Put16(format, 1);
    Put16(format, 8);
    // Works both ways: 18 appends two filler bytes, while 14 cuts off the bits-per-sample field.
    format.resize(shape.formatSize, 0xEE);
    out.insert(out.end(), format.begin(), format.end());
    if (shape.withData) {
        Text(out, "data");
        Put32(out, shape.dataSize ? shape.dataSize : uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    } else {
        // The same bytes go under another tag, so the chunks stay well formed and only the data
        // chunk is absent.
        Text(out, "LIST");
        Put32(out, uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    // The RIFF size leaves out the tag and the size field itself: 1000 data bytes after a 44-byte
    // header give 1036.
    const uint32_t riff = uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// The seed sets the first byte, so files differ. The i / 253 term breaks the repeat every 256
// bytes: with seed 1, byte 0 is 31 and byte 256 is 32, so data shifted by 256 bytes does not
// compare equal.
Bytes Samples(size_t count, int seed) {
    Bytes data(count);
    for (size_t i = 0; i < count; ++i) data[i] = uint8_t(seed * 31 + i * 7 + i / 253);
    return data;
}

TEST(WavParser, FilesAndWhatTheyGive) {
    const Bytes data = Samples(1000, 1);
    struct Case {
        const char* name;
        Bytes file;
        int16_t result;
        // On success 12 + 8 + the fmt size + 8, so 46 for a fmt of 18. Failing rows expect both
        // lengths to be 0.
        uint32_t headerLength;
        uint32_t dataLength;
    };
    Bytes longFormat = MakeWav(data, {.formatSize = 18});
    Bytes truncatedData = MakeWav(data);
    // The size field still says 1000, but 999 bytes follow it.
    truncatedData.resize(truncatedData.size() - 1);
    Bytes formatPastEnd = MakeWav({}, {.formatSize = 16});
    // The format's body starts at byte 20, so 10 of its 16 bytes remain.
    formatPastEnd.resize(30);
    Bytes hugeFormat = MakeWav(data);
    // Bytes 16 to 19 are the fmt size. Added to offset 20 in 32 bits, 0xFFFFFFFF wraps to 19 and
    // would seem to lie inside the file.
    hugeFormat[16] = hugeFormat[17] = hugeFormat[18] = hugeFormat[19] = 0xFF;
    // The same trap for the data chunk: 44 + 0xFFFFFFF0 wraps to 28 in 32 bits.
    Bytes hugeData = MakeWav(data, {.dataSize = 0xFFFFFFF0u});
    Bytes trailing = MakeWav(data);
    trailing.insert(trailing.end(), 7, 0x55);
    const std::vector<Case> cases = {
        {"plain", MakeWav(data), 0, 44, 1000},
        {"fmt of 18 bytes", longFormat, 0, 46, 1000},
        {"fmt of 14 bytes", MakeWav(data, {.formatSize = 14}), 0, 42, 1000},
        {"empty data", MakeWav({}), 0, 44, 0},
        {"bytes after the data", trailing, 0, 44, 1000},
        {"no data chunk", MakeWav(data, {.withData = false}), -1, 0, 0},
        {"data cut short", truncatedData, -1, 0, 0},
        {"data size past the end", hugeData, -1, 0, 0},
        {"fmt past the end", formatPastEnd, -1, 0, 0},
        {"fmt size near 4 GiB", hugeFormat, -1, 0, 0},
        {"not RIFF", MakeWav(data, {.riff = "RIFX"}), -1, 0, 0},
        {"not WAVE", MakeWav(data, {.wave = "AVI "}), -1, 0, 0},
        {"garbage", Bytes(64, 0xA5), -1, 0, 0},
        {"empty file", Bytes{}, -1, 0, 0},
        {"header only", Cut(MakeWav({}), 20), -1, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so lengths from an earlier success cannot show up in a failing one.
        WavParts parts;
        EXPECT_EQ(ParseWavFile(c.file.data(), c.file.size(), &parts), c.result) << c.name;
        EXPECT_EQ(parts.headerLength, c.headerLength) << c.name;
        EXPECT_EQ(parts.dataLength, c.dataLength) << c.name;
    }
}

TEST(WavParser, LongFormatGivesOnlyItsFirst16Bytes) {
    const Bytes file = MakeWav(Samples(10, 2), {.rate = 22050, .formatSize = 40});
    WavParts parts;
    ASSERT_EQ(ParseWavFile(file.data(), file.size(), &parts), 0);
    EXPECT_EQ(WavSampleRate(parts.format), 22050u);
    EXPECT_EQ(WavBitsPerSample(parts.format), 8);
    EXPECT_EQ(parts.headerLength, 12u + 8 + 40 + 8);
    const Bytes shortFile = MakeWav(Samples(10, 2), {.formatSize = 14});
    ASSERT_EQ(ParseWavFile(shortFile.data(), shortFile.size(), &parts), 0);
    // parts still held 8 bits from the file before, so 0 here shows that the parser clears the
    // record before it copies 14 bytes.
    EXPECT_EQ(WavBitsPerSample(parts.format), 0) << "the record is cleared past a short chunk";
}

struct JoinCase {
    const char* name;
    std::vector<Bytes> files;
    int16_t result;
    Bytes data;  // the joined data on success
};

// Joins files the way loading does: the last file's result counts, a too-large memo fails.
int16_t Join(SoundMemoData* memo, const std::vector<Bytes>& files) {
    // A list without files never enters the loop and so counts as failed.
    int16_t last = kMemoFileFailed;
    for (const Bytes& file : files) {
        last = JoinSoundFile(memo, file.data(), file.size());
        // Going on could let a later, smaller file replace this result with success.
        if (last == kMemoTooLarge) break;
    }
    return last;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(MemoJoining, FilesOfOneMemo) {
    const Bytes a = Samples(22000, 1), b = Samples(22000, 2), c = Samples(22000, 3);
    // The same defect gives different results by its place: a second file at 22050 is skipped and
    // leaves a and c, while a last file at 8000 fails the memo although a and b were joined.
    const std::vector<JoinCase> cases = {
        {"three files", {MakeWav(a), MakeWav(b), MakeWav(c)}, 0, Concat({a, b, c})},
        {"second lacks data, last valid", {MakeWav(a), MakeWav(b, {.withData = false}), MakeWav(c)}, 0,
         Concat({a, c})},
        {"second is garbage", {MakeWav(a), Bytes(100, 0x41), MakeWav(c)}, 0, Concat({a, c})},
        {"last truncated", {MakeWav(a), MakeWav(b), Cut(MakeWav(c), 44 + 22000 - 5)}, -1, {}},
        {"first fails, others join", {Bytes(10, 0), MakeWav(b), MakeWav(c)}, 0, Concat({b, c})},
        {"second of another rate", {MakeWav(a), MakeWav(b, {.rate = 22050}), MakeWav(c)}, 0, Concat({a, c})},
        {"last of another rate", {MakeWav(a), MakeWav(b), MakeWav(c, {.rate = 8000})}, -1, {}},
        {"fmt of 18 bytes joins", {MakeWav(a, {.formatSize = 18}), MakeWav(b, {.formatSize = 18})}, 0,
         Concat({a, b})},
    };
    for (const JoinCase& c : cases) {
        SoundMemoData memo{};
        EXPECT_EQ(Join(&memo, c.files), c.result) << c.name;
        if (c.result == 0) {
            // Must stop the test on a mismatch, since the comparison below reads that many bytes
            // from memo.data.
            ASSERT_EQ(memo.dataLength, c.data.size()) << c.name;
            EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), memo.data)) << c.name;
        }
        // Runs for failing rows too, as files joined before the failure may still be held.
        ReleaseSoundMemoData(&memo);
    }
}

TEST(MemoJoining, HeaderBlockIsTheFirstJoinedFilesAndSavedSizesAreRewritten) {
    const Bytes first = MakeWav(Samples(22000, 1), {.formatSize = 18});
    SoundMemoData memo{};
    ASSERT_EQ(Join(&memo, {first, MakeWav(Samples(22000, 2), {.formatSize = 18}),
                           MakeWav(Samples(22000, 3), {.formatSize = 18})}),
              0);
    ASSERT_EQ(memo.headerLength, 46u);
    EXPECT_EQ(memo.dataLength, 66000u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 46, memo.header));
    Bytes saved(memo.header, memo.header + memo.headerLength);
    ASSERT_TRUE(RewriteWavHeader(saved.data(), memo.headerLength, memo.dataLength));
    // The data size is the header's last four bytes, at 46 - 4 = 42. The 34 bytes compared below
    // are those between the two size fields.
    EXPECT_EQ(Get32(saved.data() + 4), 66000u + 46 - 8);
    EXPECT_EQ(Get32(saved.data() + 42), 66000u);
    EXPECT_EQ(std::memcmp(saved.data() + 8, first.data() + 8, 34), 0) << "WAVE and fmt as read";
    // Six seconds at 11000 bytes a second.
    EXPECT_EQ(memo.dataLength / 11000, 6u);
    ReleaseSoundMemoData(&memo);
    // Too short to hold either the RIFF size's neighbours or a data size, so the rewrite has to
    // refuse it.
    uint8_t tiny[8] = {};
    EXPECT_FALSE(RewriteWavHeader(tiny, sizeof tiny, 10));
}

TEST(MemoJoining, AMemoPastTheBoundFailsWithoutGrowing) {
    SoundMemoData memo{};
    // Just over half the bound: one such file fits, and two exceed it by one or two bytes.
    const Bytes big = MakeWav(Bytes(kMaxMemoData / 2 + 1, 0x80));
    EXPECT_EQ(JoinSoundFile(&memo, big.data(), big.size()), 0);
    EXPECT_EQ(JoinSoundFile(&memo, big.data(), big.size()), kMemoTooLarge);
    EXPECT_EQ(memo.dataLength, kMaxMemoData / 2 + 1) << "nothing was added";
    ReleaseSoundMemoData(&memo);
}

// Loading through the file operations, from files in a folder of their own.
class MemoLoading : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lmt-sound-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern is a writable array and the folder's
        // name is read from it afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        StorageMode = 0;
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so each file that Write recorded has to go first.
        for (const std::string& name : written) std::remove((folder + name).c_str());
        rmdir(folder.c_str());
    }
    void Write(const std::string& name, const Bytes& bytes) {
        FILE* file = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        written.push_back(name);
    }
    std::string folder;
    std::vector<std::string> written;
};

// The callbacks in the test below capture nothing and reach it through these globals. A test that
// changes them has to put them back.
std::vector<int> Started;
bool KeepRunning = true;
// No file has index -1, so nothing is stopped by default.
int StopAfter = -1;

TEST_F(MemoLoading, ThreeFilesJoinInListOrderAndStopEndsTheRemainingOnes) {
    const Bytes a = Samples(22000, 1), b = Samples(22000, 2), c = Samples(22000, 3);
    Write("AUT_0052.WAV", MakeWav(a));
    Write("AUT_0053.WAV", MakeWav(b));
    Write("AUT_0054.WAV", MakeWav(c));
    // Twelve characters and the terminator fill 13 bytes. The fourth name is never written, so a
    // count of 4 runs into a missing file.
    const char names[4][13] = {"AUT_0052.WAV", "AUT_0053.WAV", "AUT_0054.WAV", "AUT_0099.WAV"};
    const MemoLoadCalls calls{[](int k, int) {
                                  Started.push_back(k);
                                  if (k == StopAfter) KeepRunning = false;
                              },
                              [] { return KeepRunning; }};
    SoundMemoData memo{};
    Started.clear();
    ASSERT_EQ(LoadMemoFiles(&memo, folder.c_str(), names, 3, calls), 0);
    EXPECT_EQ(Started, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(memo.dataLength, 66000u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), memo.data));
    // The third file starts after two of 22000 bytes.
    EXPECT_TRUE(std::equal(c.begin(), c.end(), memo.data + 44000));

    // A missing last file fails the memo and releases it.
    EXPECT_NE(LoadMemoFiles(&memo, folder.c_str(), names, 4, calls), 0);
    EXPECT_EQ(memo.data, nullptr);
    EXPECT_EQ(memo.header, nullptr);

    // Stopped while the second file starts: the rest is not read, and the memo fails.
    StopAfter = 1;
    Started.clear();
    EXPECT_NE(LoadMemoFiles(&memo, folder.c_str(), names, 3, calls), 0);
    EXPECT_EQ(Started, (std::vector<int>{0, 1, 2})) << "progress goes on to the end";
    EXPECT_EQ(memo.data, nullptr);
    // Without this the empty list below could fail because of the stop instead of its count.
    KeepRunning = true;
    StopAfter = -1;

    EXPECT_NE(LoadMemoFiles(&memo, folder.c_str(), names, 0, calls), 0) << "a memo of no files";
}

}  // namespace

// When playback has ended: the buffer handed back, or the position at the length after the memo's
// playing time and the grace. 66000 bytes at 11000 bytes a second play for 6000 ms.
TEST(MemoPlayback, EndsWhenTheBufferComesBackOrTheMemoHasHadItsTime) {
    struct Case {
        bool done;
        uint32_t position, playedMs, perSecond;
        bool ended;
    } cases[] = {
        {true, 10, 100, 11000, true},         // handed back: ended wherever the position is
        {false, 66000, 600, 11000, false},    // the position at the end half a second in: still playing
        {false, 66000, 6999, 11000, false},   // its playing time, not yet the grace
        {false, 66000, 7000, 11000, true},    // never handed back: ends after time and grace
        {false, 65999, 60000, 11000, false},  // short of the length
        {false, 66000, 1000, 0, true},        // no byte rate: the grace alone
    };
    // Length 66000 and grace 1000 are the same for each row. At 11000 bytes a second the limit is
    // 6000 + 1000 = 7000 ms, which the rows at 6999 and 7000 straddle. A rate of 0 must not be
    // divided by; there 1000 ms is enough.
    for (const Case& c : cases)
        EXPECT_EQ(MemoPlaybackEnded(c.done, c.position, 66000, c.playedMs, c.perSecond, 1000), c.ended)
            << c.position << " " << c.playedMs;
}
