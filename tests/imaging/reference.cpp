/*
 * Computes resizing and rotation in plain double arithmetic, as the expected result for the engine
 * tests. Both operations weigh source pixels with kernel, scale the weights to a sum of one
 * through normalise, sum vertically first and horizontally second, and round once, in StorePixel.
 * Resize can build its weight lists up front because they depend only on the row or column; Rotate
 * needs new ones for each pixel, since each lands on its own source position. The two differ at
 * the border: Resize repeats the edge pixel, Rotate mixes in the background colour. Both pass
 * through report before the first row and after each finished one.
 */
#include "reference.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace reference {
namespace {

// One weighted tap. The index is a source position already held inside the picture when it comes
// from buildFilter, but an offset from the window's first position when it comes from taps.
struct Entry {
    int index;
    double weight;
};

// Channel sums stay unrounded and unlimited until StorePixel turns them into bytes.
struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// x is a distance in kernel units. The locus stretches only the second factor and must not be
// zero.
double kernel(double x, double locus)
{
    return Sinc(x) * Lorentz(x / locus);
}

// Reads blue, green, red bytes without a bounds check; callers clamp or test the position first.
Rgb pixelAt(const QImage &img, int x, int y)
{
    const uint8_t *p = img.constScanLine(y) + x * 3;
    return {double(p[2]), double(p[1]), double(p[0])};
}

// Dividing by exactly 1.0 would change nothing, so that case is skipped. An empty list arrives
// with sum 0, but then there is no weight to divide.
void normalise(std::vector<Entry> &list, double sum)
{
    if (sum != 1.0)
        for (Entry &e : list)
            e.weight /= sum;
}

std::vector<std::vector<Entry>> buildFilter(int dstCount, int srcCount, const SizerParams &p)
{
    std::vector<std::vector<Entry>> filter(dstCount);
    // When reducing, the window and the kernel are both widened by 1 / s so that each source pixel
    // still counts. From 6 to 3 with radius 3: s = 0.5, w = 6, t = 2.
    const double s = double(dstCount) / double(srcCount);
    double w = p.samplingRadius, t = 1.0;
    if (s < 1.0) {
        w = p.samplingRadius / s;
        t = 1.0 / s;
    }
    for (int i = 0; i < dstCount; ++i) {
        // Equals (i + 0.5) / s - 0.5, which aligns pixel centres. In the 6 to 3 example i = 0
        // gives c = 0.5, and j runs from -6 to 7.
        const double c = i / s + (0.5 / s - 0.5);
        double sum = 0.0;
        for (int j = int(std::floor(c - w)); j <= int(std::ceil(c + w)); ++j) {
            const double weight = kernel((c - j) / t, p.lowpassLocus);
            if (weight == 0.0)
                continue;
            sum += weight;
            // Clamped after the weight is computed, so the weight keeps its true distance.
            // Positions -6 .. 0 all become entries for pixel 0, which repeats the edge.
            const int clamped = j < 0 ? 0 : (j > srcCount - 1 ? srcCount - 1 : j);
            filter[i].push_back({clamped, weight});
        }
        normalise(filter[i], sum);
    }
    return filter;
}

// Returns true to go on, also when there is no callback. The abort flag starts false on each call.
bool report(const TNERowProgressEvent &progress, int row, int count)
{
    if (!progress)
        return true;
    bool abort = false;
    progress(row, count, abort);
    return !abort;
}

} // namespace

void Resize(const QImage &src, QImage &dst, int startRow, const SizerParams &params,
            const TNERowProgressEvent &progress)
{
    if (!report(progress, 0, dst.height()))
        return;
    const auto vertical = buildFilter(dst.height(), src.height(), params);
    const auto horizontal = buildFilter(dst.width(), src.width(), params);
    std::vector<Rgb> line(src.width());
    for (int y = startRow; y < dst.height(); ++y) {
        // The column sums for the full source width go into line unrounded. Swapping the two
        // passes would change the order of the floating-point additions and could change a byte.
        for (int x = 0; x < src.width(); ++x) {
            Rgb sum;
            for (const Entry &e : vertical[y]) {
                const Rgb px = pixelAt(src, x, e.index);
                sum.r += e.weight * px.r;
                sum.g += e.weight * px.g;
                sum.b += e.weight * px.b;
            }
            line[x] = sum;
        }
        uint8_t *out = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x) {
            Rgb sum;
            for (const Entry &e : horizontal[x]) {
                sum.r += e.weight * line[e.index].r;
                sum.g += e.weight * line[e.index].g;
                sum.b += e.weight * line[e.index].b;
            }
            StorePixel(sum.r, sum.g, sum.b, out + x * 3);
        }
        if (!report(progress, y + 1, dst.height()))
            return;
    }
}

namespace {

// Kernel scale and window half-width along one axis, both in source pixels.
struct Axis {
    double step = 1.0;
    double radius = 0.0;
};

// Scale 0.5 with radius 3 gives step 2 and radius 6; enlarging keeps step 1. The scale must be
// positive.
Axis axisFor(double scale, int samplingRadius)
{
    if (scale >= 1.0)
        return {1.0, double(samplingRadius)};
    return {1.0 / scale, samplingRadius / scale};
}

// The taps of one axis around position pos; index is the window position k (from lo).
std::vector<Entry> taps(double pos, int lo, int hi, const Axis &axis, double locus)
{
    std::vector<Entry> list;
    double sum = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const double w = kernel((pos - i) / axis.step, locus);
        if (w == 0.0)
            continue;
        sum += w;
        list.push_back({i - lo, w});
    }
    normalise(list, sum);
    return list;
}

void sample(const QImage &src, const Rgb &back, const Axis &ax, const Axis &ay, double locus, double x,
            double y, uint8_t *out)
{
    // The bounds stay double until the test below has passed, because converting a value outside
    // the range of int is undefined. The negated comparisons also send NaN to the background.
    const double i0d = std::floor(x - ax.radius), i1d = std::ceil(x + ax.radius);
    const double j0d = std::floor(y - ay.radius), j1d = std::ceil(y + ay.radius);
    if (!(i1d >= 0) || !(i0d < src.width()) || !(j1d >= 0) || !(j0d < src.height())) {
        StorePixel(back.r, back.g, back.b, out);
        return;
    }
    const int i0 = int(i0d), i1 = int(i1d), j0 = int(j0d), j1 = int(j1d);
    const std::vector<Entry> vertical = taps(y, j0, j1, ay, locus);
    std::vector<Rgb> columns;
    // Each m adds one element, including those outside the picture, so columns[k] belongs to
    // position i0 + k, as the indices from taps expect.
    for (int m = i0; m <= i1; ++m) {
        Rgb sum;
        for (const Entry &e : vertical) {
            const int j = j0 + e.index;
            // Taps outside the picture take the background colour, which blends the border into
            // it.
            const bool inside = m >= 0 && m < src.width() && j >= 0 && j < src.height();
            const Rgb px = inside ? pixelAt(src, m, j) : back;
            sum.r += e.weight * px.r;
            sum.g += e.weight * px.g;
            sum.b += e.weight * px.b;
        }
        columns.push_back(sum);
    }
    Rgb result;
    for (const Entry &e : taps(x, i0, i1, ax, locus)) {
        result.r += e.weight * columns[e.index].r;
        result.g += e.weight * columns[e.index].g;
        result.b += e.weight * columns[e.index].b;
    }
    StorePixel(result.r, result.g, result.b, out);
}

} // namespace

void Rotate(const QImage &src, QImage &dst, int startRow, const RotaterParams &params,
            const TNERowProgressEvent &progress)
{
    if (!report(progress, 0, dst.height()))
        return;
    // The angle is negated because the loops go from destination back to source. For 90 degrees s
    // = -1 and c is about 0, so the top right of dst reads the top left of src: a clockwise turn.
    const double theta = ((-params.angle) * std::numbers::pi) / 180.0;
    const double s = std::sin(theta), c = std::cos(theta);
    const double scx = (src.width() - 1) / 2.0, scy = (src.height() - 1) / 2.0;
    const double dcx = (dst.width() - 1) / 2.0, dcy = (dst.height() - 1) / 2.0;
    // Size of the box around the turned source. A 40 x 25 picture turned by 90 degrees needs 25 x
    // 40, so a destination of that size gets scale 1.
    const double bw = std::fabs(src.height() * s) + std::fabs(src.width() * c);
    const double bh = std::fabs(src.width() * s) + std::fabs(src.height() * c);
    double sx = dst.width() / bw, sy = dst.height() / bh;
    // A given box sets the scale instead of dst, which then shows the middle part of the turned
    // picture. Both sides must be positive to count.
    if (params.boxWidth > 0 && params.boxHeight > 0) {
        sx = params.boxWidth / bw;
        sy = params.boxHeight / bh;
    }
    uint8_t backBytes[3];
    ColorToPixel(params.backColor, backBytes);
    const Rgb back{double(backBytes[2]), double(backBytes[1]), double(backBytes[0])};
    const Axis ax = axisFor(sx, params.samplingRadius), ay = axisFor(sy, params.samplingRadius);
    for (int y = startRow; y < dst.height(); ++y) {
        const double ry = (y - dcy) / sy;
        uint8_t *out = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x) {
            const double rx = (x - dcx) / sx;
            const double px = c * rx - s * ry + scx;
            const double py = s * rx + c * ry + scy;
            sample(src, back, ax, ay, params.lowpassLocus, px, py, out + x * 3);
        }
        if (!report(progress, y + 1, dst.height()))
            return;
    }
}

} // namespace reference
