// BMP/DIB files through Qt's own reader and writer, with the program's size limits checked
// on the header first.
#pragma once

#include "files/loadcancel.h"

#include <QImage>

class QIODevice;

// Decodes the BMP file in device from its start. The file and DIB headers are read first
// and checked: a file that is not a BMP, whose header is cut short, or whose pixel data
// (uncompressed or run-length encoded) ends before the picture is complete raises
// ImageDecodeError; one beyond the size limits raises
// ImageTooLargeError, before any pixel memory is allocated. The format is Qt's choice.
// cancelled is asked before each read of the pixel data (a row, or a block of run-length
// data); when it answers true the decode stops with LoadCancelledError.
QImage DecodeBmp(QIODevice *device, const CancelCheck &cancelled = {});

// Writes bitmap as a BMP file to device. Raises ImageEncodeError when bitmap is null or the
// writer fails.
void EncodeBmp(const QImage &bitmap, QIODevice *device);
