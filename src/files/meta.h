// Camera metadata of a picture: the date it was taken and how the camera was held, read from
// the EXIF block of a JPEG and written back as a minimal EXIF block; file dates.
#pragma once

#include "base/datetime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;
class QFileInfo;
struct stat;

struct TNEImageMeta {
    TDateTime CameraDate = 0; // 0: no camera date
    int32_t Rotation = 0;     // degrees clockwise the picture must turn to stand upright: 0, 90, -90, 180
};

// The shared "no metadata" value, and the test for it (no date and no rotation).
const TNEImageMeta &EmptyImageMeta();
bool IsEmptyImageMeta(const TNEImageMeta &meta);

// Reads orientation and DateTimeOriginal from the EXIF block of the JPEG in stream into meta
// (the empty value plus what was found). True when an EXIF block was found, even one without
// either tag; false when stream is null or holds no EXIF block. Never reads outside the buffer.
bool ReadExif(const QByteArray *stream, TNEImageMeta &meta);
// The same; reachedEnd tells whether the reading came to the end of the buffer, so that a
// caller holding only the start of a file knows whether more of it could change the result.
bool ReadExif(const QByteArray *stream, TNEImageMeta &meta, bool &reachedEnd);

// What the image file fileName says about itself: the EXIF orientation and date of a JPEG,
// the "Creation Time" text of a PNG; EmptyImageMeta() for other formats. A file whose
// metadata cannot be read (missing, not a regular file, unreadable, a PNG that does not
// decode, too large to hold) says nothing: the result is EmptyImageMeta() and nothing is
// raised, so that showing or listing a picture never stops over its metadata; the load of
// the picture reports what is wrong with the file. Reads the file under the file lock.
TNEImageMeta ReadImageMeta(const QString &fileName);

// "YYYY:MM:DD HH:MM:SS" (also with '-' or '/' between the date parts) -> TDateTime; 0 when
// the text is not such a date.
TDateTime ParseExifDate(const QByteArray &text);
// TDateTime -> "YYYY:MM:DD HH:MM:SS" (19 characters).
QByteArray CameraDateText(TDateTime date);

// The 72-byte APP1 EXIF block carrying meta's orientation and camera date; empty when meta is
// empty.
QByteArray ExifHeaderBlock(const TNEImageMeta &meta);
// Writes ExifHeaderBlock(meta) to stream; nothing when meta is empty or stream is null.
void WriteExifHeader(QIODevice *stream, const TNEImageMeta &meta);

// Last-write time of a directory entry as a local TDateTime; 0 when unavailable.
TDateTime SearchRecDate(const struct stat &entry);
TDateTime SearchRecDate(const QFileInfo &entry);

// Sets the last-write time of fileName to date (local time). False when the file cannot be
// opened for writing or the date cannot be converted.
bool SetFileDate(const QString &fileName, TDateTime date);
