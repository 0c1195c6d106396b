// A local picture's last-write time through POSIX calls, for the native builds; the source's
// backslash paths are taken as the host's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <string>

#include "load.h"

namespace {
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000;
// One second in units of 100 nanoseconds.
constexpr int64_t kIntervalsPerSecond = 10000000;
}  // namespace

namespace {

// Builds the same kind of count that Win32 file times give, shifted to local time, so that keys of
// both builds mean the same.
bool TimeOfStat(const struct stat& st, uint64_t* localTime, LocalTimeParts* parts, bool* partsValid) {
    *partsValid = false;
    const time_t seconds = st.st_mtim.tv_sec;
    struct tm local{};
    // Without a local breakdown the count stays in UTC whole seconds and partsValid stays false,
    // yet the time still counts as read.
    if (localtime_r(&seconds, &local) == nullptr) {
        *localTime = static_cast<uint64_t>(int64_t{seconds} * kIntervalsPerSecond + kEpochDifference);
        return true;
    }
    // The offset is added in seconds before scaling: at one hour east of UTC, 3600 seconds become
    // 36000000000 intervals.
    const int64_t shifted = int64_t{seconds} + local.tm_gmtoff;
    *localTime = static_cast<uint64_t>(shifted * kIntervalsPerSecond + st.st_mtim.tv_nsec / 100 + kEpochDifference);
    *parts = LocalTimeParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec};
    *partsValid = true;
    return true;
}

}  // namespace

bool LocalFileWriteTime(FileHandle file, uint64_t* localTime, LocalTimeParts* parts, bool* partsValid) {
    *partsValid = false;
    struct stat st{};
    // The handle is taken as a POSIX file descriptor.
    if (fstat(static_cast<int>(file), &st) != 0) return false;
    return TimeOfStat(st, localTime, parts, partsValid);
}

// The folder stays open; each wanted file's time is read relative to it.
struct FolderTimes {
    int folder;
};

FolderTimes* ReadFolderTimes(const char* folder) {
    std::string path(folder);
    // open needs the host's slashes, while gallery paths are written with backslashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return new (std::nothrow) FolderTimes{fd};
}

bool FolderWriteTime(FolderTimes* times, const char* name, uint64_t* localTime, LocalTimeParts* parts,
                     bool* partsValid) {
    if (times == nullptr) return false;
    *partsValid = false;
    struct stat st{};
    // A missing name, or one that is not a regular file, gives false, and SetLocalRecordTime then
    // tries to open the picture instead.
    if (fstatat(times->folder, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    return TimeOfStat(st, localTime, parts, partsValid);
}

void FreeFolderTimes(FolderTimes* times) {
    if (times == nullptr) return;
    // The object owns the descriptor, so both go together.
    close(times->folder);
    delete times;
}
