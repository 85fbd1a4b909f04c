// Pixel conventions shared by every imaging engine: 24-bit bitmaps with bytes blue, green,
// red, row 0 at the top; colours as 0x00BBGGRR; computed channels clamped and rounded half
// to even; the per-row progress and abort callback.
#pragma once

#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int BytesPerPixel = 3;

// A colour 0x00BBGGRR (red in the low byte).
using TColor = quint32;

// Called with row 0 before the first row and with y + 1 after row y; RowCount is the
// destination height. Setting abort stops the operation after the row just reported.
using TNERowProgressEvent = std::function<void(int row, int rowCount, bool &abort)>;

// A raw view of 24-bit pixels: pixel (x, y) is at origin + y * stride + x * 3. The stride
// may be negative. Kernels work on views so they need no GUI types.
struct PixelView {
    uint8_t *origin = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    uint8_t *row(int y) const { return origin + static_cast<std::ptrdiff_t>(y) * stride; }
    uint8_t *pixel(int x, int y) const { return row(y) + static_cast<std::ptrdiff_t>(x) * BytesPerPixel; }
};

// Read-only counterpart of PixelView.
struct ConstPixelView {
    const uint8_t *origin = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    const uint8_t *row(int y) const { return origin + static_cast<std::ptrdiff_t>(y) * stride; }
    const uint8_t *pixel(int x, int y) const
    {
        return row(y) + static_cast<std::ptrdiff_t>(x) * BytesPerPixel;
    }
};

// The part of a larger destination an engine computes. dst, whose own size is the part's,
// receives the pixels that start at (left, top) in a destination of wholeWidth x wholeHeight:
// each is exactly the byte the whole destination would hold there, so a picture too large to
// keep can be prepared piece by piece where it is seen. The default is the whole destination.
struct DestinationPart {
    int wholeWidth = 0;
    int wholeHeight = 0;
    int left = 0;
    int top = 0;

    bool IsWhole() const { return wholeWidth <= 0 || wholeHeight <= 0; }
};

// True when the bitmap is not null and both its width and height exceed 1.
bool IsUsableBitmap(const QImage &bmp);

// Sets an engine's busy flag for the life of the scope and clears it on every way out.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &flag_;
};

// Converts the bitmap to QImage::Format_BGR888 when it has another format, keeping its
// pixels; a bitmap already in that format is left exactly as it is (not even detached).
// Transparent pictures are composited over white.
void EnsurePixelFormat24(QImage &bmp);

// Gives the bitmap the size width x height in Format_BGR888. When it already has that size
// and format its pixels are kept; otherwise it becomes a new bitmap (filled with black).
void SetBitmapSize24(QImage &bmp, int width, int height);

// Writable view of a Format_BGR888 bitmap (detaches it from shared copies).
PixelView PixelViewOf(QImage &bmp);
// Read-only view; does not detach.
ConstPixelView ConstPixelViewOf(const QImage &bmp);

// px[0] = blue (bits 16-23), px[1] = green (bits 8-15), px[2] = red (bits 0-7).
void ColorToPixel(TColor c, uint8_t *px);

// One computed channel as a byte: above 255 gives 255, below 0 or NaN gives 0, otherwise
// the nearest integer with ties to even (the default floating-point rounding mode).
inline uint8_t StoreChannel(double v)
{
    if (v > 255.0)
        return 255;
    if (!(v >= 0.0)) // also catches NaN
        return 0;
    return static_cast<uint8_t>(__builtin_rint(v));
}

// Stores red, green, blue into the pixel bytes: blue to px[0], green to px[1], red to px[2].
inline void StorePixel(double r, double g, double b, uint8_t *px)
{
    px[0] = StoreChannel(b);
    px[1] = StoreChannel(g);
    px[2] = StoreChannel(r);
}

// 1 at x = 0, else sin(pi x) / (pi x), with pi x rounded to a double before the sine.
double Sinc(double x);

// 1 / (x^2 + 1).
double Lorentz(double x);

// The windowed-sinc kernel of the high-quality engines: Sinc(x) * Lorentz(x / locus).
double WindowedSinc(double x, double lowpassLocus);
