// File times: the last-write time of a directory entry, and setting it on a saved file.
#include "files/meta.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDateTime SearchRecDate(const struct stat &entry)
{
    const qint64 msec = qint64(entry.st_mtim.tv_sec) * 1000 + entry.st_mtim.tv_nsec / 1000000;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msec, Qt::UTC);
    return utc.isValid() ? ToDateTime(utc.toLocalTime()) : 0;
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
