// The frame in-process: every state, the caller check, event routing, the log,
// the error reports and the companion window, through DS_Entry itself.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/inprocess_helpers.h"
#include "frame_win32.h"
#include "twain_app.h"

namespace {

using twainapp::TakeMessageBoxes;

// The origin id that Call sends unless a test passes another one. It is nonzero so that it can be
// told from the 0 that AppIdentity.Id holds once the source is closed.
constexpr TW_UINT32 kAppId = 5;

// The whole structure is zeroed first, so a field the source copies but the tests do not set holds
// a known value.
TW_IDENTITY AppId(TW_UINT32 id) {
    TW_IDENTITY identity{};
    identity.Id = id;
    std::strcpy(identity.ProductName, "In-process test");
    return identity;
}

// Binary mode keeps the \r\n pairs, so the tests compare the bytes as written. A log that does not
// exist also reads as "", so a test that must tell a missing log from an empty one asks for the
// file's attributes instead.
std::string ReadLog() {
    std::ifstream in("c:\\twsrc.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source runs inside the test process and keeps its state in globals such as SourceState,
// ConditionCode, AppIdentity and SourceDialog. Tests read and set these directly to reach a state
// without a full session, and SetUp winds them back so that no test depends on the one before.
// Triplets go through Call, the outcome is read through Status, and error reports are taken from
// the message box record.
class Frame : public ::testing::Test {
protected:
    // The order matters: old windows go first, while their handles are still known, then the load
    // runs, and only then are the state and the condition set, so they hold whatever the load left
    // in them.
    void SetUp() override {
        // A test that stopped at a failed ASSERT may have left this window behind, since
        // MSG_CLOSEDS is what normally destroys it.
        if (SourceDialog != nullptr) DestroyWindow(SourceDialog);
        SourceDialog = nullptr;
        DestroyCompanionWindow();
        // A null name gives the module handle of the test executable, which here takes the place
        // of the source's own DLL.
        ModuleLoad(GetModuleHandleA(nullptr));
        SourceState = kStateClosed;
        ConditionCode = TWCC_SUCCESS;
        // Taking the boxes empties the record, so a report left by an earlier test or by the steps
        // above is not counted against this test.
        TakeMessageBoxes();
    }

    // The identity lives only for the length of the call, so the source has to copy what it needs
    // from it. Pass another origin to act as a different application.
    TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data, TW_UINT32 origin = kAppId) {
        TW_IDENTITY identity = AppId(origin);
        return DS_Entry(&identity, DG, DAT, MSG, data);
    }

    // Both fields start at 0xFFFF so that a field the source fails to fill shows up. Reading the
    // status also clears the condition: a second call returns TWCC_SUCCESS, so call this once for
    // each failure to be checked.
    TW_UINT16 Status() {
        TW_STATUS status{0xFFFF, 0xFFFF};
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        EXPECT_EQ(status.Reserved, 0);
        return status.ConditionCode;
    }

    // Plays the manager's part by handing over the source's identity with an assigned id. The 9
    // differs from the 0 the source has at load, so a later MSG_GET shows whether it was kept.
    TW_UINT16 Open() {
        TW_IDENTITY source = SourceIdentity;
        source.Id = 9;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    }

    // Takes every box recorded since the last take, so an unexpected earlier report fails here
    // too. The ASSERT leaves only this helper, before boxes[0] is read from an empty list; the
    // calling test goes on.
    void ExpectOneBox(const std::string& text) {
        auto boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0].caption, "Sample Source Error");
        EXPECT_EQ(boxes[0].text, text);
    }

    void ExpectNoBox() { EXPECT_TRUE(TakeMessageBoxes().empty()); }
};

// Runs with nothing but SetUp's module load behind it, so these are the values an application sees
// before MSG_OPENDS. The id is still 0 because only an open supplies one.
TEST_F(Frame, IdentityAtLoad) {
    TW_IDENTITY id{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(id.Id, 0u);
    EXPECT_EQ(id.Version.MajorNum, 1);
    EXPECT_EQ(id.Version.MinorNum, 0);
    EXPECT_EQ(id.Version.Language, TWLG_USA);
    EXPECT_EQ(id.Version.Country, TWCY_USA);
    EXPECT_STREQ(id.Version.Info, "Jan, 1997");
    EXPECT_EQ(id.ProtocolMajor, 2);
    EXPECT_EQ(id.ProtocolMinor, 1);
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_STREQ(id.Manufacturer, "BREVIK CORPORATION");
    EXPECT_STREQ(id.ProductFamily, "Windows Software Development");
    EXPECT_STREQ(id.ProductName, "Orvane Lumet");
    EXPECT_EQ(EditionModelCode, 0x2000100u);
    EXPECT_FALSE(DualGalleryFlag);
}

// The expected paths are built from this machine's own Windows directory. The base path repeats
// the last part because it names a file stem inside the folder, to which an extension is added.
TEST_F(Frame, PathsFromTheWindowsDirectory) {
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    EXPECT_EQ(std::string(SourceFolder), std::string(windowsDir) + "\\TWAIN_32\\LMT_32");
    EXPECT_EQ(std::string(SourceBasePath), std::string(windowsDir) + "\\TWAIN_32\\LMT_32\\LMT_32");
}

// One triplet with the states that accept it, each written as its hundreds digit: "456" stands for
// 400, 500 and 600.
struct Row {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    const char* accepted;  // state digits
};

// The rows of the accepted-triplets table that some state refuses.
const Row kStateRows[] = {
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, "3"},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "456"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "4"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "56"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "456"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "6"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "6"},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, "456"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, "456"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_RESET, "456"},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "6"},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, "456"},
    {DG_IMAGE, DAT_PALETTE8, MSG_SET, "456"},
};

// Every refused cell: TWCC_SEQERROR, one error report, the state unchanged.
TEST_F(Frame, EveryStateRefusesWhatItDoesNotAccept) {
    // The 18 rows in four states make 72 cells, of which 37 are accepted and skipped, leaving 35
    // refusals to check.
    for (const Row& row : kStateRows) {
        for (int32_t state : {300, 400, 500, 600}) {
            // State 400 gives '0' + 4 = '4', which is found in "456", so that cell is skipped;
            // state 300 gives '3', which is not, so it is tested.
            if (std::strchr(row.accepted, '0' + state / 100) != nullptr) continue;
            SCOPED_TRACE(::testing::Message() << "DAT 0x" << std::hex << row.DAT << " MSG 0x" << row.MSG
                                              << std::dec << " state " << state);
            // The state is set by hand, with no open behind it, so the refusal has to follow from
            // this number alone.
            SourceState = state;
            // Zeroed, aligned and larger than the structures these triplets take, so one buffer
            // serves all rows.
            alignas(8) unsigned char data[4096] = {};
            EXPECT_EQ(Call(row.DG, row.DAT, row.MSG, data), TWRC_FAILURE);
            EXPECT_EQ(SourceState, state);
            auto boxes = TakeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Sample Source Error");
            // Only the end of the text is compared, because the opening words differ from row to
            // row.
            EXPECT_NE(boxes[0].text.find("DG DAT MSG is out of expected sequence."), std::string::npos);
            // Reading the status clears the condition, so the next cell does not inherit this
            // one's error.
            EXPECT_EQ(Status(), TWCC_SEQERROR);
        }
    }
}

// MSG_GET and the status query work in all four states and leave the state alone, while open and
// close each depend on it.
TEST_F(Frame, IdentityRowsInEveryState) {
    for (int32_t state : {300, 400, 500, 600}) {
        SCOPED_TRACE(state);
        SourceState = state;
        TW_IDENTITY id{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
        TW_STATUS status{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        EXPECT_EQ(SourceState, state);
        ExpectNoBox();
    }
    for (int32_t state : {400, 500, 600}) {
        SCOPED_TRACE(state);
        SourceState = state;
        EXPECT_EQ(Open(), TWRC_FAILURE);
        ExpectOneBox("General failure in response to MSG_OPENDS.  DG DAT MSG is out of expected sequence.");
        EXPECT_EQ(Status(), TWCC_SEQERROR);
        EXPECT_EQ(SourceState, state);
        // With the id at 0, as after a close, the caller check lets the close below through
        // whatever an earlier session recorded.
        AppIdentity.Id = 0;
        // The close is accepted from 400, 500 and 600 alike and goes straight to closed, with no
        // disable or end of transfer needed first.
        EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        EXPECT_EQ(SourceState, kStateClosed);
    }
    SourceState = kStateClosed;
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    ExpectOneBox("General failure in response to MSG_CLOSEDS.  DG DAT MSG is out of expected sequence.");
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    // A message the data type does not take is reported under the data type's name with the
    // protocol text, unlike the two refusals by state, which name the message.
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_SET, nullptr), TWRC_FAILURE);
    ExpectOneBox("General failure in response to DAT_IDENTITY.  Bad protocol error.");
}

TEST_F(Frame, OpenKeepsBothIdentitiesAndASecondOpenIsRefused) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_EQ(AppIdentity.Id, kAppId);
    TW_IDENTITY id{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    // The id comes from the structure that Open passed in, so the source must have stored it and
    // not just gone on with its load-time identity.
    EXPECT_EQ(id.Id, 9u);
    EXPECT_STREQ(id.ProductName, "Orvane Lumet");

    EXPECT_EQ(Open(), TWRC_FAILURE);
    ExpectOneBox("General failure in response to MSG_OPENDS.  DG DAT MSG is out of expected sequence.");
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_EQ(AppIdentity.Id, kAppId);
    EXPECT_EQ(Status(), TWCC_SEQERROR);

    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // Clearing the id ends the caller check, so another application can open the source next.
    EXPECT_EQ(AppIdentity.Id, 0u);
    EXPECT_EQ(SourceState, kStateClosed);
}

// Once open, a call whose origin id is not the opener's, or that has no origin at all, fails
// without a box, a change of state or a change of the pending condition.
TEST_F(Frame, CallerCheckAfterOpen) {
    // Before an open every caller passes.
    TW_STATUS status{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status, 77), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);

    // A pending condition survives a refused call from another caller.
    EXPECT_EQ(Call(DG_AUDIO, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_SET, nullptr, 77), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr, 77), TWRC_FAILURE);
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    // This tells a refused caller from a refused message: DAT_STATUS with MSG_SET from the opener
    // would fail too, but with a box.
    ExpectNoBox();
    EXPECT_EQ(SourceState, kStateOpen);
    // This is still the condition of the DG_AUDIO call; the three calls refused after it neither
    // replaced nor cleared it.
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
}

// A failure sets the condition, one status read or a later success clears it, and a further
// failure replaces it.
TEST_F(Frame, ConditionCodeLifecycle) {
    // DG_IMAGE has no DAT_IDENTITY, DG_AUDIO no table: no box for either.
    TW_IDENTITY id{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    ExpectNoBox();
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
    EXPECT_EQ(Status(), TWCC_SUCCESS);

    EXPECT_EQ(Call(DG_AUDIO, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    // These calls fail in a row with no status read between them, so the single read that follows
    // sees the condition of the last one.
    EXPECT_EQ(Call(0x8000, 0x8001, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, 0x7777, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_GET, &id), TWRC_FAILURE);
    ExpectNoBox();
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);

    // A success after a failure clears the pending condition.
    EXPECT_EQ(Call(DG_AUDIO, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(Status(), TWCC_SUCCESS);

    // Here the data type has a handler, which refuses the message itself and shows a report; the
    // triplets above found no handler and stay silent.
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_SET, &id), TWRC_FAILURE);
    ExpectOneBox("General failure in response to DAT_STATUS.  Bad protocol error.");
    EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
}

TEST_F(Frame, ErrorReportTexts) {
    // Code 7 has no text of its own and falls to the unknown text. The prefix is joined as it
    // stands, so the two spaces come from the prefix, and the next case, which has none, runs
    // straight on into "Bad value error."
    ShowConditionError("General failure in response to DAT_IDENTITY.  ", 7);
    ExpectOneBox("General failure in response to DAT_IDENTITY.  Unknown Error value in condition code.");
    ShowConditionError("Unable to create file <<DAT_SETUPFILEXFER>>", TWCC_BADVALUE);
    ExpectOneBox("Unable to create file <<DAT_SETUPFILEXFER>>Bad value error.");

    // An application window that has since gone still lets the report show.
    AppParentWindow = CreateWindowExA(0, "STATIC", "app", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // AppParentWindow now holds the handle of a destroyed window, which is the case under test.
    DestroyWindow(AppParentWindow);
    ShowConditionError("General failure in response to DAT_STATUS.  ", TWCC_BADPROTOCOL);
    // SetUp does not itself reset this global, so the dead handle is cleared before the check and
    // later reports do not use it.
    AppParentWindow = nullptr;
    ExpectOneBox("General failure in response to DAT_STATUS.  Bad protocol error.");
}

// A null data pointer or a null origin must come back as a return code, with no box and no change
// of state. For event routing the answer is TWRC_NOTDSEVENT rather than a failure, so the
// application handles the message itself.
TEST_F(Frame, MissingDataPointersFailWithoutCrashing) {
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(SourceState, kStateClosed);
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    ExpectNoBox();

    // Event routing with no TW_EVENT, or no message in it.
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr), TWRC_NOTDSEVENT);
    // The 0x1234 is a marker: a refused event must leave TWMessage as the application set it.
    TW_EVENT empty{nullptr, 0x1234};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &empty), TWRC_NOTDSEVENT);
    EXPECT_EQ(empty.TWMessage, 0x1234);
}

// MSG_PROCESSEVENT goes with DAT_EVENT only: with another data type its data is not read as a
// TW_EVENT, however short (each structure here ends where the process may not read), and the
// triplet is refused as any message its data type does not take.
TEST_F(Frame, ProcessEventWithAnotherDataTypeReadsNoEvent) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    const struct {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        size_t size;
    } cases[] = {
        {DG_CONTROL, DAT_STATUS, sizeof(TW_STATUS)},
        {DG_CONTROL, DAT_PENDINGXFERS, sizeof(TW_PENDINGXFERS)},
        {DG_CONTROL, DAT_XFERGROUP, sizeof(TW_UINT32)},
        {DG_IMAGE, DAT_GRAYRESPONSE, sizeof(TW_ELEMENT8)},
        {DG_IMAGE, DAT_RGBRESPONSE, sizeof(TW_ELEMENT8)},
        {DG_IMAGE, 0x4444, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.DG << " / " << c.DAT);
        // The block has exactly the size of the data type's own structure, so a read of a longer
        // TW_EVENT from it would fault.
        GuardedBytes data(c.size);
        EXPECT_EQ(Call(c.DG, c.DAT, MSG_PROCESSEVENT, data.data()), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        // Whether a box shows depends on the data type: DAT_STATUS reports a refused message, an
        // unknown one does not. The boxes are therefore dropped without a count, which keeps them
        // out of the next case.
        TakeMessageBoxes();
    }
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

TEST_F(Frame, EventRoutingAndItsLogLines) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);  // the open deletes the log
    EXPECT_EQ(ReadLog(), "");

    MSG message{};
    message.message = WM_NULL;
    TW_EVENT event{&message, 0x1234};
    // A marker condition. Applications pass their messages through here one by one, so an event
    // that is not the source's must not wipe an error still waiting to be read.
    ConditionCode = TWCC_BUMMER;
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, 0x1234);
    EXPECT_EQ(ConditionCode, TWCC_BUMMER);  // not touched on this path
    EXPECT_EQ(ReadLog(), "Process event message at source\r\nProcess event not ds event\r\n");

    // An event for the source's window is taken.
    SourceDialog = CreateWindowExA(0, "STATIC", "source", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(SourceDialog, nullptr);
    message.hwnd = SourceDialog;
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    // A taken event with nothing to announce must say MSG_NULL, so the old 0x1234 has to be
    // overwritten here.
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    EXPECT_EQ(ReadLog(),
              "Process event message at source\r\nProcess event not ds event\r\n"
              "Process event message at source\r\nProcess event Message directed to data source dialog\r\n");

    // MSG_CLOSEDS destroys the source's window.
    HWND dialog = SourceDialog;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(SourceDialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));

    // A new open starts the log afresh.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(ReadLog(), "");
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

// The log over two sessions, written through one handle: every line in the order it was written,
// readable by others as soon as it is written (so a crash of the application loses none), a line
// of another process landing after ours, lines after MSG_CLOSEDS appended, and each MSG_OPENDS
// deleting the log even while the source holds it open.
TEST_F(Frame, LogLinesInOrderAcrossSessions) {
    const std::string eventLines = "Process event message at source\r\nProcess event not ds event\r\n";
    MSG message{};
    TW_EVENT event{&message, 0};
    auto processEvent = [&] { EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT); };
    auto otherProcessWrites = [](const char* line) {
        // FILE_APPEND_DATA puts the line at the current end of the file. The sharing flags must
        // allow writing, because the source still has the log open for writing.
        HANDLE other = CreateFileA("c:\\twsrc.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(other, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
        CloseHandle(other);
    };

    processEvent();  // before any open: the log is written, and stays open
    EXPECT_EQ(ReadLog(), eventLines);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // ReadLog would give "" for an empty log as well, so the attributes are what show that the
    // file is gone.
    EXPECT_EQ(GetFileAttributesA("c:\\twsrc.log"), INVALID_FILE_ATTRIBUTES) << "deleted while it was open";

    processEvent();
    otherProcessWrites("another process\r\n");
    // NotifyXferReady is called directly, so the enabled state it starts from is set by hand.
    SourceState = kStateEnabled;
    NotifyXferReady();
    // Our second line comes after the foreign one: a write at a remembered offset would have
    // overwritten it instead.
    EXPECT_EQ(ReadLog(), eventLines + "another process\r\nfunction  NotifyXferReady\r\n");
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    processEvent();
    EXPECT_EQ(ReadLog(), eventLines + "another process\r\nfunction  NotifyXferReady\r\n" + eventLines);

    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(GetFileAttributesA("c:\\twsrc.log"), INVALID_FILE_ATTRIBUTES);
    processEvent();
    EXPECT_EQ(ReadLog(), eventLines);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

// The call writes its log line and moves the state on by itself, with no triplet involved, whereas
// CloseDSReq does neither.
TEST_F(Frame, NotifyXferReadyLogsAndMovesToTransferReady) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    SourceState = kStateEnabled;
    NotifyXferReady();
    EXPECT_EQ(SourceState, kStateXferReady);
    EXPECT_EQ(ReadLog(), "function  NotifyXferReady\r\n");
    CloseDSReq();  // no log line, no change of state
    EXPECT_EQ(SourceState, kStateXferReady);
    EXPECT_EQ(ReadLog(), "function  NotifyXferReady\r\n");
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

TEST_F(Frame, CompanionWindowAndAtomAcrossOpenCloseOpen) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    HWND first = FindWindowA("VERARIZ_WND", "VERARIZ_WND");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, CompanionWindow);
    EXPECT_FALSE(IsWindowVisible(first));
    RECT rect{};
    GetWindowRect(first, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 0);
    // The ANSI form of the query is used because, for a window of the other character set, Windows
    // may return a handle in place of the procedure's address.
    EXPECT_EQ(GetWindowLongPtrA(first, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(VeRariz));
    EXPECT_EQ(SendMessageA(first, WM_USER + 1000, 0, 0), 0);  // default window procedure

    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // The search is by class alone, so a window left under another title would be found too.
    EXPECT_EQ(FindWindowA("VERARIZ_WND", nullptr), nullptr);
    EXPECT_EQ(CompanionWindow, nullptr);
    EXPECT_NE(GlobalFindAtomA("VERARIZ_WND"), 0);  // the atom outlives the close

    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_NE(FindWindowA("VERARIZ_WND", "VERARIZ_WND"), nullptr);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // With the class gone, one delete removes the atom: each open replaced it.
    ATOM atom = GlobalFindAtomA("VERARIZ_WND");
    ASSERT_NE(atom, 0);
    // Global atoms are counted: each add raises the count and each delete lowers it by one. Had
    // the two opens only added, the count would be at least 2 and the atom would survive this
    // delete.
    GlobalDeleteAtom(atom);
    EXPECT_EQ(GlobalFindAtomA("VERARIZ_WND"), 0) << "the atom is held once";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The recorder must be in place before the first test, since the tests count and compare the
    // reports through TakeMessageBoxes.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
