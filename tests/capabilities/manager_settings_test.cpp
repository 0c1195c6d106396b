// The installed module with its shipped settings files, through Wine's TWAIN Source
// Manager (or, with --manager, the one named): the negotiation an imaging application does
// before it enables a source.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "twain_app.h"

namespace {

// main fills both from the command line before RUN_ALL_TESTS; the fixture opens the source by
// productName.
std::string modulePath;
std::string productName;

using twainapp::Session;
using twainapp::TakeMessageBoxes;

// Copies the container out and frees it, since the application owns a container the source
// returns. The handle must be valid on entry and is cleared afterwards. GlobalSize may exceed the
// size of the fields, so readers go by the counts inside, not by the vector's size.
std::vector<uint8_t> Take(TW_CAPABILITY& cap) {
    auto* at = static_cast<uint8_t*>(GlobalLock(cap.hContainer));
    std::vector<uint8_t> bytes(at, at + GlobalSize(cap.hContainer));
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    cap.hContainer = nullptr;
    return bytes;
}

// at() throws on a container that is too short, which gtest reports as a failed test instead of a
// read past the end.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }

class ManagerSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.OpenManager());
        ASSERT_EQ(session.OpenSource(productName), TWRC_SUCCESS);
        // Takes away boxes shown while the source opened, so the empty check that ends the test
        // concerns the negotiation alone.
        TakeMessageBoxes();
    }
    // gtest runs this even after a failed assertion in SetUp, so CloseSource can be called with no
    // source open.
    void TearDown() override { session.CloseSource(); }
    Session session;
};

TEST_F(ManagerSettings, ApplicationNegotiatesWithTheInstalledSettings) {
    TW_CAPABILITY cap{CAP_SUPPORTEDCAPS, 0, nullptr};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_ARRAY);
    auto caps = Take(cap);
    std::set<uint16_t> listed;
    // The count is at 2 and the 16-bit capability numbers start at 6.
    for (uint32_t i = 0; i < U32(caps, 2); ++i) listed.insert(U16(caps, 6 + 2 * i));
    EXPECT_TRUE(listed.count(ICAP_XFERMECH));
    EXPECT_TRUE(listed.count(ICAP_PIXELTYPE));

    TW_CAPABILITY ui{CAP_UICONTROLLABLE, 0, nullptr};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &ui), TWRC_SUCCESS);
    EXPECT_EQ(U32(Take(ui), 2), 0u) << "the source always shows its window";

    // The application asks for memory transfers, then puts the mechanism back.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    one->ItemType = TWTY_UINT16;
    one->Item = TWSX_MEMORY;
    GlobalUnlock(block);
    TW_CAPABILITY mech{ICAP_XFERMECH, TWON_ONEVALUE, block};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &mech), TWRC_SUCCESS);
    // The application allocated this block, so it frees it itself once MSG_SET has returned.
    GlobalFree(block);
    TW_CAPABILITY current{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &current), TWRC_SUCCESS);
    EXPECT_EQ(U32(Take(current), 2), TWSX_MEMORY);
    TW_CAPABILITY reset{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_SUCCESS);
    EXPECT_EQ(U32(Take(reset), 2), TWSX_NATIVE);

    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    // The bound is 480000 bytes. Two million pixels of three bytes are about 6 MB, or some 13
    // calls.
    EXPECT_GE(setup.Preferred, 1600u * 3 * 100) << "a 2-megapixel picture in a few calls";

    TW_CAPABILITY unknown{0x1234, 0, nullptr};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
    // Asked straight after the failed call, because the condition code belongs to the latest
    // operation.
    EXPECT_EQ(session.SourceCondition(), TWCC_BADCAP);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Order matters: gtest's flags go first, then --manager, which leaves MODULE and PRODUCTNAME
    // as argv[1] and argv[2].
    if (!twainapp::TakeManagerOption(&argc, argv)) return twainapp::kSkipExitCode;
    if (argc < 3) {
        std::fprintf(stderr, "usage: manager_settings_tests [--manager FILE] MODULE PRODUCTNAME [gtest flags]\n");
        return 2;
    }
    modulePath = argv[1];
    productName = argv[2];
    if (!twainapp::InstallSource(modulePath)) {
        std::fprintf(stderr, "manager_settings_tests: cannot install %s\n", modulePath.c_str());
        return 2;
    }
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
