/*
 * Turns one stat call into a stamp; stat follows symbolic links, so a link yields its target's.
 */
#include "files/filestamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp StampOfFile(const QString &path)
{
    struct stat info {};
    // Stamps of two failed lookups compare equal.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    return stamp;
}
