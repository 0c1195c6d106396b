// How every test program that drives the source through a Source Manager starts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "twain_app.h"

namespace manager {

// gtest's flags taken, `--manager FILE` where the program takes it (`managerOption`), at least
// `arguments` arguments after the program's name with the module first, the module installed
// where the manager finds it, and the message boxes recorded. 0 to go on, else the exit code: 2
// for a wrong call or a module that cannot be installed, the skip code where the manager is absent.
inline int StartTests(int* argc, char** argv, const char* program, const char* usage, int arguments,
                      bool managerOption = false) {
    ::testing::InitGoogleTest(argc, argv);
    if (managerOption && !twainapp::TakeManagerOption(argc, argv)) return twainapp::kSkipExitCode;
    if (*argc < arguments + 1) {
        std::fprintf(stderr, "usage: %s %s\n", program, usage);
        return 2;
    }
    if (!twainapp::InstallSource(argv[1])) {
        std::fprintf(stderr, "%s: cannot install %s\n", program, argv[1]);
        return 2;
    }
    twainapp::InstallMessageBoxRecorder();
    return 0;
}

}  // namespace manager
