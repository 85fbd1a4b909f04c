/*
 * Builds Exif data and minimal JPEG files byte by byte. TiffWriter emits numbers in the chosen
 * byte order, and ExifTiff uses it to lay out a header, a first directory and, if a date is given,
 * a second directory with its text. App1Exif wraps that block in a segment, and Jpeg sets segments
 * between the start and end markers.
 */
#include "exiffixtures.h"

namespace exiffixtures {

void TiffWriter::word(uint16_t v)
{
    const char hi = char(v >> 8), lo = char(v & 0xFF);
    data_ += bigEndian_ ? hi : lo;
    data_ += bigEndian_ ? lo : hi;
}

void TiffWriter::dword(uint32_t v)
{
    if (bigEndian_) {
        word(uint16_t(v >> 16));
        word(uint16_t(v));
    } else {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    }
}

void TiffWriter::entry(const Tag &t)
{
    word(t.tag);
    word(t.type);
    dword(t.count);
    // Values shorter than four bytes sit at the front of the value field in either byte order,
    // with zeros filling it to keep the entry at 12 bytes.
    if (t.type == 3) {
        word(uint16_t(t.value));
        word(0);
    } else if (t.type == 1) {
        data_ += char(t.value);
        data_ += QByteArray(3, '\0');
    } else {
        dword(t.value);
    }
}

void TiffWriter::directory(const std::vector<Tag> &tags, uint32_t count, uint32_t next)
{
    // The count is written as given and not checked against the number of tags.
    word(uint16_t(count));
    for (const Tag &t : tags)
        entry(t);
    dword(next);
}

QByteArray ExifTiff(bool bigEndian, int orientation, const QByteArray &date)
{
    TiffWriter w(bigEndian);
    w.bytes(bigEndian ? "MM" : "II");
    w.word(42);
    w.dword(8);
    std::vector<Tag> ifd0;
    if (orientation != kNoOrientation)
        ifd0.push_back({0x0112, 3, 1, uint32_t(orientation)});
    // Header 8, entry count 2, 12 per entry, next offset 4: with orientation and date this is 38,
    // and the text then lies at 38 + 18 = 56.
    const uint32_t exifAt = 8 + 2 + 12 * uint32_t(ifd0.size() + (date.isEmpty() ? 0 : 1)) + 4;
    if (!date.isEmpty())
        ifd0.push_back({0x8769, 4, 1, exifAt});
    w.directory(ifd0, uint32_t(ifd0.size()));
    if (!date.isEmpty()) {
        const uint32_t textAt = exifAt + 2 + 12 + 4;
        w.directory({{0x9003, 2, uint32_t(date.size() + 1), textAt}}, 1);
        w.bytes(date);
        w.bytes(QByteArray(1, '\0'));
    }
    return w.data();
}

QByteArray App1Exif(const QByteArray &tiff)
{
    // The length counts its own two bytes but not the marker, and must fit in 16 bits.
    const int length = 2 + 6 + int(tiff.size());
    QByteArray s("\xFF\xE1", 2);
    s += char(length >> 8);
    s += char(length & 0xFF);
    s += QByteArray("Exif\0\0", 6);
    return s + tiff;
}

QByteArray App0Jfif(int thumbnailBytes)
{
    const int length = 16 + thumbnailBytes;
    QByteArray s("\xFF\xE0", 2);
    s += char(length >> 8);
    s += char(length & 0xFF);
    s += QByteArray("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
    return s + QByteArray(thumbnailBytes, '\x10');
}

QByteArray Jpeg(const QByteArray &segments)
{
    // 0x43 is 67: length 2, table id 1, 64 values. No frame or scan follows, so there is no
    // picture to decode.
    QByteArray dqt("\xFF\xDB\x00\x43\x00", 5);
    dqt += QByteArray(64, '\x01');
    return QByteArray("\xFF\xD8", 2) + segments + dqt + QByteArray("\xFF\xD9", 2);
}

QByteArray CameraJpeg(bool bigEndian, int orientation, const QByteArray &date)
{
    return Jpeg(App1Exif(ExifTiff(bigEndian, orientation, date)));
}

} // namespace exiffixtures
