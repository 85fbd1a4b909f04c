// Pixel memory for decoded pictures. A freshly decoded photograph is tens of megabytes that
// are written once, row by row; with 4 KB pages the first touch of that memory costs more than
// the decoding itself, so large buffers are backed by transparent huge pages.
#pragma once

#include <QImage>

// A new bitmap of width x height in format whose pixels are uninitialised. The row stride is
// the one QImage itself would choose. Buffers of 2 MB or more are mapped separately, aligned
// to 2 MB and marked for huge pages; the bitmap frees them when its last copy goes away.
// Gives a null image when the memory cannot be had. The caller has checked the size.
QImage NewImageBuffer(int width, int height, QImage::Format format);
