/*
 * Turns and scales a picture by mapping each destination pixel back into the source and blending
 * the four pixels around that position. BuildQuickRotaterPlan computes what all rows share,
 * QuickRotaterRow the two terms of one row, and a kernel adds them up, so a position costs only
 * additions per pixel. Rotate builds the plan once RowDriver has started, then runs one kernel
 * over the rows, which only read the plan. The plan points into the source pixels and must not
 * outlive them.
 */
#include "imaging/quickrotater.h"

#include "imaging/quickrotater_plan.h"
#include "imaging/rowdriver.h"
#include "imaging/simdlevel.h"
#include "imaging/workers.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Below this many output pixels a call runs on the calling thread alone.
constexpr long long ParallelPixels = 16384;

QuickRotateRow rowKernel()
{
    switch (ActiveSimdLevel()) {
    case SimdLevel::AVX512:
        return QuickRotateRowAvx512;
    case SimdLevel::AVX2:
        return QuickRotateRowAvx2;
    case SimdLevel::SSE2: // a pixel's scattered neighbours leave two lanes nothing to gain
    case SimdLevel::Scalar:
        break;
    }
    return QuickRotateRowScalar;
}

} // namespace

void BuildQuickRotaterPlan(const ConstPixelView &src, int dstWidth, int dstHeight, double angle, double boxWidth,
                           double boxHeight, TColor backColor, QuickRotaterPlan &plan)
{
    // The empty part has a whole size of 0 x 0, which IsWhole takes as the full destination.
    BuildQuickRotaterPlan(src, dstWidth, dstHeight, angle, boxWidth, boxHeight, backColor, {}, plan);
}

void BuildQuickRotaterPlan(const ConstPixelView &src, int partWidth, int partHeight, double angle, double boxWidth,
                           double boxHeight, TColor backColor, const DestinationPart &part, QuickRotaterPlan &plan)
{
    const bool whole = part.IsWhole();
    // Centre and scale come from the whole destination even for a part; otherwise each piece would
    // turn about its own middle and the pieces would not join.
    const int dstWidth = whole ? partWidth : part.wholeWidth;
    const int dstHeight = whole ? partHeight : part.wholeHeight;
    const int left = whole ? 0 : part.left;
    plan.src = src;
    plan.dstWidth = partWidth;
    ColorToPixel(backColor, plan.back);
    plan.backWord = plan.back[0] | uint32_t(plan.back[1]) << 8 | uint32_t(plan.back[2]) << 16;
    // The angle is negated because the mapping runs from destination to source. At 90 degrees sinT
    // is -1, so a pixel right of the centre reads from above it, which shows as a clockwise turn.
    const double theta = ((-angle) * std::numbers::pi) / 180;
    plan.sinT = std::sin(theta);
    plan.cosT = std::cos(theta);
    // Pixel indices run from 0, so a width of 4 has its centre at 1.5.
    plan.srcCentreX = (src.width - 1) / 2.0;
    plan.srcCentreY = (src.height - 1) / 2.0;
    const double dstCentreX = (dstWidth - 1) / 2.0;
    plan.dstCentreY = (dstHeight - 1) / 2.0;
    // Bounding box of the turned source; never 0, as sin and cos are never both 0.
    const double bw = std::fabs(src.height * plan.sinT) + std::fabs(src.width * plan.cosT);
    // A 200 x 100 source turned by 90 degrees gives bw = 100 and bh = 200.
    const double bh = std::fabs(src.width * plan.sinT) + std::fabs(src.height * plan.cosT);
    const bool box = boxWidth > 0 && boxHeight > 0;
    // Scales are destination pixels per source pixel and independent per axis, so proportions may
    // change. A box 400 wide with bw = 100 gives 4, so four columns cross one source pixel.
    const double scaleX = box ? boxWidth / bw : dstWidth / bw;
    plan.scaleY = box ? boxHeight / bh : dstHeight / bh;
    plan.cosRx.resize(size_t(partWidth));
    plan.sinRx.resize(size_t(partWidth));
    for (int x = 0; x < partWidth; ++x) {
        const double rx = (left + x - dstCentreX) / scaleX;
        plan.cosRx[size_t(x)] = plan.cosT * rx;
        plan.sinRx[size_t(x)] = plan.sinT * rx;
    }
    // The size is computed in doubles so that it cannot overflow. A source too large for 32-bit
    // offsets, or one with a negative stride, makes Rotate use the scalar kernel.
    const double bytes = double(src.height) * double(std::abs(src.stride));
    plan.offsets32 = src.stride > 0 && bytes + 64 < double(std::numeric_limits<int32_t>::max());
}

QuickRotaterRowSetup QuickRotaterRow(const QuickRotaterPlan &plan, int y)
{
    // y counts rows of the whole destination; the caller adds the part's top.
    const double ry = (y - plan.dstCentreY) / plan.scaleY;
    return {plan.sinT * ry, plan.cosT * ry};
}

// Computes columns x0 to x1 - 1, with out pointing at column 0 of the row. The AVX2 kernel
// finishes its last columns here, so the order of the floating-point operations must stay the same
// in both.
void QuickRotateColumns(const QuickRotaterPlan &plan, int y, uint8_t *out, int x0, int x1)
{
    const QuickRotaterRowSetup row = QuickRotaterRow(plan, y);
    const int sw = plan.src.width, sh = plan.src.height;
    for (int x = x0; x < x1; ++x) {
        const double X = (plan.cosRx[size_t(x)] - row.sinRy) + plan.srcCentreX;
        const double Y = (plan.sinRx[size_t(x)] + row.cosRy) + plan.srcCentreY;
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        // floor, unlike a cast, takes -0.3 to -1, so the background on the left is blended with
        // column 0.
        const double fx = std::floor(X), fy = std::floor(Y);
        // Tested before the cast to int, which is undefined for NaN or values out of range. An
        // index of -1 is allowed because its right or lower neighbour can still be in the source.
        if (!(fx >= -1 && fx < sw && fy >= -1 && fy < sh)) { // also NaN
            o[0] = plan.back[0], o[1] = plan.back[1], o[2] = plan.back[2];
            continue;
        }
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double wx1 = std::fabs(X - fx), wx0 = 1 - wx1;
        const double wy1 = std::fabs(Y - fy), wy0 = 1 - wy1;
        const bool left = ix >= 0, right = ix + 1 < sw, top = iy >= 0, bottom = iy + 1 < sh;
        // Neighbours in the order (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1).
        const uint8_t *n[4] = {left && top ? plan.src.pixel(ix, iy) : plan.back,
                               right && top ? plan.src.pixel(ix + 1, iy) : plan.back,
                               left && bottom ? plan.src.pixel(ix, iy + 1) : plan.back,
                               right && bottom ? plan.src.pixel(ix + 1, iy + 1) : plan.back};
        // The weights add up to 1: fractions of 0.25 across and 0.5 down give 0.375, 0.125, 0.375,
        // 0.125.
        const double w[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
        for (int k = 0; k < BytesPerPixel; ++k) {
            // The sum starts at 0.0; the products are never negative, so the first addition
            // gives the first product exactly.
            double sum = w[0] * n[0][k];
            sum = sum + w[1] * n[1][k];
            sum = sum + w[2] * n[2][k];
            sum = sum + w[3] * n[3][k];
            o[k] = StoreChannel(sum);
        }
    }
}

void QuickRotateRowScalar(const QuickRotaterPlan &plan, int y, uint8_t *out)
{
    QuickRotateColumns(plan, y, out, 0, plan.dstWidth);
}

void TNEQuickRotater::SetAngle(double angle)
{
    // NaN fails both comparisons and gives 0. Whole turns are not taken off: 450 becomes 0, not
    // 90.
    angle_ = angle > -360 && angle < 360 ? angle : 0.0;
}

void TNEQuickRotater::Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow)
{
    RowDriver rows(src, dst, startRow, busy_, onProgress_, part_);
    if (!rows.Started())
        return;
    QuickRotaterPlan plan;
    BuildQuickRotaterPlan(rows.Source(), rows.Destination().width, rows.Destination().height, angle_, boxWidth,
                          boxHeight, backColor_, part_, plan);
    // offsets32 has to be checked first, since the AVX2 kernel narrows the stride to an int.
    const QuickRotateRow kernel = plan.offsets32 ? rowKernel() : QuickRotateRowScalar;
    const int top = part_.IsWhole() ? 0 : part_.top; // the kernels take rows of the whole destination
    rows.Run([&plan, kernel, top](int y, uint8_t *out, int) { kernel(plan, top + y, out); },
             rows.PixelsToCompute() >= ParallelPixels ? EngineThreadCount() : 1);
}
