// JPEG decoding and encoding with libjpeg-turbo: full scale, accurate integer DCT, fancy
// upsampling; optimised Huffman tables when writing.
#pragma once

#include "files/loadcancel.h"

#include <QByteArray>
#include <QImage>

// Decodes a whole JPEG file held in memory. Colour pictures (YCbCr, RGB, CMYK, YCCK, Adobe's
// inverted CMYK included) give Format_BGR888, grey ones Format_Grayscale8. The header is
// checked against the size limits before pixel memory is allocated. Raises
// ImageTooLargeError, or ImageDecodeError for a corrupt, truncated or empty stream.
// cancelled is asked before every group of 8 or 16 rows (and every row of blocks of each scan
// of a progressive file); when it answers true the decode stops with LoadCancelledError.
QImage DecodeJpeg(const char *data, qsizetype size, const CancelCheck &cancelled = {});

// A quick stand-in for a JPEG picture that is larger than it will be shown: libjpeg-turbo
// decodes it at 1/8, 1/4 or 1/2 of its size (DCT scaling), at the smallest of those that still
// covers box when the picture is fitted into it in either orientation. Frame is then a
// Format_RGB32 picture (what a screen paints without converting) of about that fraction of
// the picture's size, which is FullSize; Frame is null when even half the size would not
// cover box (a full decode is then about as quick) or box is empty. The same checks and errors
// as DecodeJpeg. Never the picture itself: its reduced pixels differ from the exact ones.
struct JpegStandIn {
    QImage Frame;
    QSize FullSize;
};
JpegStandIn DecodeJpegStandIn(const char *data, qsizetype size, QSize box,
                              const CancelCheck &cancelled = {});

// The DCT scale (1/8, 1/4 or 1/2 as 8, 4 or 2; 1 for none) at which a picture of fullSize
// covers box when fitted into it in either orientation: the smallest that does.
int StandInScaleDenominator(QSize fullSize, QSize box);

// Encodes bitmap at quality (clamped to 1..100) with 4:2:0 subsampling and optimised Huffman
// tables. Grey bitmaps (Format_Grayscale8) are written as one-component JPEGs, every other
// format as colour. Raises ImageEncodeError when bitmap is null or the encoder fails.
QByteArray EncodeJpeg(const QImage &bitmap, int quality);
