// Folders of image files for the library's tests.
#pragma once

#include "files/meta.h"

#include <QByteArray>
#include <QString>
#include <ctime>

namespace modelfixtures {

// Writes size bytes to folder/name and sets its last-write time to seconds since the epoch
// (unless seconds is 0). Returns the path.
QString writeFile(const QString &folder, const QString &name, qint64 size, time_t seconds = 0);
// Sets the last-write time of path.
void setFileTime(const QString &path, time_t seconds);
// A small JPEG whose EXIF block carries meta.
QByteArray jpegWithExif(const TNEImageMeta &meta);
// A small PNG with a "Creation Time" text chunk for meta's camera date.
QByteArray pngWithCreationTime(const TNEImageMeta &meta);

} // namespace modelfixtures
