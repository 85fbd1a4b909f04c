/*
 * Builds image files and image bytes with known times and metadata, encoding a small grey picture
 * with the program's own codecs and adding the metadata around or before that step.
 */
#include "modelfixtures.h"

#include "files/jpegcodec.h"
#include "files/pngcodec.h"

#include <QFile>
#include <QImage>
#include <fcntl.h>
#include <sys/stat.h>

namespace modelfixtures {

QString writeFile(const QString &folder, const QString &name, qint64 size, time_t seconds)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'x'));
    // Closing flushes the buffered bytes, which would move the write time again if it came after
    // setFileTime.
    file.close();
    if (seconds != 0)
        setFileTime(path, seconds);
    return path;
}

void setFileTime(const QString &path, time_t seconds)
{
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    // The access time gets the same value as the write time, in whole seconds.
    times[1] = times[0];
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// With a rotation other than 0, the orientation is the only part of meta that reaches the file.
QByteArray jpegWithExif(const TNEImageMeta &meta)
{
    QImage picture(8, 4, QImage::Format_BGR888);
    picture.fill(Qt::gray);
    const QByteArray jpeg = EncodeJpeg(picture, 90);
    if (meta.Rotation == 0)
        return ExifHeaderBlock(meta) + jpeg.mid(2); // the block starts with its own SOI
    // Only the orientation: an APP1 block with IFD0 holding tag 0112 (SHORT).
    const int orientation = meta.Rotation == 90 ? 6 : (meta.Rotation == -90 ? 8 : 3);
    // The length 0x22 (34) counts everything after the marker: 26 bytes here and 8 appended below.
    static const char head[] = "\xFF\xE1\x00\x22" "Exif\x00\x00" "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01";
    // The array holds zero bytes, so its length comes from sizeof, less the literal's terminator.
    QByteArray app1(head, sizeof head - 1);
    app1 += char(0);
    app1 += char(orientation);
    app1 += QByteArray(2, 0) + QByteArray(4, 0); // value padding, no next directory
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray pngWithCreationTime(const TNEImageMeta &meta)
{
    PngImage png;
    png.Bitmap = QImage(8, 4, QImage::Format_BGR888);
    png.Bitmap.fill(Qt::gray);
    WritePngCreationTime(&png, meta);
    return EncodePng(png);
}

} // namespace modelfixtures
