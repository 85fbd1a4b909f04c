/*
 * Builds small JPEG, PNG and BMP files in memory for the codec tests. JPEGs and PNGs come from
 * libjpeg and libpng through two writer structs that own the library state and collect the output,
 * while BMPs are joined by hand from header(), palette and pixel bytes. JpegDeclaring,
 * PngDeclaring and InsertChunk change a finished file instead: the first overwrites size fields in
 * place, the other two cut the PNG at chunk borders and rejoin it around a newly built chunk.
 * Pictures are converted to Format_BGR888 first, so blue comes first in each row and the PNG and
 * JPEG writers must be told so.
 */
#include "codecfixtures.h"

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <QtEndian>
#include <vector>

namespace codecfixtures {

namespace {

// ---- JPEG writing with libjpeg's own defaults (its error handler exits: fixtures are valid)

struct JpegWriter {
    // Set size, components and input colour space here, then call jpeg_set_defaults, then
    // writeRows, then bytes. libjpeg keeps the addresses of err, buffer and size, so the writer
    // must not be copied or moved.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    JpegWriter()
    {
        // The error manager goes in first because jpeg_create_compress may already report through
        // it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer, &size);
    }
    ~JpegWriter()
    {
        jpeg_destroy_compress(&cinfo);
        // The output buffer was allocated by jpeg_mem_dest and is not released by
        // jpeg_destroy_compress.
        std::free(buffer);
    }
    void writeRows(const std::vector<std::vector<JSAMPLE>> &rows)
    {
        jpeg_start_compress(&cinfo, TRUE);
        for (const auto &row : rows) {
            // libjpeg's interface wants non-const rows although it only reads them. The number of
            // rows must equal image_height, or finishing fails.
            auto *p = const_cast<JSAMPLE *>(row.data());
            jpeg_write_scanlines(&cinfo, &p, 1);
        }
        jpeg_finish_compress(&cinfo);
    }
    // A deep copy, so the result outlives the writer. Buffer and size are final only after
    // writeRows has finished the compression.
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size)); }
};

// Copies width * 3 bytes of each line and drops the padding QImage adds: a picture 3 pixels wide
// gives 9 bytes out of a 12-byte line.
std::vector<std::vector<JSAMPLE>> rowsOf(const QImage &picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    std::vector<std::vector<JSAMPLE>> rows;
    for (int y = 0; y < bgr.height(); ++y)
        rows.emplace_back(bgr.constScanLine(y), bgr.constScanLine(y) + bgr.width() * 3);
    return rows;
}

// ---- PNG writing

void appendTo(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Passing null instead would select libpng's own flush, which takes the io pointer for a FILE.
void noFlush(png_structp) {}

struct PngWriter {
    png_structp png;
    png_infop info;
    QByteArray out;

    PngWriter()
    {
        // Null handlers leave libpng's defaults in place, and with no setjmp target an error ends
        // the process, so callers must pass valid settings.
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png_create_info_struct(png);
        // libpng keeps the address of out, so this object must stay where it was constructed.
        png_set_write_fn(png, &out, appendTo, noFlush);
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// A sample spread over 0 .. 2^depth - 1 (palette indices over the palette).
unsigned sampleAt(int x, int y, int channel, int depth, int paletteSize)
{
    // A palette size other than 0 replaces the depth as the limit, so an index never passes the
    // last entry. Example: x 2, y 1, channel 0 at depth 4 gives 74 + 91 + 0 + 14 = 179, and 179 %
    // 16 = 3.
    const unsigned range = paletteSize ? unsigned(paletteSize) : (1u << depth);
    return unsigned(x * 37 + y * 91 + channel * 53 + x * y * 7) % range;
}

std::vector<png_byte> packRow(const PngCase &c, int y, int width, int paletteSize)
{
    const int channels = channelsOf(c.colorType);
    // Rounds up to whole bytes: 13 one-bit samples take 2 bytes, and the 3 spare bits stay zero.
    std::vector<png_byte> row(size_t((width * channels * c.bitDepth + 7) / 8), 0);
    int bit = 0;
    for (int x = 0; x < width; ++x) {
        for (int ch = 0; ch < channels; ++ch, bit += c.bitDepth) {
            const unsigned v = sampleAt(x, y, ch, c.bitDepth, paletteSize);
            if (c.bitDepth == 16) {
                // PNG stores 16-bit samples with the high byte first.
                row[size_t(bit / 8)] = png_byte(v >> 8);
                row[size_t(bit / 8 + 1)] = png_byte(v);
            } else {
                // Samples fill a byte from its high bits down. At depth 2 and bit 4 the shift is 8
                // - 2 - 4 = 2. Depths 1, 2, 4 and 8 divide 8, so no sample crosses a byte border;
                // the OR relies on the row starting as zeros.
                row[size_t(bit / 8)] |= png_byte(v << (8 - c.bitDepth - bit % 8));
            }
        }
    }
    return row;
}

void addTransparency(png_structp png, png_infop info, const PngCase &c, int paletteSize)
{
    // Only the first five entries at most get an alpha (0, 60, 120, 180, 240); PNG treats entries
    // beyond the table as opaque.
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_byte> alpha;
        for (int i = 0; i < paletteSize && i < 5; ++i)
            alpha.push_back(png_byte(i * 60));
        png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        return;
    }
    // Uses the sample values of pixel (0, 0), so at least that pixel matches the transparent
    // colour. At 8 bits RGB this is 0, 53, 106.
    png_color_16 colour{};
    colour.gray = png_uint_16(sampleAt(0, 0, 0, c.bitDepth, 0));
    colour.red = png_uint_16(sampleAt(0, 0, 0, c.bitDepth, 0));
    colour.green = png_uint_16(sampleAt(0, 0, 1, c.bitDepth, 0));
    colour.blue = png_uint_16(sampleAt(0, 0, 2, c.bitDepth, 0));
    png_set_tRNS(png, info, nullptr, 0, &colour);
}

// The length field counts the data alone, while the CRC covers type and data. The type must be
// four bytes long.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = type + data;
    out += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return out + crc;
}

struct ChunkPos {
    // Where the chunk's length field starts; the type follows at + 4 and the data at + 8.
    qsizetype offset;
    quint32 length;
    QByteArray type;
};

std::vector<ChunkPos> chunksOf(const QByteArray &png)
{
    std::vector<ChunkPos> chunks;
    // Starts behind the 8-byte signature. Each chunk takes 12 bytes for length, type and CRC plus
    // its data, so an IHDR of 13 bytes at 8 puts the next chunk at 33.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        chunks.push_back({pos, length, png.mid(pos + 4, 4)});
        pos += 12 + qsizetype(length);
    }
    return chunks;
}

QByteArray header(int infoSize, int32_t width, int32_t height, int bitCount, uint32_t compression,
                  int paletteBytes, int pixelBytes)
{
    // Pixels start after both headers and the palette: 14 + 40 + 16 = 70 for the run-length
    // fixtures. Fields not written below stay zero.
    const int offset = 14 + infoSize + paletteBytes;
    QByteArray h(14 + infoSize, '\0');
    char *p = h.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(offset + pixelBytes), p + 2);
    qToLittleEndian<quint32>(quint32(offset), p + 10);
    qToLittleEndian<quint32>(quint32(infoSize), p + 14);
    // The 12-byte core header has 16-bit sizes and ends after the bit count; the later fields
    // would lie outside the array.
    if (infoSize == 12) {
        qToLittleEndian<quint16>(quint16(width), p + 18);
        qToLittleEndian<quint16>(quint16(height), p + 20);
        qToLittleEndian<quint16>(1, p + 22);
        qToLittleEndian<quint16>(quint16(bitCount), p + 24);
        return h;
    }
    qToLittleEndian<qint32>(width, p + 18);
    // Signed, as a negative height means the rows are stored top-down.
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bitCount), p + 28);
    qToLittleEndian<quint32>(compression, p + 30);
    qToLittleEndian<quint32>(quint32(pixelBytes), p + 34);
    qToLittleEndian<quint32>(quint32(paletteBytes / 4), p + 46);
    return h;
}

} // namespace

uint32_t Crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast stops a negative char from being sign-extended into the upper bits of the CRC.
        crc ^= uint8_t(ch);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray JpegOf(const QImage &picture, JpegKind kind, int quality)
{
    JpegWriter w;
    w.cinfo.image_width = JDIMENSION(picture.width());
    w.cinfo.image_height = JDIMENSION(picture.height());
    w.cinfo.input_components = 3;
    // Must be set before jpeg_set_defaults, which derives the stored colour space from it. The
    // kind-specific changes come after that call, or it would reset them.
    w.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&w.cinfo);
    jpeg_set_quality(&w.cinfo, quality, TRUE);
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&w.cinfo);
    if (kind == JpegKind::RestartMarkers)
        w.cinfo.restart_in_rows = 1;
    if (kind == JpegKind::Rgb)
        jpeg_set_colorspace(&w.cinfo, JCS_RGB);
    w.writeRows(rowsOf(picture));
    return w.bytes();
}

QByteArray CmykJpeg(int width, int height, uint8_t c, uint8_t m, uint8_t y, uint8_t k, bool adobeInverted,
                    bool ycck)
{
    JpegWriter w;
    w.cinfo.image_width = JDIMENSION(width);
    w.cinfo.image_height = JDIMENSION(height);
    w.cinfo.input_components = 4;
    w.cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&w.cinfo);
    jpeg_set_quality(&w.cinfo, 95, TRUE);
    jpeg_set_colorspace(&w.cinfo, ycck ? JCS_YCCK : JCS_CMYK);
    const bool inverted = adobeInverted || ycck;
    // jpeg_set_colorspace turns the Adobe marker on for CMYK and YCCK, so the choice has to be
    // made after it.
    w.cinfo.write_Adobe_marker = inverted ? TRUE : FALSE;
    std::vector<JSAMPLE> pixel{c, m, y, k};
    // Full ink, 255, is stored as 0 in the inverted form.
    if (inverted)
        for (auto &s : pixel)
            s = JSAMPLE(255 - s);
    std::vector<std::vector<JSAMPLE>> rows;
    for (int r = 0; r < height; ++r) {
        std::vector<JSAMPLE> row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), pixel.begin(), pixel.end());
        rows.push_back(row);
    }
    w.writeRows(rows);
    return w.bytes();
}

QByteArray JpegDeclaring(uint16_t width, uint16_t height)
{
    QImage small(8, 8, QImage::Format_BGR888);
    small.fill(Qt::gray);
    QByteArray jpeg = JpegOf(small, JpegKind::Baseline);
    // Finds the baseline frame marker, which is why the kind is Baseline: a progressive file uses
    // another one. Marker (2), length (2) and precision (1) put the height at + 5 and the width at
    // + 7.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    qToBigEndian<quint16>(height, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(width, jpeg.data() + sof + 7);
    return jpeg;
}

std::string PngCase::name() const
{
    // Indexed by the PNG colour type; 1 and 5 are not valid types and only fill the gaps. Type 2
    // at 8 bits, interlaced, gives "rgb_8_interlaced".
    static const char *types[] = {"grey", "?", "rgb", "palette", "grey_alpha", "?", "rgba"};
    std::string n = types[colorType] + std::string("_") + std::to_string(bitDepth);
    if (interlaced)
        n += "_interlaced";
    if (transparentColor)
        n += "_trns";
    return n;
}

QByteArray PngOf(const PngCase &c)
{
    // With 13 pixels, one-channel rows below 8 bits end in the middle of a byte, and both sizes
    // are large enough to give every Adam7 pass some pixels.
    constexpr int width = 13, height = 7;
    PngWriter w;
    png_set_IHDR(w.png, w.info, width, height, c.bitDepth, c.colorType,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    int paletteSize = 0;
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Gives 2, 4, 16 or 200 entries, so the 8-bit palette is shorter than the 256 its indices
        // could address.
        paletteSize = std::min(1 << c.bitDepth, 200);
        std::vector<png_color> palette;
        // The casts wrap modulo 256: entry 2 is 80, 187 and 255 - 300 = -45, stored as 211.
        for (int i = 0; i < paletteSize; ++i)
            palette.push_back({png_byte(i * 40), png_byte(i * 90 + 7), png_byte(255 - i * 150)});
        png_set_PLTE(w.png, w.info, palette.data(), paletteSize);
    }
    // Has to precede png_write_info, which writes the tRNS chunk.
    if (c.transparentColor)
        addTransparency(w.png, w.info, c, paletteSize);
    png_write_info(w.png, w.info);
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y)
        rows.push_back(packRow(c, y, width, paletteSize));
    for (auto &r : rows)
        pointers.push_back(r.data());
    // Takes the whole picture at once because interlacing goes over the rows once per pass.
    png_write_image(w.png, pointers.data());
    png_write_end(w.png, nullptr);
    return w.out;
}

QByteArray PlainPng(const QImage &picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    PngWriter w;
    png_set_IHDR(w.png, w.info, png_uint_32(bgr.width()), png_uint_32(bgr.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    png_set_bgr(w.png);
    for (int y = 0; y < bgr.height(); ++y)
        png_write_row(w.png, bgr.constScanLine(y));
    png_write_end(w.png, nullptr);
    return w.out;
}

QByteArray InsertChunk(const QByteArray &png, const QByteArray &beforeType, const QByteArray &type,
                       const QByteArray &data)
{
    // Other chunks keep valid CRCs, as each covers only its own chunk. Without a chunk of
    // beforeType the PNG comes back unchanged.
    for (const ChunkPos &c : chunksOf(png))
        if (c.type == beforeType)
            return png.left(c.offset) + chunk(type, data) + png.mid(c.offset);
    return png;
}

QByteArrayList ChunkTypes(const QByteArray &png)
{
    QByteArrayList types;
    for (const ChunkPos &c : chunksOf(png))
        types << c.type;
    return types;
}

QByteArray ChunkData(const QByteArray &png, int index)
{
    const auto chunks = chunksOf(png);
    // An index out of range gives an empty array.
    if (index < 0 || size_t(index) >= chunks.size())
        return QByteArray();
    return png.mid(chunks[size_t(index)].offset + 8, chunks[size_t(index)].length);
}

QByteArray PngDeclaring(const QByteArray &png, uint32_t width, uint32_t height)
{
    // Chunk 0 must be the IHDR, whose data begins with width and height, four bytes each. Depth,
    // colour type and the image data stay as they were.
    QByteArray data = ChunkData(png, 0);
    qToBigEndian<quint32>(width, data.data());
    qToBigEndian<quint32>(height, data.data() + 4);
    const qsizetype ihdrEnd = 8 + 12 + 13;
    return png.left(8) + chunk("IHDR", data) + png.mid(ihdrEnd);
}

QByteArray BmpDeclaring(int32_t width, int32_t height, int pixelBytes)
{
    // Each data byte is 0x40, so complete pixels are a uniform grey. Rows are padded to 4 bytes: 2
    // x 2 pixels need 2 * 8 = 16.
    return header(40, width, height, 24, 0, 0, pixelBytes) + QByteArray(pixelBytes, '\x40');
}

QByteArray Os2Bmp(const QImage &picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    // Rounds the row up to a multiple of 4: 7 pixels are 21 bytes, giving 24 / 4 * 4 = 24.
    const int stride = (bgr.width() * 3 + 3) / 4 * 4;
    QByteArray pixels;
    // A positive height means the bottom row is stored first.
    for (int y = bgr.height() - 1; y >= 0; --y) {
        QByteArray row(reinterpret_cast<const char *>(bgr.constScanLine(y)), bgr.width() * 3);
        row.resize(stride, '\0');
        pixels += row;
    }
    return header(12, bgr.width(), bgr.height(), 24, 0, 0, int(pixels.size())) + pixels;
}

QByteArray Rle8Bmp()
{
    const QByteArray palette("\xFF\x00\x00\x00"
                             "\x00\xFF\x00\x00"
                             "\x00\x00\xFF\x00"
                             "\xFF\xFF\xFF\x00",
                             16);
    // Per row: absolute mode with 4 indices, end of line; end of bitmap after the last row.
    const QByteArray row("\x00\x04\x00\x01\x02\x03\x00\x00", 8);
    // 8 + 8 + 2 = 18 bytes; the cut-short test counts back from the file's end by this number, so
    // it must change along with the data. Four indices are an even number of bytes, so absolute
    // mode needs no padding.
    const QByteArray pixels = row + row + QByteArray("\x00\x01", 2);
    return header(40, 4, 2, 8, 1, int(palette.size()), int(pixels.size())) + palette + pixels;
}

QByteArray Rle4Bmp()
{
    const QByteArray palette("\xFF\x00\x00\x00"
                             "\x00\xFF\x00\x00"
                             "\x00\x00\xFF\x00"
                             "\xFF\xFF\xFF\x00",
                             16);
    // Per row: 3 literal pixels (0, 1, 2; the last nibble unused), a run of 1 pixel (3), end
    // of line. End of bitmap after the last row.
    const QByteArray row("\x00\x03\x01\x20\x01\x30\x00\x00", 8);
    // Keeps the 18 bytes of Rle8Bmp, since the same test cuts both files at the same places.
    const QByteArray pixels = row + row + QByteArray("\x00\x01", 2);
    return header(40, 4, 2, 4, 2, int(palette.size()), int(pixels.size())) + palette + pixels;
}

} // namespace codecfixtures
