// A local picture's last-write time through POSIX calls, for the native builds.
#include <sys/stat.h>

#include <ctime>

#include "load.h"

namespace {
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000;
constexpr int64_t kIntervalsPerSecond = 10000000;
}  // namespace

bool LocalFileWriteTime(FileHandle file, uint64_t* localTime, LocalTimeParts* parts, bool* partsValid) {
    *partsValid = false;
    struct stat st{};
    if (fstat(static_cast<int>(file), &st) != 0) return false;
    const time_t seconds = st.st_mtim.tv_sec;
    struct tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        *localTime = static_cast<uint64_t>(int64_t{seconds} * kIntervalsPerSecond + kEpochDifference);
        return true;
    }
    const int64_t shifted = int64_t{seconds} + local.tm_gmtoff;
    *localTime = static_cast<uint64_t>(shifted * kIntervalsPerSecond + st.st_mtim.tv_nsec / 100 + kEpochDifference);
    *parts = LocalTimeParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec};
    *partsValid = true;
    return true;
}
