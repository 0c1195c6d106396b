// The main window's gallery load and thumbnail loading in-process under Wine: the window is
// enabled through DS_Entry, then LoadGallery and LoadThumbnail run as its request flow calls them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cardgen.h"
#include "frame_win32.h"
#include "../../ui/gallery_load_win32.h"
#include "test_files.h"
#include "../support/window_fixture.h"
#include "../../ui/thumbnail_win32.h"
#include "twain_app.h"
#include "window_tools.h"
#include "ui_win32.h"
#include "../support/inprocess_helpers.h"

namespace {

using twainapp::TakeMessageBoxes;

// Whether the capture shows skin bitmap `id` at x, y.
bool ShowsSkin(const twainapp::Capture& capture, UINT id, int x, int y) {
    // Type 2 is RT_BITMAP. Such a resource starts at the BITMAPINFOHEADER, without the file header
    // of a .bmp, which is why the pointer can be read as one directly. Resource memory stays with
    // the module, so nothing is freed.
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    if (found == nullptr) return false;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)));
    for (int j = 0; j < header->biHeight; ++j)
        for (int i = 0; i < header->biWidth; ++i)
            if (capture.At(x + i, y + j) != SkinPixel(id, i, j)) return false;
    return true;
}

// The progress segments the status line shows.
int ProgressShown(HWND window) {
    // A failed capture gives -1, which cannot be mistaken for an empty bar. Segments are counted
    // from the left up to the first one that does not match, so a gap ends the count.
    twainapp::Capture capture;
    if (!twainapp::CaptureClient(window, &capture)) return -1;
    int segments = 0;
    while (segments < kProgressSteps && ShowsSkin(capture, kBitmapProgressSegment, ProgressSegmentX(segments),
                                                  kProgressSegmentY))
        ++segments;
    return segments;
}

class GalleryWindow : public SourceWindowTest {
protected:
    void SetUp() override {
        OpenAndEnable("LmtGalleryTestApp", TRUE);
        // A fatal assertion inside OpenAndEnable returns from that helper alone, so SetUp has to
        // check for it before going on.
        if (HasFatalFailure()) return;
        Pump(100);
        // Boxes recorded while the window opened are discarded here, because the tests count the
        // boxes of their own calls.
        TakeMessageBoxes();
        StorageMode = 0;
    }

    void TearDown() override {
        // A test may stop early or fail with a request still set; the request goes back to idle
        // before the window is closed.
        ModuleUi.PendingRequest = kRequestIdle;
        DisableAndClose();
        DestroyApp();
    }

    // LoadGallery takes its source from CatalogRoot, so this comes before it. A path longer than
    // the array is cut, and the "%s" keeps percent signs in a path literal.
    void Root(const std::string& path) { snprintf(CatalogRoot, sizeof CatalogRoot, "%s", path.c_str()); }
};

TEST_F(GalleryWindow, EmptySourceShowsString34UnderThePlainCaption) {
    const std::string dir = Backslashed(testfiles::TempDir());
    CreateDirectoryA((dir + "\\RI97").c_str(), nullptr);
    Root(dir + "\\RI97");
    LoadGallery();
    const auto boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lumet");
    EXPECT_EQ(boxes[0].text, "The are no pictures in selected image source.");
    EXPECT_EQ(Dialog->PictureCount, 0);
    EXPECT_STREQ(ModuleUi.CaptionText, "Lumet");
    EXPECT_FALSE(SourceBusy);
}

TEST_F(GalleryWindow, DiskGalleryOpensItsViewAndLoadsAPageOfThumbnails) {
    const std::string dir = Backslashed(testfiles::TempDir());
    ASSERT_TRUE(cardgen::WriteFirstGallery(dir, 10, 1, "Lumet 1000"));
    // A broken thumbnail: its cell stays empty and nothing is said.
    testfiles::Write(dir + "\\RI97\\CTG_0001\\THM_0060.JPG", {0xFF, 0xD8, 0x00});
    Root(dir + "\\RI97");
    LoadGallery();
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EXPECT_STREQ(Dialog->StatusText, "Checking available settings...");
    ASSERT_EQ(Dialog->PictureCount, 10);
    // The expected view is the gallery's end: ten pictures in rows of three make four rows, and a
    // page of three rows then starts at row 1, whose first picture is index 3.
    EXPECT_EQ(Dialog->TopRow, 1);
    EXPECT_EQ(Dialog->LastTopRow, 1);
    EXPECT_EQ(Dialog->CurrentPicture, 3);
    // The selection is a half-open range, so 3 to 4 means picture 3 alone.
    EXPECT_EQ(Dialog->SelFirst, 3);
    EXPECT_EQ(Dialog->SelEnd, 4);
    EXPECT_EQ(Dialog->FocusedButton, 19);
    EXPECT_EQ(Dialog->SourcePairFocus, 1u);
    EXPECT_EQ(+Dialog->Pictures[3].selected, 1);
    // The caption gains the first two characters of the source path, such as "Z:" for a folder on
    // drive Z.
    EXPECT_EQ(std::string(ModuleUi.CaptionText), "Lumet - " + dir.substr(0, 2));

    // The page covers indices 3 to 11, but with ten pictures the loop ends after index 9.
    for (int16_t index = 3; index < 12 && index < Dialog->PictureCount; ++index) {
        LoadThumbnail(index);
        const PictureRecord& record = Dialog->Pictures[index];
        EXPECT_EQ(+record.thumbnailLoaded, 1);
        EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);
        EXPECT_EQ(ModuleUi.PollState, kPollIdle);
        EXPECT_STREQ(Dialog->StatusText, "Loading gallery...");
        int nonzero = 0;
        for (uint32_t i = 0; i < Dialog->LandscapeHeader.biSizeImage; ++i) nonzero += record.thumbnails[0][i] != 0;
        // AUT_0060 is the picture whose thumbnail file was overwritten above. It still counts as
        // loaded, with zeroed pixels and no model name.
        if (strcmp(record.pictureName, "AUT_0060.JPG") == 0) {
            EXPECT_EQ(nonzero, 0);
            EXPECT_STREQ(record.modelName, "");
        } else {
            EXPECT_GT(nonzero, 1000) << record.pictureName;
            EXPECT_STREQ(record.modelName, "Lumet 1000");
        }
    }
    EXPECT_TRUE(TakeMessageBoxes().empty());
    // An index outside the gallery is ignored.
    LoadThumbnail(10);
    LoadThumbnail(-1);
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestIdle);

    // A thumbnail drawn while acquiring leaves the acquisition's request in place.
    ModuleUi.PendingRequest = kRequestAcquire;
    // The loop began at index 3, so picture 0 has not been loaded by this test yet.
    LoadThumbnail(0);
    EXPECT_EQ(ModuleUi.PendingRequest, kRequestAcquire);
    ModuleUi.PendingRequest = kRequestIdle;
}

TEST_F(GalleryWindow, APageOfNineThumbnailsFillsTheProgressBarFromZeroToTwentyOne) {
    const std::string dir = Backslashed(testfiles::TempDir());
    ASSERT_TRUE(cardgen::WriteFirstGallery(dir, 12, 1, "Lumet 1000"));
    Root(dir + "\\RI97");
    LoadGallery();
    ASSERT_EQ(Dialog->PictureCount, 12);
    ASSERT_EQ(Dialog->TopRow, 1);
    Pump(200);
    // Each value is the position on the page times 21/8, rounded down: the fourth thumbnail has
    // position 3, and 63/8 gives 7.
    const int expected[] = {0, 2, 5, 7, 10, 13, 15, 18, 21};
    for (int16_t index = 3; index < 12; ++index) {
        LoadThumbnail(index);
        // The window needs its messages handled to repaint before the capture reads its pixels.
        Pump(30);
        EXPECT_EQ(ProgressShown(SourceDialog), expected[index - 3]) << index;
    }
    twainapp::Capture capture;
    ASSERT_TRUE(twainapp::CaptureClient(SourceDialog, &capture));
    twainapp::WritePng(twainapp::ArtefactPath("gallery_thumbnails_progress.png"), capture);
    EXPECT_TRUE(TakeMessageBoxes().empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Installed before the first test runs, since the fixture and the tests collect boxes through
    // TakeMessageBoxes.
    twainapp::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
