// Hand-made JPEG headers with EXIF blocks, built byte by byte, for the metadata tests and the
// fuzzers' seeds.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace exiffixtures {

struct Tag {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value; // bytes (1) and shorts (3) are stored left-justified in the value field
};

// Words and longs in one byte order.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}
    void word(uint16_t v);
    void dword(uint32_t v);
    void entry(const Tag &t);
    void directory(const std::vector<Tag> &tags, uint32_t count, uint32_t next = 0);
    void bytes(const QByteArray &b) { data_ += b; }
    uint32_t size() const { return uint32_t(data_.size()); }
    const QByteArray &data() const { return data_; }

private:
    bool bigEndian_;
    QByteArray data_;
};

constexpr int kNoOrientation = -1;

// A TIFF structure: header, IFD0 (orientation, pointer to the EXIF directory), the EXIF
// directory (DateTimeOriginal) and the date text with its zero. Tags that are not asked for
// are left out; without a date there is no EXIF directory.
QByteArray ExifTiff(bool bigEndian, int orientation, const QByteArray &date = {});

// APP1 segment "Exif\0\0" around a TIFF structure.
QByteArray App1Exif(const QByteArray &tiff);
// JFIF APP0 segment: 18 bytes, plus thumbnailBytes bytes of thumbnail.
QByteArray App0Jfif(int thumbnailBytes = 0);
// SOI, the segments, a tiny quantisation-table segment and EOI.
QByteArray Jpeg(const QByteArray &segments);

// The common file: SOI, APP1 with orientation and date (as written by cameras).
QByteArray CameraJpeg(bool bigEndian, int orientation, const QByteArray &date);

} // namespace exiffixtures
