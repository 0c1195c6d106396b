// The card: a host folder that stands for the camera's storage, reached by
// camera paths ("A:\RI97\CTG_0001\AUT_0001.JPG") matched without regard to case.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "emulator.h"

namespace emu {

namespace {

// Maps camera paths onto the host folder Config.card and lists or erases what is there.
// ResolvePath walks a path part by part through FindName, which supplies the host's own spelling,
// and its result is what ListFolder expects. ErasePictureFiles takes no path and searches the
// whole card itself. Nothing is cached, so each call sees the folder as it is at that moment.
bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder whose name matches name without regard to case.
bool FindName(const std::string& folder, const std::string& name, std::string* found) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool ok = false;
    while (dirent* e = readdir(dir)) {
        // If two names differ only in case, the one readdir returns first wins.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            *found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(dir);
    return ok;
}

bool EndsWithNoCase(const std::string& name, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The size test keeps the subtraction from wrapping when the name is shorter than the suffix.
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

}  // namespace

bool ResolvePath(const std::string& cameraPath, std::string* hostPath) {
    std::string path = cameraPath;
    // The drive letter is dropped without being checked, so every letter leads to the same card.
    if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
    std::string host = Config.card;
    size_t at = 0;
    // Ends because the last part sets at to one past the size. In "\RI97\X.JPG" the empty part
    // before the first separator is skipped, then RI97 and X.JPG are looked up.
    while (at <= path.size()) {
        size_t end = path.find_first_of("\\/", at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        // Keeps a path from climbing out through a parent folder.
        if (part == "." || part == "..") return false;
        std::string found;
        if (!FindName(host, part, &found)) return false;
        host += "/" + found;
    }
    *hostPath = host;
    return true;
}

bool ListFolder(const std::string& hostPath, bool isRoot, std::vector<CardEntry>* entries) {
    if (!IsDirectory(hostPath)) return false;
    DIR* dir = opendir(hostPath.c_str());
    if (!dir) return false;
    std::vector<CardEntry> names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        if (stat((hostPath + "/" + name).c_str(), &st) != 0) continue;
        // 12 characters hold a full 8.3 name such as AUT_0001.JPG.
        names.push_back({name.substr(0, 12), S_ISDIR(st.st_mode), uint32_t(st.st_mtime)});
    }
    closedir(dir);
    // readdir promises no order; sorting makes listings repeatable.
    std::sort(names.begin(), names.end(), [](const CardEntry& a, const CardEntry& b) { return a.name < b.name; });
    entries->clear();
    // Folders below the root list themselves and their parent first, as on a FAT card.
    if (!isRoot) {
        struct stat st{};
        stat(hostPath.c_str(), &st);
        entries->push_back({".", true, uint32_t(st.st_mtime)});
        entries->push_back({"..", true, uint32_t(st.st_mtime)});
    }
    entries->insert(entries->end(), names.begin(), names.end());
    return true;
}

int ErasePictureFiles(int count) {
    std::vector<std::string> pictures;
    // A std::function, because the lambda has to call itself for subfolders.
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = folder + "/" + name;
            if (IsDirectory(full))
                walk(full);
            else if (EndsWithNoCase(name, ".JPG") && strncasecmp(name.c_str(), "THM", 3) != 0)
                pictures.push_back(full);
        }
        closedir(dir);
    };
    walk(Config.card);
    // Sorted by full path, so the first pictures in that order are erased first.
    std::sort(pictures.begin(), pictures.end());
    int erased = 0;
    for (const std::string& picture : pictures) {
        if (erased >= count) break;
        // The picture and its companions: the files of its folder with the same number.
        size_t slash = picture.rfind('/');
        std::string folder = picture.substr(0, slash);
        std::string name = picture.substr(slash + 1);
        // The part between the three-letter prefix and the first dot: AUT_0001.JPG gives _0001,
        // and so does THM_0001.JPG, which is thus erased along with it.
        std::string number = name.size() > 3 ? name.substr(3, name.find('.') - 3) : name;
        if (DIR* dir = opendir(folder.c_str())) {
            // Names are collected first and unlinked after closedir, so the folder does not change
            // while it is being read.
            std::vector<std::string> doomed;
            while (dirent* e = readdir(dir)) {
                std::string other = e->d_name;
                size_t dot = other.find('.');
                if (other.size() > 3 && dot != std::string::npos && dot > 3 &&
                    strcasecmp(other.substr(3, dot - 3).c_str(), number.c_str()) == 0)
                    doomed.push_back(folder + "/" + other);
            }
            closedir(dir);
            for (const std::string& f : doomed) unlink(f.c_str());
        }
        // Usually the picture has already gone with its companions; this covers a folder that
        // could not be opened for the scan.
        unlink(picture.c_str());
        ++erased;
    }
    return erased;
}

}  // namespace emu
