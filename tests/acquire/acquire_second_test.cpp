// The second edition's second gallery end to end: the built module through Wine's TWAIN Source
// Manager, the camera emulator on COM1 serving a generated card with both galleries; the user
// takes "\SNAPWEL", and its JPEG and raw pictures arrive through the image library.
// Arguments: the module to install, the card folder (a Windows path), the transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/manager_session.h"
#include "acquire_session.h"
#include "cardgen.h"
#include "reference.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using twainapp::AcquireOptions;
using twainapp::AcquireReport;
using twainapp::Session;

std::string Card;
twainapp::XferMode Mode = twainapp::XferMode::Native;
constexpr TW_INT16 kNoResolution = static_cast<TW_INT16>(0xFFFF);
constexpr char kPictureCorrupt[] =
    "Picture process error:  Data corruption has been detected. The file may have been lost.";

// The gallery's eight pictures, as the generator wrote them (sound memos 53, 56, 59 and 62 go with
// the pictures before them).
struct Expected {
    const char* name;
    int number;
    bool raw;
    int components;
};
const Expected kPictures[] = {
    {"AUT_0051.JPG", 51, false, 3}, {"AUT_0052.JPG", 52, false, 1}, {"AUT_0054.JPG", 54, false, 3},
    {"IMG_0055.CRW", 55, true, 3},  {"AUT_0057.JPG", 57, false, 1}, {"AUT_0058.JPG", 58, false, 3},
    {"IMG_0060.CRW", 60, true, 1},  {"AUT_0061.JPG", 61, false, 3},
};

std::string PathOf(const Expected& picture) { return Card + "\\SNAPWEL\\CTG_0001\\" + picture.name; }

// A received image equals what the generator drew (raw) or what the JPEG decodes to, grey as
// equal red, green and blue, with the picture's resolution or none.
void ExpectPicture(const twainapp::ReceivedImage& got, const Expected& picture) {
    reference::Image expected;
    TW_INT16 resolution = kNoResolution;
    if (picture.raw) {
        expected = reference::FromSamples(cardgen::DrawPicture(161, 120, picture.number, picture.components), 161,
                                          120, picture.components);
        if (picture.components == 3) resolution = 300;
    } else {
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(reference::ReadFile(PathOf(picture), &jpeg)) << picture.name;
        ASSERT_TRUE(reference::Decode(jpeg, &expected)) << picture.name;
        resolution = 72;
    }
    EXPECT_EQ(got.width, expected.width) << picture.name;
    EXPECT_EQ(got.height, expected.height) << picture.name;
    EXPECT_TRUE(got.rgb == expected.rgb) << picture.name << " differs from what was received";
    EXPECT_EQ(got.info.XResolution.Whole, resolution) << picture.name;
    EXPECT_EQ(got.info.YResolution.Whole, resolution) << picture.name;
}

class SecondGallery : public ManagerSessionTest {
protected:
    AcquireOptions Options(int pictures, const char* shot) {
        AcquireOptions options;
        options.mode = Mode;
        options.camera = true;
        options.secondGallery = true;
        options.pictures = pictures;
        options.fileTarget = Card + "\\..\\received.bmp";
        options.screenshot = twainapp::ArtefactPath(std::string("acquire_second_") + shot + ".png");
        return options;
    }
};

TEST_F(SecondGallery, RawAndJpegPicturesArriveAsDrawn) {
    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(8, twainapp::XferModeName(Mode)), &report)) << report.error;
    EXPECT_TRUE(report.boxes.empty()) << BoxTexts(report.boxes);
    ASSERT_EQ(report.images.size(), 8u);
    for (int k = 0; k < 8; ++k) ExpectPicture(report.images[k], kPictures[k]);
}

TEST_F(SecondGallery, CorruptRawPictureGivesMessage46AndTheNextStillComes) {
    // The raw colour picture's row length no longer matches its pixels.
    const std::string path = PathOf(kPictures[3]);
    std::vector<uint8_t> raw;
    ASSERT_TRUE(reference::ReadFile(path, &raw));
    raw[14] ^= 0x01;
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(raw.data(), 1, raw.size(), file);
    fclose(file);

    AcquireReport report;
    ASSERT_TRUE(twainapp::RunAcquisition(session, Options(5, "corrupt"), &report)) << report.error;
    ASSERT_EQ(report.boxes.size(), 1u) << BoxTexts(report.boxes);
    EXPECT_EQ(report.boxes[0].text, kPictureCorrupt);
    ASSERT_EQ(report.images.size(), 4u);
    ExpectPicture(report.images[0], kPictures[0]);
    ExpectPicture(report.images[2], kPictures[2]);
    ExpectPicture(report.images[3], kPictures[4]);
}

}  // namespace

int main(int argc, char** argv) {
    if (int rc = manager::StartTests(&argc, argv, "acquire_second_tests", "MODULE CARD native|memory|file [gtest flags]",
                                     3))
        return rc;
    if (!twainapp::ParseXferMode(argv[3], &Mode)) {
        std::fprintf(stderr, "acquire_second_tests: not a transfer: %s\n", argv[3]);
        return 2;
    }
    Card = twainapp::WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
