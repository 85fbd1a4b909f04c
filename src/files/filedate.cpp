// File times: the last-write time of a directory entry, and setting it on a saved file.
#include "files/meta.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDateTime SearchRecDate(const struct stat &entry)
{
    // localtime_r rather than QDateTime::toLocalTime, which has the C library check the
    // time-zone file again on every call: a quarter of the time of reading a folder went there.
    const time_t seconds = entry.st_mtim.tv_sec;
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    TDateTime date = 0;
    TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      std::min(local.tm_sec, 59), int(entry.st_mtim.tv_nsec / 1000000), date);
    return date;
}

TDateTime SearchRecDate(const QFileInfo &entry)
{
    if (!entry.exists())
        return 0;
    const QDateTime written = entry.lastModified();
    return written.isValid() ? ToDateTime(written.toLocalTime()) : 0;
}

namespace {

// date (local time) -> seconds and nanoseconds since the epoch; false when it is no time.
bool ToTimespec(TDateTime date, timespec &ts)
{
    if (!std::isfinite(date) || std::fabs(date) > 2958466.0) // beyond the year 9999
        return false;
    const QDateTime local = FromDateTime(date);
    if (!local.isValid())
        return false;
    const qint64 msec = local.toMSecsSinceEpoch();
    ts.tv_sec = time_t(msec / 1000 - (msec % 1000 < 0 ? 1 : 0));
    ts.tv_nsec = long((msec % 1000 + 1000) % 1000) * 1000000L;
    return true;
}

} // namespace

bool SetFileDate(const QString &fileName, TDateTime date)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the access time stays as it is
    bool ok = ToTimespec(date, times[1]) && ::futimens(fd, times) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}
