// Writing a file so that a failure never destroys data: the content goes to a temporary file
// in the target's folder, which replaces the target (by rename) only once it is complete and
// on the disk.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Calls write with a device open on a new temporary file beside fileName (a symbolic link is
// followed to the file it names). When write returns, the data is synced to the disk, the
// temporary file is renamed over fileName (taking the permissions of the file it replaces, or
// those of a new file) and the folder is synced, so that after a crash fileName holds either
// its old content or the whole new one. When write raises, a write fails (disk full, file too
// large) or the rename fails, the temporary file is removed, an existing fileName stays as it
// was, and ImageFileError is raised ("Cannot write "fileName": " and the system's reason), or
// write's own exception passes on.
void WriteFileSafely(const QString &fileName, const std::function<void(QIODevice &)> &write);

// Writes size bytes to file; raises ImageFileError unless all of them were written (a file
// device reports a short write, as at a file-size limit, only through its count).
void WriteBytes(QIODevice &file, const char *data, qint64 size);
