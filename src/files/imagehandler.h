// Loading and saving image files. Every read and write of an image file, on any thread, runs
// under ImageFileLock(); one read stream (the most recently read file) stays open between
// calls so that metadata reads and bitmap loads of the same file do not reopen it.
#pragma once

#include "base/checkedmutex.h"
#include "base/error.h"
#include "base/object.h"
#include "files/formats.h"
#include "files/loadcancel.h"
#include "files/meta.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QFile;

ORBEL_FIXED_ERROR(ENEUnsupportedFormatErr, "Unsupported format");
// A file that declares more than 65535 pixels on a side or more than 400 million pixels;
// raised before any pixel memory is allocated.
ORBEL_FIXED_ERROR(ImageTooLargeError, "Image too large");
// A file that cannot be opened, read or written.
ORBEL_ERROR_CLASS(ImageFileError, Error);
// A file whose content the decoder rejects (corrupt, truncated, not of its format).
ORBEL_ERROR_CLASS(ImageDecodeError, Error);
// The encoder failed to turn a bitmap into a file's content.
ORBEL_ERROR_CLASS(ImageEncodeError, Error);

// The largest picture the program accepts: at most MaxImageSide pixels on a side and
// MaxImagePixels pixels in all.
constexpr int64_t MaxImageSide = 65535;
constexpr int64_t MaxImagePixels = 400'000'000;
// Raises ImageTooLargeError when width x height is beyond those limits, and
// ImageDecodeError when either is not positive.
void CheckImageDimensions(int64_t width, int64_t height);

// Turns files into bitmaps and bitmaps into files. Holds no state; the transformer derives
// from it so that each worker loads and saves through its own object.
class TNEImageHandler : public Object {
public:
    TNEImageHandler() = default;
    ~TNEImageHandler() override;

    // Replaces bitmap with the picture in fileName, in the pixel format the decoder gives:
    // Format_BGR888 for colour JPEGs, Format_Grayscale8 for grey JPEGs, Format_ARGB32 for PNGs
    // with transparency, Format_BGR888 or Format_Grayscale8 for other PNGs, and Qt's choice for
    // BMPs. A video clip gives its first frame, or leaves bitmap as it was when no frame can be
    // captured. A file whose extension is not an image format gives a null bitmap. On any
    // error bitmap becomes null and the error is raised again. cancelled is asked while the
    // file is read and every few rows of the decode (not while a clip's frame is captured);
    // when it answers true the load stops there with LoadCancelledError.
    void LoadImage(const QString &fileName, QImage &bitmap, const CancelCheck &cancelled = {});

    // Writes bitmap as a file of format (ifBitmap, ifJpeg or ifPng) under fileName, whose
    // extension is first corrected to the format's. Nothing happens when the folder of
    // fileName does not exist. The file is written to a temporary file in that folder and
    // renamed over the target only when complete, so a failed save leaves any existing file
    // untouched. jpegQuality 1..100, pngCompression 0..9 (zlib level); meta's camera date is
    // embedded (EXIF block in JPEGs, "Creation Time" text chunk in PNGs).
    // Raises ENEUnsupportedFormatErr for any other format.
    void SaveImage(const QImage &bitmap, TNEImageFormat format, const QString &fileName,
                   const TNEImageMeta &meta, uint8_t jpegQuality, uint8_t pngCompression);
};

// The program's one handler, created on first use.
TNEImageHandler &ImageHandler();

// Writes bitmap as a file of format (ifBitmap, ifJpeg or ifPng) under exactly fileName, as
// SaveImage does but without correcting the extension or passing over a missing folder
// (whose write then fails with ImageFileError). Raises ENEUnsupportedFormatErr for any other
// format.
void WriteImageFile(const QImage &bitmap, TNEImageFormat format, const QString &fileName,
                    const TNEImageMeta &meta, uint8_t jpegQuality, uint8_t pngCompression);

// Serialises every read and write of an image file. The code that touches the cached read
// stream checks that the calling thread holds it.
CheckedMutex &ImageFileLock();

// Appends the content of fileName to target: the whole file, or its first limit bytes when
// limit is not negative. Raises ImageFileError when the file cannot be opened or read.
// Leaves the file open as the cached read stream.
void ReadImageFile(const QString &fileName, QByteArray &target, qint64 limit = -1);

// The file most recently opened for reading stays open between calls. Hands out that stream
// for one file: reused when it is already open on exactly that path (file names are
// case-sensitive here, so only an exact match of the absolute path counts), otherwise the
// old stream is closed and the file is opened anew. Only with ImageFileLock() held.
class TNEImageStreamer {
public:
    explicit TNEImageStreamer(const QString &fileName);
    ~TNEImageStreamer();
    TNEImageStreamer(const TNEImageStreamer &) = delete;
    TNEImageStreamer &operator=(const TNEImageStreamer &) = delete;

    // The open stream positioned at 0, or null when the file could not be opened.
    QFile *Stream();

    // When true, destroying the streamer closes the cached stream.
    bool CloseOnFree = false;
};

// The cached read stream: null when no file is open. Only with ImageFileLock() held.
QFile *CachedImageStream();
// Closes the cached stream when it is open on fileName (exact absolute path). Only with
// ImageFileLock() held.
void CloseCachedImageStream(const QString &fileName);
// Closes the cached stream whatever file it is open on. Only with ImageFileLock() held.
void CloseCachedImageStream();
