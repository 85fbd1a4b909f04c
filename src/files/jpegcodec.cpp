#include "files/jpegcodec.h"

#include "files/imagehandler.h"
#include "files/pixelbuffer.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace {

// A progressive stream may carry any number of scans, each of which costs a pass over the
// coefficients; a few hundred are far beyond any real encoder's output, so more are refused
// instead of letting a hostile file spin for minutes.
constexpr int MaxScans = 500;

// libjpeg reports fatal errors through error_exit, which must not return. It jumps back to
// the setjmp of the step that called libjpeg; only C frames of libjpeg lie in between, so
// no destructor is skipped. The message is formatted before the jump.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int code;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    err->code = cinfo->err->msg_code;
    longjmp(err->jump, 1);
}

// Warnings about recoverable damage (extraneous bytes, bad restart markers) are ignored, as
// every viewer does. Entropy-coded data that ends before the picture is complete (the file
// ends, or a marker comes first) is an error: the rest of the picture would be made up, and
// a tiny file could declare a huge picture and have it "decoded" from nothing.
void emitMessage(j_common_ptr cinfo, int level)
{
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        jumpOnError(cinfo);
}

// libjpeg calls its progress monitor before each group of output rows (8 or 16) and, for a
// progressive file, before each row of blocks of every scan it reads: the place to stop a
// decode that is no longer wanted, and to refuse endless scans.
struct JpegProgress {
    jpeg_progress_mgr pub;
    const CancelCheck *cancelled;
    bool stopped;
};

void watchProgress(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    auto *progress = reinterpret_cast<JpegProgress *>(cinfo->progress);
    if (IsLoadCancelled(*progress->cancelled)) {
        progress->stopped = true;
        longjmp(err->jump, 1);
    }
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans) {
        std::snprintf(err->message, sizeof err->message, "Too many scans in progressive JPEG");
        longjmp(err->jump, 1);
    }
}

void installErrorManager(JpegErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = emitMessage;
    err.message[0] = 0;
    err.code = 0;
}

// libjpeg refuses sides above 65500 pixels itself, while reading the header.
[[noreturn]] void raiseError(const JpegErrorManager &err)
{
    if (err.code == JERR_IMAGE_TOO_BIG)
        throw ImageTooLargeError();
    throw ImageDecodeError(QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(err.message)));
}

// ---------------------------------------------------------------------------------------
// Decoding

enum class DecodeStep { Done, LibraryError, TooLarge, NoMemory };

struct JpegDecoder {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    JpegProgress progress{};
    bool created = false;
    QImage image;
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> cmykRow;
    QSize fullSize;

    ~JpegDecoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

bool isCmyk(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

// Converts one row of CMYK samples to blue, green, red. Adobe's applications write the inks
// inverted (0 = full ink) and mark the file with their APP14 segment; others write plain ink.
void cmykRowToBgr(const JSAMPLE *cmyk, uint8_t *bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        // (a * k + 127) / 255 rounds to nearest; both factors are at most 255.
        bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
    }
}

bool tooLarge(const jpeg_decompress_struct &cinfo)
{
    return cinfo.image_width > MaxImageSide || cinfo.image_height > MaxImageSide
        || int64_t(cinfo.image_width) * cinfo.image_height > MaxImagePixels;
}

// Best quality at the given DCT scale (1 for the picture itself): BGR or grey; CMYK is
// turned into BGR row by row; a reduced colour frame comes as the screen's own format.
void chooseOutput(jpeg_decompress_struct &cinfo, int denominator)
{
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else if (isCmyk(cinfo.jpeg_color_space))
        cinfo.out_color_space = JCS_CMYK;
    else if (denominator > 1)
        cinfo.out_color_space = JCS_EXT_BGRX; // Format_RGB32 on a little-endian machine
    else
        cinfo.out_color_space = JCS_EXT_BGR;
}

QImage::Format formatOf(const jpeg_decompress_struct &cinfo)
{
    switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE: return QImage::Format_Grayscale8;
    case JCS_EXT_BGRX: return QImage::Format_RGB32;
    default: return QImage::Format_BGR888; // CMYK is turned into it row by row
    }
}

void readRows(JpegDecoder &d)
{
    jpeg_decompress_struct &cinfo = d.cinfo;
    if (cinfo.out_color_space == JCS_CMYK) {
        const bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y = int(cinfo.output_scanline);
            JSAMPROW row = d.cmykRow.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            cmykRowToBgr(row, d.image.scanLine(y), int(cinfo.output_width), inverted);
        }
        return;
    }
    // Handing libjpeg every remaining row lets it write whole row groups straight into the
    // bitmap, without its own intermediate buffer.
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, d.rows.data() + y, cinfo.output_height - y);
    }
}

// Every libjpeg call of a decode. Only trivially destructible locals live here, since a
// libjpeg error lands on the setjmp below.
// standInBox empty: the picture itself; otherwise a stand-in that covers it, reduced by the
// DCT scale chosen once the header is known (no picture when none is worth it).
DecodeStep runDecoder(JpegDecoder &d, const char *data, qsizetype size, QSize standInBox)
{
    if (setjmp(d.err.jump))
        return DecodeStep::LibraryError;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.progress.pub.progress_monitor = watchProgress;
    d.cinfo.progress = &d.progress.pub;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char *>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    if (tooLarge(d.cinfo))
        return DecodeStep::TooLarge;
    d.fullSize = QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
    const int denominator =
        standInBox.isEmpty() ? 1 : StandInScaleDenominator(d.fullSize, standInBox);
    if (denominator == 1 && !standInBox.isEmpty())
        return DecodeStep::Done;
    chooseOutput(d.cinfo, denominator);
    jpeg_calc_output_dimensions(&d.cinfo);
    const int width = int(d.cinfo.output_width);
    const int height = int(d.cinfo.output_height);
    d.image = NewImageBuffer(width, height, formatOf(d.cinfo));
    if (d.image.isNull())
        return DecodeStep::NoMemory;
    if (d.cinfo.out_color_space == JCS_CMYK) {
        d.cmykRow.resize(size_t(width) * 4);
    } else {
        d.rows.resize(size_t(height));
        for (int y = 0; y < height; ++y)
            d.rows[size_t(y)] = d.image.scanLine(y);
    }
    jpeg_start_decompress(&d.cinfo);
    readRows(d);
    // The trailer after the last row is not read: every pixel is in, and a missing EOI
    // marker must not cost a picture that decoded completely.
    return DecodeStep::Done;
}

// ---------------------------------------------------------------------------------------
// Encoding

struct JpegEncoder {
    jpeg_compress_struct cinfo{};
    JpegErrorManager err{};
    bool created = false;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    ~JpegEncoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool runEncoder(JpegEncoder &e, const QImage &source, int quality)
{
    if (setjmp(e.err.jump))
        return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    const bool grey = source.format() == QImage::Format_Grayscale8;
    e.cinfo.image_width = JDIMENSION(source.width());
    e.cinfo.image_height = JDIMENSION(source.height());
    e.cinfo.input_components = grey ? 1 : 3;
    e.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    e.cinfo.optimize_coding = TRUE;
    e.cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // libjpeg does not write through the row pointer; its API merely lacks const.
        auto row = const_cast<JSAMPROW>(source.constScanLine(int(e.cinfo.next_scanline)));
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

} // namespace

namespace {

void decode(JpegDecoder &decoder, const char *data, qsizetype size, QSize standInBox,
            const CancelCheck &cancelled)
{
    if (size <= 0)
        throw ImageDecodeError(QStringLiteral("JPEG: Empty file"));
    decoder.progress.cancelled = &cancelled;
    installErrorManager(decoder.err);
    decoder.cinfo.err = &decoder.err.pub;
    switch (runDecoder(decoder, data, size, standInBox)) {
    case DecodeStep::Done: return;
    case DecodeStep::TooLarge:
        throw ImageTooLargeError();
    case DecodeStep::NoMemory:
        throw ImageDecodeError(QStringLiteral("JPEG: Not enough memory for the picture"));
    case DecodeStep::LibraryError:
        break;
    }
    if (decoder.progress.stopped)
        throw LoadCancelledError();
    raiseError(decoder.err);
}

// The largest side a picture of fullSize fitted into box shows, over the picture's side: the
// share of the picture a screen needs, the picture upright or turned a quarter.
double fittedShare(QSize fullSize, QSize box)
{
    const double upright =
        std::min(double(box.width()) / fullSize.width(), double(box.height()) / fullSize.height());
    const double turned =
        std::min(double(box.width()) / fullSize.height(), double(box.height()) / fullSize.width());
    return std::max(upright, turned);
}

} // namespace

QImage DecodeJpeg(const char *data, qsizetype size, const CancelCheck &cancelled)
{
    JpegDecoder decoder;
    decode(decoder, data, size, QSize(), cancelled);
    return std::move(decoder.image);
}

int StandInScaleDenominator(QSize fullSize, QSize box)
{
    if (fullSize.isEmpty() || box.isEmpty())
        return 1;
    const double share = fittedShare(fullSize, box);
    for (int denominator : {8, 4, 2})
        if (1.0 / denominator >= share)
            return denominator;
    return 1;
}

JpegStandIn DecodeJpegStandIn(const char *data, qsizetype size, QSize box,
                              const CancelCheck &cancelled)
{
    JpegDecoder decoder;
    if (box.isEmpty())
        return {};
    decode(decoder, data, size, box, cancelled);
    JpegStandIn standIn{std::move(decoder.image), decoder.fullSize};
    if (!standIn.Frame.isNull() && standIn.Frame.format() != QImage::Format_RGB32)
        standIn.Frame.convertTo(QImage::Format_RGB32);
    return standIn;
}

QByteArray EncodeJpeg(const QImage &bitmap, int quality)
{
    if (bitmap.isNull())
        throw ImageEncodeError(QStringLiteral("JPEG: The picture is empty"));
    QImage source = bitmap;
    if (source.format() != QImage::Format_Grayscale8 && source.format() != QImage::Format_BGR888)
        source.convertTo(QImage::Format_BGR888);
    JpegEncoder encoder;
    installErrorManager(encoder.err);
    encoder.cinfo.err = &encoder.err.pub;
    if (!runEncoder(encoder, source, std::clamp(quality, 1, 100)))
        throw ImageEncodeError(QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(encoder.err.message)));
    return QByteArray(reinterpret_cast<const char *>(encoder.buffer), qsizetype(encoder.size));
}
