// The source's messages to the Source Manager in-process: with the Working Group's Source Manager
// (here a recording stand-in named TWAINDSM.dll) in the process, MSG_XFERREADY and MSG_CLOSEDSREQ
// reach its DSM_Entry with the source's and the application's identities; the Source Manager's
// identity query for another application is answered while one has the source open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame_win32.h"
#include "twain_app.h"

namespace {

struct FakeDsmCall {
    TW_IDENTITY origin;
    TW_IDENTITY dest;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TW_MEMREF data;
};
using FakeDsmCallsProc = int (*)(FakeDsmCall*, int);

constexpr TW_UINT32 kAppId = 3;
constexpr TW_UINT32 kSourceId = 4;

class Notify : public ::testing::Test {
protected:
    void SetUp() override {
        if (SourceDialog != nullptr) DestroyWindow(SourceDialog);
        SourceDialog = nullptr;
        DestroyCompanionWindow();
        ModuleLoad(GetModuleHandleA(nullptr));
        SourceState = kStateClosed;
        ConditionCode = TWCC_SUCCESS;
        TW_IDENTITY app{};
        app.Id = kAppId;
        std::strcpy(app.ProductName, "In-process test");
        TW_IDENTITY source = SourceIdentity;
        source.Id = kSourceId;
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
        twainapp::TakeMessageBoxes();
    }
    void TearDown() override {
        TW_IDENTITY app{};
        app.Id = kAppId;
        DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        if (manager != nullptr) FreeLibrary(manager);
    }
    bool LoadManager() {
        manager = LoadLibraryA(twainapp::WindowsPathOf(LMT_FAKE_TWAINDSM).c_str());
        takeCalls = manager != nullptr ? reinterpret_cast<FakeDsmCallsProc>(
                                             reinterpret_cast<void*>(GetProcAddress(manager, "FakeDsmCalls")))
                                       : nullptr;
        return takeCalls != nullptr;
    }
    HMODULE manager = nullptr;
    FakeDsmCallsProc takeCalls = nullptr;
};

TEST_F(Notify, BothMessagesReachTheWorkingGroupsSourceManagerWhenItIsLoaded) {
    ASSERT_TRUE(LoadManager()) << LMT_FAKE_TWAINDSM;
    SourceState = kStateEnabled;
    NotifyXferReady();
    EXPECT_EQ(SourceState, kStateXferReady);
    CloseDSReq();
    FakeDsmCall calls[4]{};
    ASSERT_EQ(takeCalls(calls, 4), 2);
    const TW_UINT16 messages[] = {MSG_XFERREADY, MSG_CLOSEDSREQ};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].origin.Id, kSourceId) << "the source is the origin";
        EXPECT_STREQ(calls[i].origin.ProductName, "Orvane Lumet");
        EXPECT_EQ(calls[i].dest.Id, kAppId) << "the application is the destination";
        EXPECT_STREQ(calls[i].dest.ProductName, "In-process test");
        EXPECT_EQ(calls[i].DG, DG_CONTROL);
        EXPECT_EQ(calls[i].DAT, DAT_NULL);
        EXPECT_EQ(calls[i].MSG, messages[i]);
        EXPECT_EQ(calls[i].data, nullptr);
    }
    // The source holds no reference of its own: once the application lets go, the library goes.
    FreeLibrary(manager);
    manager = nullptr;
    EXPECT_EQ(GetModuleHandleA("TWAINDSM.DLL"), nullptr);
}

TEST_F(Notify, WithoutTheWorkingGroupsSourceManagerNothingReachesIt) {
    ASSERT_TRUE(LoadManager());
    FreeLibrary(manager);
    manager = nullptr;
    SourceState = kStateEnabled;
    NotifyXferReady();  // through TWAIN_32.DLL, which does not know this source
    CloseDSReq();
    EXPECT_EQ(SourceState, kStateXferReady);
    ASSERT_TRUE(LoadManager());
    FakeDsmCall calls[4]{};
    EXPECT_EQ(takeCalls(calls, 4), 0);
}

TEST_F(Notify, IdentityQueryForAnotherApplicationIsAnsweredAndLeavesThePendingCondition) {
    TW_IDENTITY app{};
    app.Id = kAppId;
    EXPECT_EQ(DS_Entry(&app, DG_AUDIO, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);  // TWCC_BADPROTOCOL

    // The Source Manager lists the sources for another application: with no origin, or with that
    // application's identity.
    TW_IDENTITY other{};
    other.Id = kAppId + 1;
    for (TW_IDENTITY* origin : {static_cast<TW_IDENTITY*>(nullptr), &other}) {
        TW_IDENTITY id{};
        ASSERT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
        EXPECT_EQ(id.Id, kSourceId);
        EXPECT_STREQ(id.ProductName, "Orvane Lumet");
        EXPECT_STREQ(id.Manufacturer, "BREVIK CORPORATION");
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
        // Anything else from such a caller is still refused.
        TW_STATUS status{};
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
        EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
        EXPECT_EQ(DS_Entry(origin, DG_IMAGE, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    }
    TW_STATUS status{};
    EXPECT_EQ(SourceState, kStateOpen);
    EXPECT_TRUE(twainapp::TakeMessageBoxes().empty());

    ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_BADPROTOCOL);
}

}  // namespace
