// The thumbnail cache end to end: the built module through Wine's Source Manager, the camera
// emulator on COM1 serving a card of six pictures, sessions one after the other over that card.
// What counts is what the camera is asked (its log) and what the window shows.
// Arguments: the module to install, the run's work folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../support/manager_window.h"
#include "twain_app.h"
#include "window_tools.h"
#include "../support/manager_main.h"

namespace {

using namespace managerwindow;

using twainapp::Capture;
using twainapp::Session;
using twainapp::TakeMessageBoxes;

std::string Work;  // the run's folder, as a Windows path

constexpr int kPictures = 6;
constexpr char kSection[] = "Thumbnail Cache";

std::string CacheFolder() {
    char base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return {};
    return std::string(base) + "\\LMT_32\\Thumbnails";
}

std::string CardFile(const char* name) { return Work + "\\card\\RI97\\CTG_0001\\" + name; }
bool Gone(const char* name) { return GetFileAttributesA(CardFile(name).c_str()) == INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> LogLines() {
    std::ifstream in(Work + "\\emulator.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The file requests the camera got from log line `from` on: each request's name and path, with
// the reads named after the file last opened. Polls and their times are left out.
std::vector<std::string> FileRequests(size_t from) {
    const std::vector<std::string> lines = LogLines();
    std::vector<std::string> requests;
    std::string opened;
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("REQUEST") == std::string::npos) continue;
        const size_t path = line.find("path=");
        for (const char* name : {"FileOpen", "FileSize", "FileReadChunk", "FileClose", "ListOpen", "ListRead"}) {
            if (line.find(std::string(" ") + name + " ") == std::string::npos) continue;
            if (std::string(name) == "FileOpen" && path != std::string::npos) opened = line.substr(path);
            requests.push_back(std::string(name) + " " + (path != std::string::npos ? line.substr(path) : opened));
        }
    }
    return requests;
}

// The thumbnail files read from the camera from log line `from` on, by their names.
std::vector<std::string> ThumbnailsRead(size_t from) {
    std::vector<std::string> read;
    for (const std::string& request : FileRequests(from)) {
        if (request.rfind("FileReadChunk ", 0) != 0) continue;
        const size_t name = request.find("THM_");
        if (name == std::string::npos) continue;
        const std::string file = request.substr(name, 12);
        if (read.empty() || read.back() != file) read.push_back(file);
    }
    return read;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The cache folder's files by name, with their contents.
std::map<std::string, std::string> CacheFiles() {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((CacheFolder() + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files[found.cFileName] = ReadBytes(CacheFolder() + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// The entry file that holds a thumbnail's path, or "".
std::string EntryOf(const std::map<std::string, std::string>& files, const char* thumbnail) {
    for (const auto& [name, bytes] : files)
        if (name.size() > 4 && name.substr(name.size() - 4) == ".thc" && bytes.find(thumbnail) != std::string::npos)
            return name;
    return {};
}

// Empties the cache folder of what the source wrote there (the rig's prefix is the test's own).
void EmptyCache() {
    for (const auto& [name, bytes] : CacheFiles()) DeleteFileA((CacheFolder() + "\\" + name).c_str());
}

uint64_t TotalBytes(const std::map<std::string, std::string>& files) {
    uint64_t total = 0;
    for (const auto& [name, bytes] : files) total += bytes.size();
    return total;
}

// The part of the window that shows the pictures: the header line with file and model name and
// the grid of cells.
std::vector<COLORREF> GalleryPixels(const Capture& capture) {
    std::vector<COLORREF> pixels;
    for (int y = 20; y < 392 && y < capture.height; ++y)
        for (int x = 142; x < 522 && x < capture.width; ++x) pixels.push_back(capture.At(x, y));
    return pixels;
}

// The thumbnail of visible cell k, upright (80 x 60).
std::vector<COLORREF> ThumbnailPixels(const Capture& capture, int k) {
    std::vector<COLORREF> pixels;
    const int x0 = 164 + 118 * (k % 3) + 19, y0 = 42 + 116 * (k / 3) + 25;
    for (int y = y0; y < y0 + 60; ++y)
        for (int x = x0; x < x0 + 80; ++x) pixels.push_back(capture.At(x, y));
    return pixels;
}

// Sets a file's last-write time `seconds` from what it is.
bool ShiftWriteTime(const std::string& path, int seconds) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME written;
    bool ok = GetFileTime(file, nullptr, nullptr, &written);
    ULARGE_INTEGER value{{written.dwLowDateTime, written.dwHighDateTime}};
    value.QuadPart += static_cast<int64_t>(seconds) * 10000000;
    written.dwLowDateTime = value.LowPart;
    written.dwHighDateTime = value.HighPart;
    ok = ok && SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return ok;
}
FILETIME WriteTime(const std::string& path) {
    FILETIME written{};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        GetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
    return written;
}
bool SetWriteTime(const std::string& path, FILETIME written) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return ok;
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        twainapp::SetMessageBoxAnswer(IDOK);
        ASSERT_TRUE(session.OpenManager());
        EmptyCache();
        WritePrivateProfileStringA(kSection, nullptr, nullptr, ControlFile().c_str());
        TakeMessageBoxes();
    }
    void TearDown() override {
        EndSession();
        WritePrivateProfileStringA(kSection, nullptr, nullptr, ControlFile().c_str());
        EmptyCache();
        TakeMessageBoxes();
    }

    void Setting(const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA(kSection, key, value, ControlFile().c_str()));
    }

    // A session over the camera's card: the source opened and enabled, Camera pressed, and every
    // cell of the page drawn (each thumbnail file opened and closed once). Returns the first log
    // line of the session.
    size_t CameraSession(int pictures = kPictures) {
        const size_t from = LogLines().size();
        EXPECT_EQ(session.OpenSource(), TWRC_SUCCESS);
        AskFirstCapability(session);
        StorePort(session, "1");
        EXPECT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
        session.PumpEvents(300);
        window = FindWindowA("#32770", "Lumet");
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return from;
        EXPECT_TRUE(twainapp::BringToFront(window));
        session.PumpEvents(50);
        EXPECT_TRUE(twainapp::ClickAt(window, kCameraButton.x, kCameraButton.y));
        EXPECT_TRUE(PumpUntil([&] { return Caption(window) == "Lumet - Camera"; })) << Caption(window);
        EXPECT_TRUE(PumpUntil([&] {
            size_t closed = 0;
            for (const std::string& request : FileRequests(from))
                if (request.rfind("FileClose", 0) == 0 && request.find("THM_") != std::string::npos) ++closed;
            return closed >= static_cast<size_t>(pictures);
        }));
        // Cells drawn from the cache have their files' sizes confirmed after the page is drawn:
        // wait until the camera hears no more file requests.
        size_t heard = FileRequests(from).size();
        for (DWORD quiet = GetTickCount(); GetTickCount() - quiet < 1500;) {
            session.PumpEvents(100);
            const size_t now = FileRequests(from).size();
            if (now != heard) quiet = GetTickCount();
            heard = now;
        }
        return from;
    }
    void EndSession() {
        if (IsWindow(window)) session.DisableSource(FALSE);
        window = nullptr;
        session.CloseSource();
        session.PumpEvents(50);
    }
    Capture Gallery(const char* screenshot) {
        Capture capture;
        EXPECT_TRUE(twainapp::CaptureClient(window, &capture));
        twainapp::WritePng(twainapp::ArtefactPath(screenshot), capture);
        return capture;
    }

    bool PumpUntil(const std::function<bool()>& done, DWORD deadline = 60000) {
        return managerwindow::PumpUntil(session, done, deadline);
    }

    Session session;
    HWND window = nullptr;
};

const std::vector<std::string> kAllThumbnails = {"THM_0051.JPG", "THM_0052.JPG", "THM_0053.JPG",
                                                 "THM_0054.JPG", "THM_0055.JPG", "THM_0056.JPG"};

// The second session draws the page without reading a thumbnail, and draws it the same; a file
// that changed under its name, and entries damaged or cut short, are read again and replaced.
TEST_F(ThumbnailCacheTest, SecondSessionDrawsFromTheCacheAndChangedOrDamagedEntriesAreReadAgain) {
    size_t from = CameraSession();
    EXPECT_EQ(ThumbnailsRead(from), kAllThumbnails) << "the first session reads every thumbnail";
    const Capture first = Gallery("thumbnail_cache_first.png");
    EXPECT_NE(first.At(CellCentre(0).x, CellCentre(0).y), RGB(0, 0, 0)) << "the first cell shows its thumbnail";
    EndSession();
    const std::map<std::string, std::string> kept = CacheFiles();
    ASSERT_EQ(kept.size(), size_t(kPictures));
    for (const std::string& thumbnail : kAllThumbnails) {
        const std::string entry = EntryOf(kept, thumbnail.c_str());
        ASSERT_FALSE(entry.empty()) << thumbnail;
        // The entry carries the file's bytes as the camera gave them.
        EXPECT_NE(kept.at(entry).find(ReadBytes(CardFile(thumbnail.c_str()))), std::string::npos) << thumbnail;
    }

    from = CameraSession();
    EXPECT_TRUE(ThumbnailsRead(from).empty()) << "the second session reads no thumbnail";
    // The page is drawn before the camera is asked anything about the thumbnails: their sizes are
    // asked after the last cell's entry was used.
    {
        const std::vector<std::string> requests = FileRequests(from);
        size_t opens = 0;
        for (const std::string& request : requests)
            if (request.rfind("FileOpen", 0) == 0 && request.find("THM_") != std::string::npos) ++opens;
        EXPECT_EQ(opens, size_t(kPictures)) << "one size question per thumbnail";
    }
    const Capture second = Gallery("thumbnail_cache_second.png");
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    EXPECT_TRUE(GalleryPixels(second) == GalleryPixels(first)) << "the cells and the header line are the same";
    EXPECT_TRUE(TakeMessageBoxes().empty());
    EndSession();

    // THM_0052 becomes another picture's thumbnail, of another size, and keeps its time; picture 54
    // keeps its thumbnail's size and gets a newer time (it then sorts last).
    const std::string grown = CardFile("THM_0052.JPG");
    const FILETIME time = WriteTime(grown);
    std::string other = ReadBytes(CardFile("THM_0056.JPG"));
    if (other.size() == ReadBytes(grown).size()) other.push_back('\0');
    WriteBytes(grown, other);
    ASSERT_TRUE(SetWriteTime(grown, time));
    ASSERT_TRUE(ShiftWriteTime(CardFile("AUT_0054.JPG"), 120));
    ASSERT_TRUE(ShiftWriteTime(CardFile("THM_0054.JPG"), 120));
    // THM_0053's entry is cut short, one byte of THM_0055's picture bytes is changed, and an
    // interrupted write has left a file aside of THM_0056's entry.
    const std::string cut = CacheFolder() + "\\" + EntryOf(kept, "THM_0053.JPG");
    const std::string changed = CacheFolder() + "\\" + EntryOf(kept, "THM_0055.JPG");
    const std::string whole = CacheFolder() + "\\" + EntryOf(kept, "THM_0056.JPG");
    WriteBytes(cut, kept.at(EntryOf(kept, "THM_0053.JPG")).substr(0, 700));
    std::string flipped = kept.at(EntryOf(kept, "THM_0055.JPG"));
    flipped[flipped.size() - 40] ^= 0x10;
    WriteBytes(changed, flipped);
    WriteBytes(whole.substr(0, whole.size() - 4) + ".77.tmp", "partial");

    from = CameraSession();
    // The damaged entries and the newer time are read as the page is drawn; the grown file when
    // its size, confirmed after the page, is not the entry's.
    EXPECT_EQ(ThumbnailsRead(from), (std::vector<std::string>{"THM_0053.JPG", "THM_0055.JPG", "THM_0054.JPG",
                                                              "THM_0052.JPG"}));
    const Capture third = Gallery("thumbnail_cache_third.png");
    for (int k : {0, 2}) EXPECT_TRUE(ThumbnailPixels(third, k) == ThumbnailPixels(first, k)) << "cell " << k;
    EXPECT_TRUE(ThumbnailPixels(third, 1) == ThumbnailPixels(first, 5)) << "picture 52 shows its new thumbnail";
    EXPECT_TRUE(ThumbnailPixels(third, 5) == ThumbnailPixels(first, 3)) << "picture 54, now last";
    // After the late load the window looks as after a page: the status strip empty, the header
    // line with the current picture's names.
    {
        std::vector<COLORREF> a, b;
        for (int y = 5; y < 40; ++y)
            for (int x = 142; x < 522; ++x) {
                a.push_back(third.At(x, y));
                b.push_back(first.At(x, y));
            }
        EXPECT_TRUE(a == b) << "the status strip and the header line";
    }
    EndSession();
    const std::map<std::string, std::string> replaced = CacheFiles();
    EXPECT_EQ(replaced.at(EntryOf(replaced, "THM_0053.JPG")), kept.at(EntryOf(kept, "THM_0053.JPG")))
        << "the cut entry is written whole again";
    EXPECT_EQ(replaced.at(EntryOf(replaced, "THM_0055.JPG")), kept.at(EntryOf(kept, "THM_0055.JPG")))
        << "the changed entry is written as the camera gives it";
    EXPECT_NE(replaced.at(EntryOf(replaced, "THM_0052.JPG")).find(ReadBytes(grown)), std::string::npos);
    EXPECT_NE(replaced.at(EntryOf(replaced, "THM_0054.JPG")), kept.at(EntryOf(kept, "THM_0054.JPG")))
        << "the newer time is the entry's key";
    EXPECT_EQ(replaced.at(EntryOf(replaced, "THM_0056.JPG")), kept.at(EntryOf(kept, "THM_0056.JPG")));

    // And the fourth session reads nothing again.
    from = CameraSession();
    EXPECT_TRUE(ThumbnailsRead(from).empty());
}

// With the cache off the camera is asked exactly what it was asked before the cache, session after
// session, and nothing is written to the cache folder.
TEST_F(ThumbnailCacheTest, OffAsksTheCameraTheSameEverySessionAndKeepsNothing) {
    Setting("Enabled", "0");
    size_t from = CameraSession();
    const std::vector<std::string> first = FileRequests(from);
    EXPECT_EQ(ThumbnailsRead(from), kAllThumbnails);
    EndSession();
    from = CameraSession();
    EXPECT_EQ(FileRequests(from), first);
    EXPECT_EQ(ThumbnailsRead(from), kAllThumbnails);
    EndSession();
    EXPECT_TRUE(CacheFiles().empty());

    // On, the first session over the card asks the camera the same.
    Setting("Enabled", "1");
    from = CameraSession();
    EXPECT_EQ(FileRequests(from), first);
    EXPECT_EQ(CacheFiles().size(), size_t(kPictures));
}

// The samples are read from the disk: nothing of theirs is kept.
TEST_F(ThumbnailCacheTest, DiskGalleriesAreNotKept) {
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    ASSERT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
    session.PumpEvents(300);
    window = FindWindowA("#32770", "Lumet");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(twainapp::BringToFront(window));
    session.PumpEvents(50);
    ASSERT_TRUE(twainapp::ClickAt(window, kPcButton.x, kPcButton.y));
    ASSERT_TRUE(PumpUntil([&] { return Caption(window) == "Lumet - Samples"; })) << Caption(window);
    session.PumpEvents(1500);
    const Capture samples = Gallery("thumbnail_cache_samples.png");
    EXPECT_NE(samples.At(CellCentre(0).x, CellCentre(0).y), RGB(0, 0, 0)) << "the samples' thumbnails are drawn";
    EXPECT_TRUE(CacheFiles().empty());
}

// A bound of a few entries: the folder never holds more, and the entries used last stay.
TEST_F(ThumbnailCacheTest, BoundKeepsTheNewestEntriesWithinIt) {
    CameraSession();
    EndSession();
    const std::map<std::string, std::string> all = CacheFiles();
    ASSERT_EQ(all.size(), size_t(kPictures));
    const uint64_t bound = (TotalBytes(all) / 2 + 1023) / 1024;  // kilobytes, about half the entries
    EmptyCache();
    Setting("SizeKB", std::to_string(bound).c_str());

    size_t from = CameraSession();
    EXPECT_EQ(ThumbnailsRead(from), kAllThumbnails);
    EndSession();
    std::map<std::string, std::string> files = CacheFiles();
    EXPECT_LE(TotalBytes(files), bound * 1024);
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), size_t(kPictures));
    EXPECT_FALSE(EntryOf(files, "THM_0056.JPG").empty()) << "the last written stays";
    EXPECT_TRUE(EntryOf(files, "THM_0051.JPG").empty()) << "the first written went";

    // A page larger than the cache: each entry read makes room for the next.
    CameraSession();
    EndSession();
    EXPECT_LE(TotalBytes(CacheFiles()), bound * 1024) << "the bound holds session after session";
}

// Pictures deleted through the source lose their entries; Erase All loses every entry of the gallery.
TEST_F(ThumbnailCacheTest, DeletedAndErasedPicturesLoseTheirEntries) {
    CameraSession();
    // Cells 0 and 2 selected and marked, then Exit deletes them.
    ASSERT_TRUE(twainapp::ClickAt(window, CellCentre(0).x, CellCentre(0).y));
    session.PumpEvents(80);
    ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, false));
    session.PumpEvents(30);
    ASSERT_TRUE(twainapp::ClickAt(window, CellCentre(2).x, CellCentre(2).y));
    session.PumpEvents(80);
    ASSERT_TRUE(twainapp::SendKey(VK_CONTROL, true));
    session.PumpEvents(30);
    ASSERT_TRUE(twainapp::ClickAt(window, kMarkButton.x, kMarkButton.y));
    session.PumpEvents(200);
    ASSERT_TRUE(twainapp::ClickAt(window, kExitButton.x, kExitButton.y));
    ASSERT_TRUE(PumpUntil([&] { return Gone("THM_0053.JPG"); }));
    session.PumpEvents(300);
    EndSession();
    std::map<std::string, std::string> files = CacheFiles();
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(EntryOf(files, "THM_0051.JPG").empty());
    EXPECT_TRUE(EntryOf(files, "THM_0053.JPG").empty());
    EXPECT_FALSE(EntryOf(files, "THM_0052.JPG").empty());

    // The four left, erased from the camera.
    CameraSession(4);
    ASSERT_TRUE(twainapp::ClickAt(window, CellCentre(0).x, CellCentre(0).y));
    session.PumpEvents(80);
    ASSERT_TRUE(twainapp::ClickAt(window, kEraseAllButton.x, kEraseAllButton.y));
    ASSERT_TRUE(PumpUntil([&] { return Gone("THM_0056.JPG"); }));
    session.PumpEvents(300);
    EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace

int main(int argc, char** argv) {
    if (int rc = manager::StartTests(&argc, argv, "ui_thumbnail_cache_tests", "MODULE WORKDIR [gtest flags]", 2)) return rc;
    Work = twainapp::WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
