/*
 * Finds the section of the user guide that answers a help key, and builds the file URL that opens
 * the guide there.
 */
#include "help.h"

#include <cstdio>
#include <cstring>

namespace {

struct HelpSection {
    const char* key;
    const char* section;
};

// The help keys of the window and of the camera information dialog, and their sections.
constexpr HelpSection kHelpSections[] = {
    {"About the Lumet TWAIN Driver Window", "the-window"},
    {"Viewing Information About Your Camera", "camera-information"},
};

}  // namespace

const char* GuideSectionForHelpKey(const char* key) {
    for (const HelpSection& s : kHelpSections)
        if (key != nullptr && std::strcmp(key, s.key) == 0) return s.section;
    // A null or unknown key ends here, so the window's section has to stay first in the table.
    return kHelpSections[0].section;
}

std::string GuideUrl(const char* windowsPath, const char* section) {
    std::string url = "file:///";
    for (const char* p = windowsPath; *p != '\0'; ++p) {
        // Unsigned, so byte 0xE9 is written as %E9; a negative char would print as FFFFFFE9 and be
        // cut off.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') url += '/';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::strchr("/:.-_~", c) != nullptr)
            url += static_cast<char>(c);
        else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url + "#" + section;
}
