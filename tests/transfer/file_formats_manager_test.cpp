// JPEG and TIFF file transfers end to end: the built module through Wine's Source Manager, the
// camera emulator on COM1 serving a generated card; the test application acquires turned and
// unturned pictures by file transfer and keeps each file. What is checked here: the image
// information and the files that must be the card's bytes; for the rest it writes the pixels each
// file must hold and a list of checks, which file_formats_check.py runs with the Debian tools.
// Arguments: the module to install, the card folder, the output folder (Windows paths),
// "first" or "second" (the gallery).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../acquire/reference.h"
#include "../support/manager_session.h"
#include "acquire_session.h"
#include "cardgen.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using twainapp::AcquireOptions;
using twainapp::AcquireReport;

std::string Card;
std::string Out;
bool Second = false;
FILE* Checks = nullptr;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The pixels a file must hold, as a binary PPM named `name` in the output folder.
void WriteExpected(const std::string& name, const reference::Image& image) {
    const std::string head = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), image.rgb.begin(), image.rgb.end());
    ASSERT_TRUE(WriteFile(Out + "\\" + name, bytes)) << name;
}

// One picture of the card: its path below the card and what the BMP route makes of it, turned.
struct Picture {
    std::string cardName;  // below the card, with forward slashes
    int rotation;
    bool raw;
    int number;
    int components;
};

reference::Image Turned(const Picture& picture) {
    reference::Image image;
    if (picture.raw) {
        image = reference::FromSamples(cardgen::DrawPicture(161, 120, picture.number, picture.components), 161, 120,
                                       picture.components);
    } else {
        std::vector<uint8_t> jpeg;
        EXPECT_TRUE(reference::ReadFile(Card + "\\" + picture.cardName, &jpeg)) << picture.cardName;
        EXPECT_TRUE(reference::Decode(jpeg, &image)) << picture.cardName;
    }
    return reference::Rotate(image, picture.rotation);
}

std::string Windows(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

class FileFormats : public ManagerSessionTest {
protected:
    // Acquires `pictures` by file transfer in `format`, picture k into "<stem>_k.<ext>".
    void Acquire(TW_UINT16 format, const std::vector<Picture>& pictures, const std::string& stem,
                 AcquireReport* report, std::vector<std::string>* names) {
        AcquireOptions options;
        options.mode = twainapp::XferMode::File;
        options.fileFormat = format;
        options.camera = true;
        options.secondGallery = Second;
        options.pictures = static_cast<int>(pictures.size());
        options.goOnAfterFailure = true;
        for (const Picture& p : pictures) {
            options.rotations.push_back(p.rotation);
            names->push_back(stem + "_" + std::to_string(names->size() + 1) + "." +
                             twainapp::FileFormatExtension(format));
            options.fileTargets.push_back(Out + "\\" + names->back());
        }
        const bool ran = twainapp::RunAcquisition(session, options, report);
        session.DisableSource(TRUE);
        session.CloseSource();
        twainapp::PumpSource(session, 100);
        ASSERT_TRUE(ran) << report->error;
        EXPECT_TRUE(report->boxes.empty()) << BoxTexts(report->boxes);
        ASSERT_EQ(report->images.size(), pictures.size());
    }
};

// A JPEG file: the card's bytes unturned, else what jpegtran -perfect makes of them where the size
// allows, else close to the BMP route's turned picture; a raw picture encoded close to it.
void CheckJpeg(const twainapp::ReceivedImage& got, const Picture& picture, const std::string& name,
               bool perfect) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(got.error.empty()) << got.error;
    EXPECT_EQ(got.info.Compression, TWCP_JPEG);
    const reference::Image turned = Turned(picture);
    EXPECT_EQ(got.info.ImageWidth, turned.width);
    EXPECT_EQ(got.info.ImageLength, turned.height);
    const bool grey = !picture.raw && picture.components == 1;
    EXPECT_EQ(got.info.SamplesPerPixel, grey ? 1 : 3);
    EXPECT_EQ(got.info.PixelType, grey ? TWPT_GRAY : TWPT_RGB);
    std::vector<uint8_t> card;
    if (!picture.raw) {
        ASSERT_TRUE(reference::ReadFile(Card + "\\" + Windows(picture.cardName), &card));
    }
    if (!picture.raw && picture.rotation == 0) {
        EXPECT_TRUE(got.file == card) << "not the card's bytes";
        std::fprintf(Checks, "same %s %s\n", name.c_str(), picture.cardName.c_str());
    } else if (perfect && !picture.raw) {
        std::fprintf(Checks, "perfect %s %s %d\n", name.c_str(), picture.cardName.c_str(), picture.rotation * 90);
    } else {
        WriteExpected(name + ".ppm", turned);
        std::fprintf(Checks, "near %s %s.ppm\n", name.c_str(), name.c_str());
    }
}

void CheckTiff(const twainapp::ReceivedImage& got, const Picture& picture, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(got.error.empty()) << got.error;
    EXPECT_EQ(got.info.Compression, TWCP_NONE);
    EXPECT_EQ(got.info.SamplesPerPixel, 3);
    WriteExpected(name + ".ppm", Turned(picture));
    std::fprintf(Checks, "tiff %s %s.ppm\n", name.c_str(), name.c_str());
}

TEST_F(FileFormats, CameraPicturesAsJpegAndTiffFiles) {
    ASSERT_FALSE(Second);
    // The fifth picture's size is no whole number of blocks: it cannot be turned losslessly.
    const cardgen::Bytes odd = cardgen::EncodeJpeg(cardgen::DrawPicture(650, 490, 55, 3), 650, 490, 3,
                                                   cardgen::JpegOptions{});
    ASSERT_TRUE(WriteFile(Card + "\\RI97\\CTG_0001\\AUT_0055.JPG", odd));
    std::vector<Picture> pictures;
    const int turns[] = {0, 1, 2, 3, 1};
    for (int k = 0; k < 5; ++k)
        pictures.push_back({"RI97/CTG_0001/AUT_00" + std::to_string(51 + k) + ".JPG", turns[k], false, 51 + k, 3});

    AcquireReport jpeg;
    std::vector<std::string> jpegNames;
    Acquire(TWFF_JFIF, pictures, "jpeg", &jpeg, &jpegNames);
    for (size_t k = 0; k < jpeg.images.size(); ++k) CheckJpeg(jpeg.images[k], pictures[k], jpegNames[k], k < 4);

    // The first TIFF file cannot be written (a folder has its name): that transfer fails, the
    // next pictures still come.
    AcquireReport tiff;
    std::vector<std::string> tiffNames;
    const std::vector<Picture> three(pictures.begin(), pictures.begin() + 3);
    CreateDirectoryA((Out + "\\tiff_1.tif").c_str(), nullptr);
    Acquire(TWFF_TIFF, three, "tiff", &tiff, &tiffNames);
    ASSERT_EQ(tiff.images.size(), 3u);
    EXPECT_EQ(tiff.images[0].error, "file transfer failed");
    RemoveDirectoryA((Out + "\\tiff_1.tif").c_str());
    for (size_t k = 1; k < 3; ++k) CheckTiff(tiff.images[k], three[k], tiffNames[k]);
}

TEST_F(FileFormats, SecondGalleryRawAndJpegPicturesAsFiles) {
    ASSERT_TRUE(Second);
    // The gallery's first four pictures: colour and grey JPEG files, and a raw colour picture.
    const std::vector<Picture> pictures = {{"SNAPWEL/CTG_0001/AUT_0051.JPG", 0, false, 51, 3},
                                           {"SNAPWEL/CTG_0001/AUT_0052.JPG", 2, false, 52, 1},
                                           {"SNAPWEL/CTG_0001/AUT_0054.JPG", 3, false, 54, 3},
                                           {"SNAPWEL/CTG_0001/IMG_0055.CRW", 1, true, 55, 3}};
    AcquireReport jpeg;
    std::vector<std::string> jpegNames;
    Acquire(TWFF_JFIF, pictures, "jpeg", &jpeg, &jpegNames);
    for (size_t k = 0; k < jpeg.images.size(); ++k) CheckJpeg(jpeg.images[k], pictures[k], jpegNames[k], true);

    AcquireReport tiff;
    std::vector<std::string> tiffNames;
    Acquire(TWFF_TIFF, pictures, "tiff", &tiff, &tiffNames);
    for (size_t k = 0; k < tiff.images.size(); ++k) CheckTiff(tiff.images[k], pictures[k], tiffNames[k]);
}

}  // namespace

int main(int argc, char** argv) {
    if (int rc = manager::StartTests(&argc, argv, "file_formats_manager_tests", "MODULE CARD OUT first|second [gtest flags]",
                                     4))
        return rc;
    Card = twainapp::WindowsPathOf(argv[2]);
    Out = twainapp::WindowsPathOf(argv[3]);
    Second = std::string(argv[4]) == "second";
    CreateDirectoryA(Out.c_str(), nullptr);
    Checks = std::fopen((Out + "\\checks.txt").c_str(), "w");
    if (Checks == nullptr) {
        std::fprintf(stderr, "file_formats_manager_tests: cannot write into %s\n", Out.c_str());
        return 2;
    }
    const int rc = RUN_ALL_TESTS();
    std::fclose(Checks);
    return rc;
}
