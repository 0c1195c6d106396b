// Help: which section of the user guide answers a help key, and the guide's address.
#pragma once

#include <string>

// The guide's section (its anchor) for a help key; the window's section for a key it does not know.
const char* GuideSectionForHelpKey(const char* key);

// A file URL for the guide at `windowsPath` (a path such as C:\...\guide.html) opened at `section`.
std::string GuideUrl(const char* windowsPath, const char* section);
