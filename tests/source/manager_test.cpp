// The built module through Wine's TWAIN Source Manager (or, with --manager, the one named), the
// way an application meets it.
// Arguments: the module to install and the product name its edition must report.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "twain_app.h"

namespace {

// Both are assigned in main before RUN_ALL_TESTS. The tests use only productName, to open the
// source and to check the identity it reports.
std::string modulePath;
std::string productName;

using twainapp::Session;
using twainapp::TakeMessageBoxes;

// Binary mode keeps each "\r\n" as two bytes, which the byte count in the event log test relies
// on. A file that cannot be opened gives an empty string.
std::string ReadLog() {
    std::ifstream in("c:\\twsrc.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts matches that do not overlap, as the search resumes after the whole match: "aa" is found
// twice in "aaaa". The part must not be empty, or the search would never advance.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so the tests can take an open
        // manager for granted.
        ASSERT_TRUE(session.OpenManager());
        // Taking the boxes also empties the record, so a test counts just those that appear after
        // this point.
        TakeMessageBoxes();
    }
    Session session;
};

TEST_F(Manager, EnumerationFindsTheSourceWithItsIdentity) {
    auto sources = session.ListSources();
    // Exactly one source is expected, so a second one installed beside the module fails the test.
    // ASSERT guards the index below.
    ASSERT_EQ(sources.size(), 1u);
    const TW_IDENTITY& id = sources[0];
    EXPECT_EQ(id.Version.MajorNum, 1);
    EXPECT_EQ(id.Version.MinorNum, 0);
    EXPECT_EQ(id.Version.Language, TWLG_USA);
    EXPECT_EQ(id.Version.Country, TWCY_USA);
    EXPECT_STREQ(id.Version.Info, "Jan, 1997");
    EXPECT_EQ(id.ProtocolMajor, 2);
    EXPECT_EQ(id.ProtocolMinor, 1);
    // Compared as a whole, so a further data group would fail as well as a missing one. DF_DS2 is
    // the flag by which a source declares itself a TWAIN 2 source.
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_STREQ(id.Manufacturer, "BREVIK CORPORATION");
    EXPECT_STREQ(id.ProductFamily, "Windows Software Development");
    EXPECT_STREQ(id.ProductName, productName.c_str());
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Manager, OpenGetCloseOpenAgain) {
    ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);
    TW_IDENTITY id{};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(id.Id, session.source().Id) << "the Id the Source Manager gave";
    EXPECT_STREQ(id.ProductName, productName.c_str());
    EXPECT_NE(FindWindowA("VERARIZ_WND", "VERARIZ_WND"), nullptr);
    EXPECT_NE(GlobalFindAtomA("VERARIZ_WND"), 0);

    ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
    // With a null title any window of the class matches, so this is stricter than the search after
    // the open: no top-level window of the class may be left, whatever its title.
    EXPECT_EQ(FindWindowA("VERARIZ_WND", nullptr), nullptr);
    // The atom outlives the close; only the window goes.
    EXPECT_NE(GlobalFindAtomA("VERARIZ_WND"), 0);

    ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);
    EXPECT_NE(FindWindowA("VERARIZ_WND", "VERARIZ_WND"), nullptr);
    ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
    // With the class gone, one delete removes the atom: each open replaced it.
    ATOM atom = GlobalFindAtomA("VERARIZ_WND");
    ASSERT_NE(atom, 0);
    // A global atom is reference counted and each delete takes off one reference. Had the two
    // opens each added one, the count would be 2, and the name would still be found after this
    // delete.
    GlobalDeleteAtom(atom);
    EXPECT_EQ(GlobalFindAtomA("VERARIZ_WND"), 0) << "the atom is held once";
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(Manager, AnotherApplicationListsTheOpenSource) {
    ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);
    Session other;
    // Renamed before OpenManager, so that the second application meets the Source Manager under
    // its own name from the start.
    std::strcpy(other.app().ProductName, "Another application");
    if (!other.OpenManager()) GTEST_SKIP() << "this Source Manager serves one application at a time";
    // The Source Manager asks the open source for its identity on its own account.
    auto sources = other.ListSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_STREQ(sources[0].ProductName, productName.c_str());
    EXPECT_STREQ(sources[0].Manufacturer, "BREVIK CORPORATION");
    other.CloseManager();
    EXPECT_TRUE(TakeMessageBoxes().empty());

    TW_IDENTITY id{};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(id.Id, session.source().Id) << "the first application keeps the source";
    ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

TEST_F(Manager, RefusalsReachTheApplicationWithTheirConditionsAndReports) {
    ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);

    TW_STATUS status{};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_STATUS, MSG_SET, &status), TWRC_FAILURE);
    auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sample Source Error");
    EXPECT_EQ(boxes[0].text, "General failure in response to DAT_STATUS.  Bad protocol error.");
    // Reading the condition also resets it: the first query returns TWCC_BADPROTOCOL, the second
    // TWCC_SUCCESS. Each refusal below is therefore judged by its own condition.
    EXPECT_EQ(session.SourceCondition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(session.SourceCondition(), TWCC_SUCCESS);

    // A transfer before any is ready.
    EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &status), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sample Source Error");

    TW_PENDINGXFERS pending{};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The match is exact: the report has no final S in DAT_PENDINGXFER and puts two spaces after
    // the full stop.
    EXPECT_EQ(boxes[0].text,
              "General failure in response to DAT_PENDINGXFER.  DG DAT MSG is out of expected sequence.");

    // DG_AUDIO, and a DAT of no table, fail quietly.
    TW_IDENTITY id{};
    EXPECT_EQ(session.Call(DG_AUDIO, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(session.Call(DG_IMAGE, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_BADPROTOCOL);
    EXPECT_TRUE(TakeMessageBoxes().empty());

    ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

TEST_F(Manager, EventsOfTheMessageLoopAreLogged) {
    ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);
    for (int i = 0; i < 5; ++i) PostMessageA(session.window(), WM_USER + 7, i, 0);
    session.PumpEvents(300);
    std::string log = ReadLog();
    size_t events = Count(log, "Process event message at source\r\n");
    // A lower bound, because other messages of the loop may pass through the source along with the
    // five posted here.
    EXPECT_GE(events, 5u);
    EXPECT_EQ(Count(log, "Process event not ds event\r\n"), events);
    // The log may hold nothing but these pairs of lines. They are 33 and 28 bytes long, so five
    // events make 305 bytes. sizeof counts the closing null of a literal, hence each - 1.
    EXPECT_EQ(log.size(), events * (sizeof("Process event message at source\r\n") - 1 +
                                    sizeof("Process event not ds event\r\n") - 1));
    ASSERT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

}  // namespace

// InitGoogleTest runs first and removes its own flags, then the manager option is taken out, so
// that argv[1] and argv[2] are the module and the product name. Bad usage and a failed
// installation both return 2, apart from the skip code.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!twainapp::TakeManagerOption(&argc, argv)) return twainapp::kSkipExitCode;
    if (argc < 3) {
        std::fprintf(stderr, "usage: manager_tests [--manager FILE] MODULE PRODUCTNAME [gtest flags]\n");
        return 2;
    }
    modulePath = argv[1];
    productName = argv[2];
    if (!twainapp::InstallSource(modulePath)) {
        std::fprintf(stderr, "manager_tests: cannot install %s\n", modulePath.c_str());
        return 2;
    }
    // Has to be in place before the first test, since the fixture and the tests look at the
    // source's boxes through TakeMessageBoxes.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
