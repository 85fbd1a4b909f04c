#include "imaging/pixel.h"

#include <cmath>
#include <numbers>

bool IsUsableBitmap(const QImage &bmp)
{
    return !bmp.isNull() && bmp.width() > 1 && bmp.height() > 1;
}

void EnsurePixelFormat24(QImage &bmp)
{
    if (!bmp.isNull() && bmp.format() != QImage::Format_BGR888)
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
    bmp = QImage(width, height, QImage::Format_BGR888);
    if (!bmp.isNull())
        bmp.fill(Qt::black);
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
