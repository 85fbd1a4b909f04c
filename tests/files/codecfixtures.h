// Image files made in memory for the codec and handler tests: JPEGs of every colour space and
// coding mode libjpeg writes, PNGs of every colour type and depth, chunk surgery, BMP headers.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

namespace codecfixtures {

// ---- JPEG

enum class JpegKind {
    Baseline,         // YCbCr, Huffman tables of the standard
    Progressive,      // the simple progression of libjpeg
    RestartMarkers,   // a restart marker after every MCU row
    Rgb,              // three components stored as RGB (Adobe marker, no transform)
};

// The picture (Format_BGR888) written by libjpeg at quality 90 without optimised tables.
QByteArray JpegOf(const QImage &picture, JpegKind kind, int quality = 90);

// A width x height picture of one CMYK colour (c, m, y, k are ink amounts, 255 = full ink).
// adobeInverted writes the samples inverted with Adobe's APP14 marker, as Photoshop does;
// otherwise plain samples without the marker. ycck stores them as YCCK (always Adobe).
QByteArray CmykJpeg(int width, int height, uint8_t c, uint8_t m, uint8_t y, uint8_t k,
                    bool adobeInverted, bool ycck = false);

// A JPEG whose frame header declares width x height (the scan itself is that of a 8 x 8
// picture): for the size limits.
QByteArray JpegDeclaring(uint16_t width, uint16_t height);

// ---- PNG

struct PngCase {
    int colorType; // PNG_COLOR_TYPE_*
    int bitDepth;
    bool interlaced;
    bool transparentColor; // a tRNS chunk (palette alpha, or one transparent grey/RGB value)
    std::string name() const;
};

// A 13 x 7 picture of the case written by libpng, samples spread over the whole range.
QByteArray PngOf(const PngCase &c);

// A PNG of the picture written by libpng (no text chunks).
QByteArray PlainPng(const QImage &picture);

// The PNG with one more chunk: inserted in front of the first chunk named beforeType.
QByteArray InsertChunk(const QByteArray &png, const QByteArray &beforeType, const QByteArray &type,
                       const QByteArray &data);
// The chunk types of a PNG in file order ("IHDR", "tEXt", "IDAT", ..., "IEND").
QByteArrayList ChunkTypes(const QByteArray &png);
// The data of the n-th chunk (0-based, in file order).
QByteArray ChunkData(const QByteArray &png, int index);
// The PNG with the width and height of its IHDR replaced (the CRC is recomputed).
QByteArray PngDeclaring(const QByteArray &png, uint32_t width, uint32_t height);

// ---- BMP

// A BMP file with a 40-byte info header declaring width x height at 24 bits, and pixelBytes
// bytes of pixel data (the header is honest about nothing but itself).
QByteArray BmpDeclaring(int32_t width, int32_t height, int pixelBytes);
// An OS/2 1.x BMP (12-byte core header) of a 24-bit picture.
QByteArray Os2Bmp(const QImage &picture);
// A 4 x 2 8-bit BMP compressed with RLE8; the pixels are palette entries 0..3 across
// each row (blue, green, red, white).
QByteArray Rle8Bmp();
// The same picture as a 4-bit BMP compressed with RLE4: each row three literal pixels
// (entries 0, 1, 2) and a run of one pixel (3).
QByteArray Rle4Bmp();

// CRC-32 of PNG chunks.
uint32_t Crc32(const QByteArray &bytes);

} // namespace codecfixtures
