// Help's sections of the user guide and the guide's address.
#include <gtest/gtest.h>

#include "help.h"

namespace {

TEST(Help, EachHelpKeyOpensItsSectionAndAnUnknownKeyTheWindows) {
    EXPECT_STREQ(GuideSectionForHelpKey("About the Lumet TWAIN Driver Window"), "the-window");
    EXPECT_STREQ(GuideSectionForHelpKey("Viewing Information About Your Camera"), "camera-information");
    EXPECT_STREQ(GuideSectionForHelpKey("Something else"), "the-window");
    EXPECT_STREQ(GuideSectionForHelpKey(nullptr), "the-window");
}

TEST(Help, TheGuidesAddressIsAFileUrlWithItsSection) {
    EXPECT_EQ(GuideUrl("C:\\WINDOWS\\twain_32\\LMT_32\\guide.html", "the-window"),
              "file:///C:/WINDOWS/twain_32/LMT_32/guide.html#the-window");
    // Blanks, '#' and other characters of a folder name are escaped so the section stays the section.
    EXPECT_EQ(GuideUrl("D:\\My Drivers\\A#1\\guide.html", "com-port"),
              "file:///D:/My%20Drivers/A%231/guide.html#com-port");
}

}  // namespace
