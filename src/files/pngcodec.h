// PNG decoding and encoding with libpng, and the "Creation Time" text chunk that carries a
// picture's camera date.
#pragma once

#include "files/loadcancel.h"
#include "files/meta.h"

#include <QByteArray>
#include <QImage>

#include <vector>

// One tEXt chunk: a Latin-1 keyword of 1 to 79 characters and its text.
struct PngText {
    QByteArray Keyword;
    QByteArray Text;
};

// A PNG about to be written: the picture, the zlib level (0 none ... 9 best) and the text
// chunks, written in this order before the first image-data chunk.
struct PngImage {
    QImage Bitmap;
    int CompressionLevel = 7;
    std::vector<PngText> Texts;
};

// Decodes a whole PNG file held in memory: every colour type and bit depth, interlaced or
// not. Pictures with transparency (an alpha channel or a tRNS chunk) give Format_ARGB32 with
// the alpha kept, other grey pictures Format_Grayscale8, other colour pictures
// Format_BGR888; 16-bit samples are scaled to 8 bits. The header is checked against the size
// limits before pixel memory is allocated. Raises ImageTooLargeError, or ImageDecodeError
// for a corrupt, truncated or empty stream. cancelled is asked every 16 rows (of each pass of
// an interlaced picture); when it answers true the decode stops with LoadCancelledError.
QImage DecodePng(const char *data, qsizetype size, const CancelCheck &cancelled = {});

// Decodes the whole picture as DecodePng does, row by row into one scratch row, to learn
// whether the stream is a decodable PNG without holding its pixels. Raises as DecodePng.
void VerifyPng(const char *data, qsizetype size);

// The PNG file of png: its bitmap (grey stays grey, pictures with an alpha channel keep it,
// everything else is written as 8-bit RGB), its compression level (clamped to 0..9) and its
// text chunks before the first IDAT. Raises ImageEncodeError when the bitmap is null or
// the encoder fails.
QByteArray EncodePng(const PngImage &png);

// The camera date of a PNG: meta becomes EmptyImageMeta() with CameraDate taken from the
// first tEXt chunk, in file order (also after the image data), whose keyword is
// "Creation Time" ignoring ASCII case; zTXt and iTXt chunks are not looked at. True when the
// stream is a decodable PNG; raises (as DecodePng) when it is not, or when stream is null.
bool ReadPngCreationTime(const QByteArray *stream, TNEImageMeta &meta);

// Adds or updates the "Creation Time" text of a PNG about to be written: an existing chunk
// with that keyword (ignoring ASCII case) gets the camera date text; without one, a chunk is
// added (in front of the image data) only when meta carries a camera date. Nothing when png
// is null or its bitmap is null.
void WritePngCreationTime(PngImage *png, const TNEImageMeta &meta);

// The keyword of the camera-date chunk.
inline constexpr char PngCreationTimeKeyword[] = "Creation Time";
