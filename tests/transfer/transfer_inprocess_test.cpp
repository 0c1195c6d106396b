// The transfer triplets through DS_Entry with the frame in-process: staged
// fixture bitmaps, a scratch source control file, and the message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capabilities.h"
#include "capability_text.h"
#include "../support/inprocess_helpers.h"
#include "../support/inprocess_source.h"
#include "../support/own_manager_memory.h"
#include "frame_win32.h"
#include "transfer.h"
#include "transfer_win32.h"
#include "twain_app.h"

namespace {

using twainapp::TakeMessageBoxes;

// Joins `name` to one folder shared by the tests, lmt_transfer below the user's temporary folder.
// The folder is made on the first call and simply found by later ones, so the result of
// CreateDirectoryA does not matter here. The file itself is not created, and whatever an earlier
// test or run left under that name is still there until the caller deletes or overwrites it.
std::string Scratch(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "lmt_transfer";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

// Replaces the whole file, because the stream truncates it on opening. An empty vector therefore
// leaves an existing file of zero bytes, which is how SetUp clears the control file and how a test
// makes the application's own empty file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does. A test that must
// tell the two apart also asks GetFileAttributesA.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Stores the low byte first, as bitmap headers are laid out: 640 is 0x0280 and becomes 80 02. The
// vector must already reach past `at + 1`, since nothing is appended.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Same byte order with four bytes. A signed argument arrives converted to unsigned, so a
// resolution of -1 is stored as FF FF FF FF.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes in one bitmap row, rounded up to whole 32-bit words. 640 pixels of 24 bits are 15360 bits,
// exactly 480 words or 1920 bytes; 5 pixels are 120 bits, which round up to 4 words or 16 bytes,
// one of them padding; 10 pixels of 8 bits take 12 bytes.
uint32_t Stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The byte of pixel row y (0 at the bottom, file order), column byte x.
uint8_t PixelByte(int y, int x) { return static_cast<uint8_t>(y * 31 + x * 7 + 1); }

// What MakeBmp is asked to build. The defaults give the picture most expected numbers below rest
// on: 1920 bytes a row, 921600 bytes of pixels and, with 54 bytes of headers, a file of 921654
// bytes. `pelsPerMeter` is stored as given, and the tests put dots per inch there, because that is
// how a staged file carries its resolution.
struct BmpShape {
    int width = 640;
    int height = 480;
    // 8 or less also brings a colour table of 2 to the power of `bits` entries; 24 brings none.
    int bits = 24;
    bool fileHeader = true;
    // Selects the 12-byte header with 16-bit sizes and three-byte colour entries. That header has
    // no fields for the image size, the colour count or the resolution, so `zeroSizes` and
    // `pelsPerMeter` then have no effect.
    bool coreHeader = false;
    bool zeroSizes = false;  // 0 in biSizeImage and biClrUsed
    int pelsPerMeter = 2835;
};

// A bitmap file with its rows from PixelByte and a colour table whose entry i is (i, 255 - i, i / 2, 0).
std::vector<uint8_t> MakeBmp(const BmpShape& s) {
    const uint32_t colours = s.bits <= 8 ? (1u << s.bits) : 0;
    const uint32_t entry = s.coreHeader ? 3 : 4;
    const uint32_t headerSize = s.coreHeader ? 12 : 40;
    const uint32_t stride = Stride(s.width, s.bits);
    // Offset of the pixels from the start of the buffer. It is 14 + 40 = 54 for a 24-bit file, 14
    // + 12 + 256 * 3 = 794 for an 8-bit file with a core header, and 780 for the same picture
    // without the file header.
    const uint32_t bitsAt = (s.fileHeader ? 14 : 0) + headerSize + colours * entry;
    // Starting from zeros matters: the compression field, the reserved fields and the fourth byte
    // of each colour entry are not written below and must read as 0.
    std::vector<uint8_t> b(bitsAt + stride * s.height, 0);
    // Position of the info header. It stays 0 without a file header, so the writes below serve
    // both layouts.
    size_t at = 0;
    if (s.fileHeader) {
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, static_cast<uint32_t>(b.size()));
        Put32(b, 10, bitsAt);
        at = 14;
    }
    Put32(b, at, headerSize);
    if (s.coreHeader) {
        Put16(b, at + 4, s.width);
        Put16(b, at + 6, s.height);
        Put16(b, at + 8, 1);
        Put16(b, at + 10, s.bits);
    } else {
        Put32(b, at + 4, s.width);
        Put32(b, at + 8, s.height);
        Put16(b, at + 12, 1);
        Put16(b, at + 14, s.bits);
        // Zero is a legal image size for an uncompressed bitmap. The cases with zero here and in
        // the colour count check that the source works the numbers out itself.
        Put32(b, at + 20, s.zeroSizes ? 0 : stride * s.height);
        Put32(b, at + 24, s.pelsPerMeter);
        Put32(b, at + 28, s.pelsPerMeter);
        Put32(b, at + 32, s.zeroSizes ? 0 : colours);
    }
    size_t table = at + headerSize;
    for (uint32_t i = 0; i < colours; ++i) {
        // The bytes of an entry are blue, green, red. Entry 10 is blue 10, green 245, red 5, three
        // different values, so a swapped channel shows up in the palette test.
        b[table + i * entry] = static_cast<uint8_t>(i);
        b[table + i * entry + 1] = static_cast<uint8_t>(255 - i);
        b[table + i * entry + 2] = static_cast<uint8_t>(i / 2);
    }
    // The inner loop runs to the stride and not to the last pixel, so the padding bytes hold a
    // pattern too. That lets the tests see whether whole rows, padding included, reach the
    // application.
    for (int y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < stride; ++x) b[bitsAt + y * stride + x] = PixelByte(y, static_cast<int>(x));
    return b;
}

// A bitmap file of MakeBmp's with a file header as an application receives it: its resolution of
// 2835 dots per inch in pixels per metre.
std::vector<uint8_t> AsReceived(std::vector<uint8_t> file) {
    // Offsets 24 and 28 of the info header, behind the 14 bytes of the file header, are the two
    // resolutions. 2835 dots per inch times 39.3701 inches per metre is 111614.2, stored as
    // 111614. `file` is a copy, so the caller's staged bytes stay as they were.
    Put32(file, 14 + 24, 111614);
    Put32(file, 14 + 28, 111614);
    return file;
}

// Runs the source's triplets in the test's own process. The module keeps its state in globals
// (paths, SourceState, FileXferFormat, MemXferState and others), so tests set and inspect these
// directly, and SetUp has to put them back because one test's values would otherwise reach the
// next.
class Transfers : public ::testing::Test {
public:
    void SetUp() override {
        ModuleLoad(GetModuleHandleA(nullptr));
        control = Scratch("control.src");
        // An empty control file means no key is set, so each test starts from the source's
        // built-in defaults and not from values an earlier test wrote.
        WriteBytes(control, {});
        std::memset(SourceControlPath, 0, sizeof SourceControlPath);
        std::strcpy(SourceControlPath, control.c_str());
        // A memory transfer an earlier test left unfinished ends, as MSG_ENDXFER ends it, before
        // its staged file goes.
        EndMemXfer();
        staged = Scratch("staged.bmp");
        // Tests that need a picture stage it themselves; those that check the failure without one
        // rely on the file being gone here.
        DeleteFileA(staged.c_str());
        std::strcpy(StagedImagePath, staged.c_str());
        std::strcpy(FileXferTarget, kDefaultFileXferTarget);
        FileXferFormat = TWFF_BMP;
        StagedOrigin = StagedOriginRecord{};
        StagedFileWriter = nullptr;
        // The state is set directly to the one in which a picture is ready, without opening and
        // enabling the source first. Tests of other states overwrite it.
        SourceState = kStateXferReady;
        ConditionCode = TWCC_SUCCESS;
        // Discards boxes recorded so far, so that the checks for exactly one box or none count
        // this test's boxes alone.
        TakeMessageBoxes();
    }

    // Overwrites the staged file but leaves the transfer state alone. A test that stages a second
    // picture must first have ended the memory transfer of the first one.
    void Stage(const BmpShape& shape) { WriteBytes(staged, MakeBmp(shape)); }
    // The shipped capability definitions, for the names the source control file's values use.
    void UseShippedDefinitions() {
        const std::string base = Scratch("LMT_32");
        const std::string shipped = twainapp::WindowsPathOf(LMT_SETTINGS_DIR);
        // FALSE lets the copy replace one from an earlier run. The base path set below has no
        // extension, while the definitions lie beside it as LMT_32.ini.
        ASSERT_TRUE(CopyFileA((shipped + "\\LMT_32.ini").c_str(), (base + ".ini").c_str(), FALSE));
        std::memset(SourceBasePath, 0, sizeof SourceBasePath);
        std::strcpy(SourceBasePath, base.c_str());
    }
    void SetKey(const char* section, const char* key, const char* value) {
        // A null `value` removes the key, which is how the test of the chosen transfer mechanism
        // makes its case without a value. The path is the fixture's own copy, so the key is
        // written even when SourceControlPath has been cleared.
        WritePrivateProfileStringA(section, key, value, control.c_str());
    }
    std::string Key(const char* section, const char* key) {
        char value[256] = {};
        // The default text sets a key that is not there apart from a key with an empty value.
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, control.c_str());
        return value;
    }

    // The triplets of an application whose identity is all zero.
    TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return inprocess::Call(DG, DAT, MSG, data, 0);
    }
    TW_UINT16 Status() {
        TW_STATUS status{};
        // Asks through the status triplet, as an application does, and does not read the
        // ConditionCode global, so the reporting path is tested along with the code itself.
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // Expects one box with the error caption and takes it from the recorder. The ASSERT on the
    // count guards boxes[0] but leaves only this helper, so the calling test goes on after a
    // failure here.
    void ExpectReport(const std::string& text) {
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0].caption, "Sample Source Error");
        EXPECT_EQ(boxes[0].text, text);
    }
    // Checks the text alone, for boxes that do not come from the error report and need not share
    // its caption.
    void ExpectBox(const std::string& text) {
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0].text, text);
    }
    void ExpectNoBox() { EXPECT_TRUE(TakeMessageBoxes().empty()); }

    // A structure as applications often hand it over: every field "don't care".
    static TW_IMAGEMEMXFER DontCareMemXfer() {
        // The buffer description stays zero here; MemCall fills it in just before the call.
        TW_IMAGEMEMXFER xfer{};
        xfer.Compression = TWON_DONTCARE16;
        xfer.BytesPerRow = xfer.Columns = xfer.Rows = TWON_DONTCARE32;
        xfer.XOffset = xfer.YOffset = xfer.BytesWritten = TWON_DONTCARE32;
        return xfer;
    }
    // The call that ends a transfer describes the end of the picture: no rows, its columns
    // and row size, the offsets just past its last row.
    static void ExpectEndOfImage(const TW_IMAGEMEMXFER& xfer, uint32_t bytesPerRow, uint32_t columns,
                                 uint32_t height) {
        EXPECT_EQ(xfer.Compression, TWCP_NONE);
        EXPECT_EQ(xfer.BytesPerRow, bytesPerRow);
        EXPECT_EQ(xfer.Columns, columns);
        EXPECT_EQ(xfer.Rows, 0u);
        EXPECT_EQ(xfer.XOffset, 0u);
        EXPECT_EQ(xfer.YOffset, height);
        EXPECT_EQ(xfer.BytesWritten, 0u);
    }

    // One memory-transfer call into a buffer of `length` bytes.
    TW_UINT16 MemCall(TW_IMAGEMEMXFER* xfer, std::vector<uint8_t>& buffer) {
        // No flag is set, so the source has to take TheMem as a plain address. Only the buffer
        // description is written: whatever the caller put into the other fields, such as the
        // "don't care" values, goes to the source unchanged.
        xfer->Memory.Flags = 0;
        xfer->Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer->Memory.TheMem = buffer.data();
        return Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    }

    // Full paths of the two scratch files, the same strings SetUp copies into the module's
    // globals. Tests use these copies to check the files even when they have changed the globals.
    std::string control;
    std::string staged;
};

// ---- state rules of every transfer triplet ----

struct StateRow {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    // The states in which the triplet is allowed, one digit each: "456" stands for 400, 500 and
    // 600.
    const char* accepted;
    // How the box text begins; ConditionMessage adds the sentence for the condition code. The
    // wording differs by triplet, so the text also shows which handler refused the call.
    const char* prefix;
};
// One message for each state rule to be checked. The image layout has no row, since a test below
// gets it in state 300 as well as in 600.
const StateRow kStateRows[] = {
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "6", "General failure in response to DAT_PENDINGXFER.  "},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "6", "General failure in response to DAT_PENDINGXFER.  "},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "456", "General failure in response to DAT_PENDINGXFER.  "},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "456",
     "General failure in response to DAT_SETUPMEMXFER, not supported.  "},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, "456",
     "General failure in response to DAT_SETUPFILEXFER, not supported.  "},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, "456", "General failure in response to DAT_XFERGROUP, not supported.  "},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "6", "General failure in transfer.  "},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "6", "General failure in response to DAT_IMAGENATIVEXFER.  "},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "6", "General failure in response to DAT_IMAGEMEMXFER.  "},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "6", "General failure in response to DAT_IMAGEFILEXFER.  "},
    {DG_IMAGE, DAT_PALETTE8, MSG_SET, "456", "General failure in response to DAT_PALETTE8.  "},
};

TEST_F(Transfers, WrongStatesFailWithTheHandlersReports) {
    for (const StateRow& row : kStateRows) {
        for (int32_t state : {300, 400, 500, 600}) {
            // 300 / 100 gives the digit 3, which is missing from "456", so state 300 is tried; 400
            // is found there and skipped. State 600 is accepted in all rows and so is skipped for
            // each of them.
            if (std::strchr(row.accepted, '0' + state / 100) != nullptr) continue;
            SCOPED_TRACE(::testing::Message() << "DAT 0x" << std::hex << row.DAT << std::dec << " state " << state);
            SourceState = state;
            // One zeroed and aligned buffer serves whichever structure the triplet takes. The
            // largest here, TW_PALETTE8, needs 1028 bytes.
            alignas(8) unsigned char data[1200] = {};
            EXPECT_EQ(Call(row.DG, row.DAT, row.MSG, data), TWRC_FAILURE);
            // A refused call must not move the source to another state.
            EXPECT_EQ(SourceState, state);
            ExpectReport(ConditionMessage(row.prefix, TWCC_SEQERROR));
            EXPECT_EQ(Status(), TWCC_SEQERROR);
        }
    }
}

// The source is in the transfer-ready state with a picture staged, so neither the state nor a
// missing file can be the cause of the failure: only the message is wrong. The `accepted` column
// is not used and stays empty.
TEST_F(Transfers, UnsupportedMessagesFailWithBadProtocol) {
    const StateRow rows[] = {
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, "", "General failure in response to DAT_PENDINGXFER.  "},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, "", "General failure in response to DAT_SETUPMEMXFER, not supported.  "},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, "",
         "General failure in response to DAT_SETUPFILEXFER, not supported.  "},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GETFIRST, "", "General failure in response to DAT_XFERGROUP, not supported.  "},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_SET, "", "General failure in transfer.  "},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETFIRST, "", "General failure in response to DAT_IMAGELAYOUT.  "},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, "", "General failure in response to DAT_IMAGENATIVEXFER.  "},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_SET, "", "General failure in response to DAT_IMAGEMEMXFER.  "},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_SET, "", "General failure in response to DAT_IMAGEFILEXFER.  "},
        {DG_IMAGE, DAT_PALETTE8, MSG_GETCURRENT, "", "General failure in response to DAT_PALETTE8.  "},
    };
    Stage(BmpShape{});
    for (const StateRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "DAT 0x" << std::hex << row.DAT);
        alignas(8) unsigned char data[1200] = {};
        EXPECT_EQ(Call(row.DG, row.DAT, row.MSG, data), TWRC_FAILURE);
        ExpectReport(ConditionMessage(row.prefix, TWCC_BADPROTOCOL));
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        EXPECT_EQ(SourceState, kStateXferReady);
    }
}

// ---- pending transfers, image information, layout ----

TEST_F(Transfers, PendingCountFromTheControlFileAndEndingTheTransfer) {
    SetKey("ADF", "PendingImages", "3");
    // Both fields start with values the source would not choose. Count must be overwritten, while
    // Reserved must come back as the application left it.
    TW_PENDINGXFERS pending{0xFFFF, 0x12345678};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 3);
    EXPECT_EQ(pending.Reserved, 0x12345678u);
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    // Ending the transfer sets the count to 0 and not to 2, although three pictures were pending,
    // and writes that 0 back to the control file. The source falls back from ready to enabled.
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(SourceState, kStateEnabled);
    EXPECT_EQ(Key("ADF", "PendingImages"), "0");

    SetKey("ADF", "PendingImages", "2");
    // The first half left the source in the enabled state, where MSG_RESET would be refused as a
    // sequence error.
    SourceState = kStateXferReady;
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(SourceState, kStateEnabled);
    EXPECT_EQ(Key("ADF", "PendingImages"), "0");
    ExpectNoBox();
}

TEST_F(Transfers, PendingCountBeforeTheControlFileIsLocatedIsZero) {
    std::memset(SourceControlPath, 0, sizeof SourceControlPath);
    // The key does land in the file, because SetKey uses the fixture's path; the source, whose own
    // path is empty, cannot find it. It therefore reports 0, and ending the transfer leaves the 3
    // in place.
    SetKey("ADF", "PendingImages", "3");
    TW_PENDINGXFERS pending{7, 0};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(Key("ADF", "PendingImages"), "3") << "nowhere to write";
}

TEST_F(Transfers, ImageInfoOfATwentyFourBitPicture) {
    Stage(BmpShape{});
    TW_IMAGEINFO info;
    // The pattern makes an unwritten field visible. Without it a forgotten zero, as in the last
    // five sample sizes, could pass by luck.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 640);
    EXPECT_EQ(info.ImageLength, 480);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    const TW_INT16 samples[8] = {8, 8, 8, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(info.BitsPerSample, samples, sizeof samples), 0);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.Compression, TWCP_NONE);
    EXPECT_EQ(info.Planar, 0);
    // The number is the staged file's resolution field taken over unchanged: the image information
    // speaks of dots per inch, so no conversion applies here, unlike in the bitmaps handed to the
    // application.
    EXPECT_EQ(info.XResolution.Whole, 2835);
    EXPECT_EQ(info.XResolution.Frac, 0);
    EXPECT_EQ(info.YResolution.Whole, 2835);
    EXPECT_EQ(info.YResolution.Frac, 0);
    ExpectNoBox();
}

TEST_F(Transfers, ImageInfoOfAnEightBitPicture) {
    BmpShape shape;
    shape.bits = 8;
    shape.width = 10;
    shape.height = 4;
    Stage(shape);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.SamplesPerPixel, 1);
    EXPECT_EQ(info.BitsPerSample[0], 8);
    EXPECT_EQ(info.BitsPerSample[1], 0);
    // One sample of eight bits counts as a palette picture, and the second sample size must be 0.
    EXPECT_EQ(info.PixelType, TWPT_PALETTE);
}

TEST_F(Transfers, ImageInfoFailuresEachWithTheirPrefix) {
    TW_IMAGEINFO info{};
    // No picture has been staged yet, so this is the failure to open the file. Each later case
    // gets past one more step of the reading and fails at the next.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    ExpectReport("General failure in transfer file open.  An operation error just occurred.");
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);

    auto good = MakeBmp(BmpShape{});
    struct Case {
        std::vector<uint8_t> bytes;
        TW_UINT16 code;
        const char* text;
    } cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 13), TWCC_BUMMER,
         "General failure in transfer reading file header.  Bummer error."},
        {std::vector<uint8_t>(good.begin(), good.begin() + 53), TWCC_BUMMER,
         "General failure in transfer reading file info header.  Bummer error."},
        {[&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }(),
         TWCC_BADVALUE, "General failure in transfer file is wrong type.  Bad value error."},
        {[] {
             BmpShape core;
             // The core header is refused for what it says and not for being short: this file has
             // 14 + 12 + 768 + 400 = 1194 bytes, enough to read 40 bytes of info header from.
             // Native transfers and palettes do accept such a file.
             core.coreHeader = true;
             core.bits = 8;
             core.width = 20;
             core.height = 20;
             return MakeBmp(core);
         }(),
         TWCC_BADVALUE, "General failure in transfer bad info header info.  Bad value error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteBytes(staged, c.bytes);
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
        ExpectReport(c.text);
        EXPECT_EQ(Status(), c.code);
        EXPECT_EQ(SourceState, kStateXferReady);
        // Reading the information, even when it fails, must neither delete nor alter the picture.
        EXPECT_EQ(ReadBytes(staged), c.bytes) << "the staged file stays";
    }
}

TEST_F(Transfers, ImageLayoutIsFixedInEveryState) {
    for (int32_t state : {300, 600}) {
        SourceState = state;
        TW_IMAGELAYOUT layout{};
        // Setting a layout succeeds but changes nothing: the structure sent is all zero, and the
        // gets that follow still return the fixed numbers.
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
        for (TW_UINT16 MSG : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
            // Cleared before each get, so that the numbers checked must come from this call and
            // not from the one before.
            std::memset(&layout, 0, sizeof layout);
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG, &layout), TWRC_SUCCESS);
            EXPECT_EQ(layout.Frame.Left.Whole, 22);
            EXPECT_EQ(layout.Frame.Bottom.Frac, 33);
            EXPECT_EQ(layout.DocumentNumber, 4u);
            EXPECT_EQ(layout.PageNumber, 88u);
            EXPECT_EQ(layout.FrameNumber, 1u);
        }
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_SUCCESS);
    }
    ExpectNoBox();
}

// ---- native transfers ----

struct Dib {
    // A copy of a device-independent bitmap as an application receives it: the info header at
    // offset 0 with no file header before it, then the colour table and the rows.
    std::vector<uint8_t> bytes;
    uint32_t U32(size_t at) const {
        // The top byte is cast before the shift because a byte is promoted to signed int, and 0x80
        // or more shifted by 24 would run into its sign bit.
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    }
};

// Copies the block and frees it, as the application that owns a native transfer's result must; the
// handle is dead afterwards. The length comes from GlobalSize, so the size checks in the tests
// cover what the source allocated.
Dib TakeDib(HGLOBAL block) {
    Dib dib;
    auto* at = static_cast<uint8_t*>(GlobalLock(block));
    dib.bytes.assign(at, at + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return dib;
}

// Whatever header the staged file has, the application must get a 40-byte info header with its
// sizes filled in, four-byte colour entries, and the rows in the order the file holds them.
TEST_F(Transfers, NativeTransfersOfEveryFixtureKind) {
    struct Case {
        const char* what;
        BmpShape shape;
    };
    std::vector<Case> cases;
    cases.push_back({"24-bit with file header", BmpShape{}});
    BmpShape zero;
    zero.zeroSizes = true;
    cases.push_back({"24-bit with 0 sizes", zero});
    BmpShape bare;
    bare.fileHeader = false;
    cases.push_back({"24-bit without file header", bare});
    BmpShape eight;
    eight.bits = 8;
    eight.width = 33;
    eight.height = 7;
    eight.zeroSizes = true;
    cases.push_back({"8-bit with 0 sizes", eight});
    // Starts as a copy of the 8-bit shape, so the small size of 33 by 7 carries over into both
    // core header cases.
    BmpShape core = eight;
    core.coreHeader = true;
    cases.push_back({"8-bit core header", core});
    BmpShape coreBare = core;
    coreBare.fileHeader = false;
    cases.push_back({"8-bit core header without file header", coreBare});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage(c.shape);
        TW_HANDLE handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        ASSERT_NE(handle, nullptr);
        Dib dib = TakeDib(handle);
        const uint32_t stride = Stride(c.shape.width, c.shape.bits);
        const uint32_t colours = c.shape.bits <= 8 ? 256 : 0;
        // For 33 by 7 pixels of 8 bits a row takes 36 bytes, so the block is 40 + 1024 + 252 =
        // 1316 bytes. For the 24-bit default it is 40 + 921600.
        ASSERT_EQ(dib.bytes.size(), 40 + 4 * colours + stride * c.shape.height);
        EXPECT_EQ(dib.U32(0), 40u);
        EXPECT_EQ(dib.U32(4), static_cast<uint32_t>(c.shape.width));
        EXPECT_EQ(dib.U32(8), static_cast<uint32_t>(c.shape.height));
        EXPECT_EQ(dib.U32(20), stride * c.shape.height) << "biSizeImage filled in";
        EXPECT_EQ(dib.U32(32), colours) << "biClrUsed filled in";
        // Core header files store three bytes an entry, so for them this loop shows the table
        // being widened to four bytes with a zero in the last one.
        for (uint32_t i = 0; i < colours; ++i) {
            ASSERT_EQ(dib.bytes[40 + 4 * i], i);
            ASSERT_EQ(dib.bytes[40 + 4 * i + 1], 255 - i);
            ASSERT_EQ(dib.bytes[40 + 4 * i + 2], i / 2);
            ASSERT_EQ(dib.bytes[40 + 4 * i + 3], 0);
        }
        const size_t pixels = 40 + 4 * colours;
        for (int y = 0; y < c.shape.height; ++y)
            for (uint32_t x = 0; x < stride; ++x)
                ASSERT_EQ(dib.bytes[pixels + y * stride + x], PixelByte(y, x)) << y << "," << x;
        // Delivering the picture does not end the transfer. The source waits for MSG_ENDXFER, so
        // the application could fetch the same picture again.
        EXPECT_EQ(SourceState, kStateXferReady);
    }
    ExpectNoBox();
}

// With a TWAIN 2 manager's memory functions the native transfer's bitmap comes in the manager's
// memory, as the capability containers do; without them, in moveable global memory.
TEST_F(Transfers, NativeTransferBitmapInTheManagersMemory) {
    BmpShape shape;
    shape.width = 5;
    shape.height = 3;
    Stage(shape);
    ManagerEntry = ownmemory::Entry();
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    // Cleared straight after the call, before an ASSERT can leave the test. SetUp does not itself
    // clear this global, and the second half of the test needs the source without the manager's
    // functions.
    ManagerEntry = TW_ENTRYPOINT{};
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> dib = ownmemory::BytesOf(handle);
    ownmemory::OwnFree(handle);
    const uint32_t stride = Stride(5, 24);
    // Five pixels take a 16-byte row, so three rows and the header make 88 bytes.
    ASSERT_EQ(dib.size(), 40u + stride * 3);
    EXPECT_EQ(dib[4], 5);
    for (int y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < stride; ++x) ASSERT_EQ(dib[40 + y * stride + x], PixelByte(y, x)) << y << "," << x;
    // Each lock the source took on the manager's memory must be given back; the check below makes
    // sure that it locked at all, since zero equals zero.
    EXPECT_EQ(ownmemory::OwnLocks, ownmemory::OwnUnlocks);
    EXPECT_GE(ownmemory::OwnLocks, 1);
    // A 1.x manager: moveable global memory.
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    EXPECT_EQ(GlobalSize(handle), dib.size());
    EXPECT_NE(GlobalLock(handle), handle) << "a moveable block's handle is not its address";
    GlobalUnlock(handle);
    GlobalFree(handle);
    ExpectNoBox();
}

TEST_F(Transfers, NativeTransferOfAShortFileKeepsZerosForTheMissingRows) {
    auto bytes = MakeBmp(BmpShape{});
    // Cuts off 19205 bytes, ten whole rows and five bytes of an eleventh. As the file runs from
    // the bottom row up, what is missing is the top of the picture.
    bytes.resize(bytes.size() - 1920 * 10 - 5);
    WriteBytes(staged, bytes);
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    Dib dib = TakeDib(handle);
    ASSERT_EQ(dib.bytes.size(), 40u + 1920 * 480);
    EXPECT_EQ(dib.bytes[40], PixelByte(0, 0));
    // The complete file would end with PixelByte(479, 1919), which is 123, so a zero here comes
    // from the padding out of the missing part. The block keeps its full size all the same.
    EXPECT_EQ(dib.bytes.back(), 0);
}

TEST_F(Transfers, NativeTransferWithoutAStagedFileFails) {
    // An arbitrary value that must still be there after the failure: the source may not write the
    // handle unless it has a bitmap to give.
    TW_HANDLE handle = reinterpret_cast<TW_HANDLE>(0x1234);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(handle, reinterpret_cast<TW_HANDLE>(0x1234));
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    // A staged file whose sizes cannot be held is refused the same way.
    auto bytes = MakeBmp(BmpShape{});
    // Overwrites the image size in the info header with a value just under 4 GB, while the file
    // keeps its 921654 bytes.
    Put32(bytes, 14 + 20, 0xFFFFFF00u);
    WriteBytes(staged, bytes);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    ExpectNoBox();
}

// ---- memory transfers ----

TEST_F(Transfers, SetupMemXferDefaultsAndControlFileValues) {
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 512u);
    EXPECT_EQ(setup.MaxBufSize, 2048u);
    EXPECT_EQ(setup.Preferred, 1024u);
    // The values are looked up again on each get: the second call sees the new ones without the
    // source being reopened.
    SetKey("Setup Memory Transfer", "Min", "100");
    SetKey("Setup Memory Transfer", "Max", "9000");
    SetKey("Setup Memory Transfer", "Preferred", "4000");
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 100u);
    EXPECT_EQ(setup.MaxBufSize, 9000u);
    EXPECT_EQ(setup.Preferred, 4000u);
}

// A 2048-byte buffer holds one row of 1920 bytes, so 480 calls bring the rows, one more brings an
// empty strip that still reports success, and the last returns TWRC_XFERDONE: 482 in all.
TEST_F(Transfers, MemoryTransferOf640By480With2048ByteBufferTakes482Calls) {
    const auto file = MakeBmp(BmpShape{});
    WriteBytes(staged, file);
    // The log is appended to by each call, so it has to start empty for the check of its first
    // characters below.
    DeleteSourceLog();
    std::vector<uint8_t> buffer(2048);
    int calls = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    uint32_t row = 0;
    // The bound stops a source that fails to finish; the exact number of calls is checked after
    // the loop.
    while (calls < 600) {
        // Like many applications, preset every field to "don't care" before each call.
        TW_IMAGEMEMXFER xfer = DontCareMemXfer();
        // The marker makes bytes written past the strip visible, and it wipes the previous row so
        // that stale pixels cannot pass for new ones.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        rc = MemCall(&xfer, buffer);
        ++calls;
        if (rc != TWRC_SUCCESS) {
            ExpectEndOfImage(xfer, 1920, 640, 480);
            break;
        }
        EXPECT_EQ(xfer.Compression, TWCP_NONE);
        EXPECT_EQ(xfer.BytesPerRow, 1920u);
        EXPECT_EQ(xfer.Columns, 640u);
        EXPECT_EQ(xfer.XOffset, 0u);
        EXPECT_EQ(xfer.YOffset, row);
        if (row == 480) {
            EXPECT_EQ(xfer.Rows, 0u) << "the empty strip";
            EXPECT_EQ(xfer.BytesWritten, 0u);
            // `row` stays at 480, so the next call is the closing one and leaves through the break
            // above.
            continue;
        }
        ASSERT_EQ(xfer.Rows, 1u);
        ASSERT_EQ(xfer.BytesWritten, 1920u);
        // Row `row` from the top is file row 479 - row; pixels in red, green, blue order.
        const int y = 479 - static_cast<int>(row);
        for (int px = 0; px < 640; ++px) {
            ASSERT_EQ(buffer[3 * px], PixelByte(y, 3 * px + 2)) << row << "," << px;
            ASSERT_EQ(buffer[3 * px + 1], PixelByte(y, 3 * px + 1));
            ASSERT_EQ(buffer[3 * px + 2], PixelByte(y, 3 * px));
        }
        EXPECT_EQ(buffer[1920], 0xEE) << "nothing past BytesWritten";
        ++row;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(calls, 482);
    // Progress, the done mark and the call count are back at their starting values, or the next
    // picture would begin in the middle.
    EXPECT_EQ(MemXferState.BytesDelivered, 0u);
    EXPECT_FALSE(MemXferState.Done);
    EXPECT_EQ(MemXferState.CallCount, 0);
    // The strips are turned to red, green, blue order on their way out; the staged file must keep
    // its own order.
    EXPECT_EQ(ReadBytes(staged), file);
    ExpectNoBox();
    const std::string log = ReadText("c:\\twsrc.log");
    // The first 86 characters are the six lines of the first call, 82 with their line ends, and
    // the four letters that open the second call's first line.
    EXPECT_EQ(log.substr(0, 86),
              "MemXfer Start\nMSG_GET\nIncremented pointer\nSet structure\nCopied memory\nMem Success\nMemX");
    EXPECT_NE(log.find("MemXfer Start\nXferDone returned\n"), std::string::npos);
}

TEST_F(Transfers, MemoryStripsOfSeveralRowsAndEightBitPixels) {
    BmpShape shape;
    shape.bits = 8;
    shape.width = 10;
    shape.height = 5;
    Stage(shape);
    // The buffer below has 26 bytes, far under the default minimum of 512, and would be refused
    // without this.
    SetKey("Setup Memory Transfer", "Min", "4");
    std::vector<uint8_t> buffer(26);  // two 12-byte rows fit
    std::vector<uint32_t> rows;
    std::vector<uint8_t> image;
    TW_UINT16 rc;
    do {
        TW_IMAGEMEMXFER xfer{};
        rc = MemCall(&xfer, buffer);
        if (rc == TWRC_SUCCESS) {
            rows.push_back(xfer.Rows);
            // Appends BytesWritten and not the buffer's length: two rows fill 24 of the 26 bytes,
            // and the last strip with pixels has a single row of 12.
            image.insert(image.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
        }
    } while (rc == TWRC_SUCCESS);
    EXPECT_EQ(rc, TWRC_XFERDONE);
    // Five rows arrive as 2, 2 and 1, followed by the empty strip that comes before TWRC_XFERDONE.
    EXPECT_EQ(rows, (std::vector<uint32_t>{2, 2, 1, 0}));
    ASSERT_EQ(image.size(), 5u * 12);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(image[r * 12 + x], PixelByte(4 - r, x)) << "no byte swap for 8 bits";
}

// 24-bit pictures of widths that leave pixels over after the machine's words and padding at the
// rows' ends, in strips of odd and even row counts: every strip arrives top row first with red,
// green, blue pixels and the row padding as the file holds it.
TEST_F(Transfers, MemoryStripsOfOddWidthsArriveByteExact) {
    // Both limits are widened for the range of buffers used here, from 9 bytes for width 1 with
    // two rows to 3 * 1924 + 1 = 5773 bytes for width 641 with three.
    SetKey("Setup Memory Transfer", "Min", "4");
    SetKey("Setup Memory Transfer", "Max", "8192");
    for (int width : {1, 2, 5, 9, 13, 641}) {
        for (uint32_t rowsPerStrip : {2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << rowsPerStrip << " rows a strip");
            BmpShape shape;
            shape.width = width;
            shape.height = 7;
            Stage(shape);
            // Each width starts with no progress, even if the case before it stopped on an
            // unexpected return code.
            ResetMemXferState();
            const uint32_t stride = (3 * width + 3) / 4 * 4;
            // The extra byte is too little for another row, so the strip keeps its row count and
            // the byte serves as the marker checked after each call.
            std::vector<uint8_t> buffer(rowsPerStrip * stride + 1);
            std::vector<uint8_t> image;
            TW_UINT16 rc;
            do {
                TW_IMAGEMEMXFER xfer{};
                std::fill(buffer.begin(), buffer.end(), 0xEE);
                rc = MemCall(&xfer, buffer);
                if (rc != TWRC_SUCCESS) break;
                image.insert(image.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
                EXPECT_EQ(buffer[xfer.BytesWritten], 0xEE) << "nothing past BytesWritten";
            } while (true);
            EXPECT_EQ(rc, TWRC_XFERDONE);
            ASSERT_EQ(image.size(), size_t{7} * stride);
            for (int r = 0; r < 7; ++r) {
                for (uint32_t x = 0; x < stride; ++x) {
                    // Finds the file byte that must arrive at `x`. Within a pixel the position is
                    // mirrored: bytes 3, 4 and 5 come from 5, 4 and 3. From 3 * width on the bytes
                    // are padding and are not swapped; for width 5 that is byte 15 alone.
                    const int from = x < 3u * width ? static_cast<int>(x - x % 3 + 2 - x % 3) : static_cast<int>(x);
                    ASSERT_EQ(image[r * stride + x], PixelByte(6 - r, from)) << "row " << r << ", byte " << x;
                }
            }
        }
    }
    ExpectNoBox();
}

TEST_F(Transfers, MemoryBufferOutsideTheLimitsFailsSilentlyAsABadValue) {
    Stage(BmpShape{});
    // With the default limits 4096 bytes lie above the maximum of 2048, and the 100 bytes tried
    // next lie below the minimum of 512.
    std::vector<uint8_t> big(4096);
    TW_IMAGEMEMXFER xfer{};
    EXPECT_EQ(MemCall(&xfer, big), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    std::vector<uint8_t> small(100);
    EXPECT_EQ(MemCall(&xfer, small), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    ExpectNoBox();
    EXPECT_EQ(MemXferState.BytesDelivered, 0u);
}

TEST_F(Transfers, MemoryBufferShorterThanARowIsRefusedWithABox) {
    Stage(BmpShape{});
    // Exactly the minimum, so the limit check lets it through; the refusal comes from the next
    // rule, that one whole row of 1920 bytes must fit.
    std::vector<uint8_t> buffer(512);
    TW_IMAGEMEMXFER xfer{};
    EXPECT_EQ(MemCall(&xfer, buffer), TWRC_FAILURE);
    ExpectBox("Buffer is too small for strip transfers");
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(MemXferState.BytesDelivered, 0u);
}

// A buffer the source cannot write: a null pointer, a null handle, a handle's block shorter than
// Length. Each is a bad value, refused before anything is read or shown.
TEST_F(Transfers, MemoryBufferThatCannotBeWrittenIsABadValue) {
    Stage(BmpShape{});
    // Sixteen bytes behind a handle, while the Length given below claims 2048. The source must ask
    // for the block's real size and not rely on the application's number.
    HGLOBAL shortBlock = GlobalAlloc(GHND, 16);
    struct Case {
        const char* what;
        TW_UINT32 flags;
        void* mem;
    } cases[] = {
        {"null pointer", TWMF_APPOWNS | TWMF_POINTER, nullptr},
        {"null handle", TWMF_APPOWNS | TWMF_HANDLE, nullptr},
        {"short handle", TWMF_APPOWNS | TWMF_HANDLE, shortBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory.Flags = c.flags;
        xfer.Memory.Length = 2048;
        xfer.Memory.TheMem = c.mem;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADVALUE);
        ExpectNoBox();
        // A refused call must not count as progress, or the rows it failed to deliver would be
        // skipped by the next one.
        EXPECT_EQ(MemXferState.BytesDelivered, 0u);
    }
    GlobalFree(shortBlock);
}

TEST_F(Transfers, MemoryBufferGivenAsAHandleIsLockedAndFilled) {
    Stage(BmpShape{});
    // A moveable block, whose handle is not an address, so the source has to lock it before it can
    // write there.
    HGLOBAL block = GlobalAlloc(GHND, 2048);
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    xfer.Memory.Length = 2048;
    xfer.Memory.TheMem = block;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_SUCCESS);
    EXPECT_EQ(xfer.Rows, 1u);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // The first strip is the top row, which is row 479 of the file, and the first byte of each
    // pixel is its red one.
    for (int px = 0; px < 640; ++px) ASSERT_EQ(bytes[3 * px], PixelByte(479, 3 * px + 2)) << px;
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "the source unlocked it again";
    GlobalFree(block);
    ExpectNoBox();
}

// Every way a memory transfer ends lets its staged file go, so that acquisition can stage the
// next picture into it and the main window can delete it, and ends its progress: the next
// transfer reads the new picture whole, from its top row, and the call limit counts afresh.
TEST_F(Transfers, EveryEndOfAMemoryTransferEndsItsProgress) {
    enum class End { Done, TwoStripsThenEndXfer, AllRowsThenEndXfer, ThreeStripsThenReset, ThreeStripsThenDisable };
    const struct {
        End end;
        const char* what;
    } cases[] = {
        {End::Done, "the source's own last call"},
        {End::TwoStripsThenEndXfer, "two strips, then MSG_ENDXFER"},
        {End::AllRowsThenEndXfer, "every row, then MSG_ENDXFER before the closing call"},
        {End::ThreeStripsThenReset, "three strips, then MSG_RESET"},
        {End::ThreeStripsThenDisable, "three strips, then MSG_DISABLEDS"},
    };
    // Raised because the buffer below has 34 * 1920 = 65280 bytes, well over the default maximum.
    SetKey("Setup Memory Transfer", "Max", "65536");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage(BmpShape{});
        SourceState = kStateXferReady;
        std::vector<uint8_t> buffer(34 * 1920);  // 34 rows a strip
        TW_IMAGEMEMXFER xfer{};
        // Fifteen strips of 34 rows cover the picture: fourteen bring 476 rows and the fifteenth
        // the last four. The transfer is then ended before the empty strip and the closing call.
        const int strips = c.end == End::TwoStripsThenEndXfer ? 2 : c.end == End::AllRowsThenEndXfer ? 15 : 3;
        for (int i = 0; i < strips; ++i) ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS);
        TW_PENDINGXFERS pending{};
        TW_USERINTERFACE ui{};
        switch (c.end) {
            case End::Done:
                // Runs on until the source itself ends the transfer; the count only keeps the loop
                // from going on for ever.
                for (int calls = 0; calls < 600 && MemCall(&xfer, buffer) == TWRC_SUCCESS;) ++calls;
                break;
            case End::TwoStripsThenEndXfer:
            case End::AllRowsThenEndXfer:
                ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
                break;
            case End::ThreeStripsThenReset:
                ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
                break;
            case End::ThreeStripsThenDisable:
                ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
                break;
        }
        // The deletion is the check that the source has closed the staged file, since Windows
        // refuses to delete a file another handle holds open without sharing deletion.
        EXPECT_TRUE(DeleteFileA(staged.c_str())) << GetLastError();

        // The next picture, narrower, transferred whole.
        BmpShape next;
        next.width = 320;
        Stage(next);
        // The endings above take the source out of the ready state, and memory transfers are
        // refused outside it.
        SourceState = kStateXferReady;
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> image;
        TW_UINT16 rc;
        while ((rc = MemCall(&xfer, buffer)) == TWRC_SUCCESS && offsets.size() < 100) {
            offsets.push_back(xfer.YOffset);
            image.insert(image.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
        }
        EXPECT_EQ(rc, TWRC_XFERDONE);
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets.front(), 0u);
        // At 320 pixels a row takes 960 bytes, so the same buffer holds 68 rows. Seven full strips
        // make 476 rows, then come one of four rows and the empty one: nine offsets.
        EXPECT_EQ(offsets.size(), 480u / 68 + 2) << "full strips, the last short one, the empty one";
        ASSERT_EQ(image.size(), 480u * 960);
        // The first two rows and the last one are enough to show a wrong start, a wrong row order
        // or an early stop.
        for (int r : {0, 1, 479})
            for (int px = 0; px < 320; ++px)
                ASSERT_EQ(image[size_t(r) * 960 + 3 * px], PixelByte(479 - r, 3 * px + 2)) << r << ", " << px;
        // Ending a transfer whose closing call has already come must work as well, and must still
        // leave the staged file deletable.
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_TRUE(DeleteFileA(staged.c_str())) << GetLastError();
    }
    ExpectNoBox();
}

TEST_F(Transfers, MemoryTransferWithoutAStagedFileFails) {
    std::vector<uint8_t> buffer(2048);
    TW_IMAGEMEMXFER xfer{};
    EXPECT_EQ(MemCall(&xfer, buffer), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    ExpectNoBox();
}

// A one-pixel-wide 24-bit picture takes one four-byte row per call.
void StageColumn(Transfers* t, int height) {
    // Together with the lowered minimum this makes each call deliver exactly one row of three
    // pixel bytes and one padding byte, so a test can reach the limit of 1000 calls with a small
    // picture.
    BmpShape shape;
    shape.width = 1;
    shape.height = height;
    t->Stage(shape);
    t->SetKey("Setup Memory Transfer", "Min", "4");
}

TEST_F(Transfers, CallPastTheLimitThatWouldDropRowsAbortsAsAFailure) {
    // One row more than the limit allows calls, so row 1001 is still outstanding when the limit is
    // passed.
    StageColumn(this, 1001);
    std::vector<uint8_t> buffer(4);
    for (int i = 1; i <= 1000; ++i) {
        TW_IMAGEMEMXFER xfer{};
        ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS) << i;
        ASSERT_EQ(xfer.Rows, 1u);
    }
    ExpectNoBox();
    TW_IMAGEMEMXFER xfer{};
    // Preset so that the zero checked below must have been written by the failing call.
    xfer.BytesWritten = 77;
    EXPECT_EQ(MemCall(&xfer, buffer), TWRC_FAILURE);
    EXPECT_EQ(xfer.BytesWritten, 0u);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Checked here and not with ExpectReport because this box has another caption, without the
    // word "Error".
    EXPECT_EQ(boxes[0].caption, "Sample Source");
    EXPECT_EQ(boxes[0].text, "The source aborts a memory transfer");
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    // The abort also clears the progress, so a later transfer starts at the top with a fresh
    // count.
    EXPECT_EQ(MemXferState.CallCount, 0);
    EXPECT_EQ(MemXferState.BytesDelivered, 0u);
}

TEST_F(Transfers, CallPastTheLimitAfterEveryRowEndsTheTransferAsDone) {
    // The rows are used up exactly when the limit is reached. Call 1001 would normally be the
    // empty strip; since no row is lost, the source finishes with TWRC_XFERDONE and shows no box.
    StageColumn(this, 1000);
    std::vector<uint8_t> buffer(4);
    for (int i = 1; i <= 1000; ++i) {
        TW_IMAGEMEMXFER xfer{};
        ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS) << i;
    }
    TW_IMAGEMEMXFER xfer = DontCareMemXfer();
    EXPECT_EQ(MemCall(&xfer, buffer), TWRC_XFERDONE);
    ExpectEndOfImage(xfer, 4, 1, 1000);
    ExpectNoBox();
    EXPECT_EQ(MemXferState.CallCount, 0);
}

// A transfer ended early leaves no calls behind: the next one may take the whole limit.
TEST_F(Transfers, CallLimitCountsAfreshAfterAnEarlyEnd) {
    StageColumn(this, 1000);
    std::vector<uint8_t> buffer(4);
    TW_IMAGEMEMXFER xfer{};
    // 600 calls here and 1000 below would exceed the limit together, so the second run can only
    // succeed if MSG_ENDXFER reset the count.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    SourceState = kStateXferReady;
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS) << i;
        // The offsets start again at 0, which shows that the position in the picture was reset
        // along with the count.
        ASSERT_EQ(xfer.YOffset, uint32_t(i - 1));
    }
    EXPECT_EQ(MemCall(&xfer, buffer), TWRC_XFERDONE);
    ExpectNoBox();
}

// ---- file transfers ----

TEST_F(Transfers, SetupFileXferReportsTheDefault) {
    for (TW_UINT16 MSG : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        TW_SETUPFILEXFER setup;
        // Fills the structure with letters, so the name must arrive with its own terminator and
        // the other fields must really be written.
        std::memset(&setup, 'x', sizeof setup);
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG, &setup), TWRC_SUCCESS);
        EXPECT_STREQ(setup.FileName, "c:\\twain.bmp");
        EXPECT_EQ(setup.Format, TWFF_BMP);
        EXPECT_EQ(setup.VRefNum, 0);
    }
}

TEST_F(Transfers, SetupFileXferInAMissingFolderFails) {
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "c:\\no such folder\\picture.bmp");
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    ExpectReport("Unable to create file <<DAT_SETUPFILEXFER>>Bad value error.");
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    // The refused name is stored all the same, yet the get below reports the default name: MSG_GET
    // does not read back what the application set.
    EXPECT_STREQ(FileXferTarget, "c:\\no such folder\\picture.bmp");
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_STREQ(setup.FileName, "c:\\twain.bmp");
}

TEST_F(Transfers, FileTransferCopiesTheStagedFileByteForByte) {
    const std::string target = Scratch("received.png");
    // Removed first, so that the file found after MSG_SET must have been made by that call.
    DeleteFileA(target.c_str());
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, target.c_str());
    setup.Format = TWFF_PNG;
    // A format the source does not write: it says so in the structure and with TWRC_CHECKSTATUS.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_CHECKSTATUS);
    EXPECT_EQ(setup.Format, TWFF_BMP);
    EXPECT_STREQ(setup.FileName, target.c_str());
    EXPECT_EQ(Status(), TWCC_SUCCESS);
    EXPECT_EQ(GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES, true) << "created at the set";
    EXPECT_TRUE(ReadBytes(target).empty());

    BmpShape shape;
    shape.width = 123;
    shape.height = 45;
    const auto file = MakeBmp(shape);
    WriteBytes(staged, file);
    // This triplet takes no structure. The target and format come from the earlier MSG_SET, so a
    // null pointer is fine here.
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(ReadBytes(target), AsReceived(file));
    EXPECT_EQ(SourceState, kStateXferReady);
    ExpectNoBox();
}

// The staged picture's dots per inch reach the application as the pixels per metre its bitmaps
// carry, in the native transfer's DIB and in a bitmap file alike, while the image information
// keeps reporting dots per inch.
TEST_F(Transfers, ApplicationBitmapsCarryPixelsPerMetre) {
    // Stages one small picture per resolution and takes it twice, as a native transfer and as a
    // bitmap file, to show that both routes convert alike.
    const std::string target = Scratch("resolution.bmp");
    const struct {
        uint32_t dpi;
        // The expected values are the dots per inch times 39.3701, rounded: 72 gives 2834.6 and so
        // 2835, and 65535 gives 2580119.5 and so 2580120. A resolution of 0 stays 0, and
        // 0xFFFFFFFF becomes 0 as well.
        uint32_t pels;
    } cases[] = {{72, 2835}, {300, 11811}, {96, 3780}, {1, 39}, {0xFFFFFFFFu, 0}, {0, 0}, {65535, 2580120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        BmpShape shape;
        shape.width = 7;
        shape.height = 3;
        // The conversion to int keeps the 32 bits, so 0xFFFFFFFF is staged as FF FF FF FF.
        shape.pelsPerMeter = static_cast<int>(c.dpi);
        Stage(shape);
        TW_HANDLE handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        Dib dib = TakeDib(handle);
        EXPECT_EQ(dib.U32(24), c.pels);
        EXPECT_EQ(dib.U32(28), c.pels);
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, target.c_str());
        setup.Format = TWFF_BMP;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        const auto file = ReadBytes(target);
        ASSERT_EQ(file.size(), MakeBmp(shape).size());
        // The same field as in the DIB above, 14 bytes further on because a file has its file
        // header in front.
        EXPECT_EQ(file[14 + 24] | file[14 + 25] << 8 | file[14 + 26] << 16 | uint32_t(file[14 + 27]) << 24, c.pels);
        EXPECT_EQ(file[14 + 28] | file[14 + 29] << 8 | file[14 + 30] << 16 | uint32_t(file[14 + 31]) << 24, c.pels);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        // The whole part is a signed 16-bit number that takes the low half of the staged value:
        // 300 stays 300, while 65535 and 0xFFFFFFFF both read as -1.
        EXPECT_EQ(info.XResolution.Whole, static_cast<TW_INT16>(c.dpi & 0xFFFF));
    }
    DeleteFileA(target.c_str());
    ExpectNoBox();
}

TEST_F(Transfers, SetupFileXferTakesBmpJpegAndTiffAndAnyOtherFormatAsBmp) {
    const std::string target = Scratch("asked.bmp");
    struct Case {
        TW_UINT16 format;
        TW_UINT16 result;
        // The format the source settles on. It must show up both in the application's structure
        // and in FileXferFormat, so that the two sides agree on what will be written.
        TW_UINT16 written;
    };
    for (Case c : {Case{TWFF_BMP, TWRC_SUCCESS, TWFF_BMP}, Case{TWFF_TIFF, TWRC_SUCCESS, TWFF_TIFF},
                   Case{TWFF_JFIF, TWRC_SUCCESS, TWFF_JFIF}, Case{TWFF_PNG, TWRC_CHECKSTATUS, TWFF_BMP},
                   Case{0x1234, TWRC_CHECKSTATUS, TWFF_BMP}}) {
        SCOPED_TRACE(c.format);
        DeleteFileA(target.c_str());
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, target.c_str());
        setup.Format = c.format;
        setup.VRefNum = 7;
        EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), c.result);
        EXPECT_EQ(setup.Format, c.written);
        EXPECT_EQ(FileXferFormat, c.written);
        EXPECT_EQ(setup.VRefNum, 7) << "left as the application gave it";
        EXPECT_STREQ(FileXferTarget, target.c_str());
        // A second set of the same name finds the file made by the first.
        setup.Format = c.format;
        EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), c.result);
        ExpectNoBox();
    }
    // A name that cannot be made still fails, whatever the format.
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "c:\\no such folder\\picture.tif");
    setup.Format = TWFF_TIFF;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    // Takes the report of the failed set away; its wording is checked by the test of the missing
    // folder.
    TakeMessageBoxes();
}

// The files a folder holds, by name.
std::vector<std::string> FolderNames(const std::string& folder) {
    // Lists names in the order the search returns them, leaving out the two entries for the folder
    // itself and its parent. A folder that cannot be searched gives an empty list.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A writer that stops half-way, as on a full disk: it has written part of the file when it fails.
FileWriteWay HalfWrittenFile(TW_UINT16, const char* path) {
    // `path` is the file the source wants written, not the application's target. Leaving some text
    // in it lets the test see whether the source cleans up after a failed writer.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "half a picture";
    return FileWriteWay::Failed;
}
FileWriteWay WholeFile(TW_UINT16 format, const char* path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The text names the format, so a test reads from the finished file both that the writer ran
    // and which format it was asked for.
    out << "picture as " << format;
    // The return value tells the source how the file came about, and anything but Failed makes it
    // go on and move the file to the target.
    return format == TWFF_TIFF ? FileWriteWay::Tiff : FileWriteWay::Encoded;
}

// A failure while the file is written leaves the application's file as it was and nothing else in
// its folder; the transfer fails with TWCC_OPERATIONERROR, and the next one is written.
TEST_F(Transfers, FileWrittenAsideAndMovedSoThatAFailureLeavesTheTargetAsItWas) {
    const std::string folder = Scratch("aside");
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& name : FolderNames(folder)) {
        // DeleteFileA refuses read-only files, so leftovers of an earlier run lose their
        // attributes first. The folder has to be empty because its full contents are compared
        // below.
        SetFileAttributesA((folder + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((folder + "\\" + name).c_str());
    }
    const std::string target = folder + "\\picture.jpg";
    Stage(BmpShape{});
    for (TW_UINT16 format : {TWFF_JFIF, TWFF_TIFF}) {
        SCOPED_TRACE(format);
        // The target already holds data of the application. MSG_SET must leave it in place, and
        // each failed transfer must too.
        WriteBytes(target, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, target.c_str());
        setup.Format = format;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        // No writer yet: nothing is claimed written.
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
        StagedFileWriter = HalfWrittenFile;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
        EXPECT_EQ(ReadText(target), "earlier");
        // The listing shows that the half-written file beside the target has been removed.
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"picture.jpg"});
        StagedFileWriter = WholeFile;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        EXPECT_EQ(ReadText(target), "picture as " + std::to_string(format));
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"picture.jpg"});
        // The next format starts without a writer again, which its first transfer needs in order
        // to fail.
        StagedFileWriter = nullptr;
    }
    // A target that cannot be replaced (a folder of that name), for a bitmap too: the same.
    Stage(BmpShape{});
    const std::string taken = folder + "\\taken.bmp";
    CreateDirectoryA(taken.c_str(), nullptr);
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, taken.c_str());
    setup.Format = TWFF_BMP;
    // Naming a folder as the target is not refused here; the failure comes when the finished file
    // cannot be moved over it.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    EXPECT_NE(GetFileAttributesA(taken.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The list has no third name: the bitmap written aside is gone although the move failed.
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"picture.jpg", "taken.bmp"}));
    RemoveDirectoryA(taken.c_str());
    ExpectNoBox();
}

// The file a writer is handed, and the folder it is in, as the system resolves it.
std::string WrittenAside;
FileWriteWay WholeFileNoted(TW_UINT16 format, const char* path) {
    // The source calls the writer with the format and the path alone, so the path has to leave
    // through a global for the test to look at it afterwards.
    WrittenAside = path;
    return WholeFile(format, path);
}
std::string FolderOf(const std::string& path) {
    char full[MAX_PATH] = {};
    char* name = nullptr;
    // Resolves the path as the system does, so "C:pic.jpg" becomes a name in that drive's current
    // folder. `name` then points at the last part inside `full`, and cutting there leaves the
    // folder with its closing backslash; it is null when the path has no file part.
    GetFullPathNameA(path.c_str(), MAX_PATH, full, &name);
    if (name != nullptr) *name = '\0';
    return full;
}

// The file written aside is in the target's own folder and fits beside any target a transfer
// takes: one whose folder leaves no room for the platform's temporary names, and one named
// relative to its drive's current folder while the process works on another drive.
TEST_F(Transfers, FileWrittenAsideBesideADeepOrDriveRelativeTarget) {
    StagedFileWriter = WholeFileNoted;
    std::string deep = Scratch("deep");
    CreateDirectoryA(deep.c_str(), nullptr);
    while (deep.size() < 248) {
        // Adds parts of up to 20 letters and shortens the last one so that the path ends at
        // exactly 248 characters. GetTempFileNameA takes a folder of at most MAX_PATH - 14 = 246,
        // so it could not serve here, while the target itself, at 254 characters, is still
        // allowed.
        deep += "\\" + std::string(std::min<size_t>(20, 248 - deep.size() - 1), 'd');
        // A folder left by an earlier run is as good as a new one.
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << deep;
    }
    ASSERT_EQ(deep.size(), 248u);
    const std::string deepTarget = deep + "\\p.jpg";
    const std::string relativeFolder = Scratch("relative");
    CreateDirectoryA(relativeFolder.c_str(), nullptr);
    char drive[3] = {relativeFolder[0], ':', '\0'};
    char work[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, work);
    // The process works on another drive; the target's drive keeps its own current folder.
    ASSERT_TRUE(SetEnvironmentVariableA((std::string("=") + drive).c_str(), relativeFolder.c_str()));
    // Wine maps drive Z to the root of the host's file system. From there a drive-relative name
    // cannot be resolved by the process's own current folder.
    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\tmp"));
    const struct {
        std::string target;
        // The full path at which the file must appear, which differs from `target` for the
        // drive-relative name.
        std::string landsAt;
    } cases[] = {{deepTarget, deepTarget}, {std::string(drive) + "pic.jpg", relativeFolder + "\\pic.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Stage(BmpShape{});
        DeleteFileA(c.landsAt.c_str());
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, c.target.c_str());
        setup.Format = TWFF_JFIF;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        // Emptied so that a path noted for the previous target cannot satisfy the check below.
        WrittenAside.clear();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        EXPECT_EQ(ReadText(c.landsAt), "picture as " + std::to_string(TWFF_JFIF));
        // Both sides go through FolderOf, so a drive-relative path given to the writer compares
        // equal to the full one. Sharing the folder is what allows the finished file to be moved
        // into place by a rename.
        EXPECT_EQ(FolderOf(WrittenAside), FolderOf(c.landsAt)) << WrittenAside;
        EXPECT_EQ(GetFileAttributesA(WrittenAside.c_str()), INVALID_FILE_ATTRIBUTES) << "moved over the target";
        DeleteFileA(c.landsAt.c_str());
    }
    // The current folder belongs to the whole process and would otherwise stay changed for later
    // tests.
    SetCurrentDirectoryA(work);
    StagedFileWriter = nullptr;
    ExpectNoBox();
}

// DAT_SETUPFILEXFER makes a target that is not there, empty, so that a name that cannot be written
// is refused at once; that empty file goes again when no transfer writes it: the transfer fails,
// another target is named, or the session ends. A file the application had stays, even an empty
// one, and so does a file a transfer wrote.
TEST_F(Transfers, EmptyFileMadeForATargetGoesWhenNoTransferWritesIt) {
    const std::string folder = Scratch("empty");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string made = folder + "\\made.jpg";
    const std::string other = folder + "\\other.jpg";
    const std::string had = folder + "\\had.jpg";
    auto exists = [](const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    // Names a JPEG target and returns the code of the set. If the file is not there, this call
    // makes it, which is the file whose fate the rest of the test follows.
    auto setUp = [&](const std::string& target) {
        TW_SETUPFILEXFER setup{};
        std::strcpy(setup.FileName, target.c_str());
        setup.Format = TWFF_JFIF;
        return Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    };
    for (const std::string& path : {made, other, had}) DeleteFileA(path.c_str());
    Stage(BmpShape{});

    // A failed transfer.
    StagedFileWriter = HalfWrittenFile;
    ASSERT_EQ(setUp(made), TWRC_SUCCESS);
    EXPECT_TRUE(exists(made)) << "made at once";
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    // The writer failed and the source had made the target itself, so the empty file goes with the
    // failure.
    EXPECT_FALSE(exists(made));

    // Another target named.
    ASSERT_EQ(setUp(made), TWRC_SUCCESS);
    ASSERT_EQ(setUp(other), TWRC_SUCCESS);
    // Naming the second target drops the first one's empty file at once, without a transfer in
    // between.
    EXPECT_FALSE(exists(made));
    EXPECT_TRUE(exists(other));

    // The end of the session.
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    // Disabling the source ends the session and removes the file of a target that was set but not
    // written.
    EXPECT_FALSE(exists(other));

    // The application's own empty file, and a file a transfer wrote.
    SourceState = kStateXferReady;
    // Made by the application before the set, so the source did not create it and must leave it,
    // although it is just as empty as the others.
    WriteBytes(had, {});
    ASSERT_EQ(setUp(had), TWRC_SUCCESS);
    // HalfWrittenFile is still installed, so this transfer fails as the first one did; the
    // difference lies in who made the file.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_TRUE(exists(had));
    StagedFileWriter = WholeFile;
    ASSERT_EQ(setUp(made), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    // Moving on to another target must not remove the first one, since a transfer has written it
    // in the meantime.
    ASSERT_EQ(setUp(other), TWRC_SUCCESS);
    StagedFileWriter = HalfWrittenFile;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(ReadText(made), "picture as " + std::to_string(TWFF_JFIF));
    StagedFileWriter = nullptr;
    for (const std::string& path : {made, other, had}) DeleteFileA(path.c_str());
    ExpectNoBox();
}

// The image information and layout describe the file a JPEG or TIFF file transfer writes.
TEST_F(Transfers, ImageInfoAndLayoutDescribeTheFileToBeWritten) {
    BmpShape shape;
    shape.width = 640;
    shape.height = 480;
    shape.pelsPerMeter = 144;
    Stage(shape);
    UseShippedDefinitions();
    // Besides the format the chosen mechanism counts: without the file transfer as the current
    // value the source would describe the bitmap. The shipped definitions are needed to understand
    // the name TWSX_FILE.
    SetKey("ICAP_XFERMECH", "Current", "TWSX_FILE");
    struct Case {
        TW_UINT16 format;
        bool greyOriginal;
        TW_UINT16 compression;
        TW_INT16 samples;
        TW_INT16 pixelType;
    };
    for (Case c : {Case{TWFF_BMP, true, TWCP_NONE, 3, TWPT_RGB}, Case{TWFF_TIFF, true, TWCP_NONE, 3, TWPT_RGB},
                   Case{TWFF_JFIF, false, TWCP_JPEG, 3, TWPT_RGB}, Case{TWFF_JFIF, true, TWCP_JPEG, 1, TWPT_GRAY}}) {
        SCOPED_TRACE(::testing::Message() << c.format << (c.greyOriginal ? " grey" : ""));
        FileXferFormat = c.format;
        StagedOrigin.OriginalJpeg = true;
        // A grey original changes the answer for JPEG alone. The BMP and TIFF rows have one too
        // and are still described as three samples of RGB.
        StagedOrigin.OriginalComponents = c.greyOriginal ? 1 : 3;
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(info.ImageWidth, 640);
        EXPECT_EQ(info.ImageLength, 480);
        EXPECT_EQ(info.XResolution.Whole, 144);
        EXPECT_EQ(info.Compression, c.compression);
        EXPECT_EQ(info.SamplesPerPixel, c.samples);
        // Three samples make 24 bits and one makes 8, and the second sample size must then be 0.
        EXPECT_EQ(info.BitsPerPixel, c.samples * 8);
        EXPECT_EQ(info.BitsPerSample[0], 8);
        EXPECT_EQ(info.BitsPerSample[1], c.samples == 3 ? 8 : 0);
        EXPECT_EQ(info.PixelType, c.pixelType);
        TW_IMAGELAYOUT layout{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
        if (c.format == TWFF_BMP) {
            EXPECT_EQ(layout.DocumentNumber, 4u) << "the fixed layout";
        } else {
            EXPECT_EQ(layout.Frame.Left.Whole, 0);
            EXPECT_EQ(layout.Frame.Top.Whole, 0);
            // 640 / 144 and 480 / 144 inches.
            EXPECT_NEAR(layout.Frame.Right.Whole + layout.Frame.Right.Frac / 65536.0, 640.0 / 144, 1e-4);
            // The fraction counts in steps of 1/65536, about 0.000015, so the tolerance leaves
            // room for rounding. The expected sides are about 4.444 and 3.333 inches.
            EXPECT_NEAR(layout.Frame.Bottom.Whole + layout.Frame.Bottom.Frac / 65536.0, 480.0 / 144, 1e-4);
            EXPECT_EQ(layout.DocumentNumber, 1u);
            EXPECT_EQ(layout.PageNumber, 1u);
            EXPECT_EQ(layout.FrameNumber, 1u);
        }
    }
    // Before a picture is staged the layout is the fixed one.
    SourceState = kStateEnabled;
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(layout.DocumentNumber, 4u);
}

// A JPEG file set up once does not describe the pictures an application then takes by the native
// or memory transfer: those get the bitmap they receive.
TEST_F(Transfers, ImageInfoDescribesTheFileOnlyWhenTheFileTransferIsChosen) {
    BmpShape shape;
    shape.pelsPerMeter = 144;
    Stage(shape);
    UseShippedDefinitions();
    // Set up so that a file would be a grey JPEG with one sample of 8 bits, which differs from the
    // 24-bit bitmap in each field checked below.
    FileXferFormat = TWFF_JFIF;
    StagedOrigin.OriginalJpeg = true;
    StagedOrigin.OriginalComponents = 1;
    const struct {
        const char* current;  // ICAP_XFERMECH's current value in the source control file
        bool file;
    } cases[] = {{"TWSX_NATIVE", false}, {"TWSX_MEMORY", false}, {nullptr, false}, {"TWSX_FILE", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current != nullptr ? c.current : "no value");
        // For the case without a value the null pointer deletes the key written by the case before
        // it.
        SetKey("ICAP_XFERMECH", "Current", c.current);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(info.Compression, c.file ? TWCP_JPEG : TWCP_NONE);
        EXPECT_EQ(info.BitsPerPixel, c.file ? 8 : 24);
        EXPECT_EQ(info.SamplesPerPixel, c.file ? 1 : 3);
        EXPECT_EQ(info.PixelType, c.file ? TWPT_GRAY : TWPT_RGB);
        TW_IMAGELAYOUT layout{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
        EXPECT_EQ(layout.DocumentNumber, c.file ? 1u : 4u);
    }
    // What the memory transfer then delivers matches what the information said.
    SetKey("ICAP_XFERMECH", "Current", "TWSX_MEMORY");
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    std::vector<uint8_t> buffer(2048);
    TW_IMAGEMEMXFER xfer{};
    ASSERT_EQ(MemCall(&xfer, buffer), TWRC_SUCCESS);
    // 640 * 24 / 8 = 1920, the row size delivered. The plain product is enough because rows of
    // this width need no padding.
    EXPECT_EQ(xfer.BytesPerRow, uint32_t(info.ImageWidth) * info.BitsPerPixel / 8);
    ExpectNoBox();
}

TEST_F(Transfers, FileTransferWithoutASetWritesTheDefaultTarget) {
    // Removed first, so that the bytes compared below cannot come from an earlier run.
    DeleteFileA("c:\\twain.bmp");
    const auto file = MakeBmp(BmpShape{});
    WriteBytes(staged, file);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(ReadBytes("c:\\twain.bmp"), AsReceived(file));
    DeleteFileA("c:\\twain.bmp");
}

TEST_F(Transfers, FileTransferThatCannotBeMadeFails) {
    const std::string target = Scratch("never.bmp");
    DeleteFileA(target.c_str());
    // Written directly into the global and not through MSG_SET, which would already have made an
    // empty file and spoiled the check that nothing was written.
    std::strcpy(FileXferTarget, target.c_str());
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
    // Now there is a picture to send, so the second failure comes from the target's missing
    // folder.
    Stage(BmpShape{});
    std::strcpy(FileXferTarget, "c:\\no such folder\\x.bmp");
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    ExpectNoBox();
}

// ---- transfer group, palette, responses, CIE colour, JPEG ----

TEST_F(Transfers, XferGroupIsTheImageGroup) {
    for (TW_UINT16 MSG : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
        TW_UINT32 group = 0xFFFFFFFF;
        ASSERT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG, &group), TWRC_SUCCESS);
        EXPECT_EQ(group, DG_IMAGE);
    }
    TW_UINT32 group = 0xFFFFFFFF;
    ASSERT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &group), TWRC_SUCCESS);
    // MSG_SET is accepted without effect, and the application's value is not corrected to the
    // image group.
    EXPECT_EQ(group, 0xFFFFFFFFu);
}

TEST_F(Transfers, PaletteOfTwentyFourAndEightBitPictures) {
    Stage(BmpShape{});
    TW_PALETTE8 palette;
    std::memset(&palette, 0x55, sizeof palette);
    ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    // A 24-bit picture has no colour table: the count is 0, but the call still succeeds.
    EXPECT_EQ(palette.NumColors, 0);
    EXPECT_EQ(palette.PaletteType, TWPA_RGB);

    // Both header kinds must give the same palette, though their tables have three and four bytes
    // an entry.
    for (bool core : {false, true}) {
        BmpShape shape;
        shape.bits = 8;
        shape.width = 8;
        shape.height = 2;
        shape.coreHeader = core;
        Stage(shape);
        ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
        ASSERT_EQ(palette.NumColors, 256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(palette.Colors[i].Index, i);
            ASSERT_EQ(palette.Colors[i].Channel1, i / 2);    // red
            ASSERT_EQ(palette.Colors[i].Channel2, 255 - i);  // green
            ASSERT_EQ(palette.Colors[i].Channel3, i);        // blue
        }
    }
    // These messages succeed without doing the work of a get; the staged picture is needed only
    // for reading colours.
    for (TW_UINT16 MSG : {MSG_GETDEFAULT, MSG_SET, MSG_RESET})
        EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG, &palette), TWRC_SUCCESS);
    DeleteFileA(staged.c_str());
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_OPERATIONERROR);
    ExpectNoBox();
}

TEST_F(Transfers, ResponseCurvesAreRecordedInTheControlFile) {
    TW_ELEMENT8 curve[16];
    // The first value is the element's index and the other three are its channels. Only the
    // channels appear in the recorded text, as "{10,20,30}".
    for (int i = 0; i < 16; ++i) curve[i] = TW_ELEMENT8{static_cast<TW_UINT8>(i), 10, 20, 30};
    SourceState = kStateClosed;
    ASSERT_EQ(Call(DG_IMAGE, DAT_RGBRESPONSE, MSG_SET, curve), TWRC_SUCCESS);
    for (int i = 0; i < 16; ++i) {
        std::string key = "Response[" + std::to_string(i) + "]";
        EXPECT_EQ(Key("RGBResponse", key.c_str()), "{10,20,30}");
    }
    // With no bit depth in the control file sixteen elements are recorded, so there must be no
    // seventeenth.
    EXPECT_EQ(Key("RGBResponse", "Response[16]"), "<missing>");
    for (int i = 0; i < 16; ++i) curve[i] = TW_ELEMENT8{0, static_cast<TW_UINT8>(i), static_cast<TW_UINT8>(i), 255};
    ASSERT_EQ(Call(DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, curve), TWRC_SUCCESS);
    EXPECT_EQ(Key("GrayResponse", "Response[0]"), "{0,0,255}");
    EXPECT_EQ(Key("GrayResponse", "Response[15]"), "{15,15,255}");
    // MSG_RESET goes back to the identity curve.
    ASSERT_EQ(Call(DG_IMAGE, DAT_RGBRESPONSE, MSG_RESET, curve), TWRC_SUCCESS);
    // On the identity curve each channel of element i is i. The old values in `curve` are not used
    // for it.
    EXPECT_EQ(Key("RGBResponse", "Response[0]"), "{0,0,0}");
    EXPECT_EQ(Key("RGBResponse", "Response[15]"), "{15,15,15}");
}

// The response triplets read a curve only for MSG_SET, and only as far as the application's bit
// depth makes it; any other message reads nothing: a structure of one element, ending where the
// process may not read, is never read past.
TEST_F(Transfers, ResponseCurvesReadOnlyWhatTheMessageHandsOver) {
    SourceState = kStateOpen;
    for (TW_UINT16 DAT : {DAT_GRAYRESPONSE, DAT_RGBRESPONSE}) {
        for (TW_UINT16 MSG : {MSG_NULL, MSG_GET, MSG_GETCURRENT, TW_UINT16{0x9999}, MSG_RESET}) {
            SCOPED_TRACE(::testing::Message() << DAT << " / " << MSG);
            // Room for a single element. A source that read a whole curve for one of these
            // messages would run past the end of the block and fault.
            GuardedBytes one(sizeof(TW_ELEMENT8));
            const TW_UINT16 rc = Call(DG_IMAGE, DAT, MSG, one.data());
            if (MSG == MSG_RESET) {
                EXPECT_EQ(rc, TWRC_SUCCESS);
            } else {
                EXPECT_EQ(rc, TWRC_FAILURE);
                EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
                // Clears away the report of the refused message; only the return and condition
                // codes matter here.
                TakeMessageBoxes();
            }
        }
    }
    // An application whose bit depth is 1 hands over a curve of two elements.
    UseShippedDefinitions();
    SetKey("ICAP_BITDEPTH", "Current", "1");
    // One bit gives two possible values and so two elements. Reading a third would touch the
    // memory behind the block.
    GuardedBytes two(2 * sizeof(TW_ELEMENT8));
    auto* curve = static_cast<TW_ELEMENT8*>(two.data());
    curve[0] = TW_ELEMENT8{0, 0, 0, 0};
    curve[1] = TW_ELEMENT8{1, 255, 255, 255};
    EXPECT_EQ(Call(DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, curve), TWRC_SUCCESS);
    EXPECT_EQ(Key("GrayResponse", "Response[1]"), "{255,255,255}");
}

TEST_F(Transfers, CieColorFixedValuesInAnyState) {
    SourceState = kStateClosed;
    TW_CIECOLOR color;
    std::memset(&color, 0, sizeof color);
    ASSERT_EQ(Call(DG_IMAGE, DAT_CIECOLOR, MSG_GET, &color), TWRC_SUCCESS);
    EXPECT_EQ(color.ColorSpace, TWPT_RGB);
    EXPECT_EQ(color.DeviceDependent, 1);
    EXPECT_EQ(color.StageABC.Mix[2][1].Whole, 2);
    // Compared through the source's own text conversion, because 2.1 has no exact form in steps of
    // 1/65536 and the rounding must match.
    EXPECT_EQ(color.StageABC.Mix[2][1].Frac, TextToFix32("2.1").Frac);
    EXPECT_EQ(color.WhitePoint.Z.Whole, 6);
    EXPECT_EQ(color.Samples[0].Whole, 99);
    EXPECT_EQ(color.Samples[0].Frac, TextToFix32("99.99").Frac);
}

TEST_F(Transfers, JpegCompressionIsAcceptedAndLeftAlone) {
    TW_JPEGCOMPRESSION jpeg;
    std::memset(&jpeg, 0x5A, sizeof jpeg);
    // The structure's pattern is kept for comparison: a get succeeds but must not fill in a single
    // byte.
    TW_JPEGCOMPRESSION before = jpeg;
    SourceState = kStateOpen;
    EXPECT_EQ(Call(DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET, &jpeg), TWRC_SUCCESS);
    EXPECT_EQ(std::memcmp(&jpeg, &before, sizeof jpeg), 0);
    EXPECT_EQ(Call(DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_SET, &jpeg), TWRC_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Has to come before the tests run, since SetUp and the box checks take what this recorder has
    // collected.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
