#include "files/pngcodec.h"

#include "files/imagehandler.h"
#include "files/pixelbuffer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

// libpng reports fatal errors through its error function, which must not return; it jumps
// back to the setjmp of the step that called libpng (only C frames lie in between, so no
// destructor is skipped). The message is kept for the exception.
struct PngErrorState {
    char message[256] = {};
};

void recordError(png_structp png, png_const_charp text)
{
    auto *state = static_cast<PngErrorState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

// Warnings (a bad CRC in an ancillary chunk, extra data after the picture) do not stop a
// picture that decodes.
void ignoreWarning(png_structp, png_const_charp) {}

QString messageOf(const PngErrorState &state)
{
    return QStringLiteral("PNG: %1").arg(QString::fromLatin1(state.message));
}

// ---------------------------------------------------------------------------------------
// Decoding

struct MemoryReader {
    const png_byte *data;
    size_t size;
    size_t position = 0;
};

void readFromMemory(png_structp png, png_bytep target, size_t length)
{
    auto *reader = static_cast<MemoryReader *>(png_get_io_ptr(png));
    // position <= size always holds, so the subtraction cannot wrap.
    if (length > reader->size - reader->position)
        png_error(png, "Unexpected end of PNG data");
    std::memcpy(target, reader->data + reader->position, length);
    reader->position += length;
}

// libpng allocates a chunk's declared length before reading its data, so a damaged length
// in a tiny file could claim gigabytes. Up to the first IDAT, a chunk that runs past the end
// of the data marks where the data stops being trustworthy: libpng is handed only the bytes
// before it and meets the end there, with the same error the read would have ended in.
// (IDAT data is read piecewise and never allocated whole; nothing after it is read.)
size_t completeChunksBeforeImageData(const png_byte *data, size_t size)
{
    size_t pos = 8; // the signature
    while (size >= 8 && pos <= size - 8) { // a whole chunk header (length, type) is there
        const size_t length = png_get_uint_32(data + pos);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            break;
        const size_t room = size - pos - 8; // bytes after the header
        if (length > room || room - length < 4) // the data and its CRC
            return pos;
        pos += 12 + length;
    }
    return size;
}

enum class DecodeStep { Done, LibraryError, TooLarge, NoMemory, Cancelled };

// How many rows are read between two questions to the cancel check.
constexpr png_uint_32 RowsPerCancelCheck = 16;

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrorState error;
    MemoryReader reader{};
    bool keepPixels = true;
    const CancelCheck *cancelled = nullptr;
    QImage image;
    std::vector<png_bytep> rows;
    std::vector<png_byte> scratch;

    ~PngDecoder()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool tooLarge(png_uint_32 width, png_uint_32 height)
{
    return width > MaxImageSide || height > MaxImageSide || int64_t(width) * height > MaxImagePixels;
}

// Sets up the transformations that turn any colour type and depth into 8-bit grey, BGR or
// BGRA, and returns the bitmap format that matches.
QImage::Format chooseOutput(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = !(colorType & PNG_COLOR_MASK_COLOR) && colorType != PNG_COLOR_TYPE_PALETTE;
    // Palette to RGB, grey below 8 bits to 8 bits, tRNS to an alpha channel.
    png_set_expand(png);
    png_set_scale_16(png);
    if (grey && !alpha)
        return QImage::Format_Grayscale8;
    if (grey)
        png_set_gray_to_rgb(png);
    if (!alpha) {
        png_set_bgr(png);
        return QImage::Format_BGR888;
    }
    // Format_ARGB32 is one 32-bit word 0xAARRGGBB per pixel in the machine's byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
    return QImage::Format_ARGB32;
}

// Row by row, as png_read_image does (an interlaced picture is read once per pass, each pass
// filling in its pixels of every row), asking the cancel check every few rows. False when
// the check stopped the decode.
bool readPixels(PngDecoder &d, int passes, png_uint_32 height)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (y % RowsPerCancelCheck == 0 && IsLoadCancelled(*d.cancelled))
                return false;
            png_read_row(d.png, d.keepPixels ? d.rows[y] : d.scratch.data(), nullptr);
        }
    }
    return true;
}

// Every libpng call of a decode; only trivially destructible locals, since a libpng error
// lands on the setjmp below.
DecodeStep runDecoder(PngDecoder &d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return DecodeStep::LibraryError;
    png_set_read_fn(d.png, &d.reader, readFromMemory);
    // The program's own limits decide what is too large, with their own message.
    png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (tooLarge(width, height))
        return DecodeStep::TooLarge;
    const QImage::Format format = chooseOutput(d.png, d.info);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const size_t rowBytes = png_get_rowbytes(d.png, d.info);
    if (!d.keepPixels) {
        d.scratch.resize(rowBytes);
    } else {
        d.image = NewImageBuffer(int(width), int(height), format);
        if (d.image.isNull())
            return DecodeStep::NoMemory;
        if (rowBytes > size_t(d.image.bytesPerLine()))
            png_error(d.png, "Unexpected row size");
        d.rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            d.rows[y] = d.image.scanLine(int(y));
    }
    if (!readPixels(d, passes, height))
        return DecodeStep::Cancelled;
    // The chunks after the image data are not read: every pixel is in, and damage behind it
    // must not cost a picture that decoded completely.
    return DecodeStep::Done;
}

QImage decode(const char *data, qsizetype size, bool keepPixels, const CancelCheck &cancelled)
{
    if (!data || size <= 0)
        throw ImageDecodeError(QStringLiteral("PNG: Empty file"));
    PngDecoder d;
    d.keepPixels = keepPixels;
    d.cancelled = &cancelled;
    const auto *bytes = reinterpret_cast<const png_byte *>(data);
    d.reader = MemoryReader{bytes, completeChunksBeforeImageData(bytes, size_t(size))};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.error, recordError, ignoreWarning);
    if (d.png)
        d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info)
        throw ImageDecodeError(QStringLiteral("PNG: Not enough memory"));
    switch (runDecoder(d)) {
    case DecodeStep::Done:
        return std::move(d.image);
    case DecodeStep::TooLarge:
        throw ImageTooLargeError();
    case DecodeStep::NoMemory:
        throw ImageDecodeError(QStringLiteral("PNG: Not enough memory for the picture"));
    case DecodeStep::Cancelled: throw LoadCancelledError();
    case DecodeStep::LibraryError:
        break;
    }
    throw ImageDecodeError(messageOf(d.error));
}

// ---------------------------------------------------------------------------------------
// Encoding

void appendToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data),
                                                           qsizetype(length));
}

void flushNothing(png_structp) {}

struct PngEncoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrorState error;
    QByteArray output;
    std::vector<png_text> texts;

    ~PngEncoder()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// The bitmap in a format the encoder writes directly, and its PNG colour type.
QImage encodableBitmap(const QImage &bitmap, int &colorType)
{
    if (bitmap.format() == QImage::Format_Grayscale8) {
        colorType = PNG_COLOR_TYPE_GRAY;
        return bitmap;
    }
    if (bitmap.hasAlphaChannel()) {
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        return bitmap.convertToFormat(QImage::Format_ARGB32);
    }
    colorType = PNG_COLOR_TYPE_RGB;
    return bitmap.convertToFormat(QImage::Format_BGR888);
}

bool runEncoder(PngEncoder &e, const QImage &source, int colorType, int level)
{
    if (setjmp(png_jmpbuf(e.png)))
        return false;
    png_set_write_fn(e.png, &e.output, appendToArray, flushNothing);
    png_set_compression_level(e.png, level);
    png_set_IHDR(e.png, e.info, png_uint_32(source.width()), png_uint_32(source.height()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!e.texts.empty())
        png_set_text(e.png, e.info, e.texts.data(), int(e.texts.size()));
    // Text chunks given before png_write_info are written ahead of the first IDAT.
    png_write_info(e.png, e.info);
    if (colorType != PNG_COLOR_TYPE_GRAY) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(e.png);
#else
        if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
            png_set_swap_alpha(e.png);
        else
            png_set_bgr(e.png);
#endif
    }
    for (int y = 0; y < source.height(); ++y)
        png_write_row(e.png, source.constScanLine(y));
    png_write_end(e.png, nullptr);
    return true;
}

bool sameKeyword(const QByteArray &a, const char *b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

quint32 bigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The text of the first tEXt chunk with the camera-date keyword, walking the chunks in file
// order; every length is checked against the bytes there are. Null when there is none.
QByteArray findCreationTimeText(const QByteArray &file)
{
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = file.size();
    qint64 pos = 8; // after the signature
    while (size - pos >= 12) {
        const qint64 length = bigEndian32(bytes + pos);
        if (length > size - pos - 12)
            break;
        const QByteArrayView type(bytes + pos + 4, 4);
        if (type == QByteArrayView("tEXt")) {
            const QByteArray body = file.mid(pos + 8, length);
            const qsizetype nul = body.indexOf('\0');
            if (nul > 0 && sameKeyword(body.left(nul), PngCreationTimeKeyword)) {
                QByteArray text = body.mid(nul + 1);
                return text.isNull() ? QByteArray("") : text; // found, even when empty
            }
        } else if (type == QByteArrayView("IEND")) {
            break;
        }
        pos += 12 + length;
    }
    return QByteArray();
}

} // namespace

QImage DecodePng(const char *data, qsizetype size, const CancelCheck &cancelled)
{
    return decode(data, size, true, cancelled);
}

void VerifyPng(const char *data, qsizetype size)
{
    decode(data, size, false, {});
}

QByteArray EncodePng(const PngImage &png)
{
    if (png.Bitmap.isNull())
        throw ImageEncodeError(QStringLiteral("PNG: The picture is empty"));
    int colorType = PNG_COLOR_TYPE_RGB;
    const QImage source = encodableBitmap(png.Bitmap, colorType);
    PngEncoder e;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e.error, recordError, ignoreWarning);
    if (e.png)
        e.info = png_create_info_struct(e.png);
    if (!e.png || !e.info)
        throw ImageEncodeError(QStringLiteral("PNG: Not enough memory"));
    for (const PngText &t : png.Texts) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        // libpng copies keyword and text in png_set_text and never writes through them.
        text.key = const_cast<char *>(t.Keyword.constData());
        text.text = const_cast<char *>(t.Text.constData());
        text.text_length = size_t(t.Text.size());
        e.texts.push_back(text);
    }
    if (!runEncoder(e, source, colorType, std::clamp(png.CompressionLevel, 0, 9)))
        throw ImageEncodeError(messageOf(e.error));
    return std::move(e.output);
}

bool ReadPngCreationTime(const QByteArray *stream, TNEImageMeta &meta)
{
    meta = EmptyImageMeta();
    if (!stream)
        throw ImageDecodeError(QStringLiteral("PNG: No data"));
    VerifyPng(stream->constData(), stream->size());
    const QByteArray text = findCreationTimeText(*stream);
    if (!text.isNull())
        meta.CameraDate = ParseExifDate(text);
    return true;
}

void WritePngCreationTime(PngImage *png, const TNEImageMeta &meta)
{
    if (!png || png->Bitmap.isNull())
        return;
    auto chunk = std::find_if(png->Texts.begin(), png->Texts.end(), [](const PngText &t) {
        return sameKeyword(t.Keyword, PngCreationTimeKeyword);
    });
    if (chunk == png->Texts.end()) {
        if (meta.CameraDate == 0)
            return;
        png->Texts.push_back(PngText{QByteArray(PngCreationTimeKeyword), QByteArray()});
        chunk = png->Texts.end() - 1;
    }
    chunk->Text = CameraDateText(meta.CameraDate);
}
