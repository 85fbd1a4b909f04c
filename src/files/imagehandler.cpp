#include "files/imagehandler.h"

#include "base/check.h"
#include "files/bmpcodec.h"
#include "files/jpegcodec.h"
#include "files/pngcodec.h"
#include "files/safefile.h"
#include "files/video.h"
#include "imaging/bitmapmemory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// A file opened from a descriptor that still answers fileName() with its path (QFile forgets
// the name when it is given a descriptor).
class OpenedFile : public QFile {
public:
    explicit OpenedFile(const QString &path) : path_(path) {}
    QString fileName() const override { return path_; }

private:
    QString path_;
};

// The cached read stream and the file it was opened on. Windows could deny writing to it
// while it is open; Linux cannot, so the file may be replaced behind the stream (by another
// program, or by a save here, which renames a new file over the old one). The stream is
// therefore reused only while the path still names the very file it has open.
struct CachedStream {
    std::unique_ptr<QFile> file;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};

CachedStream &cache()
{
    static CachedStream instance;
    return instance;
}

// The absolute, cleaned path: the identity of a file for the cache. Names are compared
// exactly, as the file system does.
QString fullPath(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool stillSameFile(const CachedStream &c)
{
    struct stat st {};
    return ::stat(QFile::encodeName(c.path).constData(), &st) == 0 && st.st_dev == c.device
        && st.st_ino == c.inode;
}

// Opens path for reading and refuses anything that is not a regular file. The open does not
// block: opening a named pipe for reading would wait for a writer, with the file lock held,
// and so hold up every load and save of the program. A device or socket is no picture either.
void openCached(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw ImageFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, qt_error_string(errno)));
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const QString why = statted ? QStringLiteral("Not a regular file") : qt_error_string(errno);
        ::close(fd);
        throw ImageFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, why));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // reads of a regular file wait as usual
    auto file = std::make_unique<OpenedFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ImageFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, file->errorString()));
    }
    CachedStream &c = cache();
    c.file = std::move(file);
    c.path = path;
    c.device = st.st_dev;
    c.inode = st.st_ino;
}

QFile *requireStream(TNEImageStreamer &streamer, const QString &fileName)
{
    QFile *stream = streamer.Stream();
    if (!stream)
        throw ImageFileError(QStringLiteral("File not found: \"%1\"").arg(fileName));
    return stream;
}

[[noreturn]] void failRead(QFile *stream)
{
    throw ImageFileError(QStringLiteral("Cannot read \"%1\": %2").arg(stream->fileName(), stream->errorString()));
}

// Reads the whole file from its start into target (of at least its size); the bytes read.
// With a cancel check the file is read in parts, the check asked before each.
qint64 readInto(QFile *stream, char *target, qint64 size, const CancelCheck &cancelled = {})
{
    constexpr qint64 PartSize = 8 << 20;
    qint64 done = 0;
    while (done < size) {
        CheckLoadCancelled(cancelled);
        const qint64 n =
            stream->read(target + done, cancelled ? std::min(size - done, PartSize) : size - done);
        if (n < 0)
            failRead(stream);
        if (n == 0)
            break; // the file shrank since its size was taken
        done += n;
    }
    return done;
}

// The whole file in a block of huge pages: a photograph's file is megabytes, and fresh
// memory of small pages costs more to touch than the read itself.
struct FileContent {
    LargeArray<char> bytes;
    qint64 size = 0;
};

FileContent readWhole(QFile *stream, const CancelCheck &cancelled)
{
    const qint64 size = stream->size();
    if (size < 0)
        failRead(stream);
    FileContent content{LargeArray<char>(size_t(size)), 0};
    content.size = readInto(stream, content.bytes.data(), size, cancelled);
    return content;
}

QImage loadBitmap(const QString &fileName, const CancelCheck &cancelled)
{
    TNEImageStreamer streamer(fileName); // stays open as the cached stream
    return DecodeBmp(requireStream(streamer, fileName), cancelled);
}

// The file's bytes, read under the file lock; decoding them needs no lock.
FileContent readJpegOrPng(const QString &fileName, const CancelCheck &cancelled)
{
    std::lock_guard guard(ImageFileLock());
    TNEImageStreamer streamer(fileName);
    streamer.CloseOnFree = true;
    return readWhole(requireStream(streamer, fileName), cancelled);
}

void writeEncoded(const QString &target, const QByteArray &encoded)
{
    WriteFileSafely(target, [&](QIODevice &file) { WriteBytes(file, encoded.constData(), encoded.size()); });
}

void writeBmp(const QImage &bitmap, const QString &target)
{
    // Encoded in memory first, so that a failing write is told apart from a failing encoder.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    EncodeBmp(bitmap, &buffer);
    writeEncoded(target, encoded);
}

void writeJpeg(const QImage &bitmap, const QString &target, const TNEImageMeta &meta, int quality)
{
    const QByteArray encoded = EncodeJpeg(bitmap, quality);
    const QByteArray exif = IsEmptyImageMeta(meta) ? QByteArray() : ExifHeaderBlock(meta);
    WriteFileSafely(target, [&](QIODevice &file) {
        if (exif.isEmpty()) {
            WriteBytes(file, encoded.constData(), encoded.size());
            return;
        }
        // The EXIF block begins with its own start-of-image marker, so the encoder's stream
        // follows it without its first two bytes.
        WriteBytes(file, exif.constData(), exif.size());
        WriteBytes(file, encoded.constData() + 2, encoded.size() - 2);
    });
}

void writePng(const QImage &bitmap, const QString &target, const TNEImageMeta &meta, int level)
{
    PngImage png;
    png.Bitmap = bitmap;
    png.CompressionLevel = level;
    if (!IsEmptyImageMeta(meta))
        WritePngCreationTime(&png, meta);
    const QByteArray encoded = EncodePng(png);
    writeEncoded(target, encoded);
}

} // namespace

void CheckImageDimensions(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw ImageDecodeError(QStringLiteral("The picture has no pixels"));
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxImagePixels)
        throw ImageTooLargeError();
}

// ---------------------------------------------------------------------------------------
// The lock, the cached stream and its streamer

CheckedMutex &ImageFileLock()
{
    static CheckedMutex lock;
    return lock;
}

QFile *CachedImageStream()
{
    ORBEL_ASSERT(ImageFileLock().HeldByThisThread());
    return cache().file.get();
}

void CloseCachedImageStream()
{
    ORBEL_ASSERT(ImageFileLock().HeldByThisThread());
    CachedStream &c = cache();
    c.file.reset();
    c.path.clear();
}

void CloseCachedImageStream(const QString &fileName)
{
    ORBEL_ASSERT(ImageFileLock().HeldByThisThread());
    if (cache().file && cache().path == fullPath(fileName))
        CloseCachedImageStream();
}

TNEImageStreamer::TNEImageStreamer(const QString &fileName)
{
    ORBEL_ASSERT(ImageFileLock().HeldByThisThread());
    const QString path = fullPath(fileName);
    CachedStream &c = cache();
    if (c.file && c.path == path && stillSameFile(c))
        return;
    CloseCachedImageStream();
    if (!path.isEmpty() && QFileInfo::exists(path))
        openCached(path);
}

TNEImageStreamer::~TNEImageStreamer()
{
    if (CloseOnFree)
        CloseCachedImageStream();
}

QFile *TNEImageStreamer::Stream()
{
    QFile *file = CachedImageStream();
    if (file)
        file->seek(0);
    return file;
}

// ---------------------------------------------------------------------------------------
// Loading and saving

TNEImageHandler::~TNEImageHandler() = default;

void TNEImageHandler::LoadImage(const QString &fileName, QImage &bitmap,
                                const CancelCheck &cancelled)
{
    const TNEImageFormat format = FormatOfFile(fileName);
    if (format == ifVideo) {
        // A clip whose frame cannot be captured leaves the bitmap as it was.
        std::lock_guard guard(ImageFileLock());
        CaptureVideoFrame(fileName, bitmap, 0.0);
        return;
    }
    // The old picture is let go first: it is replaced or emptied in every case, and the
    // decoder then has its memory.
    bitmap = QImage();
    if (format != ifBitmap && format != ifJpeg && format != ifPng)
        return;
    if (format == ifBitmap) {
        std::lock_guard guard(ImageFileLock());
        bitmap = loadBitmap(fileName, cancelled);
        return;
    }
    // Only the reading holds the file lock: a long decode does not keep the other threads
    // (or the user-interface thread reading a file's camera data) from their files.
    const FileContent data = readJpegOrPng(fileName, cancelled);
    bitmap = format == ifJpeg ? DecodeJpeg(data.bytes.data(), data.size, cancelled)
                              : DecodePng(data.bytes.data(), data.size, cancelled);
}

void TNEImageHandler::SaveImage(const QImage &bitmap, TNEImageFormat format, const QString &fileName,
                                const TNEImageMeta &meta, uint8_t jpegQuality, uint8_t pngCompression)
{
    const QFileInfo info(fileName);
    if (!QFileInfo(info.path()).isDir())
        return;
    WriteImageFile(bitmap, format, SavedFileName(fileName, format), meta, jpegQuality, pngCompression);
}

void WriteImageFile(const QImage &bitmap, TNEImageFormat format, const QString &fileName,
                    const TNEImageMeta &meta, uint8_t jpegQuality, uint8_t pngCompression)
{
    if (format != ifBitmap && format != ifJpeg && format != ifPng)
        throw ENEUnsupportedFormatErr();
    std::lock_guard guard(ImageFileLock());
    CloseCachedImageStream(fileName);
    switch (format) {
    case ifBitmap:
        writeBmp(bitmap, fileName);
        break;
    case ifJpeg:
        writeJpeg(bitmap, fileName, meta, jpegQuality);
        break;
    default:
        writePng(bitmap, fileName, meta, pngCompression);
        break;
    }
}

TNEImageHandler &ImageHandler()
{
    static TNEImageHandler handler;
    return handler;
}

void ReadImageFile(const QString &fileName, QByteArray &target, qint64 limit)
{
    std::lock_guard guard(ImageFileLock());
    TNEImageStreamer streamer(fileName); // stays open as the cached stream
    QFile *stream = requireStream(streamer, fileName);
    const qint64 size = limit < 0 ? stream->size() : std::min(stream->size(), limit);
    // Whoever reads the start of a picture (its camera data) usually loads the picture next:
    // the system may fetch the rest of a small file meanwhile, rather than on a second trip
    // to the disk. Not for a large one: queuing megabytes of reads would hold up the caller,
    // often the user-interface thread, and the load reads large files in long runs anyway.
    constexpr qint64 FetchWholeLimit = 1 << 20;
    if (size < stream->size() && stream->size() <= FetchWholeLimit && stream->handle() >= 0)
        ::posix_fadvise(stream->handle(), 0, 0, POSIX_FADV_WILLNEED);
    const qsizetype start = target.size();
    if (size < 0 || size > std::numeric_limits<qsizetype>::max() - start)
        failRead(stream);
    target.resize(start + qsizetype(size));
    target.resize(start + qsizetype(readInto(stream, target.data() + start, size)));
}
