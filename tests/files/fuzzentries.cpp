#include "fuzzentries.h"

#include "base/error.h"
#include "files/bmpcodec.h"
#include "files/jpegcodec.h"
#include "files/meta.h"
#include "files/pngcodec.h"
#include "files/video.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace fuzzentries {

namespace {

QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)); // a copy: ASan sees its end
}

// Runs a reader; the program's own errors are expected answers to bad files.
template <typename F>
int Guarded(F &&read)
{
    try {
        read();
    } catch (const Error &) {
    }
    return 0;
}

} // namespace

int FuzzExif(const uint8_t *data, size_t size)
{
    const QByteArray stream = Bytes(data, size);
    TNEImageMeta meta;
    ReadExif(&stream, meta);
    return 0;
}

int FuzzPngTime(const uint8_t *data, size_t size)
{
    const QByteArray stream = Bytes(data, size);
    return Guarded([&] {
        TNEImageMeta meta;
        ReadPngCreationTime(&stream, meta);
    });
}

// The largest picture any frame header (SOFn) in data declares, in pixels.
uint64_t LargestJpegFrame(const uint8_t *data, size_t size)
{
    uint64_t largest = 0;
    for (size_t i = 0; i + 9 <= size; ++i) {
        const uint8_t m = data[i + 1];
        if (data[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC)
            continue;
        const uint64_t height = uint64_t(data[i + 5]) << 8 | data[i + 6];
        const uint64_t width = uint64_t(data[i + 7]) << 8 | data[i + 8];
        largest = std::max(largest, width * height);
    }
    return largest;
}

int FuzzLoadJpeg(const uint8_t *data, size_t size)
{
    // libjpeg fills a truncated scan with grey, so a few bytes can declare (and rightly cost)
    // the full decode of a picture within the program's limits; the fuzzer looks for faults,
    // not for that cost, so it stays with pictures of up to 4 million pixels.
    if (LargestJpegFrame(data, size) > (uint64_t(1) << 22))
        return 0;
    const QByteArray stream = Bytes(data, size);
    return Guarded([&] { DecodeJpeg(stream.constData(), stream.size()); });
}

int FuzzLoadPng(const uint8_t *data, size_t size)
{
    const QByteArray stream = Bytes(data, size);
    return Guarded([&] { DecodePng(stream.constData(), stream.size()); });
}

int FuzzLoadBmp(const uint8_t *data, size_t size)
{
    QByteArray stream = Bytes(data, size);
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    return Guarded([&] { DecodeBmp(&device); });
}

int FuzzVideo(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/orbel-fuzz-video-%1.avi").arg(::getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QImage bitmap;
    CaptureVideoFrame(path, bitmap, 0.0);
    QFile::remove(path);
    return 0;
}

const std::vector<Target> &Targets()
{
    static const std::vector<Target> targets = {
        {"exif", FuzzExif},          {"pngtime", FuzzPngTime}, {"load_jpeg", FuzzLoadJpeg},
        {"load_png", FuzzLoadPng},   {"load_bmp", FuzzLoadBmp}, {"video", FuzzVideo},
    };
    return targets;
}

} // namespace fuzzentries
