// Writing a file so that a failure never destroys data: the content goes to a temporary file
// in the target's folder, which replaces the target (by rename) only once it is complete.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Calls write with a device open on a new temporary file beside fileName, then renames it
// over fileName. When write raises, a write fails (disk full, file too large) or the rename
// fails, the temporary file is removed, an existing fileName stays as it was, and
// ImageFileError is raised (or write's own exception passes on).
void WriteFileSafely(const QString &fileName, const std::function<void(QIODevice &)> &write);

// Writes size bytes to file; raises ImageFileError unless all of them were written (a file
// device reports a short write, as at a file-size limit, only through its count).
void WriteBytes(QIODevice &file, const char *data, qint64 size);
