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

// Encodes bitmap at quality (clamped to 1..100) with 4:2:0 subsampling and optimised Huffman
// tables. Grey bitmaps (Format_Grayscale8) are written as one-component JPEGs, every other
// format as colour. Raises ImageEncodeError when bitmap is null or the encoder fails.
QByteArray EncodeJpeg(const QImage &bitmap, int quality);
