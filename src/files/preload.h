// The first picture of a program start, decoded on a thread of its own while the program
// builds its window: the first picture on screen then costs the larger of the two, not both.
#pragma once

#include <QImage>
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

// Starts decoding fileName (the full path as the viewer will ask for it) with the image
// handler. At most one preload runs; a later call while one is held does nothing.
void PreloadImage(const QString &fileName);

// The preload has ended (or none was started): taking it will not wait.
bool PreloadEnded();

// Waits for the preload to end and forgets it. When it was of exactly fileName, the file
// loaded and has not changed since (FileStamp), hands over its bitmap and answers true. False (bitmap untouched) when there is no
// preload, for any other file (whose preload is dropped), or when the file failed to load
// (the caller loads it itself and meets the error there).
bool TakePreloadedImage(const QString &fileName, QImage &bitmap);
