// The TWAIN test application.
//   twainapp [--manager FILE] [--install DS] ...
//                                           --manager loads that Source Manager (such as the
//                                           Working Group's TWAINDSM.DLL) instead of Wine's
//                                           TWAIN_32.DLL; --install puts the built source where
//                                           that manager finds it (for a manager other than Wine's,
//                                           at its real path %WINDIR%\twain_32\LMT_32\LMT_32.ds)
//   twainapp [--install DS] identity        open the source, print its identity, close it
//   twainapp [--install DS] script FILE     send the triplets of FILE, one "DG DAT MSG" a line
//                                           (numbers, 0x for hex; '#' starts a comment), and
//                                           print each result, condition code and message box
//   twainapp [--install DS] acquire DIR [--mode native|memory|file] [--format bmp|jpeg|tiff] [--pc]
//            [--pictures N] [--rotate R,R,...] [--second-gallery] [--interactive]
//                                           connect (Camera, or PC), turn and select the first N
//                                           pictures, acquire them, write each as DIR/picture_K.bmp
//                                           (a file transfer's JPEG or TIFF file as it came, as
//                                           picture_K.jpg or .tif) and the source's window as
//                                           DIR/source_window.png, and print a report with each
//                                           file's size; --interactive leaves the session to the
//                                           person at the display instead
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "acquire_session.h"
#include "twain_app.h"
#include "window_tools.h"

using namespace twainapp;

namespace {

// The 32-bit numbers are widened to unsigned long so that they match %lu, whatever type the TWAIN
// header gives them.
void PrintIdentity(const TW_IDENTITY& id) {
    std::printf("Id: %lu\n", static_cast<unsigned long>(id.Id));
    std::printf("Version: %u.%u (language %u, country %u) \"%s\"\n", id.Version.MajorNum, id.Version.MinorNum,
                id.Version.Language, id.Version.Country, id.Version.Info);
    std::printf("Protocol: %u.%u\n", id.ProtocolMajor, id.ProtocolMinor);
    std::printf("SupportedGroups: %lu\n", static_cast<unsigned long>(id.SupportedGroups));
    std::printf("Manufacturer: %s\nProductFamily: %s\nProductName: %s\n", id.Manufacturer, id.ProductFamily,
                id.ProductName);
}

// TakeMessageBoxes empties the record, so a box is printed once, under the step that raised it, as
// long as this runs after each step.
void PrintBoxes() {
    for (const MessageBoxRecord& box : TakeMessageBoxes())
        std::printf("  message box [%s]: %s\n", box.caption.c_str(), box.text.c_str());
}

// Succeeds with 0 when both the identity request and the close succeed; a source that answers but
// refuses to close still gives 1.
int RunIdentity(Session& session) {
    if (session.OpenSource() != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainapp: the source could not be opened\n");
        PrintBoxes();
        return 1;
    }
    TW_IDENTITY id{};
    TW_UINT16 rc = session.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    if (rc == TWRC_SUCCESS) PrintIdentity(id);
    // Closing comes before the boxes are printed, so that a box raised by the close is shown too.
    TW_UINT16 closed = session.CloseSource();
    PrintBoxes();
    return rc == TWRC_SUCCESS && closed == TWRC_SUCCESS ? 0 : 1;
}

// Returns 2 for an unreadable file, found out before the source is opened, and 1 when the source
// does not open. Once the script runs the result is 0 whatever the triplets return: a failing
// triplet is a line of output, not a failure of the run.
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
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string dg, dat, msg;
        // Blank lines, comment lines and lines with fewer than three words are skipped; words
        // after the third are ignored.
        if (!(fields >> dg >> dat >> msg)) continue;
        // Each triplet gets its own zeroed block, so nothing one call wrote is seen by the next.
        // The alignment lets the source treat the block as whichever structure the triplet takes.
        alignas(8) unsigned char data[4096] = {};
        // Base 0 lets the prefix choose: "0x103" is 259, "259" is 259, but "010" is octal 8. A
        // word that is no number gives 0.
        auto number = [](const std::string& s) { return std::strtoul(s.c_str(), nullptr, 0); };
        TW_UINT16 rc = session.Call(number(dg), static_cast<TW_UINT16>(number(dat)),
                                    static_cast<TW_UINT16>(number(msg)), data);
        // The condition belongs to the triplet just sent, so it is asked for before anything else
        // goes to the source. If the status request itself fails, 65535 is printed.
        TW_UINT16 cc = session.SourceCondition();
        std::printf("%s %s %s -> %s condition %u\n", dg.c_str(), dat.c_str(), msg.c_str(), ReturnCodeName(rc), cc);
        PrintBoxes();
    }
    session.CloseSource();
    PrintBoxes();
    return 0;
}

// A path as the person at the Linux side reads it: Wine's Z: drive as the Unix path, the Windows
// folder as %WINDIR%.
std::string UserPath(const std::string& path) {
    if (path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') {
        std::string unix = path.substr(2);
        for (char& c : unix) {
            if (c == '\\') c = '/';
        }
        return unix;
    }
    char windows[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n > 0 && n < MAX_PATH && path.size() > n && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(),
                                                                   static_cast<int>(n), windows, static_cast<int>(n)) == CSTR_EQUAL)
        return "%WINDIR%" + path.substr(n);
    return path;
}

std::string PictureName(size_t k, TW_UINT16 format = TWFF_BMP) {
    char name[32];
    std::snprintf(name, sizeof name, "picture_%02u.%s", static_cast<unsigned>(k + 1), FileFormatExtension(format));
    return name;
}

std::string PicturePath(const std::string& dir, size_t k, TW_UINT16 format = TWFF_BMP) {
    return dir + "\\" + PictureName(k, format);
}

// The received image into DIR: a JPEG or TIFF file as it came, else a bitmap; the bytes written, or -1.
long long WritePicture(const std::string& path, const ReceivedImage& image, TW_UINT16 format) {
    if (format == TWFF_BMP) {
        if (!WriteImageBmp(path, image)) return -1;
    } else {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return -1;
        const bool ok = std::fwrite(image.file.data(), 1, image.file.size(), file) == image.file.size();
        if (std::fclose(file) != 0 || !ok) return -1;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A file-transfer target of our own in the temporary folder, so the output folder holds only the
// images and the screenshot.
std::string FileTransferTarget() {
    char folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameA picks an unused name and creates an empty file there
    // to reserve it. RunAcquire therefore deletes the file even when no file transfer took place.
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "LMX", 0, path) == 0)
        return "C:\\twainapp_received.bmp";
    return path;
}

// The person at the display drives the source; each image they acquire is written to `dir`.
int RunInteractive(Session& session, const std::string& dir, XferMode mode, const std::string& fileTarget,
                   TW_UINT16 fileFormat) {
    const TW_UINT16 format = mode == XferMode::File ? fileFormat : TWFF_BMP;
    // The source's questions and errors are the person's to answer.
    SetMessageBoxAnswer(kBoxesToThePerson);
    const TripletCall call = [&session](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return session.Call(DG, DAT, MSG, data);
    };
    if (session.OpenSource() != TWRC_SUCCESS || ChooseXferMech(call, mode) != TWRC_SUCCESS ||
        session.EnableSource(TRUE) != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainapp: the source could not be opened\n");
        return 1;
    }
    std::printf("The source's window is yours; close it to end.\n");
    size_t written = 0;
    for (bool open = true; open;) {
        for (TW_UINT16 message : session.PumpEvents(50)) {
            if (message == MSG_CLOSEDSREQ) open = false;
            if (message != MSG_XFERREADY) continue;
            ReceivedImage image;
            long long size = -1;
            if (ReceiveImage(call, mode, fileTarget, &image, format) &&
                (size = WritePicture(PicturePath(dir, written, format), image, format)) >= 0) {
                std::printf("%s: %d x %d, %lld bytes\n", PictureName(written, format).c_str(), image.width,
                            image.height, size);
                ++written;
            }
            EndTransfer(call);
        }
        for (const MessageBoxRecord& box : TakeMessageBoxes())
            std::printf("message box [%s]: %s\n", box.caption.c_str(), box.text.c_str());
    }
    session.DisableSource(TRUE);
    session.CloseSource();
    std::printf("pictures: %u\n", static_cast<unsigned>(written));
    return 0;
}

int RunAcquire(Session& session, int argc, char** argv, int arg) {
    const std::string dir = WindowsPathOf(argv[arg++]);
    CreateDirectoryA(dir.c_str(), nullptr);
    AcquireOptions options;
    options.fileTarget = FileTransferTarget();
    options.screenshot = dir + "\\source_window.png";
    bool interactive = false;
    for (; arg < argc; ++arg) {
        const std::string key = argv[arg];
        const char* value = arg + 1 < argc ? argv[arg + 1] : "";
        if (key == "--mode" && ParseXferMode(value, &options.mode)) ++arg;
        else if (key == "--format" && ParseFileFormat(value, &options.fileFormat)) ++arg;
        else if (key == "--pc") options.camera = false;
        else if (key == "--second-gallery") options.secondGallery = true;
        else if (key == "--pictures") options.pictures = std::atoi(argv[++arg < argc ? arg : argc - 1]);
        else if (key == "--rotate") {
            std::istringstream turns(argv[++arg < argc ? arg : argc - 1]);
            for (std::string turn; std::getline(turns, turn, ',');) options.rotations.push_back(std::atoi(turn.c_str()));
        } else if (key == "--interactive") interactive = true;
        else if (key == "--companion" && value[0] != '\0') options.companionEvents = argv[++arg];
        else {
            std::fprintf(stderr, "twainapp: unknown acquire option %s\n", key.c_str());
            return 2;
        }
    }
    if (interactive) {
        const int rc = RunInteractive(session, dir, options.mode, options.fileTarget, options.fileFormat);
        DeleteFileA(options.fileTarget.c_str());
        return rc;
    }

    AcquireReport report;
    const bool ran = RunAcquisition(session, options, &report);
    const std::string modulePath = Session::SourceModulePath();
    DeleteFileA(options.fileTarget.c_str());
    // A JPEG or TIFF file is kept only from a file transfer; the others are bitmaps.
    const TW_UINT16 format = options.mode == XferMode::File ? options.fileFormat : TWFF_BMP;
    std::vector<long long> sizes;
    for (size_t k = 0; k < report.images.size(); ++k) {
        sizes.push_back(WritePicture(PicturePath(dir, k, format), report.images[k], format));
        if (sizes.back() < 0) std::fprintf(stderr, "twainapp: cannot write %s\n", PicturePath(dir, k, format).c_str());
    }
    session.DisableSource(TRUE);
    session.CloseSource();
    for (const MessageBoxRecord& box : report.boxes)
        std::printf("message box [%s]: %s\n", box.caption.c_str(), box.text.c_str());
    if (!ran) {
        std::fprintf(stderr, "twainapp: %s\n", report.error.c_str());
        return 1;
    }
    const double seconds = report.seconds > 0 ? report.seconds : 0.001;
    const int bits = static_cast<int>(sizeof(void*) * 8);
    std::printf("module: %s (%d-bit)\n", modulePath.empty() ? "?" : UserPath(modulePath).c_str(), bits);
    std::printf("source manager: %s (%d-bit)\n", UserPath(session.managerPath()).c_str(), bits);
    std::printf("transfer: %s%s%s\n", XferModeName(options.mode), options.mode == XferMode::File ? ", " : "",
                options.mode == XferMode::File ? FileFormatName(format) : "");
    std::printf("pictures: %u\n", static_cast<unsigned>(report.images.size()));
    for (size_t k = 0; k < report.images.size(); ++k)
        std::printf("  %s: %d x %d, %u dpi, %lld bytes\n", PictureName(k, format).c_str(), report.images[k].width,
                    report.images[k].height, static_cast<unsigned>(report.images[k].info.XResolution.Whole),
                    sizes[k]);
    std::printf("image bytes: %llu (%s the transfers carried)\n", static_cast<unsigned long long>(report.bytes),
                format == TWFF_BMP ? "the decoded images" : "the files");
    std::printf("acquisition seconds: %.1f (from Acquire to the last image)\n", report.seconds);
    std::printf("image throughput: %.1f KB/s\n", report.bytes / 1024.0 / seconds);
    std::printf("screenshot: source_window.png\n");
    if (report.images.size() != static_cast<size_t>(options.pictures)) {
        std::fprintf(stderr, "twainapp: %u of the %d pictures asked for arrived\n",
                     static_cast<unsigned>(report.images.size()), options.pictures);
        return 1;
    }
    return 0;
}

}  // namespace

// Options are taken in a fixed order: --manager first, wherever it stands, because it decides
// where --install puts the source; then --install, which has to be the first word left; then the
// command. Exit codes are 0 for success, 1 for a failed run, 2 for wrong usage or a failed
// install, and kSkipExitCode when the chosen manager is absent.
int main(int argc, char** argv) {
    if (!TakeManagerOption(&argc, argv)) return kSkipExitCode;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--install") == 0) {
        if (!InstallSource(argv[arg + 1])) {
            std::fprintf(stderr, "twainapp: cannot install %s\n", argv[arg + 1]);
            return 2;
        }
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: twainapp [--manager FILE] [--install DS] identity | script FILE | acquire DIR [options]\n");
        return 2;
    }
    // In place before the manager is loaded, so that boxes raised while it or the source opens are
    // recorded and answered instead of blocking the run.
    InstallMessageBoxRecorder();
    // Lives until main returns; its destructor closes whatever a command left open on an early
    // return.
    Session session;
    if (!session.OpenManager()) {
        std::fprintf(stderr, "twainapp: the Source Manager could not be opened\n");
        return 1;
    }
    if (std::strcmp(argv[arg], "identity") == 0) return RunIdentity(session);
    // A command without its argument fails this test and ends up as an unknown command.
    if (std::strcmp(argv[arg], "script") == 0 && arg + 1 < argc) return RunScript(session, argv[arg + 1]);
    if (std::strcmp(argv[arg], "acquire") == 0 && arg + 1 < argc) return RunAcquire(session, argc, argv, arg + 1);
    std::fprintf(stderr, "twainapp: unknown command %s\n", argv[arg]);
    return 2;
}
