// The sizes of a saved picture: the width it proposes, the height that goes with a width, and
// the part of the loaded bitmap that a crop frame covers.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"

#include <QRect>
#include <QSize>

// How the crop frame takes part: whether it is used and whether it is turned to the inverse
// aspect.
struct SaveCrop {
    bool Used = false;
    bool Flipped = false;
};

// The record the proposed width is computed for: with the crop frame its own turn (a quarter
// when flipped) and no clip flags, else attr as it is.
TNEImageAttr NaturalAttr(const TNEImageAttr &attr, SaveCrop crop);

// The width of bitmap (as attr shows it, see NaturalAttr) fitted into a square of side,
// truncated.
int NaturalWidth(const TNEImageAttr &attr, QSize bitmap, SaveCrop crop, int side);

// The height that goes with width: 0 for an empty bitmap; with the crop frame the frame's
// aspect (the bitmap's, inverted when flipped); otherwise the height attr's turn, rotation and
// clip give at that width. Rounded half to even.
int CoupledHeight(const TNEImageAttr &attr, QSize bitmap, SaveCrop crop, qint64 width);

// How much larger than the bitmap's own pixels the picture is shown at zoom 1: 1 unless the
// record clips (a clipped picture is enlarged to fill its clip box).
double ShownMagnification(const TNEImageAttr &attr, QSize bitmap);

// Where the crop frame lies in the loaded bitmap of size bitmap: crop is the frame in the
// shown picture at zoom 1 (shown its size), attr the shown image's record. The frame is taken
// into the bitmap's pixels (ShownMagnification) and turned back by the record's angle about
// the picture's centre; the result has the bitmap's aspect, covers the turned frame, and is
// rounded half to even. It may reach outside the bitmap.
QRect CropCutRect(const TNEImageAttr &attr, QSize bitmap, const TNERectF &crop,
                  const TNESizeF &shown);

// A 24-bit bitmap of rect's size holding that part of bitmap; whatever lies outside bitmap is
// black.
QImage CutBitmap(const QImage &bitmap, const QRect &rect);

// The two sizes the transformer needs for a saved picture of the given width: clip is the
// finished picture, rotated the size the turned picture is scaled to.
void SaveSizes(const TNEImageAttr &attr, QSize bitmap, int width, TNESizeF &clip,
               TNESizeF &rotated);
