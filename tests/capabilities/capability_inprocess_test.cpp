// DAT_CAPABILITY through DS_Entry with the frame in-process: settings files of
// our own in a scratch folder, and the shipped LMT_32.ini and LMT_32.src.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capabilities.h"
#include "capability_text.h"
#include "../support/inprocess_source.h"
#include "../support/own_manager_memory.h"
#include "frame_win32.h"
#include "transfer.h"
#include "twain_app.h"

namespace {

using twainapp::TakeMessageBoxes;

// The folder is shared by all tests and by later runs. CreateDirectoryA failing because it already
// exists is harmless, since SetUp rewrites the settings files. GetTempPathA ends its answer with a
// backslash, so none is added here.
std::string ScratchFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "lmt_capabilities";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// The file whose content names another source control file. It lies outside the scratch folder and
// outlives the process, so the fixture deletes it both before and after each test; one left behind
// would steer the next test to the wrong settings.
std::string RedirectPath() {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    return std::string(windowsDir) + "\\source.$$$";
}

// Binary mode keeps the "\r\n" of the texts as written, where text mode would turn each into
// "\r\r\n". An existing file is replaced whole.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns the exact bytes, so comparing two reads shows whether a triplet touched the settings at
// all. A missing file reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A key that is absent gives "<missing>", which tells it apart from a key with an empty value.
// Windows ignores the case of section and key names here, and a value of more than 511 characters
// would be cut.
std::string ReadKey(const std::string& path, const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, path.c_str());
    return value;
}

// The definitions of the ICAP_PIXELTYPE example and a few test capabilities.
constexpr const char* kDefinitions =
    "[CAP NUMBERS]\r\n"
    "257=ICAP_PIXELTYPE\r\n"
    "4400=TEST_RANGE\r\n"
    "4401=TEST_NEGATIVE\r\n"
    "4402=TEST_FIXRANGE\r\n"
    "4403=TEST_ARRAY\r\n"
    "4404=TEST_LIST\r\n"
    "4405=TEST_NOVALUES\r\n"
    "4406=TEST_NOCONTAINER\r\n"
    "4407=TEST_FIXONE\r\n"
    "4103=CAP_AUTOFEED\r\n"
    "[ConType]\r\nTWON_ARRAY=3\r\nTWON_ENUMERATION=4\r\nTWON_ONEVALUE=5\r\nTWON_RANGE=6\r\n"
    "[ItemType]\r\nTWTY_INT16=1\r\nTWTY_INT32=2\r\nTWTY_UINT16=4\r\nTWTY_FIX32=7\r\n"
    "[ICAP_PIXELTYPE]\r\nTWPT_BW=0\r\nTWPT_GRAY=1\r\nTWPT_RGB=2\r\n";

// The settings each test starts from, one section per name in the definitions. A key such as Get
// or Set names the container kinds taken for that message, and a condition code in its place, as
// in the Reset of TEST_RANGE, forbids the message. A reset copies PowerON to Allowed and Default
// to Current. TEST_NOVALUES and CAP_AUTOFEED are defined above but have no section here, which
// their tests depend on.
constexpr const char* kControl =
    "[ICAP_PIXELTYPE]\r\n"
    "Type=TWTY_UINT16\r\nGet=TWON_ENUMERATION\r\nGetCurrent=TWON_ONEVALUE\r\nSet=TWON_ONEVALUE\r\n"
    "Reset=TWON_ENUMERATION\r\nAllowed=TWPT_GRAY,TWPT_RGB\r\nCurrent=TWPT_RGB\r\nDefault=TWPT_RGB\r\n"
    "PowerON=TWPT_GRAY,TWPT_RGB\r\n"
    "[TEST_RANGE]\r\n"
    "Type=TWTY_INT16\r\nGet=TWON_RANGE\r\nGetCurrent=TWON_ONEVALUE\r\nSet=TWON_ONEVALUE,TWON_RANGE\r\n"
    "Reset=TWCC_BADPROTOCOL\r\nAllowed=0_to_100,5\r\nCurrent=50\r\nDefault=50\r\nPowerON=0_to_100,5\r\n"
    "[TEST_NEGATIVE]\r\nType=TWTY_INT32\r\nGet=TWON_RANGE\r\nAllowed=-5_to_5,1\r\nCurrent=0\r\n"
    "[TEST_FIXRANGE]\r\nType=TWTY_FIX32\r\nGet=TWON_RANGE\r\nAllowed=0.500000_to_2.000000,0.250000\r\n"
    "Current=1.000000\r\nDefault=1.000000\r\n"
    "[TEST_ARRAY]\r\nType=TWTY_UINT16\r\nGet=TWON_ARRAY\r\nSet=TWON_ENUMERATION\r\nAllowed=[1,2,3]\r\n"
    "[TEST_LIST]\r\nType=TWTY_UINT16\r\nGet=TWON_ENUMERATION\r\nAllowed=1,2,3\r\ncurrent=3\r\n"
    "[TEST_NOCONTAINER]\r\nType=TWTY_UINT16\r\nGet=TWON_NOTHING\r\nAllowed=1\r\nCurrent=1\r\n"
    "[TEST_FIXONE]\r\nType=TWTY_FIX32\r\nGet=TWON_ONEVALUE\r\nSet=TWON_ONEVALUE\r\nCurrent=72.000000\r\n"
    "[ADF]\r\nPendingImages=3\r\n";

// A copy of an application's container.
struct Container {
    // The kind travels in TW_CAPABILITY and not in the block, so it has to be kept beside the
    // bytes.
    TW_UINT16 conType = 0;
    // The packed TWAIN layout: the item type is at 0. A one-value has its item at 2. An array has
    // its count at 2 and items from 6. An enumeration has its count at 2, current index at 6,
    // default index at 10 and items from 14. A range has minimum, maximum, step, default and
    // current at 2, 6, 10, 14 and 18.
    std::vector<uint8_t> bytes;
    // Little-endian, and read through at(), so a container shorter than expected throws and fails
    // the test where plain indexing would read past the end.
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8)); }
    // The top byte is widened to unsigned before its shift: as a promoted int, a byte of 0x80 or
    // more moved up by 24 would run into the sign bit.
    uint32_t U32(size_t at) const {
        return bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
               (static_cast<uint32_t>(bytes.at(at + 3)) << 24);
    }
};

// Copies the block and then frees it, since a container the source hands out belongs to the
// application. The handle is set to null so that the caller cannot free it again. With no
// container the bytes stay empty, and a later U16 or U32 throws.
Container TakeContainer(TW_CAPABILITY& cap) {
    Container c;
    c.conType = cap.ConType;
    if (cap.hContainer == nullptr) return c;
    auto* at = static_cast<uint8_t*>(GlobalLock(cap.hContainer));
    c.bytes.assign(at, at + GlobalSize(cap.hContainer));
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    cap.hContainer = nullptr;
    return c;
}

// GHND gives a moveable, zero-filled block, so the handle has to be locked to get an address. The
// caller owns the result and has to free it.
HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Builds the six bytes of a one-value: type at 0, item at 2 in little-endian order. Item 1 of type
// 4 gives 04 00 01 00 00 00. Only the low byte of the type is stored, so a type of 0x1234 comes
// out as 0x34.
std::vector<uint8_t> OneValue(TW_UINT16 type, TW_UINT32 item) {
    std::vector<uint8_t> b(6);
    b[0] = static_cast<uint8_t>(type);
    for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(item >> (8 * i));
    return b;
}

class Capabilities : public ::testing::Test {
protected:
    // Gives each test the same start: fresh settings files, open state, no earlier condition code
    // and an empty list of message boxes. The source is driven through its global variables, so
    // whatever an earlier test left in them has to be overwritten here.
    void SetUp() override {
        ModuleLoad(GetModuleHandleA(nullptr));
        DeleteFileA(RedirectPath().c_str());
        folder = ScratchFolder();
        // The path has no extension: the definitions are found under it with ".ini" and the
        // settings with ".src".
        base = folder + "\\LMT_32";
        std::memset(SourceBasePath, 0, sizeof SourceBasePath);
        std::strcpy(SourceBasePath, base.c_str());
        // A control path once settled stays in use from triplet to triplet, so it is cleared to
        // make the first triplet of the test look for the file again.
        std::memset(SourceControlPath, 0, sizeof SourceControlPath);
        WriteFile(base + ".ini", kDefinitions);
        WriteFile(base + ".src", kControl);
        SourceState = kStateOpen;
        ConditionCode = TWCC_SUCCESS;
        // Drops boxes recorded by an earlier test, so that the counts in this one start from none.
        TakeMessageBoxes();
    }
    void TearDown() override { DeleteFileA(RedirectPath().c_str()); }

    // The triplets of an application whose identity is all zero.
    TW_UINT16 Call(TW_UINT16 MSG, TW_CAPABILITY* cap) {
        return inprocess::Call(DG_CONTROL, DAT_CAPABILITY, MSG, cap, 0);
    }

    // Sends the capability with no kind and no container, both of which the source fills in. A
    // failed call is reported but does not stop the test; the returned container is then empty,
    // and reading a field from it throws.
    Container Get(TW_UINT16 capNumber, TW_UINT16 MSG = MSG_GET) {
        TW_CAPABILITY cap{capNumber, 0, nullptr};
        EXPECT_EQ(Call(MSG, &cap), TWRC_SUCCESS) << "cap " << capNumber << " MSG " << MSG;
        return TakeContainer(cap);
    }

    // MSG_SET with the application's own block; returns the result and what the block holds after.
    TW_UINT16 Set(TW_UINT16 capNumber, TW_UINT16 conType, const std::vector<uint8_t>& bytes, Container* after) {
        // The source reads this block and, on success, writes the value it stored back into it.
        // The block is freed exactly once, by TakeContainer when the caller wants the content and
        // directly when not.
        TW_CAPABILITY cap{capNumber, conType, Block(bytes)};
        TW_UINT16 rc = Call(MSG_SET, &cap);
        if (after != nullptr) *after = TakeContainer(cap);
        else GlobalFree(cap.hContainer);
        return rc;
    }

    // Asks for the condition code as an application would, through DAT_STATUS. The result of that
    // call is not checked, and because the structure starts as zeros, a failed query would read as
    // TWCC_SUCCESS.
    TW_UINT16 Status() {
        TW_STATUS status{};
        inprocess::Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status, 0);
        return status.ConditionCode;
    }

    std::string Control() { return base + ".src"; }

    std::string folder;
    std::string base;
};

TEST_F(Capabilities, GetAnswersTheAllowedEnumerationWithIndexes) {
    Container c = Get(ICAP_PIXELTYPE);
    EXPECT_EQ(c.conType, TWON_ENUMERATION);
    // 14 bytes of header and two items of two bytes each.
    ASSERT_GE(c.bytes.size(), 18u);
    EXPECT_EQ(c.U16(0), TWTY_UINT16);
    EXPECT_EQ(c.U32(2), 2u);
    // Allowed is TWPT_GRAY,TWPT_RGB, and both Current and Default are TWPT_RGB, the second item,
    // so both indexes are 1. The items themselves come as the numbers of the names, 1 and 2.
    EXPECT_EQ(c.U32(6), 1u);   // CurrentIndex
    EXPECT_EQ(c.U32(10), 1u);  // DefaultIndex
    EXPECT_EQ(c.U16(14), 1);
    EXPECT_EQ(c.U16(16), 2);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // With no redirect file, the triplet itself settles on the base path plus ".src".
    EXPECT_EQ(std::string(SourceControlPath), Control()) << "the default source control file";
}

TEST_F(Capabilities, GetCurrentAnswersAOneValue) {
    Container c = Get(ICAP_PIXELTYPE, MSG_GETCURRENT);
    EXPECT_EQ(c.conType, TWON_ONEVALUE);
    ASSERT_GE(c.bytes.size(), 6u);
    EXPECT_EQ(c.U16(0), TWTY_UINT16);
    EXPECT_EQ(c.U32(2), 2u);
}

// The number 1 is looked up in the definitions and stored as TWPT_GRAY. The read-back goes the
// other way, from the name in the file to the number 1, so both directions of the lookup are
// covered.
TEST_F(Capabilities, SetStoresTheNameAndReadsItBack) {
    Container after;
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, 1), &after), TWRC_SUCCESS);
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Current"), "TWPT_GRAY");
    EXPECT_EQ(after.conType, TWON_ONEVALUE);
    EXPECT_EQ(after.U32(2), 1u);
    EXPECT_EQ(std::string(LastWrittenKey), "Current");
    // TWPT_GRAY is the first allowed item, so the index moves from 1 to 0 while the list keeps its
    // order.
    EXPECT_EQ(Get(ICAP_PIXELTYPE).U32(6), 0u) << "CurrentIndex after the set";
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// TWPT_BW, 0, has a name in the definitions but is not under Allowed, so it is the list and not
// the lookup that refuses it. Comparing the whole file shows that nothing was written before the
// check.
TEST_F(Capabilities, SetOfAValueNotAllowedShowsIsCapAllowedAndChangesNothing) {
    const std::string before = ReadFile(Control());
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, 0), nullptr), TWRC_FAILURE);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "IsCapAllowed");
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(ReadFile(Control()), before);
}

TEST_F(Capabilities, SetOfAContainerKindThatSetDoesNotListFails) {
    const std::string before = ReadFile(Control());
    // A well-formed enumeration with the single item TWPT_GRAY, which is an allowed value. Only
    // its kind is at odds with the settings, whose Set key names just TWON_ONEVALUE. Unlike a
    // value that is not allowed, this refusal shows no box.
    std::vector<uint8_t> enumeration(14 + 2);
    enumeration[0] = TWTY_UINT16;
    enumeration[2] = 1;
    enumeration[14] = 1;
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ENUMERATION, enumeration, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(ReadFile(Control()), before);
}

TEST_F(Capabilities, ResetRestoresPowerOnAndDefault) {
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, 1), nullptr), TWRC_SUCCESS);
    // Narrows the list behind the source's back. Together with the set above, both Allowed and
    // Current now differ from their power-on values, so the reset has two things to restore.
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Allowed", "TWPT_GRAY", Control().c_str());
    TW_CAPABILITY cap{ICAP_PIXELTYPE, 0, nullptr};
    ASSERT_EQ(Call(MSG_RESET, &cap), TWRC_SUCCESS);
    Container c = TakeContainer(cap);
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Allowed"), "TWPT_GRAY,TWPT_RGB");
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Current"), "TWPT_RGB");
    // The kind of the answer comes from the Reset key, which is TWON_ENUMERATION in these
    // settings.
    EXPECT_EQ(c.conType, TWON_ENUMERATION);
    EXPECT_EQ(c.U32(2), 2u);
    EXPECT_EQ(c.U32(6), 1u);
    EXPECT_EQ(c.U16(14), 1);
    EXPECT_EQ(c.U16(16), 2);
}

TEST_F(Capabilities, ResetForbiddenByTheSettingsFails) {
    const std::string before = ReadFile(Control());
    // TEST_RANGE has TWCC_BADPROTOCOL under Reset where others have a container kind, and that
    // very code is what the application gets.
    TW_CAPABILITY cap{4400, 0, nullptr};
    EXPECT_EQ(Call(MSG_RESET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(ReadFile(Control()), before);
}

// 0x1234 is not under CAP NUMBERS. Such a number fails without a box, whereas a number that is
// listed but has no values does show one.
TEST_F(Capabilities, UnknownCapabilityFailsQuietly) {
    TW_CAPABILITY cap{0x1234, 0, nullptr};
    EXPECT_EQ(Call(MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADCAP);
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(cap.hContainer, nullptr);
}

TEST_F(Capabilities, OneValueSetsAgainstARangeKeepToItsStep) {
    struct Case {
        TW_UINT32 value;
        TW_UINT16 rc;
        // The text under Current after the case has run. The cases build on each other: 101 is
        // refused, so the 20 of the case before it stays.
        const char* stored;
    } cases[] = {{17, TWRC_SUCCESS, "15"}, {20, TWRC_SUCCESS, "20"}, {101, TWRC_FAILURE, "20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Container after;
        EXPECT_EQ(Set(4400, TWON_ONEVALUE, OneValue(TWTY_INT16, c.value), &after), c.rc);
        EXPECT_EQ(ReadKey(Control(), "TEST_RANGE", "Current"), c.stored);
        auto boxes = TakeMessageBoxes();
        if (c.rc == TWRC_SUCCESS) {
            EXPECT_TRUE(boxes.empty());
            // "Set" lists two kinds, so the read-back takes its kind from the value.
            EXPECT_EQ(after.conType, TWON_ONEVALUE);
            EXPECT_EQ(after.U32(2), static_cast<uint32_t>(std::stoi(c.stored)));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "IsCapAllowed");
            EXPECT_EQ(Status(), TWCC_BADVALUE);
        }
    }
}

// Only minimum, maximum and step are filled in by a get of a range. The current and default fields
// are zero even though the settings of TEST_RANGE say 50 for both.
TEST_F(Capabilities, RangesComeBackWithZeroCurrentAndDefault) {
    Container range = Get(4400);
    EXPECT_EQ(range.conType, TWON_RANGE);
    // Two bytes of item type and five fields of four bytes.
    ASSERT_EQ(range.bytes.size(), 22u);
    EXPECT_EQ(range.U16(0), TWTY_INT16);
    EXPECT_EQ(range.U32(2), 0u);
    EXPECT_EQ(range.U32(6), 100u);
    EXPECT_EQ(range.U32(10), 5u);
    EXPECT_EQ(range.U32(14), 0u);
    EXPECT_EQ(range.U32(18), 0u);

    Container negative = Get(4401);
    // A negative bound fills the whole 32-bit field in two's complement, -5 as 0xFFFFFFFB, hence
    // the cast.
    EXPECT_EQ(static_cast<int32_t>(negative.U32(2)), -5);
    EXPECT_EQ(negative.U32(6), 5u);
    EXPECT_EQ(negative.U32(10), 1u);

    Container fix = Get(4402);
    EXPECT_EQ(fix.U16(0), TWTY_FIX32);
    // A FIX32 bound travels as the bits of its whole part and its 65536ths. The three values are
    // binary fractions, 0.5 being 32768/65536, so they survive the conversion exactly.
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.U32(2))), 0.5);
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.U32(6))), 2.0);
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.U32(10))), 0.25);
}

TEST_F(Capabilities, RangeSetWritesCurrentDefaultAndAllowed) {
    std::vector<uint8_t> range(22);
    range[0] = TWTY_INT16;
    auto put = [&range](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) range[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Minimum 10, maximum 90, step 10, default 30 and current 40. Default and current differ so
    // that mixing up the two fields would show in the keys read below.
    put(2, 10);
    put(6, 90);
    put(10, 10);
    put(14, 30);
    put(18, 40);
    Container after;
    ASSERT_EQ(Set(4400, TWON_RANGE, range, &after), TWRC_SUCCESS);
    EXPECT_EQ(ReadKey(Control(), "TEST_RANGE", "Allowed"), "10_to_90,10");
    EXPECT_EQ(ReadKey(Control(), "TEST_RANGE", "Current"), "40");
    EXPECT_EQ(ReadKey(Control(), "TEST_RANGE", "Default"), "30");
    // Shows the order of the writes: Allowed comes after Current and Default.
    EXPECT_EQ(std::string(LastWrittenKey), "Allowed");
    EXPECT_EQ(after.conType, TWON_RANGE);
    EXPECT_EQ(after.U32(6), 90u);
}

// The brackets around the list of TEST_ARRAY must not become part of its items. The same three
// numbers start at 6 in the array and at 14 in the enumeration, which has two index fields more.
TEST_F(Capabilities, ArrayAndListTextsGiveTheSameItems) {
    Container array = Get(4403);
    Container list = Get(4404);
    EXPECT_EQ(array.conType, TWON_ARRAY);
    EXPECT_EQ(list.conType, TWON_ENUMERATION);
    ASSERT_EQ(array.U32(2), 3u);
    ASSERT_EQ(list.U32(2), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(array.U16(6 + 2 * i), list.U16(14 + 2 * i));
    // The key written "current" is read as "current": keys ignore case.
    EXPECT_EQ(list.U32(6), 2u);
}

TEST_F(Capabilities, KeysAreFoundWhateverTheirCase) {
    WriteFile(Control(),
              "[icap_pixeltype]\r\nTYPE=TWTY_UINT16\r\nGETCURRENT=TWON_ONEVALUE\r\nSET=TWON_ONEVALUE\r\n"
              "ALLOWED=TWPT_GRAY,TWPT_RGB\r\nCURRENT=TWPT_RGB\r\n");
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u);
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, 1), nullptr), TWRC_SUCCESS);
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "current"), "TWPT_GRAY");
    // The search is case-sensitive, so it would find a second key spelled "Current" added beside
    // the existing "CURRENT".
    EXPECT_EQ(ReadFile(Control()).find("Current="), std::string::npos) << "the existing key is replaced";
}

// 150.5 becomes whole part 150 and fraction 32768, as 0.5 times 65536 is 32768. It is stored as
// the text 150.500000, and reading that text back has to give the same bits.
TEST_F(Capabilities, Fix32OneValueSetIsStoredWithSixDecimals) {
    ASSERT_EQ(Set(4407, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Bits(TextToFix32("150.5"))), nullptr),
              TWRC_SUCCESS);
    EXPECT_EQ(ReadKey(Control(), "TEST_FIXONE", "Current"), "150.500000");
    Container c = Get(4407, MSG_GET);
    EXPECT_EQ(c.U32(2), Fix32Bits(TW_FIX32{150, 32768}));
}

// An enumeration set replaces the allowed values with its items, which must all be among those
// the camera offers (its power-on list): TWPT_BW, which it does not, is refused as a one-value is.
TEST_F(Capabilities, EnumerationSetStoresNamesUnderAllowed) {
    // The starting settings take only a one-value for this capability, so the enumeration kind has
    // to be permitted first.
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Set", "TWON_ENUMERATION", Control().c_str());
    std::vector<uint8_t> enumeration(14 + 4);
    enumeration[0] = TWTY_UINT16;
    enumeration[2] = 2;
    // The items are given as TWPT_RGB, TWPT_GRAY, the reverse of the settings, to show that the
    // stored list and the read-back follow the application's order.
    enumeration[14] = 2;
    enumeration[16] = 1;
    Container after;
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWON_ENUMERATION, enumeration, &after), TWRC_SUCCESS);
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Allowed"), "TWPT_RGB,TWPT_GRAY");
    EXPECT_EQ(after.conType, TWON_ENUMERATION);
    EXPECT_EQ(after.U16(14), 2);
    EXPECT_EQ(after.U16(16), 1);

    const std::string before = ReadFile(Control());
    // Turns the second item into TWPT_BW. The first item is still acceptable, so this also shows
    // that one bad item refuses the whole set and that nothing of it is stored.
    enumeration[16] = 0;
    EXPECT_EQ(Set(ICAP_PIXELTYPE, TWON_ENUMERATION, enumeration, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(ReadFile(Control()), before);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "IsCapAllowed");
}

TEST_F(Capabilities, ReadBackGoesOnlyIntoABlockWithRoomForIt) {
    // Three one-byte items: the read-back at the capability's two-byte width needs 20 bytes.
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Set", "TWON_ENUMERATION", Control().c_str());
    std::vector<uint8_t> enumeration(14 + 3);
    enumeration[0] = TWTY_UINT8;
    enumeration[2] = 3;
    enumeration[14] = 1;
    enumeration[15] = 2;
    enumeration[16] = 1;
    // Calls the triplet directly, not through Set, so that the size of the block can be checked
    // first. The 17 bytes fall short of the 14 + 3 * 2 = 20 that the read-back needs.
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ENUMERATION, Block(enumeration)};
    ASSERT_EQ(GlobalSize(cap.hContainer), 17u);
    ASSERT_EQ(Call(MSG_SET, &cap), TWRC_SUCCESS);
    // The set itself goes through although its read-back does not fit. The repeated item is stored
    // as given, neither dropped nor refused.
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Allowed"), "TWPT_GRAY,TWPT_RGB,TWPT_GRAY");
    Container after = TakeContainer(cap);
    EXPECT_EQ(after.bytes, enumeration) << "the application's block is left as it was";
    EXPECT_EQ(after.conType, TWON_ENUMERATION);
}

TEST_F(Capabilities, SetOfAContainerClaimingMoreItemsThanItHoldsFails) {
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Set", "TWON_ENUMERATION", Control().c_str());
    const std::string before = ReadFile(Control());
    std::vector<uint8_t> enumeration(14 + 2);
    enumeration[0] = TWTY_UINT16;
    // The count becomes 0xFFFF, or 65535 items. At two bytes each they would need 131084 bytes
    // with the header, while the block has 16, so the count must be checked against the block
    // before any item is read.
    enumeration[2] = 0xFF;
    enumeration[3] = 0xFF;
    EXPECT_EQ(Set(ICAP_PIXELTYPE, TWON_ENUMERATION, enumeration, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(ReadFile(Control()), before);
    // The second case has no block at all. Set is put back to TWON_ONEVALUE first, so that the
    // missing container and not its kind is the reason for the refusal.
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr};
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Set", "TWON_ONEVALUE", Control().c_str());
    EXPECT_EQ(Call(MSG_SET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
}

class OwnManagerMemory : public Capabilities {
protected:
    // The base fixture runs first and the manager's functions go in last. Containers in these
    // tests are made with OwnBlockOf and released with OwnFree; the Set and TakeContainer helpers
    // use the global memory functions and do not fit them.
    void SetUp() override {
        Capabilities::SetUp();
        ManagerEntry = ownmemory::Entry();
    }
    // The entry points are global, so they are cleared for the tests that follow, which expect
    // global memory.
    void TearDown() override {
        ManagerEntry = TW_ENTRYPOINT{};
        Capabilities::TearDown();
    }
};
using ownmemory::BytesOf;
using ownmemory::OwnBlockOf;
using ownmemory::OwnFree;
using ownmemory::OwnLocks;
using ownmemory::OwnUnlocks;

// The application's containers are read and written through the manager's lock and unlock, and
// the source's answers come in the manager's memory too.
TEST_F(OwnManagerMemory, ContainersGoThroughTheManagersMemoryFunctions) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, OwnBlockOf(OneValue(TWTY_UINT16, TWPT_GRAY))};
    ASSERT_EQ(Call(MSG_SET, &cap), TWRC_SUCCESS) << Status();
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Current"), "TWPT_GRAY");
    EXPECT_EQ(BytesOf(cap.hContainer), OneValue(TWTY_UINT16, TWPT_GRAY)) << "the value read back into it";
    OwnFree(cap.hContainer);

    // An enumeration set the same way, and one that claims more items than the kind allows.
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "Set", "TWON_ENUMERATION", Control().c_str());
    std::vector<uint8_t> enumeration(14 + 4);
    enumeration[0] = TWTY_UINT16;
    enumeration[2] = 2;
    enumeration[14] = TWPT_GRAY;
    enumeration[16] = TWPT_RGB;
    cap = TW_CAPABILITY{ICAP_PIXELTYPE, TWON_ENUMERATION, OwnBlockOf(enumeration)};
    ASSERT_EQ(Call(MSG_SET, &cap), TWRC_SUCCESS) << Status();
    EXPECT_EQ(ReadKey(Control(), "ICAP_PIXELTYPE", "Allowed"), "TWPT_GRAY,TWPT_RGB");
    OwnFree(cap.hContainer);
    std::vector<uint8_t> claiming(14 + 2);
    claiming[0] = TWTY_UINT16;
    // Byte 5 is the top byte of the count at offset 2, which makes it 0x7F000000, or 2130706432,
    // in a block of 16 bytes.
    claiming[5] = 0x7F;  // 2 billion items
    cap = TW_CAPABILITY{ICAP_PIXELTYPE, TWON_ENUMERATION, OwnBlockOf(claiming)};
    EXPECT_EQ(Call(MSG_SET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    OwnFree(cap.hContainer);

    TW_CAPABILITY current{ICAP_PIXELTYPE, 0, nullptr};
    ASSERT_EQ(Call(MSG_GETCURRENT, &current), TWRC_SUCCESS);
    EXPECT_EQ(BytesOf(current.hContainer), OneValue(TWTY_UINT16, TWPT_GRAY));
    OwnFree(current.hContainer);
    // Each lock has to be matched by an unlock, and the refused set above is counted too, so a
    // return that skips the unlock would show here.
    EXPECT_EQ(OwnLocks, OwnUnlocks);
    EXPECT_GE(OwnLocks, 4);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// 4405 is listed under CAP NUMBERS as TEST_NOVALUES, but the settings have no section of that
// name. Because the name is known, the failure shows a box that carries it.
TEST_F(Capabilities, MissingValuesShowUnsupportedCapability) {
    TW_CAPABILITY cap{4405, 0, nullptr};
    EXPECT_EQ(Call(MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADCAP);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sample Source");
    EXPECT_EQ(boxes[0].text, "Unsupported capability. TEST_NOVALUES");
}

// The Get key of 4406 says TWON_NOTHING, which the definitions do not list under ConType. The
// allowed and current values are there, so the kind alone makes the get fail, and no box is shown.
TEST_F(Capabilities, SettingsWithoutAContainerKindFailAsABadCapability) {
    TW_CAPABILITY cap{4406, 0, nullptr};
    EXPECT_EQ(Call(MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADCAP);
    EXPECT_EQ(cap.hContainer, nullptr);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// CAP_AUTOFEED has a number but no section, so the get fails for want of values. PendingImages
// goes from 3 to 0 all the same, which means the count is cleared regardless of the outcome.
TEST_F(Capabilities, AutofeedGetClearsThePendingCountEvenWhenItFails) {
    TW_CAPABILITY cap{CAP_AUTOFEED, 0, nullptr};
    EXPECT_EQ(Call(MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADCAP);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unsupported capability. CAP_AUTOFEED");
    EXPECT_EQ(ReadKey(Control(), "ADF", "PendingImages"), "0");
}

// The capability is known and has values, so the message alone is refused. Each attempt shows one
// box with the general error text.
TEST_F(Capabilities, OtherMessagesFailWithTheErrorReport) {
    for (TW_UINT16 MSG : {MSG_GETFIRST, MSG_GETNEXT}) {
        TW_CAPABILITY cap{ICAP_PIXELTYPE, 0, nullptr};
        EXPECT_EQ(Call(MSG, &cap), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Sample Source Error");
        EXPECT_EQ(boxes[0].text, "General failure in response to DAT_CAPS.  Bad protocol error.");
    }
}

// In these settings and for an application with an all-zero identity, a get works the same in each
// of the four states and leaves the state as it was.
TEST_F(Capabilities, AnyStateIsAccepted) {
    for (int32_t state : {300, 400, 500, 600}) {
        SourceState = state;
        EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u) << state;
        EXPECT_EQ(SourceState, state);
    }
}

TEST_F(Capabilities, WithoutASourceControlFileEveryTripletSaysSo) {
    DeleteFileA(Control().c_str());
    // The second round shows that a failed search is not remembered as settled: the source looks
    // again and complains again.
    for (int i = 0; i < 2; ++i) {
        // Starts from an unrelated code, so that the success read below can only come from the
        // triplet clearing it. The call fails and yet the status says success.
        ConditionCode = TWCC_BUMMER;
        TW_CAPABILITY cap{ICAP_PIXELTYPE, 0, nullptr};
        EXPECT_EQ(Call(MSG_GET, &cap), TWRC_FAILURE);
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Unable to find default Source Control");
        TW_STATUS status{};
        inprocess::Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status, 0);
        EXPECT_EQ(status.ConditionCode, TWCC_SUCCESS) << "the entry cleared it, the failure left it";
    }
    // Once the file is back, the next triplet finds it without the source being loaded again.
    WriteFile(Control(), kControl);
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u);
}

TEST_F(Capabilities, RedirectFileWinsFromTheNextTriplet) {
    // Settles on the default file first, so that the redirect has to win over a path already in
    // use.
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u);
    const std::string other = folder + "\\other.src";
    std::string text = kControl;
    // 16 is the length of "Current=TWPT_RGB". Only this value differs between the two files, so an
    // answer of 1 or 2 tells which one was read.
    text.replace(text.find("Current=TWPT_RGB"), 16, "Current=TWPT_GRAY");
    WriteFile(other, text);
    WriteFile(RedirectPath(), other);
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 1u);
    EXPECT_EQ(std::string(SourceControlPath), other);

    // A line ending after the path is not part of it.
    WriteFile(RedirectPath(), other + "\r\n");
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 1u);

    // The redirected path stays when the redirect file goes.
    DeleteFileA(RedirectPath().c_str());
    // With the redirect file gone the source keeps the path it took last and does not fall back to
    // the default.
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 1u);
    EXPECT_EQ(std::string(SourceControlPath), other);
}

TEST_F(Capabilities, RedirectFileTooLongForAPathIsPassedOver) {
    WriteFile(RedirectPath(), std::string(300, 'x'));
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u);
    EXPECT_EQ(std::string(SourceControlPath), Control());
    // The boundary case: 260 characters fill MAX_PATH and leave no room for the terminating zero,
    // so this is as unusable as the 300 above.
    WriteFile(RedirectPath(), std::string(260, 'y'));
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GETCURRENT).U32(2), 2u);
    EXPECT_EQ(std::string(SourceControlPath), Control());
}

// MSG_QUERYSUPPORT answers what each message would do with the settings, without a box.
TEST_F(Capabilities, QuerySupportAnswersTheMessagesTheSettingsAllow) {
    // The only capability here with a GetDefault key, so the only one for which TWQC_GETDEFAULT is
    // expected.
    WritePrivateProfileStringA("ICAP_PIXELTYPE", "GetDefault", "TWON_ONEVALUE", Control().c_str());
    struct Case {
        TW_UINT16 cap;
        TW_INT32 flags;
    } cases[] = {
        {ICAP_PIXELTYPE, TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT | TWQC_SET | TWQC_RESET},
        {4400, TWQC_GET | TWQC_GETCURRENT | TWQC_SET},  // no GetDefault key; reset forbidden
        {4403, TWQC_GET | TWQC_SET},                    // no current, default or reset container
        {4405, 0},                                      // known, but the settings hold nothing
        {4406, 0},                                      // no container kind the source can build
        {4407, TWQC_GET | TWQC_SET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        const std::string before = ReadFile(Control());
        Container answer = Get(c.cap, MSG_QUERYSUPPORT);
        EXPECT_EQ(answer.conType, TWON_ONEVALUE);
        ASSERT_EQ(answer.bytes.size(), 6u);
        EXPECT_EQ(answer.U16(0), TWTY_INT32);
        EXPECT_EQ(static_cast<TW_INT32>(answer.U32(2)), c.flags);
        // A query on a known capability succeeds even when its answer is 0, as for 4405 and 4406.
        // Only a number that is not listed fails.
        EXPECT_EQ(Status(), TWCC_SUCCESS);
        EXPECT_TRUE(TakeMessageBoxes().empty());
        // A query must leave the settings as they were, including for capabilities whose set or
        // reset it reports.
        EXPECT_EQ(ReadFile(Control()), before);
    }
    TW_CAPABILITY unknown{0x1234, 0, nullptr};
    EXPECT_EQ(Call(MSG_QUERYSUPPORT, &unknown), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADCAP);
    EXPECT_EQ(unknown.hContainer, nullptr);
    TW_CAPABILITY autofeed{CAP_AUTOFEED, 0, nullptr};
    EXPECT_EQ(Call(MSG_QUERYSUPPORT, &autofeed), TWRC_SUCCESS);
    // Called only to free the container of the answer.
    TakeContainer(autofeed);
    EXPECT_EQ(ReadKey(Control(), "ADF", "PendingImages"), "3") << "only a get clears the pending count";
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Capabilities, SetWithAnItemTypeTwainDoesNotKnowIsABadValue) {
    const std::string before = ReadFile(Control());
    for (TW_UINT16 conType : {TWON_ONEVALUE, TWON_RANGE}) {
        SCOPED_TRACE(conType);
        // Both kinds are listed under Set for TEST_RANGE, and 20 is a valid value, so the item
        // type is the one thing wrong. Its two bytes are written by hand below because OneValue
        // keeps only the low byte of a type.
        std::vector<uint8_t> block = conType == TWON_ONEVALUE ? OneValue(0x1234, 20) : std::vector<uint8_t>(22);
        block[0] = 0x34;
        block[1] = 0x12;
        EXPECT_EQ(Set(4400, conType, block, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADVALUE);
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_EQ(ReadFile(Control()), before);
}

// A value longer than its read takes is read as missing, never cut into another value.
TEST_F(Capabilities, OverlongSettingsValuesReadAsMissing) {
    // Both texts repeat a valid item up to 100 KB. If the source cut them to its buffer, the start
    // would still parse as a container kind or a number and give a plausible wrong answer.
    std::string list;
    while (list.size() < 100 * 1024) list += "TWON_ENUMERATION,";
    std::string numbers;
    while (numbers.size() < 100 * 1024) numbers += "1,";
    std::string text = kControl;
    text += "[TEST_OVERLONG]\r\nType=TWTY_INT16\r\nGet=TWON_ONEVALUE\r\nGetCurrent=" + list +
            "\r\nAllowed=1\r\nCurrent=" + numbers + "\r\n";
    WriteFile(Control(), text);
    // Added to the definitions, so that 4408 is a known capability and the failures below come
    // from its values.
    WritePrivateProfileStringA("CAP NUMBERS", "4408", "TEST_OVERLONG", (base + ".ini").c_str());

    TW_CAPABILITY cap{4408, 0, nullptr};
    EXPECT_EQ(Call(MSG_GETCURRENT, &cap), TWRC_FAILURE) << "no container key, and no value";
    EXPECT_EQ(Status(), TWCC_BADCAP);
    EXPECT_EQ(cap.hContainer, nullptr);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unsupported capability. TEST_OVERLONG");

    // The get of "Current" through a one-value finds it missing too: never an enumeration.
    TW_CAPABILITY get{4408, 0, nullptr};
    // Here the container key is readable, TWON_ONEVALUE, and only the overlong Current is in the
    // way.
    EXPECT_EQ(Call(MSG_GET, &get), TWRC_FAILURE);
    EXPECT_EQ(get.hContainer, nullptr);
    TakeMessageBoxes();
    // A value that fits is read as before.
    WritePrivateProfileStringA("TEST_OVERLONG", "Current", "7", Control().c_str());
    Container c = Get(4408);
    EXPECT_EQ(c.conType, TWON_ONEVALUE);
    EXPECT_EQ(c.U32(2), 7u);
}

// The shipped settings files, copied into the scratch folder.
class ShippedSettings : public Capabilities {
protected:
    // Copies the shipped files over the ones the base fixture wrote, so the sets in these tests
    // change only the copies. A failed copy ends SetUp with a fatal failure, and the test body is
    // then not run.
    void SetUp() override {
        Capabilities::SetUp();
        const std::string shipped = twainapp::WindowsPathOf(LMT_SETTINGS_DIR);
        ASSERT_TRUE(CopyFileA((shipped + "\\LMT_32.ini").c_str(), (base + ".ini").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((shipped + "\\LMT_32.src").c_str(), (base + ".src").c_str(), FALSE));
        // CopyFileA carries the attributes over. A read-only copy would make the sets fail, and
        // would also keep the next test from rewriting the file.
        SetFileAttributesA((base + ".src").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::set<TW_UINT16> Described() {
        std::set<TW_UINT16> caps;
        char keys[4096] = {};
        // A null key name asks for the names of all keys in the section, each ended by a zero and
        // the list by one more. The loop therefore steps by the length of a name plus one, and the
        // names are the capability numbers in decimal.
        DWORD got = GetPrivateProfileStringA("CAP NUMBERS", nullptr, "", keys, sizeof keys, (base + ".ini").c_str());
        for (DWORD at = 0; at < got && keys[at] != '\0'; at += static_cast<DWORD>(std::strlen(keys + at)) + 1)
            caps.insert(static_cast<TW_UINT16>(std::atoi(keys + at)));
        return caps;
    }
};

// Compares the answer with the numbers read straight from the definitions, so a capability added
// to or removed from that file has to show up in the answer too.
TEST_F(ShippedSettings, SupportedCapsListsExactlyTheDescribedCapabilities) {
    Container c = Get(CAP_SUPPORTEDCAPS);
    EXPECT_EQ(c.conType, TWON_ARRAY);
    EXPECT_EQ(c.U16(0), TWTY_UINT16);
    std::set<TW_UINT16> listed;
    for (uint32_t i = 0; i < c.U32(2); ++i) listed.insert(c.U16(6 + 2 * i));
    EXPECT_EQ(c.U32(2), listed.size()) << "no capability twice";
    EXPECT_EQ(listed, Described());
    const std::set<TW_UINT16> required = {CAP_XFERCOUNT,      CAP_SUPPORTEDCAPS, CAP_UICONTROLLABLE, CAP_INDICATORS,
                                          CAP_DEVICEONLINE,   ICAP_XFERMECH,     ICAP_PIXELTYPE,     ICAP_BITDEPTH,
                                          ICAP_UNITS,         ICAP_XRESOLUTION,  ICAP_YRESOLUTION,   ICAP_COMPRESSION,
                                          ICAP_PIXELFLAVOR,   ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT,
                                          ICAP_PLANARCHUNKY,  ICAP_BITORDER,     ICAP_IMAGEFILEFORMAT};
    for (TW_UINT16 cap : required) EXPECT_TRUE(listed.count(cap)) << cap;
}

// What each shipped capability answers: its item type, its current value, and whether a set is taken.
struct ShippedCap {
    TW_UINT16 cap;
    TW_UINT16 itemType;
    TW_UINT16 getKind;
    // Serves as the expected current, default and after-reset value alike, so the shipped settings
    // must start with Current equal to Default.
    TW_UINT32 current;
    bool settable;
};
// The current values are compared as full 32-bit items. A count of -1 is therefore 0xFFFFFFFF, and
// a FIX32 of 72 is plain 72, because its whole part sits in the low 16 bits and its fraction is
// zero.
const ShippedCap kShipped[] = {
    {CAP_XFERCOUNT, TWTY_INT16, TWON_ONEVALUE, 0xFFFFFFFF, true},
    {CAP_UICONTROLLABLE, TWTY_BOOL, TWON_ONEVALUE, 0, false},
    {CAP_INDICATORS, TWTY_BOOL, TWON_ONEVALUE, 1, true},
    {CAP_DEVICEONLINE, TWTY_BOOL, TWON_ONEVALUE, 1, false},
    {ICAP_XFERMECH, TWTY_UINT16, TWON_ENUMERATION, TWSX_NATIVE, true},
    {ICAP_PIXELTYPE, TWTY_UINT16, TWON_ENUMERATION, TWPT_RGB, true},
    {ICAP_BITDEPTH, TWTY_UINT16, TWON_ENUMERATION, 24, true},
    {ICAP_UNITS, TWTY_UINT16, TWON_ENUMERATION, 0, true},
    {ICAP_XRESOLUTION, TWTY_FIX32, TWON_ONEVALUE, 72, true},
    {ICAP_YRESOLUTION, TWTY_FIX32, TWON_ONEVALUE, 72, true},
    {ICAP_COMPRESSION, TWTY_UINT16, TWON_ENUMERATION, TWCP_NONE, true},
    {ICAP_PIXELFLAVOR, TWTY_UINT16, TWON_ENUMERATION, 0, true},
    {ICAP_PHYSICALWIDTH, TWTY_FIX32, TWON_ONEVALUE, Fix32Bits(TextToFix32("22.222222")), false},
    {ICAP_PHYSICALHEIGHT, TWTY_FIX32, TWON_ONEVALUE, Fix32Bits(TextToFix32("16.666667")), false},
    {ICAP_PLANARCHUNKY, TWTY_UINT16, TWON_ENUMERATION, 0, true},  // TWPC_CHUNKY
    {ICAP_BITORDER, TWTY_UINT16, TWON_ENUMERATION, 1, true},      // TWBO_MSBFIRST
    {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWON_ENUMERATION, TWFF_BMP, true},
};

TEST_F(ShippedSettings, GetSetAndResetRoundTripOfEveryCapability) {
    for (const ShippedCap& s : kShipped) {
        SCOPED_TRACE(::testing::Message() << "cap 0x" << std::hex << s.cap);
        Container got = Get(s.cap);
        EXPECT_EQ(got.conType, s.getKind);
        EXPECT_EQ(got.U16(0), s.itemType);
        Container current = Get(s.cap, MSG_GETCURRENT);
        Container byDefault = Get(s.cap, MSG_GETDEFAULT);
        ASSERT_EQ(current.conType, TWON_ONEVALUE);
        EXPECT_EQ(current.U16(0), s.itemType);
        EXPECT_EQ(current.U32(2), s.current);
        EXPECT_EQ(byDefault.U32(2), s.current);
        if (got.conType == TWON_ENUMERATION) {
            EXPECT_GE(got.U32(2), 1u);
            const size_t width = ItemWidth(s.itemType);
            // Follows the index to its item: with two-byte items, index 1 points at offset 14 + 1
            // * 2 = 16. Two bytes are enough because the enumerations in the table hold 16-bit
            // items.
            uint32_t atCurrent = got.bytes[14 + got.U32(6) * width] | (got.bytes[15 + got.U32(6) * width] << 8);
            EXPECT_EQ(atCurrent, s.current) << "CurrentIndex points at the current value";
        }

        const std::string before = ReadFile(Control());
        Container after;
        // Sets the value that is already current, so a successful set leaves the capability as the
        // later steps expect it. A read-only one has to refuse even its own value.
        TW_UINT16 rc = Set(s.cap, TWON_ONEVALUE, OneValue(s.itemType, s.current), &after);
        EXPECT_EQ(rc, s.settable ? TWRC_SUCCESS : TWRC_FAILURE);
        if (s.settable) {
            // Only the low 16 bits are compared, which is where the item types of the table hold
            // their value or, for a FIX32, its whole part.
            EXPECT_EQ(after.U32(2) & 0xFFFF, s.current & 0xFFFF);
        } else {
            EXPECT_EQ(Status(), TWCC_BADVALUE);
            EXPECT_EQ(ReadFile(Control()), before);
        }
        EXPECT_TRUE(TakeMessageBoxes().empty());
        // The enumeration the source offers, set back as it came, is taken whole.
        if (s.settable && got.conType == TWON_ENUMERATION) {
            Container enumerated;
            EXPECT_EQ(Set(s.cap, TWON_ENUMERATION, got.bytes, &enumerated), TWRC_SUCCESS) << Status();
            // The bytes include both indexes, so an enumeration set must keep the current and
            // default values as well as the list.
            EXPECT_EQ(Get(s.cap).bytes, got.bytes);
        }
        EXPECT_TRUE(TakeMessageBoxes().empty());

        TW_CAPABILITY cap{s.cap, 0, nullptr};
        ASSERT_EQ(Call(MSG_RESET, &cap), TWRC_SUCCESS);
        Container reset = TakeContainer(cap);
        // The shipped settings answer a reset with the current value alone, unlike the test
        // settings, which answer with the enumeration.
        EXPECT_EQ(reset.conType, TWON_ONEVALUE);
        EXPECT_EQ(reset.U32(2), s.current);
        EXPECT_EQ(Get(s.cap, MSG_GETCURRENT).U32(2), s.current);
    }
}

TEST_F(ShippedSettings, QuerySupportOfEveryCapabilityMatchesWhatItAnswers) {
    for (TW_UINT16 capNumber : Described()) {
        SCOPED_TRACE(capNumber);
        Container answer = Get(capNumber, MSG_QUERYSUPPORT);
        ASSERT_EQ(answer.conType, TWON_ONEVALUE);
        const TW_INT32 flags = static_cast<TW_INT32>(answer.U32(2));
        EXPECT_EQ(flags & (TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT | TWQC_RESET),
                  TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT | TWQC_RESET);
        // A described capability with no row in the table, such as CAP_SUPPORTEDCAPS, is expected
        // to be read-only.
        bool settable = false;
        for (const ShippedCap& s : kShipped)
            if (s.cap == capNumber) settable = s.settable;
        EXPECT_EQ((flags & TWQC_SET) != 0, settable);
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// The condition codes of capability refusals by the kind of application: a 1.x one keeps the
// codes and boxes it always had; one whose identity carries DF_APP2 gets TWAIN 2's codes and no
// box, and negotiates only before enabling.
TEST_F(ShippedSettings, RefusalCodesByApplicationKind) {
    // A null value deletes the key. ICAP_UNITS keeps the rest of its section, so it is known but
    // has no current value.
    WritePrivateProfileStringA("ICAP_UNITS", "Current", nullptr, Control().c_str());  // a value missing
    struct Case {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 MSG;
        int32_t state;
        // The shipped settings do not allow TWPT_GRAY as a pixel type, so the sets in this table
        // are refused for either kind of application; what differs is the code.
        bool oneValueOfGrey;  // MSG_SET with the one-value TWPT_GRAY, else with an empty container
        TW_UINT16 oneX, twoX;  // TWCC_SUCCESS where the triplet succeeds
        int oneXBoxes;
    } cases[] = {
        {"unknown capability, get", 0x1234, MSG_GET, kStateOpen, false, TWCC_BADCAP, TWCC_CAPUNSUPPORTED, 0},
        {"unknown capability, query", 0x1234, MSG_QUERYSUPPORT, kStateOpen, false, TWCC_BADCAP, TWCC_CAPUNSUPPORTED, 0},
        {"unknown capability, set", 0x1234, MSG_SET, kStateOpen, true, TWCC_BADCAP, TWCC_CAPUNSUPPORTED, 0},
        {"unknown capability, reset", 0x1234, MSG_RESET, kStateOpen, false, TWCC_BADCAP, TWCC_CAPUNSUPPORTED, 0},
        {"a value missing", ICAP_UNITS, MSG_GETCURRENT, kStateOpen, false, TWCC_BADCAP, TWCC_CAPUNSUPPORTED, 1},
        {"read-only, set", CAP_SUPPORTEDCAPS, MSG_SET, kStateOpen, true, TWCC_BADVALUE, TWCC_CAPBADOPERATION, 0},
        {"not allowed, set", ICAP_PIXELTYPE, MSG_SET, kStateOpen, true, TWCC_BADVALUE, TWCC_BADVALUE, 1},
        {"set while enabled", ICAP_PIXELTYPE, MSG_SET, kStateEnabled, true, TWCC_BADVALUE, TWCC_SEQERROR, 1},
        {"reset while enabled", ICAP_XFERMECH, MSG_RESET, kStateEnabled, false, TWCC_SUCCESS, TWCC_SEQERROR, 0},
        {"reset with a transfer ready", ICAP_XFERMECH, MSG_RESET, kStateXferReady, false, TWCC_SUCCESS,
         TWCC_SEQERROR, 0},
        {"get while enabled", ICAP_XFERMECH, MSG_GET, kStateEnabled, false, TWCC_SUCCESS, TWCC_SUCCESS, 0},
        {"message no capability takes", ICAP_XFERMECH, MSG_GETFIRST, kStateOpen, false, TWCC_BADPROTOCOL,
         TWCC_BADPROTOCOL, 1},
    };
    // Both rounds see the same settings: the sets are refused, and the resets put ICAP_XFERMECH
    // back to the values it already has.
    for (bool twain2 : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (twain2 ? ", 2.x application" : ", 1.x application"));
            // The DF_APP2 bit is the only difference between the two identities, so any change in
            // codes or boxes comes from it.
            AppIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE | (twain2 ? DF_APP2 : 0);
            SourceState = c.state;
            TW_CAPABILITY cap{c.cap, TWON_ONEVALUE, nullptr};
            if (c.MSG == MSG_SET) cap.hContainer = Block(c.oneValueOfGrey ? OneValue(TWTY_UINT16, TWPT_GRAY) : std::vector<uint8_t>(6));
            const TW_UINT16 rc = Call(c.MSG, &cap);
            const TW_UINT16 expected = twain2 ? c.twoX : c.oneX;
            EXPECT_EQ(rc, expected == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE);
            EXPECT_EQ(Status(), expected);
            // A 2.x application is never shown a box in these cases, even where a 1.x one gets the
            // same code with a box.
            EXPECT_EQ(TakeMessageBoxes().size(), twain2 ? 0u : size_t(c.oneXBoxes));
            // Covers both directions: the block passed in for a set and the container handed out
            // by a get or reset belong to the application.
            if (cap.hContainer != nullptr) GlobalFree(cap.hContainer);
        }
    }
    // The fixture does not reset the identity, and the other tests count on one that is all zero.
    AppIdentity.SupportedGroups = 0;
}

// MSG_RESETALL puts every capability back to its power-on values, only before enabling.
TEST_F(ShippedSettings, ResetAllRestoresEveryCapability) {
    const std::string powerOn = ReadFile(Control());
    ASSERT_EQ(Set(ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY), nullptr), TWRC_SUCCESS);
    ASSERT_EQ(Set(CAP_XFERCOUNT, TWON_ONEVALUE, OneValue(TWTY_INT16, 3), nullptr), TWRC_SUCCESS);
    // Narrows the list to one format, so that the reset has an Allowed key to restore and not only
    // Current values.
    std::vector<uint8_t> formats(14 + 2);
    formats[0] = TWTY_UINT16;
    formats[2] = 1;
    formats[14] = TWFF_JFIF;
    ASSERT_EQ(Set(ICAP_IMAGEFILEFORMAT, TWON_ENUMERATION, formats, nullptr), TWRC_SUCCESS);
    ASSERT_NE(ReadFile(Control()), powerOn);

    TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    // MSG_RESETALL is refused while enabled even for an application without DF_APP2, whereas the
    // table above lets such an application use MSG_RESET in that state.
    SourceState = kStateEnabled;
    EXPECT_EQ(Call(MSG_RESETALL, &all), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    SourceState = kStateOpen;
    ASSERT_EQ(Call(MSG_RESETALL, &all), TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_XFERMECH, MSG_GETCURRENT).U32(2), TWSX_NATIVE);
    // The power-on count is -1, of which only the 16 bits of its type are compared.
    EXPECT_EQ(Get(CAP_XFERCOUNT, MSG_GETCURRENT).U32(2) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(Get(ICAP_IMAGEFILEFORMAT).U32(2), 3u) << "the three formats offered again";
    // ICAP_XRESOLUTION was not changed and serves as a control. Two keys that are both absent
    // compare equal as well, since ReadKey gives the same text for each.
    for (const std::string section : {"ICAP_XFERMECH", "CAP_XFERCOUNT", "ICAP_IMAGEFILEFORMAT", "ICAP_XRESOLUTION"}) {
        EXPECT_EQ(ReadKey(Control(), section.c_str(), "Current"), ReadKey(Control(), section.c_str(), "Default"));
        EXPECT_EQ(ReadKey(Control(), section.c_str(), "Allowed"), ReadKey(Control(), section.c_str(), "PowerON"));
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

// DAT_STATUSUTF8 gives the text of a status the application got, in the manager's memory where it
// gave its memory functions, else in global memory.
TEST_F(ShippedSettings, StatusTextAsUtf8) {
    TW_CAPABILITY unknown{0x1234, 0, nullptr};
    ASSERT_EQ(Call(MSG_GET, &unknown), TWRC_FAILURE);
    TW_STATUSUTF8 text{};
    // Writes the status into the structure that the next triplet takes as input, as an application
    // does before asking for the text.
    inprocess::Call(DG_CONTROL, DAT_STATUS, MSG_GET, &text.Status, 0);
    ASSERT_EQ(text.Status.ConditionCode, TWCC_BADCAP);
    ASSERT_EQ(inprocess::Call(DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &text, 0), TWRC_SUCCESS);
    ASSERT_NE(text.UTF8string, nullptr);
    // The size counts the terminating zero, and the block is exactly that long.
    EXPECT_EQ(text.Size, std::strlen("Bad capabilities error.") + 1);
    EXPECT_EQ(GlobalSize(text.UTF8string), text.Size);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text.UTF8string)), "Bad capabilities error.");
    GlobalUnlock(text.UTF8string);
    GlobalFree(text.UTF8string);

    ManagerEntry = ownmemory::Entry();
    TW_STATUSUTF8 again{};
    // Filled in by hand with no such failure having happened, which shows that the text follows
    // the status passed in and not the source's last error.
    again.Status.ConditionCode = TWCC_SEQERROR;
    ASSERT_EQ(inprocess::Call(DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &again, 0), TWRC_SUCCESS);
    ManagerEntry = TW_ENTRYPOINT{};
    const std::vector<uint8_t> bytes = ownmemory::BytesOf(again.UTF8string);
    ownmemory::OwnFree(again.UTF8string);
    // The bytes of the block include the terminating zero, so one is appended to the expected
    // text.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("DG DAT MSG is out of expected sequence.") + '\0');
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(ShippedSettings, TransferMechanismsNegotiateAndReset) {
    Container mechs = Get(ICAP_XFERMECH);
    ASSERT_EQ(mechs.U32(2), 3u);
    // Compared as a set, because the order in which the mechanisms are offered does not matter
    // here.
    std::set<uint16_t> offered = {mechs.U16(14), mechs.U16(16), mechs.U16(18)};
    EXPECT_EQ(offered, (std::set<uint16_t>{TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}));
    ASSERT_EQ(Set(ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY), nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_XFERMECH, MSG_GETCURRENT).U32(2), TWSX_MEMORY);
    // Applies the new index to the list fetched before the set, so it holds only if setting the
    // current value leaves the order of the list alone.
    EXPECT_EQ(mechs.U16(14 + 2 * Get(ICAP_XFERMECH).U32(6)), TWSX_MEMORY);
    ASSERT_EQ(Set(ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_FILE), nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_XFERMECH, MSG_GETCURRENT).U32(2), TWSX_FILE);
    TW_CAPABILITY cap{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(Call(MSG_RESET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(TakeContainer(cap).U32(2), TWSX_NATIVE);

    ASSERT_EQ(Set(CAP_XFERCOUNT, TWON_ONEVALUE, OneValue(TWTY_INT16, 1), nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Get(CAP_XFERCOUNT).U32(2), 1u);
    // A pixel type this camera does not deliver is refused.
    EXPECT_EQ(Set(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWPT_GRAY), nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "IsCapAllowed");
}

// File transfers write bitmaps, JPEG and TIFF files: the list offers the three, BMP current and
// default; each of them can be set, any other format is refused.
TEST_F(ShippedSettings, ImageFileFormatOffersBmpJpegAndTiff) {
    Container formats = Get(ICAP_IMAGEFILEFORMAT);
    ASSERT_EQ(formats.conType, TWON_ENUMERATION);
    ASSERT_EQ(formats.U32(2), 3u);
    EXPECT_EQ(formats.U16(14), TWFF_BMP);
    EXPECT_EQ(formats.U16(16), TWFF_JFIF);
    EXPECT_EQ(formats.U16(18), TWFF_TIFF);
    EXPECT_EQ(formats.U32(6), 0u) << "current: BMP";
    EXPECT_EQ(formats.U32(10), 0u) << "default: BMP";
    EXPECT_EQ(Get(ICAP_IMAGEFILEFORMAT, MSG_GETDEFAULT).U32(2), TWFF_BMP);
    // BMP comes last on purpose: the refused formats below expect it to be current again.
    for (TW_UINT32 format : {TW_UINT32{TWFF_JFIF}, TW_UINT32{TWFF_TIFF}, TW_UINT32{TWFF_BMP}}) {
        Container after;
        EXPECT_EQ(Set(ICAP_IMAGEFILEFORMAT, TWON_ONEVALUE, OneValue(TWTY_UINT16, format), &after), TWRC_SUCCESS)
            << format;
        EXPECT_EQ(after.U32(2), format);
        EXPECT_EQ(Get(ICAP_IMAGEFILEFORMAT, MSG_GETCURRENT).U32(2), format);
        EXPECT_TRUE(TakeMessageBoxes().empty());
    }
    for (TW_UINT32 format : {TW_UINT32{TWFF_PICT}, TW_UINT32{TWFF_PNG}, TW_UINT32{0x1234}}) {
        const std::string before = ReadFile(Control());
        EXPECT_EQ(Set(ICAP_IMAGEFILEFORMAT, TWON_ONEVALUE, OneValue(TWTY_UINT16, format), nullptr), TWRC_FAILURE)
            << format;
        EXPECT_EQ(Status(), TWCC_BADVALUE);
        // A refusal leaves the whole file unchanged, and the current format is then still BMP.
        EXPECT_EQ(ReadFile(Control()), before);
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "IsCapAllowed");
        EXPECT_EQ(Get(ICAP_IMAGEFILEFORMAT, MSG_GETCURRENT).U32(2), TWFF_BMP);
    }
}

TEST_F(ShippedSettings, MemoryBuffersTakeATwoMegapixelPictureInFewCalls) {
    ASSERT_EQ(Get(CAP_XFERCOUNT).conType, TWON_ONEVALUE);  // settles the source control file
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(inprocess::Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup, 0), TWRC_SUCCESS);
    // One row of a picture 1600 pixels wide at three bytes a pixel, 4800 bytes.
    const uint32_t row = 1600 * 3;
    EXPECT_LE(setup.MinBufSize, row);
    EXPECT_LE(setup.MinBufSize, setup.Preferred);
    EXPECT_LE(setup.Preferred, setup.MaxBufSize);
    const uint32_t rowsPerStrip = setup.Preferred / row;
    ASSERT_GT(rowsPerStrip, 0u);
    // Strips rounded up, plus two calls. For 1200 rows the limit of 100 calls needs at least 13
    // rows per strip: 93 strips and 2 make 95, while 12 rows would give 100 and 2. The preferred
    // size must thus be at least 62400 bytes.
    const uint32_t calls = (1200 + rowsPerStrip - 1) / rowsPerStrip + 2;
    EXPECT_LE(calls, 100u);
}

// ---- hostile triplets through DS_Entry in states 400, 500 and 600 ----

// The data a hostile application hands over: nothing, a block too short for what it claims,
// garbage, or a container of the wrong kind.
enum class Hostile {
    Null,
    CapSetNoContainer,
    CapSetGarbageKind,
    CapSetWrongKind,
    CapSetShortBlock,
    CapSetUnknownItemType,
    CapGarbageNumber,
    MemNullBuffer,
    MemShortHandle,
};

struct HostileRow {
    const char* name;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    Hostile data;
    const char* states;  // the states whose handler takes the triplet; the others refuse it
    // This result, the code and the box count hold for the accepting states only. In the others
    // the test expects TWRC_FAILURE, TWCC_SEQERROR and one box, whatever the row says.
    TW_UINT16 rc;
    TW_UINT16 cc;
    size_t boxes;
};

// The rows also fix the order of the checks. An unknown group or data type is a protocol error
// even with null data, and a garbage message on an unknown capability reports the capability,
// while on a known one it reports the message.
const HostileRow kHostileRows[] = {
    {"CapabilityGetNull", DG_CONTROL, DAT_CAPABILITY, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"CapabilityQuerySupportNull", DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, Hostile::Null, "456", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"CapabilitySetWithoutContainer", DG_CONTROL, DAT_CAPABILITY, MSG_SET, Hostile::CapSetNoContainer, "456",
     TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"CapabilitySetGarbageKind", DG_CONTROL, DAT_CAPABILITY, MSG_SET, Hostile::CapSetGarbageKind, "456",
     TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"CapabilitySetWrongKind", DG_CONTROL, DAT_CAPABILITY, MSG_SET, Hostile::CapSetWrongKind, "456", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"CapabilitySetShortBlock", DG_CONTROL, DAT_CAPABILITY, MSG_SET, Hostile::CapSetShortBlock, "456", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"CapabilitySetUnknownItemType", DG_CONTROL, DAT_CAPABILITY, MSG_SET, Hostile::CapSetUnknownItemType, "456",
     TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"CapabilityGarbageNumber", DG_CONTROL, DAT_CAPABILITY, MSG_GET, Hostile::CapGarbageNumber, "456", TWRC_FAILURE,
     TWCC_BADCAP, 0},
    {"CapabilityGarbageMessage", DG_CONTROL, DAT_CAPABILITY, 0x7777, Hostile::CapSetNoContainer, "456", TWRC_FAILURE,
     TWCC_BADPROTOCOL, 1},
    {"UnknownCapabilityGarbageMessage", DG_CONTROL, DAT_CAPABILITY, 0x7777, Hostile::CapGarbageNumber, "456",
     TWRC_FAILURE, TWCC_BADCAP, 0},
    {"GarbageDat", DG_CONTROL, 0x7777, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADPROTOCOL, 0},
    {"GarbageDg", 0x7777, DAT_CAPABILITY, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADPROTOCOL, 0},
    {"IdentityGetNull", DG_CONTROL, DAT_IDENTITY, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"PendingXfersGetNull", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE,
     0},
    {"SetupMemXferNull", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"SetupFileXferGetNull", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, Hostile::Null, "456", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"SetupFileXferSetNull", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, Hostile::Null, "456", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"XferGroupGetNull", DG_CONTROL, DAT_XFERGROUP, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"ImageLayoutGetNull", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"ImageInfoNull", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, Hostile::Null, "6", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"NativeXferNull", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, Hostile::Null, "6", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"MemXferNull", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, Hostile::Null, "6", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"MemXferNullBuffer", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, Hostile::MemNullBuffer, "6", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"MemXferShortHandle", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, Hostile::MemShortHandle, "6", TWRC_FAILURE,
     TWCC_BADVALUE, 0},
    {"Palette8GetNull", DG_IMAGE, DAT_PALETTE8, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"GrayResponseSetNull", DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE,
     0},
    {"RgbResponseSetNull", DG_IMAGE, DAT_RGBRESPONSE, MSG_SET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    {"CieColorGetNull", DG_IMAGE, DAT_CIECOLOR, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
    // Accepted and left alone: nothing is read or written through the pointer.
    {"JpegCompressionGetNull", DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET, Hostile::Null, "456", TWRC_SUCCESS,
     TWCC_SUCCESS, 0},
    {"StatusGetNull", DG_CONTROL, DAT_STATUS, MSG_GET, Hostile::Null, "456", TWRC_FAILURE, TWCC_BADVALUE, 0},
};

// GoogleTest finds this by the namespace of the type and prints the row's name in its messages;
// without it the raw bytes of the structure would be dumped.
void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.name; }

class HostileTriplets : public ShippedSettings, public ::testing::WithParamInterface<HostileRow> {
protected:
    void SetUp() override {
        ShippedSettings::SetUp();
        // A staged picture, so that the transfers of state 600 reach their checks of the data.
        staged = folder + "\\hostile.bmp";
        // 54 bytes come before the pixels. A row of two pixels takes 6 bytes, padded to 8, and
        // three rows make 24, so the file has 78 bytes.
        std::vector<uint8_t> bmp(54 + 4 * 2 * 3, 0x40);
        bmp[0] = 'B';
        bmp[1] = 'M';
        auto put = [&bmp](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(2, static_cast<uint32_t>(bmp.size()));
        put(10, 54);
        put(14, 40);
        put(18, 2);
        put(22, 3);
        bmp[26] = 1;
        bmp[28] = 24;
        put(34, 24);
        WriteFile(staged, std::string(bmp.begin(), bmp.end()));
        std::strcpy(StagedImagePath, staged.c_str());
        ResetMemXferState();
        ASSERT_EQ(Get(CAP_XFERCOUNT).conType, TWON_ONEVALUE);  // settles the source control file
    }
    void TearDown() override {
        for (HGLOBAL block : blocks) GlobalFree(block);
        ShippedSettings::TearDown();
    }
    // Leaves the block with the fixture, which frees it in TearDown. It stays valid through the
    // triplet and is freed even when an assertion ends the test early.
    HGLOBAL Keep(HGLOBAL block) {
        blocks.push_back(block);
        return block;
    }
    std::string staged;
    std::vector<HGLOBAL> blocks;
};

TEST_P(HostileTriplets, RefusedWithTheirCodes) {
    const HostileRow& row = GetParam();
    // Each row runs in all three states within one test, with new data each time, so one state
    // cannot spoil the data of the next.
    for (int32_t state : {kStateOpen, kStateEnabled, kStateXferReady}) {
        SCOPED_TRACE(state);
        SourceState = state;
        TakeMessageBoxes();
        // A known, settable capability with the right container kind. Each case below spoils one
        // part of it, so the refusal can be traced to that part.
        TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, nullptr};
        TW_IMAGEMEMXFER xfer{};
        void* data = nullptr;
        switch (row.data) {
            case Hostile::Null: break;
            case Hostile::CapSetNoContainer: data = &cap; break;
            case Hostile::CapSetGarbageKind:
                cap.ConType = 0x7777;
                cap.hContainer = Keep(Block(OneValue(TWTY_UINT16, TWSX_NATIVE)));
                data = &cap;
                break;
            case Hostile::CapSetWrongKind: {
                // A full-sized range with a proper item type, whose kind ICAP_XFERMECH does not
                // take.
                std::vector<uint8_t> range(22);
                range[0] = TWTY_UINT16;
                cap.ConType = TWON_RANGE;
                cap.hContainer = Keep(Block(range));
                data = &cap;
                break;
            }
            case Hostile::CapSetShortBlock:
                // Two bytes hold the item type alone, so the four bytes of the item would lie past
                // the end of the block.
                cap.hContainer = Keep(Block({TWTY_UINT16, 0}));
                data = &cap;
                break;
            case Hostile::CapSetUnknownItemType:
                cap.hContainer = Keep(Block(OneValue(0x1234, TWSX_NATIVE)));
                data = &cap;
                break;
            case Hostile::CapGarbageNumber:
                cap.Cap = 0xBEEF;
                data = &cap;
                break;
            case Hostile::MemNullBuffer:
                xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, 2048, nullptr};
                data = &xfer;
                break;
            case Hostile::MemShortHandle:
                // The structure claims 2048 bytes but the handle has 8, so the size of the block
                // has to be checked before pixels are copied.
                xfer.Memory = {TWMF_APPOWNS | TWMF_HANDLE, 2048, Keep(GlobalAlloc(GHND, 8))};
                data = &xfer;
                break;
        }
        const std::string before = ReadFile(Control());
        // State 400 gives the digit '4', which is looked up in the row's text: "456" accepts all
        // three states, "6" only the last.
        const bool accepted = std::strchr(row.states, '0' + state / 100) != nullptr;
        EXPECT_EQ(inprocess::Call(row.DG, row.DAT, row.MSG, data, 0), accepted ? row.rc : TWRC_FAILURE);
        EXPECT_EQ(Status(), accepted ? row.cc : TWCC_SEQERROR);
        EXPECT_EQ(TakeMessageBoxes().size(), accepted ? row.boxes : 1u);
        EXPECT_EQ(SourceState, state);
        EXPECT_EQ(ReadFile(Control()), before) << "nothing written";
        // The handle must be null exactly where this test left it null. That catches both a
        // container handed out on failure and a passed one that the source cleared.
        EXPECT_EQ(cap.hContainer == nullptr, row.data == Hostile::CapSetNoContainer || row.data == Hostile::Null ||
                                                 row.data == Hostile::CapGarbageNumber ||
                                                 row.data == Hostile::MemNullBuffer ||
                                                 row.data == Hostile::MemShortHandle)
            << "no container handed out";
    }
}

// Names each test after its row. GoogleTest takes only letters, digits and underscores in such
// names and needs them to be unique, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Table, HostileTriplets, ::testing::ValuesIn(kHostileRows),
                         [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Has to come before the tests run: the boxes are recorded for TakeMessageBoxes, where a real
    // one would wait for a click and hold up the run.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
