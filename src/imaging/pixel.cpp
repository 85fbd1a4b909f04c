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
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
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
    if (!convertCommonFormat(bmp))
        bmp.convertTo(QImage::Format_BGR888);
}

void SetBitmapSize24(QImage &bmp, int width, int height)
{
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

TNEPixelView PixelViewOf(QImage &bmp)
{
    TNEPixelView v;
    if (bmp.isNull())
        return v;
    v.origin = bmp.bits();
    v.stride = bmp.bytesPerLine();
    v.width = bmp.width();
    v.height = bmp.height();
    return v;
}

TNEConstPixelView ConstPixelViewOf(const QImage &bmp)
{
    TNEConstPixelView v;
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
    px[0] = static_cast<uint8_t>((c >> 16) & 0xFF);
    px[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
    px[2] = static_cast<uint8_t>(c & 0xFF);
}

double Sinc(double x)
{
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
    return Sinc(x) * Lorentz(x / lowpassLocus);
}
