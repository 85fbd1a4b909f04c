// Telling whether a file is still the one that was read.
#pragma once

#include <QString>
#include <QtGlobal>

// What tells that a file is still the one that was read: its size, modification time and
// identity. A picture decoded from a file is good only while the file's stamp is the one taken
// before the read; a file rewritten or replaced since has another.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

// The file's stamp now (exists false when it cannot be looked at).
FileStamp StampOfFile(const QString &path);
