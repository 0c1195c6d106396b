// The source's messages to the Source Manager in-process. A TWAIN 2 manager (here a recording
// stand-in named TWAINDSM.dll) hands its entry point over with DG_CONTROL / DAT_ENTRYPOINT /
// MSG_SET before MSG_OPENDS: MSG_XFERREADY and MSG_CLOSEDSREQ then reach that DSM_Entry with the
// source's and the application's identities, each followed by a wake-up on the application's
// thread, and the capability containers come from its memory functions. Without it, TWAIN_32.DLL
// as ever, even with TWAINDSM.dll in the process. The Source Manager's identity query for another
// application is answered while one has the source open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame_win32.h"
#include "twain_app.h"

namespace {

// One call as the fake manager's DLL hands it back through FakeDsmCalls. The DLL is built apart
// from this test, so the order and types of the fields must agree on both sides. The identities
// are held by value and can be examined after the call is over.
struct FakeDsmCall {
    TW_IDENTITY origin;
    TW_IDENTITY dest;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TW_MEMREF data;
};
using FakeDsmCallsProc = int (*)(FakeDsmCall*, int);
using FakeDsmMemoryCallsProc = int (*)(int*);

// The two Ids differ, so a message sent with origin and destination swapped would be noticed.
constexpr TW_UINT32 kAppId = 3;
constexpr TW_UINT32 kSourceId = 4;

// Everything but the Id and the name stays zero. Passing another Id gives an application that
// differs in nothing else, which the identity query test uses to play a stranger.
TW_IDENTITY App(TW_UINT32 id = kAppId) {
    TW_IDENTITY app{};
    app.Id = id;
    std::strcpy(app.ProductName, "In-process test");
    return app;
}

// Enters the source directly, with no Source Manager between. The identity is built anew for each
// call, so the source has to recognise its application by what the identity holds, not by its
// address.
TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    TW_IDENTITY app = App();
    return DS_Entry(&app, DG, DAT, MSG, data);
}

// Asks through the triplet an application would use instead of reading the ConditionCode global. A
// failed query would leave the zeroed status, which reads as TWCC_SUCCESS, so the return code is
// checked too.
TW_UINT16 Condition() {
    TW_STATUS status{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
}

// Takes the wake-ups posted to the companion window; how many there were.
int TakeWakeUps() {
    // The messages are removed as they are counted, so a second call reports only what came since.
    // The filter WM_NULL to WM_NULL lets every message through. The null check matters because
    // PeekMessage with a null window would take messages of the whole thread.
    int n = 0;
    MSG message;
    while (CompanionWindow != nullptr && PeekMessageA(&message, CompanionWindow, WM_NULL, WM_NULL, PM_REMOVE)) ++n;
    return n;
}

class Notify : public ::testing::Test {
protected:
    void SetUp() override {
        // The source is linked into the test program, so its globals outlive each test. Windows,
        // state, condition and manager entry are all put back here; an entry left in place would
        // let one test's manager receive another test's messages.
        if (SourceDialog != nullptr) DestroyWindow(SourceDialog);
        SourceDialog = nullptr;
        DestroyCompanionWindow();
        ModuleLoad(GetModuleHandleA(nullptr));
        SourceState = kStateClosed;
        ConditionCode = TWCC_SUCCESS;
        ManagerEntry = TW_ENTRYPOINT{};
        // Loaded for every test, also for those that never hand over the entry point: they show
        // that the DLL's mere presence in the process changes nothing.
        manager = LoadLibraryA(twainapp::WindowsPathOf(LMT_FAKE_TWAINDSM).c_str());
        ASSERT_NE(manager, nullptr) << LMT_FAKE_TWAINDSM;
        takeCalls = Proc<FakeDsmCallsProc>("FakeDsmCalls");
        takeMemoryCalls = Proc<FakeDsmMemoryCallsProc>("FakeDsmMemoryCalls");
        ASSERT_NE(takeCalls, nullptr);
        ASSERT_NE(takeMemoryCalls, nullptr);
        // Only prepared here. A test that wants a TWAIN 2 session passes it with DAT_ENTRYPOINT /
        // MSG_SET before Open.
        entry.Size = sizeof(TW_ENTRYPOINT);
        entry.DSM_Entry = Proc<DSMENTRYPROC>("DSM_Entry");
        entry.DSM_MemAllocate = Proc<DSM_MEMALLOCATE>("FakeDsmMemAllocate");
        entry.DSM_MemFree = Proc<DSM_MEMFREE>("FakeDsmMemFree");
        entry.DSM_MemLock = Proc<DSM_MEMLOCK>("FakeDsmMemLock");
        entry.DSM_MemUnlock = Proc<DSM_MEMUNLOCK>("FakeDsmMemUnlock");
        twainapp::TakeMessageBoxes();
    }
    void TearDown() override {
        // The result is ignored, as the test may have closed the source already or never opened
        // it. Closing comes before FreeLibrary because the source may still hold function pointers
        // into the DLL.
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        // gtest runs TearDown even when SetUp failed, so the DLL may not have been loaded.
        if (manager != nullptr) FreeLibrary(manager);
        // Empty unless the test called UseShippedSettings. The files go first, since
        // RemoveDirectory only removes an empty folder.
        if (!settings.empty()) {
            DeleteFileA((settings + "\\LMT_32.ini").c_str());
            DeleteFileA((settings + "\\LMT_32.src").c_str());
            RemoveDirectoryA(settings.c_str());
        }
    }
    // The shipped settings files, in a scratch folder of the test's own.
    void UseShippedSettings() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // GetTempPath returns a path that ends in a backslash, so the folder name is appended
        // directly.
        settings = std::string(temp) + "lmt_notify_settings";
        // A folder left by an earlier run does no harm: creation then fails unnoticed, and the
        // copies below overwrite what is there.
        CreateDirectoryA(settings.c_str(), nullptr);
        const std::string shipped = twainapp::WindowsPathOf(LMT_SETTINGS_DIR);
        for (const char* name : {"\\LMT_32.ini", "\\LMT_32.src"})
            ASSERT_TRUE(CopyFileA((shipped + name).c_str(), (settings + name).c_str(), FALSE)) << shipped << name;
        // The base path carries no extension, since the .ini and .src files share it. Clearing the
        // buffer first leaves no tail of a longer earlier path.
        std::memset(SourceBasePath, 0, sizeof SourceBasePath);
        std::strcpy(SourceBasePath, (settings + "\\LMT_32").c_str());
    }
    // Looks the export up in the loaded DLL and gives null when the name is missing. The step
    // through void* avoids the compiler's warning about casting between unrelated function pointer
    // types.
    template <typename T>
    T Proc(const char* name) {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(manager, name)));
    }
    // Plays the manager's part in MSG_OPENDS: the source receives a copy of its own identity with
    // the Id assigned to it. That Id must later come back as the origin of its messages and in its
    // answer to MSG_GET.
    TW_UINT16 Open() {
        TW_IDENTITY app = App();
        TW_IDENTITY source = SourceIdentity;
        source.Id = kSourceId;
        return DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    }
    // Enters the enabled state by assignment, without MSG_ENABLEDS, then sends both notifications.
    // The tests that use it expect neither to reach the fake manager.
    void SendBoth() {
        SourceState = kStateEnabled;
        NotifyXferReady();
        EXPECT_EQ(SourceState, kStateXferReady);
        CloseDSReq();
    }
    HMODULE manager = nullptr;
    FakeDsmCallsProc takeCalls = nullptr;
    FakeDsmMemoryCallsProc takeMemoryCalls = nullptr;
    TW_ENTRYPOINT entry{};
    std::string settings;
};

TEST_F(Notify, TheEntryPointHandedOverCarriesBothMessagesAndWakesTheApplication) {
    ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // Drops whatever the opening posted, so that each notification below can be held to exactly
    // one wake-up.
    TakeWakeUps();
    NotifyXferReady();
    EXPECT_EQ(TakeWakeUps(), 1) << "the application's thread has a message to come back with";
    CloseDSReq();
    EXPECT_EQ(TakeWakeUps(), 1);
    // Room for more calls than the two expected, so that a surplus one shows in the returned
    // count.
    FakeDsmCall calls[4]{};
    ASSERT_EQ(takeCalls(calls, 4), 2);
    const TW_UINT16 messages[] = {MSG_XFERREADY, MSG_CLOSEDSREQ};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].origin.Id, kSourceId) << "the source is the origin";
        EXPECT_STREQ(calls[i].origin.ProductName, "Orvane Lumet");
        EXPECT_EQ(calls[i].origin.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
        EXPECT_EQ(calls[i].dest.Id, kAppId) << "the application is the destination";
        EXPECT_STREQ(calls[i].dest.ProductName, "In-process test");
        EXPECT_EQ(calls[i].DG, DG_CONTROL);
        // These notifications carry no data: DAT_NULL goes with a null pointer, and MSG alone
        // tells them apart.
        EXPECT_EQ(calls[i].DAT, DAT_NULL);
        EXPECT_EQ(calls[i].MSG, messages[i]);
        EXPECT_EQ(calls[i].data, nullptr);
    }
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
}

TEST_F(Notify, CapabilityContainersComeFromTheManagersMemoryFunctions) {
    UseShippedSettings();
    // The round without the entry point comes second on purpose: it also shows that closing the
    // first session made the source let go of the manager's memory functions.
    for (bool handedOver : {true, false}) {
        if (handedOver) {
            ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
        }
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
        ASSERT_NE(cap.hContainer, nullptr);
        int locks = 0;
        // The second round can only see 0 after the first round's 1 because taking the counts
        // starts them again from zero.
        EXPECT_EQ(takeMemoryCalls(&locks), handedOver ? 1 : 0) << handedOver;
        EXPECT_EQ(locks, handedOver ? 1 : 0);
        // Either way a global memory block, which a 1.x application frees as ever.
        auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
        GlobalUnlock(cap.hContainer);
        // The container belongs to the caller once the source has returned it, so the test frees
        // it.
        GlobalFree(cap.hContainer);
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

TEST_F(Notify, WithoutTheEntryPointNothingReachesTheWorkingGroupsManagerInTheProcess) {
    // TWAINDSM.dll is loaded, but it never handed its entry point over: a 1.x manager's session.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    TakeWakeUps();
    SendBoth();  // through TWAIN_32.DLL, which does not know this source
    FakeDsmCall calls[4]{};
    // The fake is loaded and would record a call, so zero means the source does not go looking for
    // TWAINDSM.dll by itself.
    EXPECT_EQ(takeCalls(calls, 4), 0);
    EXPECT_EQ(TakeWakeUps(), 0) << "a 1.x manager's session posts nothing of its own";
}

TEST_F(Notify, TheEntryPointLastsOneSession) {
    ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // The close ends the entry point's life. The next Open follows with no new MSG_SET, so the
    // messages of SendBoth must not go to the first session's manager.
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    SendBoth();
    FakeDsmCall calls[4]{};
    EXPECT_EQ(takeCalls(calls, 4), 0) << "the second session's manager gave none";
}

TEST_F(Notify, EntryPointRefusalsAreQuiet) {
    struct Case {
        const char* what;
        TW_UINT16 MSG;
        bool withData;
        TW_UINT32 size;
        bool withEntry;
        TW_UINT16 condition;
    };
    // Each row spoils one thing and leaves the rest valid, so the condition can be traced to it.
    // "short" is one byte under the full size: 23 in a 32-bit build, 43 in a 64-bit one.
    const Case cases[] = {
        {"no data", MSG_SET, false, sizeof(TW_ENTRYPOINT), true, TWCC_BADVALUE},
        {"short", MSG_SET, true, sizeof(TW_ENTRYPOINT) - 1, true, TWCC_BADVALUE},
        {"size 0", MSG_SET, true, 0, true, TWCC_BADVALUE},
        {"no DSM_Entry", MSG_SET, true, sizeof(TW_ENTRYPOINT), false, TWCC_BADVALUE},
        {"MSG_GET", MSG_GET, true, sizeof(TW_ENTRYPOINT), true, TWCC_BADPROTOCOL},
    };
    for (const Case& c : cases) {
        // A copy, so that entry is still whole for the attempt after Open, where only the order of
        // the calls is wrong.
        TW_ENTRYPOINT given = entry;
        given.Size = c.size;
        if (!c.withEntry) given.DSM_Entry = nullptr;
        EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, c.MSG, c.withData ? &given : nullptr), TWRC_FAILURE) << c.what;
        EXPECT_EQ(Condition(), c.condition) << c.what;
    }
    // Only before MSG_OPENDS.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
    // Looks at the effect instead of the stored entry: had a refused one been kept, its DSM_Entry
    // would now record the messages.
    SendBoth();
    FakeDsmCall calls[4]{};
    EXPECT_EQ(takeCalls(calls, 4), 0) << "no refused entry point was kept";
}

TEST_F(Notify, TripletsOnlyTwain2DefinesAreRefusedWithoutABox) {
    UseShippedSettings();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    struct Case {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        TW_UINT16 MSG;
    };
    const Case cases[] = {
        {DG_CONTROL, DAT_CAPABILITY, MSG_GETHELP},      {DG_CONTROL, DAT_CAPABILITY, MSG_GETLABEL},
        {DG_CONTROL, DAT_CAPABILITY, MSG_GETLABELENUM}, {DG_CONTROL, DAT_CAPABILITY, MSG_SETCONSTRAINT},
        {DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK}, {DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK},
        {DG_CONTROL, DAT_METRICS, MSG_GET},             {DG_CONTROL, DAT_TWAINDIRECT, MSG_SET},
        {DG_CONTROL, DAT_ENTRYPOINT, MSG_GET},          {DG_IMAGE, DAT_IMAGEMEMFILEXFER, MSG_GET},
        {DG_IMAGE, DAT_FILTER, MSG_GET},
    };
    for (const Case& c : cases) {
        // Zeroed memory that stands in for whichever structure the triplet takes. Its start is
        // filled in as a TW_CAPABILITY with a known capability, so the DAT_CAPABILITY rows are
        // refused for their message and not for the capability.
        alignas(8) unsigned char data[512] = {};
        TW_CAPABILITY* cap = reinterpret_cast<TW_CAPABILITY*>(data);
        cap->Cap = CAP_XFERCOUNT;
        EXPECT_EQ(Call(c.DG, c.DAT, c.MSG, data), TWRC_FAILURE) << c.DAT << " " << c.MSG;
        EXPECT_EQ(Condition(), TWCC_BADPROTOCOL) << c.DAT << " " << c.MSG;
    }
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
    // Eleven refusals in a row must not have moved the session out of its open state.
    EXPECT_EQ(SourceState, kStateOpen);

    // What 1.x defines keeps its report.
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETFIRST, &cap), TWRC_FAILURE);
    auto boxes = twainapp::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "General failure in response to DAT_CAPS.  Bad protocol error.");
}

TEST_F(Notify, IdentityQueryForAnotherApplicationIsAnsweredAndLeavesThePendingCondition) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    TW_IDENTITY app = App();
    EXPECT_EQ(DS_Entry(&app, DG_AUDIO, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);  // TWCC_BADPROTOCOL

    // The Source Manager lists the sources for another application: with no origin, or with that
    // application's identity.
    TW_IDENTITY other = App(kAppId + 1);
    // The cast gives both list elements the same type, without which the loop's list could not be
    // deduced. The second origin differs from the opening application in its Id alone.
    for (TW_IDENTITY* origin : {static_cast<TW_IDENTITY*>(nullptr), &other}) {
        TW_IDENTITY id{};
        ASSERT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
        EXPECT_EQ(id.Id, kSourceId);
        EXPECT_STREQ(id.ProductName, "Orvane Lumet");
        EXPECT_STREQ(id.Manufacturer, "BREVIK CORPORATION");
        // The exception is for the query, not for a missing buffer: null data fails even here.
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
        // Anything else from such a caller is still refused.
        TW_STATUS status{};
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
        EXPECT_EQ(DS_Entry(origin, DG_IMAGE, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    }
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());
    // The condition still comes from the DG_AUDIO call at the top. Neither the answered queries
    // nor the refused calls in between used it up, so the application that owns the session can
    // still read it.
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

}  // namespace
