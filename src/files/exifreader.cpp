// ReadExif: orientation and DateTimeOriginal from the first segments of a JPEG held in memory.
//
// The reading rules are deliberately simple and fixed, so every file is judged the same way:
// an APP0 segment is taken to be 18 bytes long, the APP1 search steps two bytes at a time,
// an empty IFD0 is read as 100 entries. All reads go through a cursor that never leaves the
// buffer: a read past the end delivers fewer bytes, and the bytes it did not deliver keep
// what the previous read put there.
#include "files/meta.h"

#include <algorithm>
#include <cstring>

namespace {

// A position in a byte buffer; reads copy what lies between the position and the end.
class Cursor {
public:
    explicit Cursor(const QByteArray &data) : data_(data) {}

    qint64 position() const { return pos_; }
    void seek(qint64 pos) { pos_ = pos; }
    bool atEnd()
    {
        reachedEnd_ = reachedEnd_ || pos_ >= data_.size();
        return pos_ >= data_.size();
    }
    // True once a read or a test came to the end of the buffer.
    bool reachedEnd() const { return reachedEnd_; }

    // Copies up to size bytes into buf and returns how many; buf keeps its other bytes.
    qint64 read(unsigned char *buf, qint64 size)
    {
        if (pos_ >= 0 && pos_ + size > data_.size())
            reachedEnd_ = true;
        if (pos_ < 0 || pos_ >= data_.size())
            return 0;
        const qint64 n = std::min<qint64>(size, data_.size() - pos_);
        std::memcpy(buf, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }

private:
    const QByteArray &data_;
    qint64 pos_ = 0;
    bool reachedEnd_ = false;
};

uint16_t Word(const unsigned char *p, bool bigEndian)
{
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t Long(const unsigned char *p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

// One 12-byte directory entry. Byte (1) and short (3) values are cut to one byte: the
// low-order byte of a short stored in the file's byte order.
Entry DecodeEntry(const unsigned char *raw, bool bigEndian)
{
    Entry e{Word(raw, bigEndian), Word(raw + 2, bigEndian), Long(raw + 4, bigEndian), 0};
    if (e.type == 1 || e.type == 3)
        e.value = bigEndian ? raw[9] : raw[8];
    else
        e.value = Long(raw + 8, bigEndian);
    return e;
}

int32_t OrientationToRotation(uint32_t orientation)
{
    switch (orientation) {
    case 3: case 4: return 180;
    case 5: case 8: return -90;
    case 6: case 7: return 90;
    default: return 0;
    }
}

// The text at position: the first byte always, then on while fewer than limit - 1 bytes are
// read and the last one was not zero. A read past the end gives the empty text.
QByteArray ReadExifText(Cursor &cursor, qint64 position, qint64 limit)
{
    const qint64 saved = cursor.position();
    cursor.seek(position);
    QByteArray text;
    unsigned char c = 0;
    bool ok = true;
    do {
        if (cursor.read(&c, 1) != 1) {
            ok = false;
            break;
        }
        text += char(c);
    } while (text.size() < limit - 1 && c != 0);
    cursor.seek(saved);
    if (!ok)
        return {};
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    return text;
}

// The state of one ReadExif call: the cursor and the read buffers, which keep their bytes
// between reads as the reading rules require.
class ExifReader {
public:
    explicit ExifReader(const QByteArray &data) : cursor_(data) {}
    bool read(TNEImageMeta &meta);
    bool reachedEnd() const { return cursor_.reachedEnd(); }

private:
    bool findApp1();
    bool isExifIdentifier() const;
    uint16_t readCount();
    bool readEntry(Entry &entry);
    uint32_t readIfd0(TNEImageMeta &meta, int count);
    void readExifIfd(TNEImageMeta &meta, int count);

    Cursor cursor_;
    unsigned char head_[10] = {}; // marker (2), segment length (2), identifier (6)
    unsigned char tiffHeader_[8] = {};
    unsigned char count_[2] = {};
    unsigned char entry_[12] = {};
    bool bigEndian_ = false;
    qint64 tiff_ = 0;
};

bool ExifReader::findApp1()
{
    const qint64 markerAt = cursor_.position();
    cursor_.read(head_, 10);
    if (head_[0] == 0xFF && head_[1] == 0xE0) { // JFIF APP0, taken to be exactly 18 bytes long
        cursor_.seek(markerAt + 18);
        cursor_.read(head_, 10);
    }
    if (head_[0] == 0xFF && head_[1] == 0xE1)
        return true;
    for (int pairs = 0; pairs < 1001;) { // a marker at an odd distance is stepped over
        cursor_.read(head_, 2);
        ++pairs;
        if (head_[0] == 0xFF && head_[1] == 0xE1) {
            cursor_.read(head_ + 2, 8);
            return true;
        }
        if (cursor_.atEnd())
            break;
    }
    return false;
}

bool ExifReader::isExifIdentifier() const
{
    const unsigned char *id = head_ + 4;
    const size_t n = size_t(std::find(id, id + 5, 0) - id);
    return n == 4 && std::memcmp(id, "Exif", 4) == 0;
}

uint16_t ExifReader::readCount()
{
    cursor_.read(count_, 2);
    return Word(count_, bigEndian_);
}

bool ExifReader::readEntry(Entry &entry)
{
    cursor_.read(entry_, 12);
    entry = DecodeEntry(entry_, bigEndian_);
    return entry.tag != 0;
}

uint32_t ExifReader::readIfd0(TNEImageMeta &meta, int count)
{
    uint32_t exifOffset = 0;
    Entry e;
    for (int i = 0; i < count && readEntry(e); ++i) {
        if (e.tag == 0x0112)
            meta.Rotation = OrientationToRotation(e.value);
        else if (e.tag == 0x8769)
            exifOffset = e.value;
    }
    return exifOffset;
}

void ExifReader::readExifIfd(TNEImageMeta &meta, int count)
{
    Entry e;
    for (int i = 0; i < count && readEntry(e); ++i) {
        if (e.tag == 0x9003) {
            meta.CameraDate = ParseExifDate(ReadExifText(cursor_, tiff_ + e.value, e.count));
            return;
        }
    }
}

bool ExifReader::read(TNEImageMeta &meta)
{
    unsigned char soi[2] = {};
    cursor_.read(soi, 2);
    if (soi[0] != 0xFF || soi[1] != 0xD8 || !findApp1() || !isExifIdentifier())
        return false;
    tiff_ = cursor_.position();
    cursor_.read(tiffHeader_, 8);
    bigEndian_ = tiffHeader_[0] == 0x4D && tiffHeader_[1] == 0x4D;
    cursor_.seek(tiff_ + Long(tiffHeader_ + 4, bigEndian_));
    const uint16_t ifd0Count = readCount();
    const uint32_t exifOffset = readIfd0(meta, ifd0Count == 0 ? 100 : ifd0Count);
    if (exifOffset != 0) {
        cursor_.seek(tiff_ + exifOffset);
        readExifIfd(meta, readCount());
    }
    return true;
}

} // namespace

bool ReadExif(const QByteArray *stream, TNEImageMeta &meta)
{
    bool reachedEnd = false;
    return ReadExif(stream, meta, reachedEnd);
}

bool ReadExif(const QByteArray *stream, TNEImageMeta &meta, bool &reachedEnd)
{
    meta = EmptyImageMeta();
    reachedEnd = false;
    if (stream == nullptr)
        return false;
    ExifReader reader(*stream);
    const bool found = reader.read(meta);
    reachedEnd = reader.reachedEnd();
    return found;
}
