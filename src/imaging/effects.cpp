/*
 * Blends, shades and shrinks pictures and draws rings and smooth lines on them, one pixel at a
 * time in floating point. The drawing functions first return if a bitmap is unusable, then bring
 * the target to 24 bits in place and work through a view of its pixels; a source picture is read
 * through a 24-bit copy, so the caller's stays as it is. Pixel bytes lie blue, green, red, while
 * StorePixel takes red first, hence the index order 2, 1, 0. Blends that pair two pictures cover
 * only the area both have.
 */
#include "imaging/effects.h"

#include <cmath>
#include <cstdlib>

// The nine weights add up to 0.25. Reduce2x applies them to four mirrored quadrants, so the total
// is 1 and a flat area keeps its value.
const double SmoothWeights[3][3] = {
    {0.208190948543499, 0.0191472924517837, 0.000152526009337031},
    {0.0191472924517837, 0.00313062010982595, 3.89660993604285e-05},
    {0.000152526009337031, 3.89660993604285e-05, 8.62225712394059e-07},
};

namespace {

// A 24-bit copy of a read-only source (shares the pixels when it already is 24-bit).
QImage source24(const QImage &src)
{
    QImage copy = src;
    EnsurePixelFormat24(copy);
    return copy;
}

bool inside(const TNEScanAccess &a, int x, int y)
{
    return x >= 0 && y >= 0 && x < a.width && y < a.height;
}

// a * p + b * c per channel for the pixel at (x, y) and colour bytes c.
void mixPixel(const TNEScanAccess &a, int x, int y, double keep, const uint8_t *color)
{
    if (!inside(a, x, y))
        return;
    uint8_t *p = a.pixel(x, y);
    const double put = 1.0 - keep;
    StorePixel(keep * p[2] + put * color[2], keep * p[1] + put * color[1], keep * p[0] + put * color[0], p);
}

// Glyph shading of one channel value t by glyph value f.
double shadeChannel(uint8_t f, uint8_t t)
{
    if (f >= 128) {
        const double g = (255 - f) / 127.0;
        return g * t + (1.0 - g) * 255.0;
    }
    return (f / 127.0) * t;
}

// Opacity of the ring at distance h from the centre.
double ringLevel(double h, double radius, double thickness)
{
    if (h < radius - 2)
        return 0.0;
    if (h < radius)
        return (h - radius) / 2 + 1;
    if (h <= radius + thickness)
        return 1.0;
    if (h < radius + thickness + 2)
        return 1 - (h - radius - thickness) / 2;
    return 0.0;
}

// One step of a smooth line: the major coordinate is fixed, c is the ideal minor coordinate,
// rising tells the direction of travel of c. plot(minor, keep) mixes one pixel.
template <typename Plot>
void smoothStepAt(double c, bool rising, const Plot &plot)
{
    const double k = rising ? std::floor(c) : std::ceil(c);
    // A whole coordinate needs one pixel in full colour. SmoothStep(0) is about 0.0025, not 0, so
    // the general path would leave a trace of the old pixel.
    if (k == c) {
        plot(static_cast<int>(k), 0.0);
        return;
    }
    const double v = std::fabs(c - k);
    // Averages the linear distance with its S-curve. For c = 4.25 rising, v is 0.25 and w about
    // 0.149: pixel 4 keeps 15% of its old value and pixel 5 keeps 85%. Falling, the same two
    // pixels get the same shares.
    const double w = (v + SmoothStep(v)) / 2;
    const int ki = static_cast<int>(k);
    plot(ki, w);
    plot(rising ? ki + 1 : ki - 1, 1.0 - w);
}

} // namespace

// May convert bmp itself. The view points into bmp's pixels, so it must not be used after bmp is
// reassigned or destroyed.
TNEScanAccess GetScanAccess(QImage &bmp)
{
    if (!IsUsableBitmap(bmp))
        return {};
    EnsurePixelFormat24(bmp);
    return PixelViewOf(bmp);
}

const uint8_t *GetPixelOr(const TNEScanAccess &access, int x, int y, const uint8_t *back)
{
    return inside(access, x, y) ? access.pixel(x, y) : back;
}

void PutPixelIn(const TNEScanAccess &access, int x, int y, double r, double g, double b)
{
    if (inside(access, x, y))
        StorePixel(r, g, b, access.pixel(x, y));
}

// A logistic curve centred on 0.5, where it gives 0.5. It is cut off outside 0 to 1, with a small
// jump of about 0.0025 at either end.
double SmoothStep(double x)
{
    if (x < 0)
        return 0.0;
    if (x > 1)
        return 1.0;
    return 1.0 / (std::exp(-(12 * x - 6)) + 1);
}

TColor RGBToColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return TColor(red) + TColor(green) * 256 + TColor(blue) * 65536;
}

// Swaps the lowest and third bytes and keeps the other two: 0x112233 becomes 0x332211.
TColor SwapRedBlue(TColor color)
{
    return (color & 0xFF00FF00u) | ((color & 0xFF) << 16) | ((color >> 16) & 0xFF);
}

void BlendBitmap(const QImage &src, QImage &dst, double alpha)
{
    // Written as a negated range so that NaN is turned away too; 0 and 1 also leave dst unchanged.
    if (!(alpha > 0 && alpha < 1) || !IsUsableBitmap(src) || !IsUsableBitmap(dst))
        return;
    const QImage s24 = source24(src);
    const ConstPixelView s = ConstPixelViewOf(s24);
    const TNEScanAccess d = GetScanAccess(dst);
    // alpha is the share of dst, keep that of src: with alpha 0.25, dst 100 and src 200 give 175.
    const double keep = 1.0 - alpha;
    for (int y = 0; y < d.height && y < s.height; ++y)
        for (int x = 0; x < d.width && x < s.width; ++x) {
            uint8_t *p = d.pixel(x, y);
            const uint8_t *q = s.pixel(x, y);
            StorePixel(alpha * p[2] + keep * q[2], alpha * p[1] + keep * q[1], alpha * p[0] + keep * q[0], p);
        }
}

// dst is both the mask and the result. Mask 255 gives the source value, mask 0 gives white, or
// black when darken is set. Source 100 under mask 51 becomes 224, or 20 when darkening.
void TintMask(const QImage &src, QImage &dst, bool darken)
{
    if (!IsUsableBitmap(src) || !IsUsableBitmap(dst))
        return;
    const QImage s24 = source24(src);
    const ConstPixelView s = ConstPixelViewOf(s24);
    const TNEScanAccess d = GetScanAccess(dst);
    auto tint = [darken](uint8_t sv, uint8_t mv) {
        const double span = darken ? -double(sv) : 255.0 - sv;
        return sv + span * (1.0 - mv / 255.0);
    };
    for (int y = 0; y < d.height && y < s.height; ++y)
        for (int x = 0; x < d.width && x < s.width; ++x) {
            uint8_t *p = d.pixel(x, y);
            const uint8_t *q = s.pixel(x, y);
            StorePixel(tint(q[2], p[2]), tint(q[1], p[1]), tint(q[0], p[0]), p);
        }
}

void GlyphBlend(const QImage &glyph, QImage &dst, int x, int y)
{
    if (!IsUsableBitmap(glyph) || !IsUsableBitmap(dst))
        return;
    const QImage g24 = source24(glyph);
    const ConstPixelView g = ConstPixelViewOf(g24);
    const TNEScanAccess d = GetScanAccess(dst);
    // Starting at 0 for a negative offset skips the hidden part of the glyph: with x = -3, column
    // 0 of dst takes glyph column 3.
    for (int ty = std::max(0, y); ty < d.height && ty - y < g.height; ++ty)
        for (int tx = std::max(0, x); tx < d.width && tx - x < g.width; ++tx) {
            uint8_t *p = d.pixel(tx, ty);
            const uint8_t *f = g.pixel(tx - x, ty - y);
            StorePixel(shadeChannel(f[2], p[2]), shadeChannel(f[1], p[1]), shadeChannel(f[0], p[0]), p);
        }
}

void DrawRing(QImage &bmp, TColor color, double cx, double cy, double radius, double thickness)
{
    if (radius < 0 || thickness < 0 || !IsUsableBitmap(bmp))
        return;
    uint8_t c[3];
    ColorToPixel(color, c);
    const TNEScanAccess a = GetScanAccess(bmp);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const long double ddx = x - cx, ddy = y - cy;
            const double h = static_cast<double>(std::sqrt(ddx * ddx + ddy * ddy));
            const double l = ringLevel(h, radius, thickness);
            // Squaring makes the fade steeper: a level of 0.5 puts only a quarter of the colour on
            // the pixel.
            const double m = l * l;
            if (m > 0)
                mixPixel(a, x, y, 1.0 - m, c);
        }
}

void DrawSmoothLine(QImage &bmp, int x1, int y1, int x2, int y2, TColor color)
{
    if (!IsUsableBitmap(bmp))
        return;
    const TNEScanAccess a = GetScanAccess(bmp);
    // The line is not clipped: if either end lies outside the picture, nothing is drawn.
    if (!inside(a, x1, y1) || !inside(a, x2, y2))
        return;
    uint8_t c[3];
    ColorToPixel(color, c);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // A single point is handled here because the loops below divide by the longer side, which
    // would be 0.
    if (dx == 0 && dy == 0) {
        mixPixel(a, x1, y1, 0.0, c);
        return;
    }
    // Steps along the longer axis so that the line has no gaps; exact diagonals go to the loop
    // below.
    if (dx > dy) {
        const int sx = x2 > x1 ? 1 : -1;
        for (int s = 0; s <= dx; ++s) {
            const int x = x1 + s * sx;
            // The ideal coordinate from the start, so that whole values are exact.
            const double cy = y1 + double(s) * (y2 - y1) / dx;
            smoothStepAt(cy, y2 > y1, [&](int yy, double keep) { mixPixel(a, x, yy, keep, c); });
        }
        return;
    }
    const int sy = y2 > y1 ? 1 : -1;
    const int sx = x2 > x1 ? 1 : -1;
    for (int s = 0; s <= dy; ++s) {
        const int y = y1 + s * sy;
        const double cx = x1 + double(s) * (x2 - x1) / dy;
        smoothStepAt(cx, x2 > x1, [&](int xx, double keep) { mixPixel(a, xx, y, keep, c); });
        // On an exact diagonal cx is whole, so the cast loses nothing. The two pixels beside each
        // step get 15% of the colour, and the last step is left out so that nothing is drawn past
        // the end.
        if (dx == dy && s < dy) { // thicken an exact diagonal
            const int xi = static_cast<int>(cx);
            mixPixel(a, xi + sx, y, 0.85, c);
            mixPixel(a, xi, y + sy, 0.85, c);
        }
    }
}

// The caller's dst sets the size of the result. Source pixels beyond the edge count as backColor,
// so the borders blend towards it.
void Reduce2x(const QImage &src, QImage &dst, TColor backColor)
{
    if (!IsUsableBitmap(src) || !IsUsableBitmap(dst))
        return;
    uint8_t back[3];
    ColorToPixel(backColor, back);
    QImage s24 = source24(src);
    const TNEScanAccess s = GetScanAccess(s24); // s24 is our own copy: detaching is harmless
    const TNEScanAccess d = GetScanAccess(dst);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            double sum[3] = {0, 0, 0};
            // Pixel x is centred on source columns 2x and 2x+1, and i steps outwards from both:
            // for x = 5, i = 0 reads columns 10 and 11, i = 2 reads 8 and 13. With rows treated
            // alike, 6 by 6 source pixels make one result.
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 2; ++j) {
                    const uint8_t *p1 = GetPixelOr(s, 2 * x - i, 2 * y - j, back);
                    const uint8_t *p2 = GetPixelOr(s, 2 * x + 1 + i, 2 * y - j, back);
                    const uint8_t *p3 = GetPixelOr(s, 2 * x - i, 2 * y + 1 + j, back);
                    const uint8_t *p4 = GetPixelOr(s, 2 * x + 1 + i, 2 * y + 1 + j, back);
                    for (int ch = 0; ch < 3; ++ch)
                        sum[ch] += SmoothWeights[i][j] * (double(p1[ch]) + p2[ch] + p3[ch] + p4[ch]);
                }
            PutPixelIn(d, x, y, sum[2], sum[1], sum[0]);
        }
}
