#include "files/safefile.h"

#include "files/imagehandler.h"

#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString &fileName, const QSaveFile &file)
{
    throw ImageFileError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace

void WriteBytes(QIODevice &file, const char *data, qint64 size)
{
    if (file.write(data, size) != size)
        throw ImageFileError(QStringLiteral("Cannot write the file: %1").arg(file.errorString()));
}

void WriteFileSafely(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    // QSaveFile writes to a temporary file in the same folder and renames it over the target
    // on commit(); destroyed without a successful commit, it removes the temporary file.
    QSaveFile file(fileName);
    // Never fall back to writing the target in place, which is what could leave it half written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        fail(fileName, file);
    write(file);
    if (file.error() != QFileDevice::NoError || !file.commit())
        fail(fileName, file);
}
