/*
 * Computes bilinear scaling and turning the direct way, as the yardstick for the engines. Each
 * destination pixel is mapped back into the source, the four pixels around that point are summed
 * in double precision by their weights, and StorePixel rounds the sum once at the end. Since
 * results are compared byte for byte, the order of the floating-point operations is part of the
 * contract: regrouping a formula can change a rounded byte.
 */
#include "quickreference.h"

#include <cmath>
#include <numbers>

namespace quickreference {

namespace {

// One axis of the sizer: the source index of the lower neighbour and the two weights.
struct AxisSample {
    int index;
    double w0;
    double w1;
};

// Used only when both axes shrink, where c stays between 0 and count - 1, so index + 1 is always a
// real pixel. Scaling 4 pixels to 2 gives c = 0.5 and 2.5, hence the pairs 0, 1 and 2, 3 with
// equal weights.
AxisSample reducedAxis(double c)
{
    const int i = static_cast<int>(std::trunc(c));
    const double w1 = c - i;
    return {i, 1 - w1, w1};
}

// Handles points beyond the outer pixel centres by giving the edge pixel all the weight. Scaling 2
// pixels to 4, c = -0.25 yields index -1 with weights 0 and 1, so pixel 0; c = 1.25 yields index 1
// with weights 1 and 0.
AxisSample clampedAxis(double c, int count)
{
    int i = static_cast<int>(std::trunc(c));
    // trunc rounds towards zero, so -0.25 would give 0 and look like an inside point without this
    // step.
    if (c < 0)
        i -= 1;
    if (i < 0)
        return {-1, 0, 1};
    if (i >= count - 1)
        return {i, 1, 0};
    const double w1 = c - i;
    return {i, 1 - w1, w1};
}

struct Sum {
    double r = 0.0, g = 0.0, b = 0.0;
};

void addProduct(Sum &sum, double weight, const uint8_t *px)
{
    sum.r = sum.r + weight * px[2];
    sum.g = sum.g + weight * px[1];
    sum.b = sum.b + weight * px[0];
}

const uint8_t *pixelAt(const QImage &img, int x, int y)
{
    return img.constScanLine(y) + x * BytesPerPixel;
}

} // namespace

void Resize(const QImage &src, QImage &dst, int startRow)
{
    const int sw = src.width(), sh = src.height();
    const int dw = dst.width(), dh = dst.height();
    const double sx = static_cast<double>(dw) / sw;
    const double sy = static_cast<double>(dh) / sh;
    const double ox = 0.5 / sx - 0.5;
    const double oy = 0.5 / sy - 0.5;
    // If just one axis shrinks, both still go through clampedAxis, because the other may reach
    // past the edge.
    const bool reduced = sx < 1 && sy < 1;
    for (int y = startRow; y < dh; ++y) {
        const double cy = y / sy + oy;
        const AxisSample row = reduced ? reducedAxis(cy) : clampedAxis(cy, sh);
        uint8_t *out = dst.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const double cx = x / sx + ox;
            const AxisSample col = reduced ? reducedAxis(cx) : clampedAxis(cx, sw);
            const int rows[2] = {row.index, row.index + 1};
            const double rowWeights[2] = {row.w0, row.w1};
            const int cols[2] = {col.index, col.index + 1};
            const double colWeights[2] = {col.w0, col.w1};
            Sum sum;
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 2; ++b) {
                    const double w = rowWeights[a] * colWeights[b];
                    // A zero weight can belong to index -1 or to one past the end, so that pixel
                    // must not be read at all.
                    if (!reduced && !(w > 0))
                        continue;
                    addProduct(sum, w, pixelAt(src, cols[b], rows[a]));
                }
            }
            StorePixel(sum.r, sum.g, sum.b, out + x * BytesPerPixel);
        }
    }
}

void Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow, double angle,
            TColor backColor)
{
    uint8_t back[3];
    ColorToPixel(backColor, back);
    const int sw = src.width(), sh = src.height();
    const int dw = dst.width(), dh = dst.height();
    // The angle is negated because the loops go from the destination back to the source.
    const double theta = ((-angle) * std::numbers::pi) / 180;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double scx = (sw - 1) / 2.0, scy = (sh - 1) / 2.0;
    const double dcx = (dw - 1) / 2.0, dcy = (dh - 1) / 2.0;
    // Size of the turned picture's bounding box: 3 x 2 turned by 90 degrees gives 2 x 3, up to
    // rounding.
    const double bw = std::fabs(sh * s) + std::fabs(sw * c);
    const double bh = std::fabs(sw * s) + std::fabs(sh * c);
    double scaleX, scaleY;
    if (boxWidth > 0 && boxHeight > 0) {
        scaleX = boxWidth / bw;
        scaleY = boxHeight / bh;
    } else {
        scaleX = dw / bw;
        scaleY = dh / bh;
    }
    for (int y = startRow; y < dh; ++y) {
        const double ry = (y - dcy) / scaleY;
        uint8_t *out = dst.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            const double rx = (x - dcx) / scaleX;
            const double X = c * rx - s * ry + scx;
            const double Y = s * rx + c * ry + scy;
            uint8_t *px = out + x * BytesPerPixel;
            const double fx = std::floor(X), fy = std::floor(Y);
            // Starting at -1 keeps the points just outside the edge, which blend with the
            // background. The negated form also sends a NaN coordinate to the background before it
            // could be cast to int.
            if (!(fx >= -1 && fx < sw && fy >= -1 && fy < sh)) {
                px[0] = back[0], px[1] = back[1], px[2] = back[2];
                continue;
            }
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            // For X = -0.3 the left neighbour is -1, outside, with weight 0.3, and column 0 gets
            // 0.7.
            const double wx1 = std::fabs(X - ix), wx0 = 1 - wx1;
            const double wy1 = std::fabs(Y - iy), wy0 = 1 - wy1;
            auto neighbour = [&](int nx, int ny) -> const uint8_t * {
                if (nx < 0 || nx >= sw || ny < 0 || ny >= sh)
                    return back;
                return pixelAt(src, nx, ny);
            };
            Sum sum;
            addProduct(sum, wx0 * wy0, neighbour(ix, iy));
            addProduct(sum, wx1 * wy0, neighbour(ix + 1, iy));
            addProduct(sum, wx0 * wy1, neighbour(ix, iy + 1));
            addProduct(sum, wx1 * wy1, neighbour(ix + 1, iy + 1));
            StorePixel(sum.r, sum.g, sum.b, px);
        }
    }
}

} // namespace quickreference
