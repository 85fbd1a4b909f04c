// Display geometry: how an image's angle, clip flags, a size mode and the available space
// turn its pixel size into the size of the finished picture (the clip box) and the size of
// the whole rotated picture it is cut from.
#pragma once

#include "files/formats.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

struct TNESizeF {
    double Width = 0;
    double Height = 0;
};

struct TNERectF {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

enum TNESizeMode : uint8_t {
    smZoom = 0,     // scale by a zoom factor
    smFitSize = 1,  // fit inside the box, keeping the aspect ratio
    smFitWidth = 2, // fit to the box's width
};

enum TNETransformKind : uint8_t {
    tkNone = 0,           // no angle, no clipped change of orientation
    tkFlipClip = 1,       // no angle, clip with width and height exchanged
    tkRotate = 2,         // rotate into the bounding box
    tkRotateClip = 3,     // rotate, clip the uncovered margins
    tkRotateFlipClip = 4, // rotate, clip with width and height exchanged
};

TNETransformKind TransformKind(const TNEImageAttr &attr);

// On entry box is the space available and source the pixel size; on return box is the size
// of the visible result and rotated the size of the scaled and rotated picture it is cut from.
void TransformSize(const TNEImageAttr &attr, TNESizeMode mode, const TNESizeF &source, TNESizeF &box,
                   TNESizeF &rotated, double zoom);

// Bounding size of a rectangle of the given size rotated by angle degrees.
TNESizeF RotatedExtent(const TNESizeF &size, double angle);
// Scales size in place so that it covers the bounding box of clip rotated by angle.
void ScaleToCover(const TNESizeF &clip, TNESizeF &size, double angle);

TNESizeF SizeF(double width, double height);
TNERectF RectF(double left, double top, double right, double bottom);

// Rounding to the nearest integer, halves to the even neighbour.
QSize RoundSize(const TNESizeF &size);
QRect RoundRect(const TNERectF &rect); // QRect from the rounded left, top, right, bottom (right/bottom exclusive)
int RoundHalfEven(double value);

// Sets the bitmap to the rounded size. A bitmap that already has that size keeps its pixels
// and format; otherwise it gets new (uninitialised) pixels in its format, or 24 bits when it
// was empty. A size below one pixel gives an empty bitmap.
void SetBitmapSize(const TNESizeF &size, QImage &bitmap);
