/*
 * Works out, without keeping any state, the numbers behind saving a picture: the widths and
 * heights on offer, and the pixels a crop frame covers. Most sizes come from TransformSize, which
 * takes a box and a fit mode and hands its results back through the box and rotated arguments, so
 * each caller fills the box first. For a crop, CropCutRect yields a rectangle in bitmap pixels
 * that CutBitmap can copy out.
 */
#include "dialogs/savegeometry.h"

#include <QPainter>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

TNESizeF SizeOf(QSize size)
{
    return SizeF(size.width(), size.height());
}

} // namespace

TNEImageAttr NaturalAttr(const TNEImageAttr &attr, SaveCrop crop)
{
    TNEImageAttr rec = attr;
    if (crop.Used) {
        rec.Angle = crop.Flipped ? 90 : 0;
        rec.ClipMargin = false;
        rec.FlipClip = false;
    }
    return rec;
}

int NaturalWidth(const TNEImageAttr &attr, QSize bitmap, SaveCrop crop, int side)
{
    TNESizeF box = SizeF(side, side), rotated;
    TransformSize(NaturalAttr(attr, crop), smFitSize, SizeOf(bitmap), box, rotated, 1);
    return int(std::trunc(box.Width));
}

int CoupledHeight(const TNEImageAttr &attr, QSize bitmap, SaveCrop crop, qint64 width)
{
    // Must come first, as the crop branch divides by the bitmap's height.
    if (bitmap.isEmpty())
        return 0;
    if (crop.Used) {
        // A 4000 x 3000 bitmap at width 800 gives 600; flipped, the ratio becomes 0.75 and the
        // height 1067.
        double r = double(bitmap.width()) / bitmap.height();
        if (crop.Flipped)
            r = 1 / r;
        return RoundHalfEven(double(width) / r);
    }
    TNESizeF box = SizeF(double(width), 9999), rotated;
    TransformSize(attr, smFitWidth, SizeOf(bitmap), box, rotated, 1);
    return RoundHalfEven(box.Height);
}

double ShownMagnification(const TNEImageAttr &attr, QSize bitmap)
{
    TNESizeF box = SizeOf(bitmap), rotated;
    TransformSize(attr, smZoom, SizeOf(bitmap), box, rotated, 1);
    const TNESizeF turned = RotatedExtent(SizeOf(bitmap), attr.Angle);
    // A picture without width counts as unmagnified, which avoids dividing by zero.
    return turned.Width > 0 ? rotated.Width / turned.Width : 1;
}

QRect CropCutRect(const TNEImageAttr &attr, QSize bitmap, const TNERectF &crop,
                  const TNESizeF &shown)
{
    // A clipped picture is shown enlarged (its clip box is filled); the frame is measured in
    // the shown picture, the cut in the bitmap's own pixels.
    const double m = ShownMagnification(attr, bitmap);
    const double cw = (crop.Right - crop.Left) / m, ch = (crop.Bottom - crop.Top) / m;
    // The frame's centre from the shown picture's centre, turned back into the bitmap.
    const double dx = ((crop.Left + crop.Right) / 2 - shown.Width / 2) / m;
    const double dy = ((crop.Top + crop.Bottom) / 2 - shown.Height / 2) / m;
    // The minus undoes the record's turn. At 90 degrees a frame centred 100 to the right of the
    // middle gets sx 0 and sy -100, so it lies above the middle of the bitmap.
    const double th = -attr.Angle * std::numbers::pi / 180;
    const double sx = std::cos(th) * dx - std::sin(th) * dy;
    const double sy = std::sin(th) * dx + std::cos(th) * dy;
    TNESizeF f = SizeOf(bitmap);
    ScaleToCover(SizeF(cw, ch), f, -attr.Angle);
    const double left = bitmap.width() / 2.0 + sx - f.Width / 2;
    const double top = bitmap.height() / 2.0 + sy - f.Height / 2;
    return RoundRect(RectF(left, top, left + f.Width, top + f.Height));
}

QImage CutBitmap(const QImage &bitmap, const QRect &rect)
{
    QImage cut(rect.size(), QImage::Format_BGR888);
    cut.fill(Qt::black);
    const QRect inside = rect & bitmap.rect();
    if (inside.isEmpty())
        return cut;
    QPainter painter(&cut);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // For a rect starting at x = -10 the inside part starts at 0 and is painted at 10, leaving ten
    // black columns on the left.
    painter.drawImage(inside.topLeft() - rect.topLeft(), bitmap, inside);
    return cut;
}

void SaveSizes(const TNEImageAttr &attr, QSize bitmap, int width, TNESizeF &clip, TNESizeF &rotated)
{
    clip = SizeF(width, INT_MAX);
    TransformSize(attr, smFitWidth, SizeOf(bitmap), clip, rotated, 1);
}
