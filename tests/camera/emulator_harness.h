// Starts the camera emulator on a card folder of the test's own, maps COM1 of
// the POSIX port backend to its pseudo-terminal and stops it by its process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct EmulatorRun {
    pid_t pid = -1;
    std::string card;  // host folder standing for the card
    std::string log;
    std::string pty;

    ~EmulatorRun() { Stop(); }
    // Starts the emulator with extra arguments; false when it did not come up.
    bool Start(const std::vector<std::string>& args);
    void Stop();
    std::vector<std::string> LogLines() const;
    // The log lines that contain text, in order.
    std::vector<std::string> LinesWith(const std::string& text) const;
};

// A fresh empty folder under the test's temporary directory.
std::string MakeTempFolder(const std::string& name);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> PatternBytes(size_t size, unsigned seed = 7);
