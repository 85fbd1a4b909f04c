// Plain, step-by-step versions of the fast bilinear sizer and rotater: one pixel at a time,
// no tables, no threads, no vector code. The engines must give the same bytes.
#pragma once

#include "imaging/pixel.h"

#include <QImage>

namespace quickreference {

// Scales the whole of src into dst's size, writing rows startRow .. dst.height() - 1.
// Both pictures must be Format_BGR888 and src non-empty; startRow inside dst.
void Resize(const QImage &src, QImage &dst, int startRow);

// Turns src by angle degrees (clockwise as displayed) into dst, writing rows startRow ..
// dst.height() - 1; the turned picture's bounding box is scaled to boxWidth x boxHeight when
// both are positive, else to dst's size. Same preconditions as Resize.
void Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow, double angle,
            TColor backColor);

} // namespace quickreference
