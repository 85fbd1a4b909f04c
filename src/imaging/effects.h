// Small drawing effects of the user interface: blending, tinting a grey mask, shading with a
// glyph, a soft ring, a smooth line and the 2x supersampling reduction. Every function works
// on 24-bit bitmaps (it converts them first), does nothing unless each bitmap it takes is
// usable (IsUsableBitmap), loops over the pixels of the bitmap it writes, skips pixels that
// fall outside the other one and stores every computed pixel with StorePixel.
#pragma once

#include "imaging/pixel.h"

#include <QImage>
#include <cstdint>

// Row-0 address, stride, width and height of a bitmap, taken once. All zero for a bitmap
// that is not usable: reads then give the background and writes do nothing.
using TNEScanAccess = PixelView;

// The weights of Reduce2x by horizontal and vertical distance class (0, 1, 2) from the 2 x 2
// block of an output pixel; four times their sum is 1.
extern const double SmoothWeights[3][3];

// Converts the bitmap to 24 bits and returns its pixel access (all zero unless usable).
TNEScanAccess GetScanAccess(QImage &bmp);

// The pixel bytes at (x, y), or back (three bytes blue, green, red) when (x, y) lies outside.
const uint8_t *GetPixelOr(const TNEScanAccess &access, int x, int y, const uint8_t *back);

// Stores red, green, blue at (x, y) with StorePixel; nothing when (x, y) lies outside.
void PutPixelIn(const TNEScanAccess &access, int x, int y, double r, double g, double b);

// 0 below 0, 1 above 1, else the logistic step 1 / (exp(-(12x - 6)) + 1).
double SmoothStep(double x);

// red + green * 256 + blue * 65536.
TColor RGBToColor(uint8_t red, uint8_t green, uint8_t blue);

// Exchanges the lowest and the third byte of a colour.
TColor SwapRedBlue(TColor color);

// dst := alpha * dst + (1 - alpha) * src per channel where both exist; only for 0 < alpha < 1.
void BlendBitmap(const QImage &src, QImage &dst, double alpha);

// dst, a grey mask, becomes src + (darken ? -src : 255 - src) * (1 - dst / 255) per channel:
// white mask pixels take src's colour, black ones white (or black when darkening).
void TintMask(const QImage &src, QImage &dst, bool darken);

// Shades dst with the glyph placed at (x, y), per channel with glyph value f: f >= 128
// lightens towards white by (255 - f) / 127, f < 128 darkens to f / 127 of the target;
// 127 and 128 leave the target as it is.
void GlyphBlend(const QImage &glyph, QImage &dst, int x, int y);

// A soft-edged ring of the colour around (cx, cy): fully drawn between radius and
// radius + thickness, fading out over two pixels on either side.
void DrawRing(QImage &bmp, TColor color, double cx, double cy, double radius, double thickness);

// An anti-aliased line from (x1, y1) to (x2, y2); nothing unless both ends lie inside.
void DrawSmoothLine(QImage &bmp, int x1, int y1, int x2, int y2, TColor color);

// dst from a src of about twice its size: each dst pixel is the 6 x 6 weighted average
// (SmoothWeights) centred on its 2 x 2 block of src; src pixels outside count as backColor.
void Reduce2x(const QImage &src, QImage &dst, TColor backColor);
