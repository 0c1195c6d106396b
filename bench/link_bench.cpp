// Benchmarks of the camera link against the paced emulator:
//   link_bench throughput|connect EMULATOR WORKDIR
//   link_bench faults EMULATOR WORKDIR [KILOBYTES [FAULT...]]
// "faults" downloads the file from a clean line, then from one with the faults given (default:
// 3% of the data packets spoiled, in equal parts of every kind), and compares the two times.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "port.h"
#include "link.h"
#include "connection.h"
#include "files.h"
#include "port_posix.h"
#include "protocol.h"
#include "link_ceiling.h"

namespace {

// Times the camera link code against an emulator run as a child process, which announces a
// pseudo-terminal that becomes port 1. The main function writes a file of pseudo-random bytes to
// the emulated card, then times the connection, one download, or a clean and a faulty download one
// after the other. Each measurement needs the same order: emulator started, protocol set up and
// its buffers allocated, camera connected, and the emulator stopped last. The running child's
// process id is shared through one global, so there is one emulator at a time.
constexpr uint32_t kFileSize = 1024 * 1024;
// Pauses of one connection: a break (50 + 2 + 2 ms) before the greeting and at
// the start of the negotiation; per trial 500 ms, a break and two closes of
// 50 ms; the final step's break and two closes.
constexpr double kConnectPausesMs = 54 + 54 + 5 * (500 + 54 + 50 + 50) + (54 + 50 + 50);

// The child's process id, or -1 while none runs.
pid_t Emulator = -1;

// Forks the emulator with its standard output on a pipe and waits for its first line, which must
// be "PTY " and a device path. That path is set for port 1, so this has to come before connecting.
// The extra arguments follow the fixed ones.
bool StartEmulator(const std::string& path, const std::string& work, const std::vector<std::string>& extra = {}) {
    int out[2];
    if (pipe(out) != 0) return false;
    Emulator = fork();
    if (Emulator == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::string card = work + "/card", log = work + "/emulator.log";
        std::vector<std::string> args = {path, "--card", card, "--log", log, "--mask", "0x80"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // These pointers refer into the strings of args, which must stay unchanged until execv.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves without flushing stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // With the parent's writing end closed, fgets meets end of file if the child exits without a
    // line, instead of blocking forever.
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = {};
    bool ok = std::fgets(line, sizeof line, from) && std::strncmp(line, "PTY ", 4) == 0;
    std::fclose(from);
    if (!ok) return false;
    line[std::strcspn(line, "\r\n")] = 0;
    PortSetDevicePath(1, line + 4);
    return true;
}

void StopEmulator() {
    // The test matters: kill with a process id of -1 would signal every process the user may
    // signal. It also makes a second call harmless.
    if (Emulator > 0) {
        kill(Emulator, SIGTERM);
        // Waits for the exit, so that the old emulator is gone before another one uses the same
        // card and log.
        waitpid(Emulator, nullptr, 0);
    }
    Emulator = -1;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Log lines of the emulator that contain text.
int CountLog(const std::string& work, const char* text) {
    std::ifstream in(work + "/emulator.log");
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

struct Download {
    bool ok = false;
    double seconds = 0;
    int chunkRequests = 0;
    int statusRequests = 0;
};

// Connects to a fresh emulator with the extra arguments, downloads the file and compares it.
Download DownloadOnce(const std::string& emulator, const std::string& work, const std::vector<uint8_t>& content,
                      const std::vector<std::string>& extra) {
    Download result;
    if (!StartEmulator(emulator, work, extra)) return result;
    ProtocolSetup();
    AllocateProtocolBuffers();
    StorageMode = 1;
    std::strcpy(CatalogRoot, "A:\\RI97");
    if (ConnectCamera(1) != 0 || PortDriverCall(PORT_GET_SPEED, nullptr) != 4) {
        std::fprintf(stderr, "link_bench: connection failed\n");
        DisconnectCamera();
        StopEmulator();
        return result;
    }
    PortPause(200);
    // Counts taken after connecting are subtracted later, so requests made during the connection
    // are left out.
    int before = CountLog(work, "FileReadChunk"), statusBefore = CountLog(work, "QueryStatus");
    auto start = std::chrono::steady_clock::now();
    FileHandle handle = -1;
    uint32_t size = 0;
    std::vector<uint8_t> buffer(content.size());
    int16_t rc = FileOpen("A:\\RI97\\CTG_0001\\BIG.JPG", FILE_MODE_READ, &handle);
    if (rc == 0) rc = FileSize(handle, &size);
    // With an unexpected size the read is skipped but the handle is still closed; the size
    // comparison below then marks the download as failed.
    if (rc == 0 && size == content.size()) rc = FileReadWhole(buffer.data(), handle, &size);
    if (rc == 0) rc = FileClose(handle);
    result.seconds = Seconds(start);
    result.ok = rc == 0 && size == content.size() && buffer == content;
    DisconnectCamera();
    ProtocolTeardown();
    result.chunkRequests = CountLog(work, "FileReadChunk") - before;
    result.statusRequests = CountLog(work, "QueryStatus") - statusBefore;
    StopEmulator();
    return result;
}

int RunFaults(const std::string& emulator, const std::string& work, const std::vector<uint8_t>& content,
              std::vector<std::string> faults) {
    if (faults.empty()) {
        // Six kinds at 0.005 each make up the default 3%.
        for (const char* kind : {"crc", "drop", "frame", "endbyte", "lose", "burst"})
            faults.push_back(std::string(kind) + ":rate=0.005");
    }
    // A fixed seed is passed with the faults to the second emulator only; the clean run gets no
    // extra arguments.
    std::vector<std::string> extra = {"--seed", "11"};
    for (const std::string& f : faults) {
        extra.push_back("--fault");
        extra.push_back(f);
    }
    // Rounds up, so a last partial chunk counts as one; this is the number to hold the chunk
    // requests against.
    const int chunks = int((content.size() + kMaxChunk - 1) / kMaxChunk);
    Download clean = DownloadOnce(emulator, work, content, {});
    Download faulty = DownloadOnce(emulator, work, content, extra);
    std::printf("%zu KB, %d chunks: clean %.3f s (%d chunk requests); with faults", content.size() / 1024, chunks,
                clean.seconds, clean.chunkRequests);
    for (const std::string& f : faults) std::printf(" %s", f.c_str());
    std::printf(": %.3f s, %d chunk requests, %d status requests, %s\n", faulty.seconds, faulty.chunkRequests,
                faulty.statusRequests, faulty.ok ? "file exact" : "DOWNLOAD FAILED");
    // The clean time stays 0 when its connection failed, and the test avoids dividing by it.
    const double ratio = clean.seconds > 0 ? faulty.seconds / clean.seconds : 0;
    std::printf("RESULT link_faults_vs_clean ratio=%.3f goal=1.5\n", ratio);
    // Success means that both downloads were exact; the ratio does not affect the exit code.
    return clean.ok && faulty.ok ? 0 : 1;
}



}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: link_bench throughput|connect|faults EMULATOR WORKDIR [KILOBYTES [FAULT...]]\n");
        return 2;
    }
    std::string mode = argv[1], work = argv[3];
    // WORKDIR is erased on each run, so it must not hold anything worth keeping.
    std::system(("rm -rf '" + work + "' && mkdir -p '" + work + "/card/RI97/CTG_0001'").c_str());
    size_t fileSize = kFileSize;
    // Only "faults" takes a size: 256 gives 262144 bytes. The other modes keep kFileSize, which
    // the download below relies on.
    if (mode == "faults" && argc > 4) fileSize = size_t(std::atoi(argv[4])) * 1024;
    std::vector<uint8_t> content(fileSize);
    // The fixed seed gives the same content on every run.
    std::mt19937 random(5);
    for (auto& b : content) b = uint8_t(random());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // an emulator starts.
    std::ofstream(work + "/card/RI97/CTG_0001/BIG.JPG", std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    // Faults start at argv[5]. With argc 4 or 5 the range is empty, and the default faults apply.
    if (mode == "faults") return RunFaults(argv[2], work, content, std::vector<std::string>(argv + std::min(argc, 5), argv + argc));
    if (!StartEmulator(argv[2], work)) {
        std::fprintf(stderr, "link_bench: the emulator did not start\n");
        return 1;
    }
    ProtocolSetup();
    AllocateProtocolBuffers();
    StorageMode = 1;
    std::strcpy(CatalogRoot, "A:\\RI97");
    auto start = std::chrono::steady_clock::now();
    int16_t rc = ConnectCamera(1);
    double connectSeconds = Seconds(start);
    if (rc != 0 || PortDriverCall(PORT_GET_SPEED, nullptr) != 4) {
        std::fprintf(stderr, "link_bench: connection failed (%d)\n", rc);
        StopEmulator();
        return 1;
    }
    int status = 0;
    if (mode == "connect") {
        double ratio = connectSeconds * 1000 / kConnectPausesMs;
        std::printf("connect and negotiate: %.3f s, required pauses %.3f s\n", connectSeconds, kConnectPausesMs / 1000);
        std::printf("RESULT link_connect ratio=%.3f goal=2.0\n", ratio);
    } else {
        PortPause(200);
        start = std::chrono::steady_clock::now();
        FileHandle handle = -1;
        uint32_t size = 0;
        std::vector<uint8_t> buffer(kFileSize);
        rc = FileOpen("A:\\RI97\\CTG_0001\\BIG.JPG", FILE_MODE_READ, &handle);
        if (rc == 0) rc = FileSize(handle, &size);
        if (rc == 0 && size == kFileSize) rc = FileReadWhole(buffer.data(), handle, &size);
        if (rc == 0) rc = FileClose(handle);
        double seconds = Seconds(start);
        if (rc != 0 || size != kFileSize || buffer != content) {
            std::fprintf(stderr, "link_bench: download failed (%d, %u bytes)\n", rc, size);
            status = 1;
        }
        const double wire = link_ceiling::FileBytes(kFileSize);
        const double ceiling = link_ceiling::FileSeconds(kFileSize);
        std::printf("1 MB download: %.3f s; protocol ceiling %.3f s for %.0f bytes on the wire (%.0f B/s)\n", seconds,
                    ceiling, wire, kFileSize / seconds);
        // Here the ceiling is divided by the measured time, so higher is better and 1 would be the
        // link's limit, unlike the other ratios of this benchmark, where lower is better.
        std::printf("RESULT link_throughput ratio=%.3f goal=0.97\n", ceiling / seconds);
    }
    DisconnectCamera();
    ProtocolTeardown();
    StopEmulator();
    return status;
}
