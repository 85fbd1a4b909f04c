// Pixel memory for decoded pictures. A freshly decoded photograph is tens of megabytes that
// are written once, row by row; with 4 KB pages the first touch of that memory costs more than
// the decoding itself, so large buffers are backed by transparent huge pages.
#pragma once

#include <QImage>

// A new bitmap of width x height in format, its pixels zero, in a block of AllocateLarge
// (large blocks 2 MB aligned and marked for huge pages, untouched until written). The row
// stride is the one QImage itself would choose. The bitmap frees the block when its last copy
// goes away. Gives a null image when the memory cannot be had. The caller has checked the
// size against the program's limits.
QImage NewImageBuffer(int width, int height, QImage::Format format);
