// The two settings files through the platform's profile-file routines.
#pragma once

#include <string>
#include <vector>

#include "capabilities.h"

// Settles SourceControlPath from the redirect file or the default; false (after
// telling the user) when neither is there.
bool LocateSourceControl();

// The capability definitions file, SourceBasePath + ".ini".
std::string DefinitionsPath();

// A key's text of at most bufferSize - 1 characters; `fallback` when missing or longer.
std::string ReadProfileText(const std::string& path, const char* section, const char* key, const char* fallback,
                            size_t bufferSize);
// A key's leading integer; `fallback` when missing.
int32_t ReadProfileInt(const std::string& path, const char* section, const char* key, int32_t fallback);
bool WriteProfileText(const std::string& path, const char* section, const char* key, const std::string& value);
// The "key=value" lines of a section, read up to bufferSize bytes.
std::vector<std::string> ReadProfileSection(const std::string& path, const char* section, size_t bufferSize);

// The same on the source control file; reads give the fallback and writes are
// dropped while its location is not settled.
std::string ReadControlText(const char* section, const char* key, const char* fallback, size_t bufferSize);
int32_t ReadControlInt(const char* section, const char* key, int32_t fallback);
void WriteControlText(const char* section, const char* key, const std::string& value);

// A capability's current value as a number, its name looked up in the definitions file;
// `fallback` when the source control file holds none or a name the definitions do not know.
int32_t CurrentCapabilityValue(const char* capName, int32_t fallback);
