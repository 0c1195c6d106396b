// The frame's portable logic: dispatch, the state rules, editions, paths and condition texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source.h"

namespace {

// Shows which handler ran: 1 for HandlerA, 2 for HandlerB, 0 for none. Each test sets it back to 0
// before it dispatches.
int calledWith = 0;
// The two handlers differ in both mark and return code, so a test can tell which one was chosen
// and that its result was passed on.
TW_UINT16 HandlerA(TripletRecord*) { calledWith = 1; return TWRC_SUCCESS; }
TW_UINT16 HandlerB(TripletRecord*) { calledWith = 2; return TWRC_CHECKSTATUS; }

// The value 7 stands in the table twice. The search runs from the top and stops at the first
// match, so HandlerB runs and its TWRC_CHECKSTATUS comes back unchanged; the {0, nullptr} entry
// ends the table.
TEST(DispatchTriplet, CallsTheFirstEntryForTheDatAndReturnsItsResult) {
    const DispatchEntry table[] = {{5, HandlerA}, {7, HandlerB}, {7, HandlerA}, {0, nullptr}};
    TripletRecord record{};
    // A marker value, neither success nor the protocol error, so any write by the dispatch would
    // show.
    ConditionCode = TWCC_BUMMER;
    calledWith = 0;
    EXPECT_EQ(DispatchTriplet(&record, table, 7), TWRC_CHECKSTATUS);
    EXPECT_EQ(calledWith, 2);
    EXPECT_EQ(ConditionCode, TWCC_BUMMER);  // untouched by a found entry
}

// No entry has 6, so the search reaches the closing {0, nullptr} entry. It must stop there without
// calling the null handler, and set the condition itself, since no handler ran to do so.
TEST(DispatchTriplet, UnknownDatIsBadProtocol) {
    const DispatchEntry table[] = {{5, HandlerA}, {0, nullptr}};
    TripletRecord record{};
    ConditionCode = TWCC_SUCCESS;
    calledWith = 0;
    EXPECT_EQ(DispatchTriplet(&record, table, 6), TWRC_FAILURE);
    EXPECT_EQ(ConditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(calledWith, 0);
}

// One row of the accepted-triplets table: the states that accept it (as a
// string of the state digits, "3456" for any).
struct StateRow {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    const char* accepted;
};

// Rows accepted in every state are listed as well, so the test catches a triplet wrongly refused
// as much as one wrongly let through.
const StateRow kStateRows[] = {
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, "3456"},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, "3"},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "456"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "4"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "56"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, "3456"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, "3456"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, "3456"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, "3456"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, "3456"},
    {DG_CONTROL, DAT_STATUS, MSG_GET, "3456"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "456"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "6"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "6"},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETCURRENT, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GETCURRENT, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GETDEFAULT, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_SET, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_RESET, "456"},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, "3456"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, "3456"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, "3456"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, "3456"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, "3456"},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, "456"},
    {DG_IMAGE, DAT_PALETTE8, MSG_GETDEFAULT, "456"},
    {DG_IMAGE, DAT_PALETTE8, MSG_SET, "456"},
    {DG_IMAGE, DAT_PALETTE8, MSG_RESET, "456"},
    {DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, "3456"},
    {DG_IMAGE, DAT_RGBRESPONSE, MSG_RESET, "3456"},
    {DG_IMAGE, DAT_CIECOLOR, MSG_GET, "3456"},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, "3456"},
};

// CheckTripletState gets the state as an argument, so the rules are tested without SourceState, a
// window or a session. For these rows the message is one the data type takes, so a refusal can
// only be WrongState.
TEST(CheckTripletState, EveryRowInEveryState) {
    for (const StateRow& row : kStateRows) {
        for (int state : {300, 400, 500, 600}) {
            // State 500 gives '0' + 5 = '5', which is in "456" but not in "6", so DAT_IMAGEINFO is
            // refused there and DAT_PALETTE8 is accepted.
            const bool accepted = std::strchr(row.accepted, '0' + state / 100) != nullptr;
            EXPECT_EQ(CheckTripletState(row.DG, row.DAT, row.MSG, state),
                      accepted ? TripletCheck::Accepted : TripletCheck::WrongState)
                << "DG " << row.DG << " DAT 0x" << std::hex << row.DAT << " MSG 0x" << row.MSG << std::dec
                << " state " << state;
        }
    }
}

// When both the state and the message are wrong, the answer depends on the data type. For
// DAT_SETUPMEMXFER with MSG_SET, state 300 gives WrongState and only 400 gives UnsupportedMessage;
// DAT_PENDINGXFERS with MSG_SET gives UnsupportedMessage already at 300. Applications see the
// difference as a sequence error or a protocol error, so the order must be kept.
TEST(CheckTripletState, WhichCheckComesFirst) {
    struct Case {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        TW_UINT16 MSG;
        int state;
        TripletCheck expected;
    };
    // Where a triplet appears in two states, the pair shows the order of the checks: the same
    // wrong message changes its answer once the state is right.
    const Case cases[] = {
        // Handlers that look at the state first report a wrong state even for a wrong message.
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 300, TripletCheck::WrongState},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 400, TripletCheck::UnsupportedMessage},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, 300, TripletCheck::WrongState},
        {DG_CONTROL, DAT_XFERGROUP, MSG_ENDXFER, 300, TripletCheck::WrongState},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_SET, 500, TripletCheck::WrongState},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_SET, 600, TripletCheck::UnsupportedMessage},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, 400, TripletCheck::WrongState},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_RESET, 500, TripletCheck::WrongState},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_SET, 500, TripletCheck::WrongState},
        {DG_IMAGE, DAT_PALETTE8, MSG_GETCURRENT, 300, TripletCheck::WrongState},
        {DG_IMAGE, DAT_PALETTE8, MSG_GETCURRENT, 500, TripletCheck::UnsupportedMessage},
        // The others look at the message first.
        {DG_CONTROL, DAT_IDENTITY, MSG_SET, 300, TripletCheck::UnsupportedMessage},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_GET, 300, TripletCheck::UnsupportedMessage},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, 300, TripletCheck::UnsupportedMessage},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 500, TripletCheck::WrongState},
        {DG_CONTROL, DAT_STATUS, MSG_SET, 400, TripletCheck::UnsupportedMessage},
        {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, 400, TripletCheck::Accepted},
        {DG_CONTROL, DAT_CAPABILITY, MSG_GETFIRST, 400, TripletCheck::UnsupportedMessage},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_ENDXFER, 400, TripletCheck::UnsupportedMessage},
        // No table entry at all.
        {DG_IMAGE, DAT_IDENTITY, MSG_GET, 300, TripletCheck::UnsupportedMessage},
        {DG_AUDIO, DAT_IDENTITY, MSG_GET, 300, TripletCheck::UnsupportedMessage},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckTripletState(c.DG, c.DAT, c.MSG, c.state), c.expected)
            << "DAT 0x" << std::hex << c.DAT << " MSG 0x" << c.MSG << std::dec << " state " << c.state;
    }
}

// The error report that the dispatch shows for a triplet in a wrong state; none for the manager's
// own DAT_ENTRYPOINT, and none where no row refuses.
TEST(CheckTripletState, ReportOfAWrongState) {
    struct Case {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        TW_UINT16 MSG;
        int state;
        // The opening words of the report, or null where a refusal is to stay silent.
        const char* report;
    };
    // The texts are compared to the letter, including DAT_PENDINGXFER without a final S and the
    // two spaces at the end that separate the condition text joined on later. DAT_SETUPMEMXFER
    // with MSG_SET has a report although the message is unsupported, because its state is checked
    // first.
    const Case cases[] = {
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 400, "General failure in response to MSG_OPENDS.  "},
        {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 300, "General failure in response to MSG_CLOSEDS.  "},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 500, "General failure in response to MSG_ENABLEDS.  "},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 400, "General failure in response to MSG_DISABLEDS.  "},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 500, "General failure in response to DAT_PENDINGXFER.  "},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 300,
         "General failure in response to DAT_SETUPMEMXFER, not supported.  "},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 500, "General failure in transfer.  "},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_RESET, 500, "General failure in response to DAT_IMAGEMEMXFER.  "},
        {DG_IMAGE, DAT_PALETTE8, MSG_GETCURRENT, 300, "General failure in response to DAT_PALETTE8.  "},
        {DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, 400, nullptr},
    };
    for (const Case& c : cases) {
        // The marker shows that the function writes the pointer in each case, also when it writes
        // null as for DAT_ENTRYPOINT. EXPECT_STREQ takes two null pointers as equal, so that case
        // needs no branch.
        const char* report = "unset";
        EXPECT_EQ(CheckTripletState(c.DG, c.DAT, c.MSG, c.state, &report), TripletCheck::WrongState);
        EXPECT_STREQ(report, c.report) << "DAT 0x" << std::hex << c.DAT;
    }
    const char* report = "unset";
    // DAT_ENTRYPOINT is the reverse of most control rows: accepted in state 300, before the open,
    // and refused at 400.
    EXPECT_EQ(CheckTripletState(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, 300, &report), TripletCheck::Accepted);
    EXPECT_EQ(CheckTripletState(DG_AUDIO, DAT_IDENTITY, MSG_GET, 300, &report), TripletCheck::UnsupportedMessage);
    // Checked once after both calls, so it speaks for the last one: a triplet with no table entry
    // must leave null and not the earlier marker text.
    EXPECT_EQ(report, nullptr);
}

// The report a handler shows when it refuses a message: its DAT's rows' one report, none where
// the rows differ (identity, user interface) or give none.
TEST(TripletReport, TheOneReportOfTheRowsOfADat) {
    // Without a message the lookup has an answer only if the rows of the data type agree.
    // DAT_IDENTITY has one text for MSG_OPENDS and another for MSG_CLOSEDS, so it gives null, and
    // its handler has to supply its own words.
    struct Case {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        const char* report;
    };
    const Case cases[] = {
        {DG_CONTROL, DAT_PENDINGXFERS, "General failure in response to DAT_PENDINGXFER.  "},
        {DG_IMAGE, DAT_IMAGELAYOUT, "General failure in response to DAT_IMAGELAYOUT.  "},
        {DG_IMAGE, DAT_IMAGEMEMXFER, "General failure in response to DAT_IMAGEMEMXFER.  "},
        {DG_CONTROL, DAT_IDENTITY, nullptr},
        {DG_CONTROL, DAT_USERINTERFACE, nullptr},
        {DG_CONTROL, DAT_CAPABILITY, nullptr},
        {DG_AUDIO, DAT_IDENTITY, nullptr},
    };
    for (const Case& c : cases) EXPECT_STREQ(TripletReport(c.DG, c.DAT), c.report) << "DAT 0x" << std::hex << c.DAT;
    // Where the rows differ, the row that names the message.
    EXPECT_STREQ(TripletReport(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS),
                 "General failure in response to MSG_ENABLEDS.  ");
    EXPECT_STREQ(TripletReport(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS), "General failure in response to MSG_CLOSEDS.  ");
    // MSG_GET has no row under DAT_USERINTERFACE, so naming the message finds nothing and does not
    // fall back to the text of another row.
    EXPECT_EQ(TripletReport(DG_CONTROL, DAT_USERINTERFACE, MSG_GET), nullptr);
}

// A name must match in full. Any other name gets 0x2000100 without the dual gallery, which is also
// the result for "Orvane Lumet", so an unknown name is not reported as an error.
TEST(EditionForProductName, ExactCaseSensitiveNames) {
    struct Case {
        const char* name;
        uint32_t code;
        bool dual;
    };
    // The last three names miss by letter case, by one trailing space and by being empty, and each
    // must end in the default edition.
    const Case cases[] = {
        {"Arden Snapwell S2", 0x1000100, true},
        {"Corvanta Flashlet", 0x100, false},
        {"Orvane Lumet", 0x2000100, false},
        {"arden snapwell s2", 0x2000100, false},
        {"Arden Snapwell S2 ", 0x2000100, false},
        {"", 0x2000100, false},
    };
    for (const Case& c : cases) {
        Edition edition = EditionForProductName(c.name);
        EXPECT_EQ(edition.modelCode, c.code) << c.name;
        EXPECT_EQ(edition.dualGallery, c.dual) << c.name;
    }
}

// The folder is the Windows directory, then \TWAIN_32, then the given name; the base path adds the
// name once more as a file stem.
TEST(BuildSourcePaths, FolderAndBasePathFromTheWindowsDirectory) {
    char folder[kPathSize];
    char base[kPathSize];
    BuildSourcePaths("C:\\WINDOWS", "\\LMT_32", folder, base);
    EXPECT_STREQ(folder, "C:\\WINDOWS\\TWAIN_32\\LMT_32");
    EXPECT_STREQ(base, "C:\\WINDOWS\\TWAIN_32\\LMT_32\\LMT_32");
    // The base path has no extension, so a caller adds one directly, as here with ".ini".
    EXPECT_EQ(std::string(base) + ".ini", "C:\\WINDOWS\\TWAIN_32\\LMT_32\\LMT_32.ini");
}

// The directory has 3 + 300 = 303 characters; the full folder would need 303 + 9 + 7 = 319 and the
// base path 326. Both must stop at kPathSize - 1 characters, which leaves the last byte for the
// terminator.
TEST(BuildSourcePaths, OverlongWindowsDirectoryIsCutToTheBuffer) {
    std::string longDir = "C:\\" + std::string(300, 'w');
    char folder[kPathSize];
    char base[kPathSize];
    BuildSourcePaths(longDir.c_str(), "\\LMT_32", folder, base);
    EXPECT_EQ(std::strlen(folder), static_cast<size_t>(kPathSize - 1));
    EXPECT_EQ(std::strlen(base), static_cast<size_t>(kPathSize - 1));
}

// The message is the prefix and the condition's text joined with nothing between them, so any
// spacing has to be part of the prefix.
TEST(ConditionMessage, PrefixFollowedByTheConditionText) {
    struct Case {
        TW_UINT16 code;
        const char* text;
    };
    // Codes 7 and 8 are gaps inside the range and 12 lies just past its end; like 0xFFFF they must
    // give the unknown text, so a lookup by index needs both a bounds check and entries for the
    // gaps.
    const Case cases[] = {
        {0, "Success message from detailed error request ??"},
        {1, "Bummer error."},
        {2, "Low Memory Condition encountered, free up some memory and try again."},
        {3, "No Data Source found error."},
        {4, "Source is connected to max possible apps."},
        {5, "An operation error just occurred."},
        {6, "Bad capabilities error."},
        {7, "Unknown Error value in condition code."},
        {8, "Unknown Error value in condition code."},
        {9, "Bad protocol error."},
        {10, "Bad value error."},
        {11, "DG DAT MSG is out of expected sequence."},
        {12, "Unknown Error value in condition code."},
        {0xFFFF, "Unknown Error value in condition code."},
    };
    for (const Case& c : cases) EXPECT_STREQ(ConditionText(c.code), c.text) << c.code;
    EXPECT_EQ(ConditionMessage("General failure in response to DAT_STATUS.  ", TWCC_BADPROTOCOL),
              "General failure in response to DAT_STATUS.  Bad protocol error.");
    // This prefix ends in ">>" without a space, so the condition text follows it directly.
    EXPECT_EQ(ConditionMessage("Unable to create file <<DAT_SETUPFILEXFER>>", TWCC_BADVALUE),
              "Unable to create file <<DAT_SETUPFILEXFER>>Bad value error.");
}

}  // namespace
