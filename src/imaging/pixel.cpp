/*
 * Brings bitmaps to the one 24-bit layout the engines compute on and hands out raw views of them,
 * beside the colour and kernel arithmetic. EnsurePixelFormat24 tries compositing for formats with
 * alpha, then the direct copy for two common formats, then Qt's conversion. Both helpers fill a
 * separate bitmap and assign it to the argument only when complete, so a false return leaves the
 * argument untouched for the next route. A view holds a bare pointer, so it must be taken after
 * the conversion and dropped before the bitmap's buffer changes.
 */
#include "imaging/pixel.h"

#include "imaging/bitmapmemory.h"

#include <cmath>
#include <numbers>

bool IsUsableBitmap(const QImage &bmp)
{
    return !bmp.isNull() && bmp.width() > 1 && bmp.height() > 1;
}

namespace {

// The two formats Qt's readers hand out most are converted here into huge-page memory;
// the rest go through Qt's own conversion.
bool convertCommonFormat(QImage &bmp)
{
    const QImage::Format format = bmp.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_RGB888)
        return false;
    QImage out = NewBitmap24(bmp.width(), bmp.height());
    if (out.isNull())
        return false;
    const QImage &src = bmp;
    for (int y = 0; y < src.height(); ++y) {
        const uchar *s = src.constScanLine(y);
        uchar *d = out.scanLine(y);
        const int w = src.width();
        if (format == QImage::Format_RGB32) {
            // 0xffRRGGBB stored little-endian: bytes blue, green, red, 0xff.
            for (int x = 0; x < w; ++x, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        } else {
            // Format_RGB888 stores red first, so the outer bytes change places: 10, 20, 30 becomes
            // 30, 20, 10.
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
    }
    // A new bitmap does not know the picture's resolution, so it is copied before bmp is replaced.
    out.setDotsPerMeterX(bmp.dotsPerMeterX());
    out.setDotsPerMeterY(bmp.dotsPerMeterY());
    bmp = out;
    return true;
}

// A picture with an alpha channel becomes 24 bits composited over white: with premultiplied
// values each channel is c + (255 - alpha), exact in integers (c never exceeds alpha).
bool compositeOverWhite(QImage &bmp)
{
    if (!bmp.hasAlphaChannel())
        return false;
    const QImage src = bmp.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = NewBitmap24(src.width(), src.height());
    // A second allocation is tried here because returning false would lead to a plain conversion,
    // which does not composite over white.
    if (out.isNull())
        out = QImage(src.width(), src.height(), QImage::Format_BGR888);
    if (out.isNull())
        return false;
    for (int y = 0; y < src.height(); ++y) {
        const auto *s = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        uchar *d = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x, d += 3) {
            const quint32 p = s[x];
            // Half-transparent red has alpha 128 and premultiplied red 128, so back is 127 and the
            // bytes become 127, 127, 255.
            const quint32 back = 255 - (p >> 24);
            d[0] = uchar((p & 0xFF) + back);
            d[1] = uchar(((p >> 8) & 0xFF) + back);
            d[2] = uchar(((p >> 16) & 0xFF) + back);
        }
    }
    out.setDotsPerMeterX(bmp.dotsPerMeterX());
    out.setDotsPerMeterY(bmp.dotsPerMeterY());
    bmp = out;
    return true;
}

} // namespace

void EnsurePixelFormat24(QImage &bmp)
{
    if (bmp.isNull() || bmp.format() == QImage::Format_BGR888)
        return;
    if (!compositeOverWhite(bmp) && !convertCommonFormat(bmp))
        bmp.convertTo(QImage::Format_BGR888);
}

void SetBitmapSize24(QImage &bmp, int width, int height)
{
    // With the size already right only the format may change, so the picture stays; a null bitmap
    // goes on to the allocation below.
    if (!bmp.isNull() && bmp.width() == width && bmp.height() == height) {
        EnsurePixelFormat24(bmp);
        return;
    }
    if (width <= 0 || height <= 0) {
        bmp = QImage();
        return;
    }
    bmp = NewBitmap24(width, height);
}

PixelView PixelViewOf(QImage &bmp)
{
    PixelView v;
    if (bmp.isNull())
        return v;
    // bits() detaches first, so writes through the view do not reach other copies of the image.
    v.origin = bmp.bits();
    v.stride = bmp.bytesPerLine();
    v.width = bmp.width();
    v.height = bmp.height();
    return v;
}

ConstPixelView ConstPixelViewOf(const QImage &bmp)
{
    ConstPixelView v;
    if (bmp.isNull())
        return v;
    v.origin = bmp.constBits();
    v.stride = bmp.bytesPerLine();
    v.width = bmp.width();
    v.height = bmp.height();
    return v;
}

void ColorToPixel(TColor c, uint8_t *px)
{
    // 0x00112233 gives the bytes 0x11, 0x22, 0x33.
    px[0] = static_cast<uint8_t>((c >> 16) & 0xFF);
    px[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
    px[2] = static_cast<uint8_t>(c & 0xFF);
}

double Sinc(double x)
{
    // The quotient would be 0 / 0, a NaN, here; 1 is its limit.
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x; // rounded to a double before the sine
    return std::sin(px) / px;
}

double Lorentz(double x)
{
    return 1.0 / (x * x + 1.0);
}

double WindowedSinc(double x, double lowpassLocus)
{
    // Where x equals the locus the Lorentz factor is one half. A locus of 0 would give NaN at x =
    // 0.
    return Sinc(x) * Lorentz(x / lowpassLocus);
}
