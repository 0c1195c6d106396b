/*
 * Runs the camera emulator as a child process on a card folder and gives the camera tests helpers
 * for its log and for test files. Start needs card to be set; it launches the child, waits for the
 * line naming its pseudo-terminal and maps port 1 to that device. The child logs to a file beside
 * the card folder, which LogLines and LinesWith read afresh on each call. Stop ends the child and
 * may be called again, as the destructor does.
 */
#include "emulator_harness.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "port_posix.h"

bool EmulatorRun::Start(const std::vector<std::string>& args) {
    log = card + ".log";
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> all = {LMT_EMULATOR_PATH, "--card", card, "--log", log};
    all.insert(all.end(), args.begin(), args.end());
    pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves the parent's copied stdio buffers unflushed,
        // and the closing pipe makes Start return false.
        _exit(127);
    }
    // With this end open in the parent, fgets would never see the end of the pipe if the child
    // died before printing.
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = {};
    bool ok = from && std::fgets(line, sizeof line, from) && std::string(line).rfind("PTY ", 0) == 0;
    if (from) std::fclose(from);
    if (!ok) return false;
    // Drops the four characters "PTY ", so "PTY /dev/pts/5" becomes "/dev/pts/5".
    pty = std::string(line + 4);
    while (!pty.empty() && (pty.back() == '\n' || pty.back() == '\r')) pty.pop_back();
    PortSetDevicePath(1, pty.c_str());
    return true;
}

void EmulatorRun::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie stays and its log is complete afterwards.
    waitpid(pid, &status, 0);
    pid = -1;
}

std::vector<std::string> EmulatorRun::LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> EmulatorRun::LinesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

std::string MakeTempFolder(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    std::string root = std::string(base ? base : "/tmp") + "/lmt-camera-" + std::to_string(getpid());
    mkdir(root.c_str(), 0755);
    std::string path = root + "/" + name;
    std::system(("rm -rf '" + path + "'").c_str());
    mkdir(path.c_str(), 0755);
    return path;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> PatternBytes(size_t size, unsigned seed) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}
