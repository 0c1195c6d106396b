// Gallery loading and thumbnails from the camera: the real camera link natively against the
// emulator serving a generated card.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "port.h"
#include "link.h"
#include "commands.h"
#include "connection.h"
#include "files.h"
#include "cardgen.h"
#include "emulator_harness.h"
#include "load.h"
#include "test_files.h"
#include "image_library.h"
#include "thumbnail.h"

namespace {

// The first text opens the caption and the second follows it for a camera source, giving "Lumet -
// Camera".
constexpr GalleryTexts kTexts{"Lumet", "Camera", "Samples"};

// Gives each test an emulator, zeroed records and a prepared protocol, but no connection yet: the
// test first writes its card into emulator.card and then calls Connect. StorageMode is a global
// that makes loading read from the camera, so TearDown sets it back to 0.
class CameraGallery : public ::testing::Test {
protected:
    EmulatorRun emulator;
    std::unique_ptr<PictureRecord[]> records{new PictureRecord[kMaxPictures]()};
    GalleryView view{};

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        emulator.card = MakeTempFolder(std::string("gallery.") + info->name());
        ProtocolSetup();
        AllocateProtocolBuffers();
        StorageMode = 1;
        StallTimeout = kDefaultStallTimeout;
    }
    void TearDown() override {
        // PictureCount is still 0 if the test ended before loading, and then there is nothing to
        // release. The camera is disconnected while the protocol is still set up and the emulator
        // still runs to answer.
        ReleasePictureRecords(records.get(), view.PictureCount);
        DisconnectCamera();
        ProtocolTeardown();
        emulator.Stop();
        StorageMode = 0;
    }
    // Starts the emulator on the card, opens the link and asks for the storage root. CatalogRoot
    // then holds that root without its last character, A: for A:\, which is the form loading
    // appends the gallery folder to.
    void Connect(const char* model) {
        ASSERT_TRUE(emulator.Start({"--no-pace", "--model", model}));
        ASSERT_EQ(ConnectCamera(1), 0);
        char root[kCatalogRootSize] = {};
        ASSERT_EQ(QueryStorageRoot(root), 0);
        CameraCatalogRoot(root, CatalogRoot);
    }
    size_t Count(const std::string& text) const { return emulator.LinesWith(text).size(); }
};

TEST_F(CameraGallery, SecondGalleryFromTheCardWithSoundMemosAndCatalogTimes) {
    ASSERT_TRUE(cardgen::WriteSecondGallery(emulator.card, 12, 1, "Snapwell S2", true));
    Connect("0x1000100");
    LoadGalleryRecords(records.get(), kSourceFlagsSecond, kTexts, &view);
    EXPECT_STREQ(CatalogRoot, "A:\\SNAPWEL\\");
    EXPECT_STREQ(view.CaptionText, "Lumet - Camera");
    EXPECT_EQ(view.SourcePairFocus, 0u);
    // Of the 12 numbers every third is a sound memo, which leaves 8 pictures and 4 memos.
    ASSERT_EQ(view.PictureCount, 8);
    EXPECT_STREQ(records[0].pictureName, "AUT_0051.JPG");
    EXPECT_STREQ(records[0].folder, "A:\\SNAPWEL\\CTG_0001\\");
    EXPECT_STREQ(records[0].dateTime, "26/12/19 10:14:07");
    EXPECT_STREQ(records[1].pictureName, "AUT_0052.JPG");
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    ASSERT_EQ(+records[1].soundCount, 1);
    EXPECT_STREQ(SoundMemoName(records[1], 0), "AUT_0053.WAV");
    EXPECT_STREQ(records[3].pictureName, "IMG_0055.CRW");
    EXPECT_STREQ(records[3].thumbnailName, "THM_0055.TIF");
    // The gallery folder and the catalog folder are listed once each, and only the catalog file is opened.
    EXPECT_EQ(Count("ListOpen"), 2u);
    EXPECT_EQ(Count("FileOpen"), 1u);

    // A thumbnail read over the link: a TIFF, four buffers.
    const std::string dir = testfiles::TempDir();
    const std::string tmp = testfiles::Existing(dir, "TMP");
    uint8_t table[1874] = {};
    const ThumbnailSetup setup{MakeThumbnailHeader(false, false), MakeThumbnailHeader(true, false), false, table,
                               true, tmp.c_str(), tmp.c_str(), ReadThumbnailModel};
    ASSERT_TRUE(BuildThumbnail(&records[0], setup));
    int nonzero = 0;
    for (int i = 0; i < 14400; ++i) nonzero += records[0].thumbnails[0][i] != 0;
    // A buffer of zeros would count 0, so this shows that picture data arrived.
    EXPECT_GT(nonzero, 1000);
}

TEST_F(CameraGallery, FirstGalleryFromTheCardTakesListingTimesAndTheModelName) {
    ASSERT_TRUE(cardgen::WriteFirstGallery(emulator.card, 10, 1, "Lumet 1"));
    Connect("0x2000100");
    LoadGalleryRecords(records.get(), 0, kTexts, &view);
    EXPECT_STREQ(CatalogRoot, "A:\\RI97\\");
    ASSERT_EQ(view.PictureCount, 10);
    EXPECT_EQ(view.TopRow, 1);
    EXPECT_EQ(view.CurrentPicture, 3);
    struct stat st{};
    // The file's own time on the host is the expected value: the listing carries it as seconds
    // since 1970, and with no file opened it can have no other source.
    ASSERT_EQ(stat((emulator.card + "/RI97/CTG_0001/AUT_0051.JPG").c_str(), &st), 0);
    EXPECT_EQ(+records[0].timeKeyHigh, 0u);
    EXPECT_EQ(+records[0].timeKeyLow, static_cast<uint32_t>(st.st_mtime));
    EXPECT_NE(records[0].dateTime[0], 0);
    EXPECT_EQ(Count("FileOpen"), 0u);

    const std::string dir = testfiles::TempDir();
    const std::string tmp = testfiles::Existing(dir, "TMP");
    uint8_t table[1874] = {};
    // The last member is left out here and takes its default, where the other test passes
    // ReadThumbnailModel.
    const ThumbnailSetup setup{MakeThumbnailHeader(false, false), MakeThumbnailHeader(true, false), false, table,
                               false, tmp.c_str(), nullptr};
    ASSERT_TRUE(BuildThumbnail(&records[2], setup));
    EXPECT_STREQ(records[2].modelName, "Lumet 1");
}

}  // namespace
