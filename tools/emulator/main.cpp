// camera_emulator: plays the camera on a pseudo-terminal until it is stopped.
//   camera_emulator --card DIR [--link PATH] [--log FILE] [options]
// Prints "PTY <slave path>" once the line is up.
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include "emulator.h"
#include "protocol.h"

namespace emu {

// ParseArgs fills this before the line opens; the line and the log read their settings from it.
Options Config;
void SeedFaults(unsigned seed);

namespace {

// Null when no log was asked for, and Log then returns without doing anything.
FILE* LogFile = nullptr;
unsigned LogLine = 0;

// Does no more than set the flag, as little else is allowed in a signal handler; main leaves its
// loop and cleans up.
void Stop(int) { Running = false; }

// Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. Text that is no number
// gives 0, and "-1" wraps to 0xFFFFFFFF, which a cast to int turns back into -1.
uint32_t Number(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 0)); }

// Empty text gives no parts, "a,,b" keeps its empty middle part, and a separator at the end adds
// nothing.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// KIND[:key=value]... with keys cmd (hex code or "greeting"), nth, packet
// ("any" for every packet), rate, ms, resends, at (byte of the packet), len (burst length).
bool ParseFault(const std::string& text, Fault* fault) {
    std::vector<std::string> parts = Split(text, ':');
    if (parts.empty()) return false;
    static const std::pair<const char*, FaultKind> kinds[] = {
        {"crc", FaultKind::Crc},         {"drop", FaultKind::Drop},     {"frame", FaultKind::Frame},
        {"endbyte", FaultKind::EndByte}, {"lose", FaultKind::Lose},     {"burst", FaultKind::Burst},
        {"stall", FaultKind::Stall},     {"vanish", FaultKind::Vanish}, {"silence", FaultKind::Silence},
        {"badnumber", FaultKind::BadNumber}, {"refuse", FaultKind::Refuse}, {"overlong", FaultKind::Overlong}};
    bool known = false;
    for (auto& [name, kind] : kinds)
        if (parts[0] == name) {
            fault->kind = kind;
            known = true;
        }
    // An unknown kind or key rejects the whole fault, so a typing error stops the start instead of
    // running without the fault.
    if (!known) return false;
    for (size_t i = 1; i < parts.size(); ++i) {
        size_t eq = parts[i].find('=');
        if (eq == std::string::npos) return false;
        // For example "crc:cmd=0x12:nth=2:packet=any" gives kind Crc, command 18, nth 2 and packet
        // -1. The remainder taken for "at" keeps it inside a packet, while -1 stays -1 and so
        // still means a random place.
        std::string key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
        if (key == "cmd")
            fault->command = value == "greeting" ? kGreetingKey : Number(value);
        else if (key == "nth")
            fault->nth = int(Number(value));
        else if (key == "packet")
            fault->packet = value == "any" ? -1 : int(Number(value));
        else if (key == "rate")
            fault->rate = std::atof(value.c_str());
        else if (key == "ms")
            fault->ms = int(Number(value));
        else if (key == "resends")
            fault->resends = value == "1";
        else if (key == "at")
            fault->at = int(Number(value)) % int(wire::kPacketSize);
        else if (key == "len")
            fault->length = int(Number(value));
        else
            return false;
    }
    return true;
}

bool ParseArgs(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        // Takes the next argument and moves i past it, so it must be called just once per option.
        // At the end of the list it gives an empty string.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (key == "--card") Config.card = value();
        else if (key == "--link") Config.link = value();
        else if (key == "--log") Config.log = value();
        else if (key == "--model") Config.model = Number(value());
        else if (key == "--mask") Config.mask = uint8_t(Number(value()));
        else if (key == "--accept") {
            // The list given replaces the default one instead of adding to it.
            Config.accepted.clear();
            for (const std::string& c : Split(value(), ',')) Config.accepted.push_back(int(Number(c)));
        } else if (key == "--status") {
            std::vector<std::string> words = Split(value(), ',');
            // Words beyond the seventh are ignored, and missing ones keep their 0.
            for (size_t w = 0; w < 7 && w < words.size(); ++w) Config.status[w] = Number(words[w]);
        } else if (key == "--power") Config.power = int32_t(Number(value()));
        else if (key == "--root") Config.root = value();
        else if (key == "--storage-size") Config.storageSize = Number(value());
        else if (key == "--info-first") Config.infoFirst = value();
        else if (key == "--name") Config.infoName = value();
        else if (key == "--version") Config.infoVersion = value();
        else if (key == "--owner") Config.owner = value();
        else if (key == "--clock") Config.clockAdjust = int32_t(Number(value()));
        else if (key == "--running") Config.running = int64_t(Number(value()));
        else if (key == "--level") Config.levelPercent = Number(value());
        else if (key == "--no-pace") Config.pace = false;
        else if (key == "--silent") Config.silent = true;
        else if (key == "--erase-ms") Config.eraseMs = int(Number(value()));
        else if (key == "--open-negative") Config.openNegative = true;
        else if (key == "--chunk-zero") Config.chunkZero = true;
        else if (key == "--chunk-overcount") Config.chunkOvercount = true;
        else if (key == "--seed") Config.seed = unsigned(Number(value()));
        else if (key == "--fault") {
            // Keys absent from the text keep the defaults of the struct, such as nth 1 and length
            // 24.
            Fault fault{};
            std::string text = value();
            if (!ParseFault(text, &fault)) {
                std::fprintf(stderr, "camera_emulator: bad fault \"%s\"\n", text.c_str());
                return false;
            }
            Config.faults.push_back(fault);
        } else {
            std::fprintf(stderr, "camera_emulator: unknown option %s\n", key.c_str());
            return false;
        }
    }
    // Tested after the loop because the options may come in any order; "--card" without a value
    // ends here too.
    if (Config.card.empty()) {
        std::fprintf(stderr, "camera_emulator: --card DIR is required\n");
        return false;
    }
    return true;
}

}  // namespace

void Log(const char* format, ...) {
    if (!LogFile) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The stamp is monotonic time, good for measuring gaps but not a time of day. The baud rate is
    // read for each line, so rate changes show up in the log.
    std::fprintf(LogFile, "%u %ld.%03ld baud=%u ", ++LogLine, long(ts.tv_sec), ts.tv_nsec / 1000000, LineBaud());
    va_list args;
    va_start(args, format);
    std::vfprintf(LogFile, format, args);
    va_end(args);
    std::fputc('\n', LogFile);
    // Flushed line by line so that the log is complete up to the last message even if the process
    // is killed.
    std::fflush(LogFile);
}

}  // namespace emu

int main(int argc, char** argv) {
    using namespace emu;
    if (!ParseArgs(argc, argv)) return 2;
    // Comes after the parsing, which may change the seed, and before any item is handled.
    SeedFaults(Config.seed);
    if (!Config.log.empty()) {
        LogFile = std::fopen(Config.log.c_str(), "w");
        if (!LogFile) {
            std::fprintf(stderr, "camera_emulator: cannot write %s\n", Config.log.c_str());
            return 2;
        }
    }
    // The handlers are in place before LineOpen makes the link, so a stop request from then on
    // still reaches LineClose, which removes it.
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // With the signal ignored, writing to a closed pipe returns an error instead of ending the
    // emulator.
    std::signal(SIGPIPE, SIG_IGN);
    if (!LineOpen()) {
        std::fprintf(stderr, "camera_emulator: no pseudo-terminal\n");
        return 1;
    }
    Log("START model=0x%08X mask=0x%02X", Config.model, Config.mask);
    while (Running) HandleItem(NextItem(200));
    // When nothing arrives, NextItem returns an item of kind None after about 200 ms, so
    // HandleItem also runs on an idle line. The loop ends here once Running is cleared.
    Log("STOP");
    LineClose();
    return 0;
}
