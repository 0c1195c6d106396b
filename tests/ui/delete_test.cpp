// Deleting marked pictures and erasing a gallery by names: the order of the files, the stop at
// the first failure, the marks cleared, the kept pictures' files untouched, and the progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "delete.h"

namespace {

std::vector<std::string> Deleted;
std::set<std::string> Failing;

int16_t RecordDelete(const char* path) {
    Deleted.push_back(path);
    return Failing.count(path) ? int16_t{-1} : int16_t{0};
}

std::vector<int> Steps;
void RecordStep(int step) { Steps.push_back(step); }

struct Gallery {
    std::vector<PictureRecord> pictures;
    std::vector<std::string> sounds;  // storage for the sound slots

    ~Gallery() {
        for (PictureRecord& p : pictures) std::free(p.soundNames);
    }
    void Add(const char* folder, const char* image, const char* thumbnail, std::vector<const char*> memos = {},
             bool marked = false) {
        PictureRecord p{};
        std::snprintf(p.folder, sizeof p.folder, "%s", folder);
        std::snprintf(p.pictureName, sizeof p.pictureName, "%s", image);
        std::snprintf(p.thumbnailName, sizeof p.thumbnailName, "%s", thumbnail);
        if (!memos.empty()) {
            char* slots = static_cast<char*>(std::calloc(memos.size(), 13));
            for (size_t i = 0; i < memos.size(); ++i) std::strncpy(slots + 13 * i, memos[i], 12);
            p.soundNames = slots;
            p.soundCount = static_cast<int16_t>(memos.size());
        }
        p.markedForDeletion = marked ? 1 : 0;
        pictures.push_back(p);
    }
    int Count() const { return static_cast<int>(pictures.size()); }
};

class Deletion : public ::testing::Test {
protected:
    void SetUp() override {
        Deleted.clear();
        Failing.clear();
        Steps.clear();
    }
};

TEST_F(Deletion, MarkedPicturesGoImageThumbnailThenMemosInGalleryOrder) {
    Gallery g;
    const char* f = "A:\\RI97\\CTG_0001\\";
    g.Add(f, "AUT_0001.JPG", "THM_0001.JPG", {"SND_0001.WAV"});
    g.Add(f, "AUT_0002.JPG", "THM_0002.JPG", {"SND_0002.WAV", "SND_0102.WAV"}, true);
    g.Add(f, "AUT_0003.JPG", "THM_0003.JPG");
    g.Add(f, "AUT_0004.JPG", "", {}, true);  // no thumbnail: nothing to delete there
    g.Add(f, "", "", {"SND_0005.WAV"}, true);  // a sound-only entry
    EXPECT_TRUE(AnyMarked(g.pictures.data(), g.Count()));
    EXPECT_EQ(DeleteMarkedFiles(g.pictures.data(), g.Count(), RecordDelete), 1);
    const std::vector<std::string> expected = {
        "A:\\RI97\\CTG_0001\\AUT_0002.JPG", "A:\\RI97\\CTG_0001\\THM_0002.JPG", "A:\\RI97\\CTG_0001\\SND_0002.WAV",
        "A:\\RI97\\CTG_0001\\SND_0102.WAV", "A:\\RI97\\CTG_0001\\AUT_0004.JPG", "A:\\RI97\\CTG_0001\\SND_0005.WAV"};
    EXPECT_EQ(Deleted, expected);
    EXPECT_FALSE(AnyMarked(g.pictures.data(), g.Count()));
}

TEST_F(Deletion, NothingMarkedDeletesNothing) {
    Gallery g;
    g.Add("C:\\RI97\\", "AUT_0001.JPG", "THM_0001.JPG");
    EXPECT_FALSE(AnyMarked(g.pictures.data(), g.Count()));
    EXPECT_EQ(DeleteMarkedFiles(g.pictures.data(), g.Count(), RecordDelete), 1);
    EXPECT_TRUE(Deleted.empty());
}

// Where the first failure falls, and what is still tried after it.
TEST_F(Deletion, FirstFailureStopsFurtherFilesButMemosOfThePictureAreAllTried) {
    struct Case {
        const char* failing;
        std::vector<std::string> tried;
    } cases[] = {
        // The image fails: its thumbnail and memos and the later pictures stay.
        {"F\\AUT_0001.JPG", {"F\\AUT_0001.JPG"}},
        // The thumbnail fails: no memo of it, nothing of the next picture.
        {"F\\THM_0001.JPG", {"F\\AUT_0001.JPG", "F\\THM_0001.JPG"}},
        // A memo fails: the picture's other memos are still tried, the next picture is not.
        {"F\\SND_0001.WAV",
         {"F\\AUT_0001.JPG", "F\\THM_0001.JPG", "F\\SND_0001.WAV", "F\\SND_0101.WAV"}},
        // The second picture's image fails.
        {"F\\AUT_0003.JPG",
         {"F\\AUT_0001.JPG", "F\\THM_0001.JPG", "F\\SND_0001.WAV", "F\\SND_0101.WAV", "F\\AUT_0003.JPG"}},
    };
    for (const Case& c : cases) {
        SetUp();
        Gallery g;
        g.Add("F\\", "AUT_0001.JPG", "THM_0001.JPG", {"SND_0001.WAV", "SND_0101.WAV"}, true);
        g.Add("F\\", "AUT_0002.JPG", "THM_0002.JPG");
        g.Add("F\\", "AUT_0003.JPG", "THM_0003.JPG", {}, true);
        Failing.insert(c.failing);
        EXPECT_EQ(DeleteMarkedFiles(g.pictures.data(), g.Count(), RecordDelete), 0) << c.failing;
        EXPECT_EQ(Deleted, c.tried) << c.failing;
        EXPECT_FALSE(AnyMarked(g.pictures.data(), g.Count())) << "every mark is cleared";
    }
}

// Marked and kept pictures in one folder whose sound memos share numbers: a file that a kept
// picture names is never deleted.
TEST_F(Deletion, FilesOfKeptPicturesAreNeverDeleted) {
    Gallery g;
    g.Add("C:\\RI97\\CTG_0001\\", "AUT_0001.JPG", "THM_0001.JPG", {"SND_0001.WAV", "snd_0002.wav"}, true);
    g.Add("C:\\RI97\\CTG_0001\\", "AUT_0002.JPG", "THM_0002.JPG", {"SND_0002.WAV"});
    g.Add("C:\\RI97\\CTG_0002\\", "AUT_0001.JPG", "THM_0001.JPG", {"SND_0001.WAV"});  // another folder
    g.Add("c:\\ri97\\ctg_0001\\", "", "THM_0002.JPG", {}, true);  // names the kept one's thumbnail
    EXPECT_EQ(DeleteMarkedFiles(g.pictures.data(), g.Count(), RecordDelete), 1);
    const std::vector<std::string> expected = {"C:\\RI97\\CTG_0001\\AUT_0001.JPG", "C:\\RI97\\CTG_0001\\THM_0001.JPG",
                                               "C:\\RI97\\CTG_0001\\SND_0001.WAV"};
    EXPECT_EQ(Deleted, expected);
}

TEST_F(Deletion, APathTooLongToNameFailsWithoutACall) {
    Gallery g;
    g.Add(std::string(255, 'x').c_str(), "AUT_0001.JPG", "THM_0001.JPG", {}, true);
    EXPECT_EQ(DeleteMarkedFiles(g.pictures.data(), g.Count(), RecordDelete), 0);
    EXPECT_TRUE(Deleted.empty());
}

TEST_F(Deletion, EraseAllDeletesEveryPictureWithProgress) {
    Gallery g;
    g.Add("D:\\RI97\\", "AUT_0001.JPG", "THM_0001.JPG", {"SND_0001.WAV"});
    g.Add("D:\\RI97\\", "AUT_0002.JPG", "THM_0002.JPG", {}, true);
    g.Add("D:\\RI97\\", "", "", {"SND_0003.WAV"});
    EXPECT_EQ(EraseGalleryFiles(g.pictures.data(), g.Count(), RecordDelete, RecordStep), 0);
    EXPECT_EQ(Steps, (std::vector<int>{7, 14, 21}));
    EXPECT_EQ(Deleted.size(), 6u);
}

TEST_F(Deletion, EraseAllStopsAtAFailureAndRunsTheProgressToTheEnd) {
    Gallery g;
    for (int i = 1; i <= 5; ++i) {
        char image[13], memo[13];
        std::snprintf(image, sizeof image, "AUT_%04d.JPG", i);
        std::snprintf(memo, sizeof memo, "SND_%04d.WAV", i);
        g.Add("D:\\", image, "", {memo, "SND_9999.WAV"});
    }
    Failing.insert("D:\\SND_0002.WAV");
    EXPECT_NE(EraseGalleryFiles(g.pictures.data(), g.Count(), RecordDelete, RecordStep), 0);
    const std::vector<std::string> expected = {"D:\\AUT_0001.JPG", "D:\\SND_0001.WAV", "D:\\SND_9999.WAV",
                                               "D:\\AUT_0002.JPG", "D:\\SND_0002.WAV", "D:\\SND_9999.WAV"};
    EXPECT_EQ(Deleted, expected);
    EXPECT_EQ(Steps, (std::vector<int>{4, 8, 12, 16, 21}));
}

}  // namespace
