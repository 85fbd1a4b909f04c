/*
 * Works out how large a picture appears once its angle, clip flags and size mode are applied.
 * TransformSize leads: TransformKind picks the case, the size mode scales the resulting extent to
 * the box, and for the clipping kinds ScaleToCover and RotatedExtent give the rotated picture
 * behind the clip. Sizes stay in doubles until RoundSize, RoundRect or SetBitmapSize turns them
 * into whole pixels.
 */
#include "files/geometry.h"

#include <cmath>
#include <limits>

TNETransformKind TransformKind(const TNEImageAttr &attr)
{
    // FlipClip counts only together with ClipMargin, at any angle.
    if (attr.Angle == 0)
        return attr.ClipMargin && attr.FlipClip ? tkFlipClip : tkNone;
    if (!attr.ClipMargin)
        return tkRotate;
    return attr.FlipClip ? tkRotateFlipClip : tkRotateClip;
}

TNESizeF RotatedExtent(const TNESizeF &size, double angle)
{
    // Sine and cosine in extended precision; the sums are rounded to double once, on return.
    const long double r = -static_cast<long double>(angle) * 3.14159265358979323846264338327950288L / 180.0L;
    long double s, c;
    sincosl(r, &s, &c);
    const long double w = size.Width, h = size.Height;
    return {double(fabsl(s * h) + fabsl(c * w)), double(fabsl(s * w) + fabsl(c * h))};
}

void ScaleToCover(const TNESizeF &clip, TNESizeF &size, double angle)
{
    // Both sides of size must be nonzero, as they divide here. The larger ratio wins, so neither
    // side falls short of the clip.
    const TNESizeF r = RotatedExtent(clip, angle);
    const double f1 = r.Width / size.Width;
    const double f2 = r.Height / size.Height;
    const double f = f1 > f2 ? f1 : f2;
    size.Width *= f;
    size.Height *= f;
}

void TransformSize(const TNEImageAttr &attr, TNESizeMode mode, const TNESizeF &source, TNESizeF &box,
                   TNESizeF &rotated, double zoom)
{
    if (source.Width <= 0 || source.Height <= 0) {
        box = rotated = TNESizeF{};
        return;
    }
    const TNESizeF b = box;
    const TNETransformKind kind = TransformKind(attr);
    TNESizeF e;
    switch (kind) {
    case tkFlipClip:
    case tkRotateFlipClip:
        e = {source.Height, source.Width};
        break;
    case tkRotate:
        e = RotatedExtent(source, attr.Angle);
        break;
    default:
        e = source;
        break;
    }
    // Without a positive box the mode and the zoom are both skipped, leaving the extent in source
    // pixels.
    if (b.Width > 0 && b.Height > 0) {
        switch (mode) {
        case smZoom:
            if (zoom != 1.0)
                e = {e.Width * zoom, e.Height * zoom};
            break;
        case smFitSize:
            // An 800x600 box and a 400x200 extent compare 1.33 with 2, so the width decides:
            // 800x400.
            if (b.Width / b.Height > e.Width / e.Height) // the box is relatively wider
                e = e.Height > 0 ? TNESizeF{b.Height * e.Width / e.Height, b.Height} : b;
            else
                e = e.Width > 0 ? TNESizeF{b.Width, b.Width * e.Height / e.Width} : b;
            break;
        case smFitWidth:
            e = e.Width > 0 ? TNESizeF{b.Width, b.Width * e.Height / e.Width} : b;
            break;
        }
    }
    box = e;
    rotated = e;
    // Here e is only the clip. A 400x300 source with tkFlipClip and no scaling has a 300x400 clip;
    // the ratios 0.75 and 1.33 make rotated about 533x400.
    if (kind == tkFlipClip || kind == tkRotateClip || kind == tkRotateFlipClip) {
        TNESizeF s = source;
        ScaleToCover(e, s, attr.Angle);
        rotated = RotatedExtent(s, attr.Angle);
    }
}

TNESizeF SizeF(double width, double height)
{
    return {width, height};
}

TNERectF RectF(double left, double top, double right, double bottom)
{
    return {left, top, right, bottom};
}

int RoundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to the even neighbour.
    const double r = std::nearbyint(value);
    // Converting NaN or an out-of-range double to int is undefined, so both are dealt with before
    // the cast.
    if (std::isnan(r))
        return 0;
    if (r <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (r >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(r);
}

QSize RoundSize(const TNESizeF &size)
{
    return QSize(RoundHalfEven(size.Width), RoundHalfEven(size.Height));
}

QRect RoundRect(const TNERectF &rect)
{
    // Edges are rounded rather than the width, so rectangles sharing an edge still meet: 0.4 to
    // 1.6 becomes 0 to 2.
    const int left = RoundHalfEven(rect.Left), top = RoundHalfEven(rect.Top);
    return QRect(QPoint(left, top), QSize(RoundHalfEven(rect.Right) - left, RoundHalfEven(rect.Bottom) - top));
}

void SetBitmapSize(const TNESizeF &size, QImage &bitmap)
{
    const QSize s = RoundSize(size);
    if (!bitmap.isNull() && bitmap.size() == s)
        return; // same size and format: the pixels stay
    if (s.width() < 1 || s.height() < 1) {
        bitmap = QImage();
        return;
    }
    const QImage::Format format = bitmap.isNull() ? QImage::Format_BGR888 : bitmap.format();
    bitmap = QImage(s, format);
}
