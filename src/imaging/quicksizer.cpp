#include "imaging/quicksizer.h"

#include "imaging/quicksizer_plan.h"
#include "imaging/rowdriver.h"
#include "imaging/simdlevel.h"
#include "imaging/workers.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this many output pixels a call runs on the calling thread alone: waking a helper
// would cost more than it saves.
constexpr long long ParallelPixels = 16384;

// The bilinear rule for one position c on an axis of count source samples: the lower
// neighbour (-1 when c lies before the first sample's centre) and the two weights. The
// lower neighbour is never beyond the last sample, which then carries the whole weight.
struct AxisTap {
    int index;
    double w0;
    double w1;
};

AxisTap axisTap(double c, int count)
{
    int i = static_cast<int>(std::trunc(c));
    if (c < 0)
        i -= 1;
    if (i < 0)
        return {-1, 0.0, 1.0};
    if (i >= count - 1)
        return {count - 1, 1.0, 0.0};
    const double w1 = c - i;
    return {i, 1 - w1, w1};
}

// Source position of output index i on an axis scaled by s: centres aligned.
double axisPosition(int i, double s, double offset)
{
    return i / s + offset;
}

// Output columns first .. first + count - 1 of a destination wholeWidth wide, kept at 0 .. count - 1.
void buildColumns(int srcWidth, int wholeWidth, int first, int count, QuickSizerPlan &plan)
{
    const double s = static_cast<double>(wholeWidth) / srcWidth;
    const double offset = 0.5 / s - 0.5;
    plan.colPaired = srcWidth >= 2;
    plan.colByte.resize(size_t(count));
    plan.colW0.resize(size_t(count));
    plan.colW1.resize(size_t(count));
    plan.vectorStart = count;
    for (int x = count - 1; x >= 0; --x) {
        const AxisTap tap = axisTap(axisPosition(first + x, s, offset), srcWidth);
        int column = tap.index;
        double w0 = tap.w0, w1 = tap.w1;
        if (!plan.colPaired) {
            column = 0;
        } else if (column < 0) { // (column -1, column 0) becomes (column 0, column 1)
            column = 0;
            w0 = tap.w1;
            w1 = 0.0;
        } else if (column == srcWidth - 1) { // (last, after last) becomes (before last, last)
            column = srcWidth - 2;
            w1 = tap.w0;
            w0 = 0.0;
        }
        plan.colByte[size_t(x)] = column * BytesPerPixel;
        plan.colW0[size_t(x)] = w0;
        plan.colW1[size_t(x)] = w1;
        if (plan.colPaired && column >= 1)
            plan.vectorStart = x; // columns only grow with x
    }
}

// Output rows first .. first + count - 1 of a destination wholeHeight high, kept at 0 .. count - 1.
void buildRows(int srcHeight, int wholeHeight, int first, int count, QuickSizerPlan &plan)
{
    const double s = static_cast<double>(wholeHeight) / srcHeight;
    const double offset = 0.5 / s - 0.5;
    plan.row0.resize(size_t(count));
    plan.row1.resize(size_t(count));
    plan.rowW0.resize(size_t(count));
    plan.rowW1.resize(size_t(count));
    for (int y = 0; y < count; ++y) {
        const AxisTap tap = axisTap(axisPosition(first + y, s, offset), srcHeight);
        plan.row0[size_t(y)] = std::max(tap.index, 0);
        plan.row1[size_t(y)] = std::min(tap.index + 1, srcHeight - 1);
        plan.rowW0[size_t(y)] = tap.w0;
        plan.rowW1[size_t(y)] = tap.w1;
    }
}

QuickSizeRow rowKernel()
{
    switch (ActiveSimdLevel()) {
    case SimdLevel::AVX512:
        return QuickSizeRowAvx512;
    case SimdLevel::AVX2:
        return QuickSizeRowAvx2;
    case SimdLevel::SSE2:
        return QuickSizeRowSse2;
    case SimdLevel::Scalar:
        break;
    }
    return QuickSizeRowScalar;
}

} // namespace

void BuildQuickSizerPlan(const ConstPixelView &src, int dstWidth, int dstHeight, QuickSizerPlan &plan)
{
    BuildQuickSizerPlan(src, dstWidth, dstHeight, {}, plan);
}

void BuildQuickSizerPlan(const ConstPixelView &src, int dstWidth, int dstHeight, const DestinationPart &part,
                         QuickSizerPlan &plan)
{
    plan.src = src;
    plan.dstWidth = dstWidth;
    if (part.IsWhole()) {
        buildColumns(src.width, dstWidth, 0, dstWidth, plan);
        buildRows(src.height, dstHeight, 0, dstHeight, plan);
    } else {
        buildColumns(src.width, part.wholeWidth, part.left, dstWidth, plan);
        buildRows(src.height, part.wholeHeight, part.top, dstHeight, plan);
    }
}

void QuickSizeColumns(const QuickSizerPlan &plan, int y, uint8_t *out, int x0, int x1)
{
    const uint8_t *p0 = plan.src.row(plan.row0[size_t(y)]);
    const uint8_t *p1 = plan.src.row(plan.row1[size_t(y)]);
    const double r0 = plan.rowW0[size_t(y)], r1 = plan.rowW1[size_t(y)];
    const int next = plan.colPaired ? BytesPerPixel : 0;
    for (int x = x0; x < x1; ++x) {
        const int b = plan.colByte[size_t(x)];
        const double c0 = plan.colW0[size_t(x)], c1 = plan.colW1[size_t(x)];
        const double a00 = r0 * c0, a01 = r0 * c1, a10 = r1 * c0, a11 = r1 * c1;
        const uint8_t *q00 = p0 + b, *q01 = p0 + b + next, *q10 = p1 + b, *q11 = p1 + b + next;
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        for (int k = 0; k < BytesPerPixel; ++k) {
            // The sum starts at 0.0; every product is +0 or positive, so the first addition
            // gives the first product exactly.
            double sum = a00 * q00[k];
            sum = sum + a01 * q01[k];
            sum = sum + a10 * q10[k];
            sum = sum + a11 * q11[k];
            o[k] = StoreChannel(sum);
        }
    }
}

void QuickSizeRowScalar(const QuickSizerPlan &plan, int y, uint8_t *out)
{
    QuickSizeColumns(plan, y, out, 0, plan.dstWidth);
}

void TNEQuickSizer::Resize(const QImage &src, QImage &dst, int startRow)
{
    RowDriver rows(src, dst, startRow, busy_, onProgress_, part_);
    if (!rows.Started())
        return;
    QuickSizerPlan plan;
    BuildQuickSizerPlan(rows.Source(), rows.Destination().width, rows.Destination().height, part_, plan);
    const QuickSizeRow kernel = rowKernel();
    rows.Run([&plan, kernel](int y, uint8_t *out, int) { kernel(plan, y, out); },
             rows.PixelsToCompute() >= ParallelPixels ? EngineThreadCount() : 1);
}
