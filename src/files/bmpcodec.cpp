#include "files/bmpcodec.h"

#include "files/imagehandler.h"
#include "files/pixelbuffer.h"

#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>

#include <mutex>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12; // OS/2 1.x: 16-bit width and height
constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;
constexpr quint32 BiRle4 = 2;
constexpr quint32 BiBitFields = 3;
constexpr quint32 BiAlphaBitFields = 6;

quint32 little16(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8);
}

quint32 little32(const uchar *p)
{
    return little16(p) | (little16(p + 2) << 16);
}

// What the headers declare: enough to refuse a picture before it is decoded.
struct BmpHeader {
    qint64 width = 0;
    qint64 height = 0; // absolute; a negative height in the file marks a top-down picture
    qint64 pixelOffset = 0;
    quint32 bitCount = 0;
    quint32 compression = BiRgb;
};

[[noreturn]] void refuse(const char *why)
{
    throw ImageDecodeError(QStringLiteral("BMP: %1").arg(QLatin1String(why)));
}

BmpHeader readHeader(QIODevice *device)
{
    const QByteArray head = device->peek(FileHeaderSize + 40);
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    if (head.size() < 2 || p[0] != 'B' || p[1] != 'M')
        refuse(head.isEmpty() ? "Empty file" : "Not a BMP file");
    if (head.size() < FileHeaderSize + 4)
        refuse("The header is cut short");
    BmpHeader h;
    h.pixelOffset = little32(p + 10);
    const quint32 infoSize = little32(p + 14);
    if (infoSize == CoreHeaderSize) {
        if (head.size() < FileHeaderSize + CoreHeaderSize)
            refuse("The header is cut short");
        h.width = little16(p + 18);
        h.height = little16(p + 20);
        h.bitCount = little16(p + 24);
        return h;
    }
    if (infoSize < 16 || head.size() < FileHeaderSize + 16)
        refuse("The header is cut short");
    h.width = qint32(little32(p + 18));
    h.height = qint32(little32(p + 22));
    h.bitCount = little16(p + 28);
    if (h.height < 0)
        h.height = -h.height; // cannot overflow: qint64 holds -INT32_MIN
    if (infoSize >= 20 && head.size() >= FileHeaderSize + 20)
        h.compression = little32(p + 30);
    return h;
}

// Uncompressed rows are padded to 4 bytes; a file shorter than its rows is truncated.
void checkPixelData(const BmpHeader &h, qint64 fileSize)
{
    const bool uncompressed =
        h.compression == BiRgb || h.compression == BiBitFields || h.compression == BiAlphaBitFields;
    if (!uncompressed || h.bitCount == 0 || h.bitCount > 32)
        return;
    const qint64 rowBytes = ((h.width * h.bitCount + 31) / 32) * 4;
    if (h.pixelOffset > fileSize || rowBytes * h.height > fileSize - h.pixelOffset)
        refuse("The pixel data is cut short");
}

// Whether run-length data (RLE8, or RLE4 with pixelsPerByte 2) describes the whole picture
// before it ends. Qt's reader leaves the rest of the picture black when the data stops early;
// an uncompressed file cut short is refused, and so is this. The picture is complete at the
// end-of-bitmap code, or once every row has been reached; data that ends before either (in
// the middle of a code, or simply with rows still to come) is cut short.
bool rleComplete(const uchar *data, qint64 size, qint64 width, qint64 height, int pixelsPerByte)
{
    qint64 x = 0, y = 0, at = 0;
    const auto done = [&] { return y >= height || (y == height - 1 && x >= width); };
    while (!done()) {
        if (size - at < 2)
            return false;
        const uchar count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) { // a run of count pixels
            x += count;
        } else if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of bitmap: the rest stays background
            return true;
        } else if (code == 2) { // move right and up
            if (size - at < 2)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else { // code literal pixels, padded to a 16-bit boundary
            const qint64 bytes = (code + pixelsPerByte - 1) / pixelsPerByte;
            if (size - at < bytes)
                return false;
            at += bytes + (bytes & 1);
            x += code;
        }
    }
    return true;
}

void checkRleData(const BmpHeader &h, QIODevice *device)
{
    const bool rle8 = h.compression == BiRle8 && h.bitCount == 8;
    const bool rle4 = h.compression == BiRle4 && h.bitCount == 4;
    if (!rle8 && !rle4)
        return;
    const qint64 start = device->pos(); // where the file begins; the header has only been peeked
    const qint64 fileSize = device->size() - start;
    if (h.pixelOffset > fileSize)
        refuse("The pixel data is cut short");
    if (!device->seek(start + h.pixelOffset))
        refuse("The pixel data cannot be read");
    const QByteArray data = device->read(fileSize - h.pixelOffset);
    device->seek(start);
    if (!rleComplete(reinterpret_cast<const uchar *>(data.constData()), data.size(), h.width, h.height, rle8 ? 1 : 2))
        refuse("The pixel data is cut short");
}

// Qt refuses pictures above its own allocation limit (256 MB by default); the program's
// limits are the ones that apply, so Qt's is raised to cover the largest picture allowed
// at 32 bits per pixel.
void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int megabytes = int(MaxImagePixels * 4 / (1024 * 1024)) + 1;
        if (QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(megabytes);
    });
}

// Hands Qt's reader the file through a cancel check: reads ask it once per CheckEvery bytes
// (Qt reads a row at a time, or byte by byte in run-length data), and once it answers true
// every read fails, so the reader gives up at its next row. Unbuffered: the file below has
// its own buffer. Positions count from where the file starts in the device.
class CancellableReader : public QIODevice {
public:
    CancellableReader(QIODevice *file, const CancelCheck &cancelled)
        : file_(file), start_(file->pos()), cancelled_(cancelled)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool Stopped() const { return stopped_; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return file_->size() - start_; }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_->seek(start_ + pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        unchecked_ += maxSize;
        if (unchecked_ >= CheckEvery) {
            unchecked_ = 0;
            stopped_ = stopped_ || IsLoadCancelled(cancelled_);
        }
        return stopped_ ? -1 : file_->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr qint64 CheckEvery = 16 * 1024;
    QIODevice *file_;
    qint64 start_;
    const CancelCheck &cancelled_;
    qint64 unchecked_ = CheckEvery; // the first read asks
    bool stopped_ = false;
};

QImage readPixels(QIODevice *device, const BmpHeader &h, const CancelCheck &cancelled)
{
    CancellableReader file(device, cancelled);
    QImageReader reader(&file, "bmp");
    // Qt decodes into a bitmap handed to it when size and format match; given one of huge
    // pages, the first touch of the pixel memory no longer costs more than the decoding.
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (format != QImage::Format_Invalid && reader.size() == QSize(int(h.width), int(h.height)))
        image = NewImageBuffer(int(h.width), int(h.height), format);
    const bool read = reader.read(&image);
    if (file.Stopped())
        throw LoadCancelledError();
    if (!read)
        throw ImageDecodeError(QStringLiteral("BMP: %1").arg(reader.errorString()));
    return image;
}

} // namespace

QImage DecodeBmp(QIODevice *device, const CancelCheck &cancelled)
{
    const BmpHeader h = readHeader(device);
    if (h.width <= 0 || h.height <= 0)
        refuse("The picture has no pixels");
    CheckImageDimensions(h.width, h.height);
    checkPixelData(h, device->size());
    checkRleData(h, device);
    raiseQtAllocationLimit();
    return readPixels(device, h, cancelled);
}

void EncodeBmp(const QImage &bitmap, QIODevice *device)
{
    if (bitmap.isNull())
        throw ImageEncodeError(QStringLiteral("BMP: The picture is empty"));
    QImageWriter writer(device, "bmp");
    if (!writer.write(bitmap))
        throw ImageEncodeError(QStringLiteral("BMP: %1").arg(writer.errorString()));
}
