// The native tests' file operations: host folders behind the source's backslash paths.
#pragma once

#include <string>

// FileOpen calls since the start of the program.
extern int FilesOpened;
// FileReadWhole calls since the start of the program.
extern int FilesRead;
// The host path of a path with backslashes.
std::string HostPath(const char* path);
