#include "files/meta.h"

#include "base/error.h"
#include "files/formats.h"
#include "files/imagehandler.h"
#include "files/pngcodec.h"

#include <QIODevice>

#include <cmath>
#include <new>

const TNEImageMeta &EmptyImageMeta()
{
    static const TNEImageMeta empty;
    return empty;
}

bool IsEmptyImageMeta(const TNEImageMeta &meta)
{
    return meta.CameraDate == 0 && meta.Rotation == 0;
}

namespace {

// How much of a JPEG the EXIF reader can use: the start of the file, the scan for APP1 (2,002
// bytes) and the largest APP1 segment, whose directory offsets all point into the segment.
// Reading just this much keeps the camera data of a large picture from costing a read of the
// whole file. The directories and the date usually lie in the first few kilobytes, so the
// first read takes less and a second one follows only when the reader came to its end.
constexpr qint64 ExifReadLimit = 128 * 1024;
constexpr qint64 ExifFirstRead = 16 * 1024;

bool ReadJpegMeta(const QString &fileName, TNEImageMeta &meta)
{
    QByteArray content;
    ReadImageFile(fileName, content, ExifFirstRead);
    bool reachedEnd = false;
    const bool found = ReadExif(&content, meta, reachedEnd);
    if (!reachedEnd || content.size() < ExifFirstRead)
        return found; // the whole file, or all the reader wanted
    content.clear();
    ReadImageFile(fileName, content, ExifReadLimit);
    return ReadExif(&content, meta);
}

} // namespace

TNEImageMeta ReadImageMeta(const QString &fileName)
{
    const TNEImageFormat format = FormatOfFile(fileName);
    if (format != ifJpeg && format != ifPng)
        return EmptyImageMeta();
    TNEImageMeta meta = EmptyImageMeta();
    try {
        bool found = false;
        if (format == ifJpeg) {
            found = ReadJpegMeta(fileName, meta);
        } else {
            QByteArray content;
            ReadImageFile(fileName, content);
            found = ReadPngCreationTime(&content, meta);
        }
        return found ? meta : EmptyImageMeta();
    } catch (const Error &) {
        return EmptyImageMeta();
    } catch (const std::bad_alloc &) {
        return EmptyImageMeta();
    }
}

namespace {

// Splits text into up to six decimal numbers. Every character that is not a digit ends a
// number (so two separators in a row make an empty number, 0); numbers above 65535 are 0.
void SplitDateNumbers(const QByteArray &text, int (&numbers)[6])
{
    int count = 0;
    long long value = 0;
    for (qsizetype i = 0; i <= text.size() && count < 6; ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (i < text.size() && c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 65536LL); // saturates above the limit
            continue;
        }
        numbers[count++] = value > 65535 ? 0 : int(value);
        value = 0;
    }
}

} // namespace

TDateTime ParseExifDate(const QByteArray &text)
{
    int n[6] = {0, 0, 0, 0, 0, 0};
    SplitDateNumbers(text, n);
    TDateTime date = 0;
    TryEncodeDateTime(n[0], n[1], n[2], n[3], n[4], n[5], 0, date); // date stays 0 when invalid
    return date;
}

QByteArray CameraDateText(TDateTime date)
{
    // Outside the years 1..9999 there is no four-digit text; the camera placeholder keeps the
    // text (and the EXIF block built from it) at its fixed length.
    const QDateTime dt = std::isfinite(date) && std::fabs(date) < 3000000.0 ? FromDateTime(date) : QDateTime();
    const QDate d = dt.date();
    if (!dt.isValid() || d.year() < 1 || d.year() > 9999)
        return QByteArrayLiteral("0000:00:00 00:00:00");
    const QTime t = dt.time();
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                           t.minute(), t.second()).toLatin1();
}

QByteArray ExifHeaderBlock(const TNEImageMeta &meta)
{
    if (IsEmptyImageMeta(meta))
        return {};
    static const unsigned char head[52] = {
        0xFF, 0xD8,                                     // start of image
        0xFF, 0xE1, 0x00, 0x44,                         // APP1, length 68
        0x45, 0x78, 0x69, 0x66, 0x00, 0x00,             // "Exif" 0 0
        0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, // big-endian TIFF header, IFD0 at 8
        0x00, 0x01,                                     // IFD0: one entry
        0x87, 0x69, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1A, // EXIF IFD at 26
        0x00, 0x00, 0x00, 0x00,                         // no next directory
        0x00, 0x01,                                     // EXIF IFD: one entry
        0x90, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x28, // date at 40
    };
    QByteArray block(reinterpret_cast<const char *>(head), sizeof head);
    block += CameraDateText(meta.CameraDate);
    block += '\0';
    return block;
}

void WriteExifHeader(QIODevice *stream, const TNEImageMeta &meta)
{
    if (stream == nullptr || IsEmptyImageMeta(meta))
        return;
    stream->write(ExifHeaderBlock(meta));
}
