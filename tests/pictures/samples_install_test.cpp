// The samples drawn beside a built module reach the source's folder when the test application installs it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "twain_app.h"

namespace {

std::string modulePath;

TEST(SamplesInstall, SamplesBesideTheModuleAreCopiedIntoTheSourcesFolder) {
    ASSERT_TRUE(twainapp::InstallSource(modulePath));
    char windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDir, MAX_PATH);
    const std::string samples = std::string(windowsDir) + "\\twain_32\\LMT_32\\SAMPLES\\";
    for (const char* name : {"AUT_0001.JPG", "THM_0001.JPG", "AUT_0006.JPG", "THM_0006.JPG"})
        EXPECT_NE(GetFileAttributesA((samples + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) modulePath = argv[1];
    return RUN_ALL_TESTS();
}
