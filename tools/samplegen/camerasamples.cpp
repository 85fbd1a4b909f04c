/*
 * Makes four sample files in one folder: two JPEGs whose pixels are turned and whose EXIF head
 * tells how to turn them back, a dated PNG and an AVI clip. The EXIF bytes are assembled by hand,
 * high byte first, and joined to the encoder's JPEG data. A failed write turns the result false
 * but the remaining files are still attempted.
 */
#include "camerasamples.h"

#include "clipwriter.h"
#include "files/jpegcodec.h"
#include "files/meta.h"
#include "files/pngcodec.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

void Put16(QByteArray &b, uint16_t v)
{
    b += char(v >> 8);
    b += char(v & 0xFF);
}

void Put32(QByteArray &b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}

// An entry takes 2 + 2 + 4 + 4 = 12 bytes, the size that the offsets in ExifHead are built on.
void PutEntry(QByteArray &b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    if (type == 3) { // a short sits in the first two bytes of the value field
        Put16(b, uint16_t(value));
        Put16(b, 0);
    } else {
        Put32(b, value);
    }
}

// SOI and a big-endian APP1 EXIF segment with orientation (IFD0) and DateTimeOriginal.
QByteArray ExifHead(int orientation, TDateTime date)
{
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    // Offsets count from the start of the TIFF header: 8 header bytes, a 2-byte entry count, two
    // 12-byte entries and a 4-byte next-IFD link give 38, and the one-entry IFD there puts the
    // text at 56. Adding an entry changes these sums.
    const uint32_t exifAt = 8 + 2 + 2 * 12 + 4, textAt = exifAt + 2 + 12 + 4;
    Put16(tiff, 2);
    PutEntry(tiff, 0x0112, 3, 1, uint32_t(orientation));
    PutEntry(tiff, 0x8769, 4, 1, exifAt);
    Put32(tiff, 0);
    Put16(tiff, 1);
    PutEntry(tiff, 0x9003, 2, 20, textAt);
    Put32(tiff, 0);
    tiff += CameraDateText(date) + QByteArray(1, '\0');
    QByteArray head("\xFF\xD8\xFF\xE1", 4);
    // The length counts its own two bytes but not the marker: 2 + 6 + 76 = 84 with a 19-character
    // date.
    Put16(head, uint16_t(2 + 6 + tiff.size()));
    return head + QByteArray("Exif\0\0", 6) + tiff;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TDateTime SampleDate(int day, int hour)
{
    TDateTime date = 0;
    TryEncodeDateTime(2024, 6, day, hour, 30, 15, 0, date);
    return date;
}

// The clip's frames: a ball rolling over the background.
std::vector<QImage> ClipFrames(const QImage &background, int count)
{
    const QImage base = background.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame = base;
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(220, 60, 40));
        p.setPen(Qt::NoPen);
        // With 30 frames the centre moves from x = 20 to about 290.7, so a radius of 16 stays
        // within the 320-pixel width.
        p.drawEllipse(QPointF(20 + i * 280.0 / count, 180 - 60 * std::abs(std::sin(i * 0.4))), 16, 16);
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

bool WriteCameraSamples(const QString &folder, const QImage &upright, const QImage &background)
{
    const QImage picture = upright.convertToFormat(QImage::Format_BGR888);
    // Orientation 6 asks for a quarter turn clockwise, so the file holds the picture turned
    // counter-clockwise; orientation 8 the other way round.
    const QImage stored6 = picture.transformed(QTransform().rotate(-90));
    const QImage stored8 = picture.transformed(QTransform().rotate(90));
    // ExifHead already starts with the SOI marker, so mid(2) drops the one from the encoder.
    bool ok = WriteFile(folder + "/portrait-exif6.jpg", ExifHead(6, SampleDate(15, 10)) + EncodeJpeg(stored6, 90).mid(2));
    ok = WriteFile(folder + "/portrait-exif8.jpg", ExifHead(8, SampleDate(16, 18)) + EncodeJpeg(stored8, 90).mid(2)) && ok;

    PngImage png;
    png.Bitmap = background.convertToFormat(QImage::Format_BGR888);
    WritePngCreationTime(&png, {SampleDate(17, 7), 0});
    ok = WriteFile(folder + "/landscape-dated.png", EncodePng(png)) && ok;

    clipwriter::ClipSpec clip{ClipFrames(background, 30), 10, clipwriter::VideoCodec::Mjpeg, true};
    return clipwriter::WriteAviClip(folder + "/clip.avi", clip) && ok;
}
