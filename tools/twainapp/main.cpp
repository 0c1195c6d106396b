// The TWAIN test application.
//   twainapp [--install DS] identity        open the source, print its identity, close it
//   twainapp [--install DS] script FILE     send the triplets of FILE, one "DG DAT MSG" a line
//                                           (numbers, 0x for hex; '#' starts a comment), and
//                                           print each result, condition code and message box
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "twain_app.h"

using namespace twainapp;

namespace {

void PrintIdentity(const TW_IDENTITY& id) {
    std::printf("Id: %lu\n", static_cast<unsigned long>(id.Id));
    std::printf("Version: %u.%u (language %u, country %u) \"%s\"\n", id.Version.MajorNum, id.Version.MinorNum,
                id.Version.Language, id.Version.Country, id.Version.Info);
    std::printf("Protocol: %u.%u\n", id.ProtocolMajor, id.ProtocolMinor);
    std::printf("SupportedGroups: %lu\n", static_cast<unsigned long>(id.SupportedGroups));
    std::printf("Manufacturer: %s\nProductFamily: %s\nProductName: %s\n", id.Manufacturer, id.ProductFamily,
                id.ProductName);
}

void PrintBoxes() {
    for (const MessageBoxRecord& box : TakeMessageBoxes())
        std::printf("  message box [%s]: %s\n", box.caption.c_str(), box.text.c_str());
}

int RunIdentity(Session& session) {
    if (session.OpenSource() != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainapp: the source could not be opened\n");
        PrintBoxes();
        return 1;
    }
    TW_IDENTITY id{};
    TW_UINT16 rc = session.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    if (rc == TWRC_SUCCESS) PrintIdentity(id);
    TW_UINT16 closed = session.CloseSource();
    PrintBoxes();
    return rc == TWRC_SUCCESS && closed == TWRC_SUCCESS ? 0 : 1;
}

int RunScript(Session& session, const char* file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "twainapp: cannot read %s\n", file);
        return 2;
    }
    if (session.OpenSource() != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainapp: the source could not be opened\n");
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string dg, dat, msg;
        if (!(fields >> dg >> dat >> msg)) continue;
        alignas(8) unsigned char data[4096] = {};
        auto number = [](const std::string& s) { return std::strtoul(s.c_str(), nullptr, 0); };
        TW_UINT16 rc = session.Call(number(dg), static_cast<TW_UINT16>(number(dat)),
                                    static_cast<TW_UINT16>(number(msg)), data);
        TW_UINT16 cc = session.SourceCondition();
        std::printf("%s %s %s -> %s condition %u\n", dg.c_str(), dat.c_str(), msg.c_str(), ReturnCodeName(rc), cc);
        PrintBoxes();
    }
    session.CloseSource();
    PrintBoxes();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--install") == 0) {
        if (!InstallSource(argv[arg + 1])) {
            std::fprintf(stderr, "twainapp: cannot install %s\n", argv[arg + 1]);
            return 2;
        }
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: twainapp [--install DS] identity | script FILE\n");
        return 2;
    }
    InstallMessageBoxRecorder();
    Session session;
    if (!session.OpenManager()) {
        std::fprintf(stderr, "twainapp: the Source Manager could not be opened\n");
        return 1;
    }
    if (std::strcmp(argv[arg], "identity") == 0) return RunIdentity(session);
    if (std::strcmp(argv[arg], "script") == 0 && arg + 1 < argc) return RunScript(session, argv[arg + 1]);
    std::fprintf(stderr, "twainapp: unknown command %s\n", argv[arg]);
    return 2;
}
