#include "imaging/rotater.h"

#include "imaging/bitmapmemory.h"
#include "imaging/rotaterkernels.h"
#include "imaging/rowdriver.h"
#include "imaging/workers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Step and window half-width of one axis: the kernel is stretched when reducing.
void axisFor(double scale, int radius, double &step, double &halfWidth)
{
    step = 1.0;
    halfWidth = radius;
    if (scale < 1.0) {
        step = 1.0 / scale;
        halfWidth = radius / scale;
    }
}

// A window spans ceil(x + r) - floor(x - r) + 1 <= 2 ceil(r) + 2 positions; two more cover
// the rounding of x +- r. -1 for windows beyond a million positions (a box thousands of
// times smaller than the picture), whose scratch would not be sensible to allocate.
int windowBound(double halfWidth)
{
    const double bound = 2.0 * std::ceil(halfWidth) + 4.0;
    return bound <= double(1 << 20) ? int(bound) : -1;
}

// Scratch for every thread, carved from one block: the arrays of RotaterScratch, each
// with 8 spare elements for the vector loops (padding arguments start as zeros) and room
// for every pixel of a batch to start on a whole vector. Every size is a multiple of 8
// doubles, so the vectors stay 64-byte aligned and no two threads ever write to the same
// cache line (the window row pointers, rewritten for every pixel, live in the block too).
class ScratchSet {
public:
    ScratchSet(const RotaterPlan &plan, int threads)
        : batchDoubles_(std::size_t(RotaterBatch) * (std::size_t(plan.maxRows + plan.maxCols + 7) / 8 * 8 + 16) + 8),
          sumDoubles_(std::size_t(RotaterBatch) * (3 * std::size_t(plan.maxCols) + 8)),
          rowDoubles_((std::size_t(plan.maxRows) + 7) / 8 * 8), perThread_(2 * batchDoubles_ + sumDoubles_ + rowDoubles_),
          doubles_(perThread_ * threads)
    {
        static_assert(sizeof(const uint8_t *) == sizeof(double));
    }

    RotaterScratch of(int thread)
    {
        RotaterScratch s;
        s.args = doubles_.data() + perThread_ * thread;
        s.weights = s.args + batchDoubles_;
        s.columnSums = s.weights + batchDoubles_;
        s.rows = reinterpret_cast<const uint8_t **>(s.columnSums + sumDoubles_);
        return s;
    }

private:
    std::size_t batchDoubles_, sumDoubles_, rowDoubles_, perThread_;
    ScratchArray<double> doubles_;
};

} // namespace

void TNEImageRotater::SetAngle(double angle)
{
    angle_ = (angle > -360.0 && angle < 360.0) ? angle : 0.0;
}

void TNEImageRotater::SetFilter(double lowpassLocus, int samplingRadius)
{
    lowpassLocus_ = lowpassLocus;
    samplingRadius_ = samplingRadius;
}

void TNEImageRotater::Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow)
{
    RowDriver rows(src, dst, startRow, busy_, onProgress_, part_);
    if (!rows.Started())
        return;
    const ConstPixelView &source = rows.Source();
    // The whole destination's size places the picture; a part computes its own pixels of it.
    const PixelView &part = rows.Destination();
    PixelView target = part;
    int top = 0;
    RotaterPlan plan;
    plan.columnCount = part.width;
    if (!part_.IsWhole()) {
        target.width = part_.wholeWidth;
        target.height = part_.wholeHeight;
        plan.firstColumn = part_.left;
        top = part_.top;
    }
    const double theta = ((-angle_) * std::numbers::pi) / 180.0;
    plan.sinT = std::sin(theta);
    plan.cosT = std::cos(theta);
    plan.srcCX = (source.width - 1) / 2.0;
    plan.srcCY = (source.height - 1) / 2.0;
    plan.dstCX = (target.width - 1) / 2.0;
    plan.dstCY = (target.height - 1) / 2.0;
    const double bw = std::fabs(source.height * plan.sinT) + std::fabs(source.width * plan.cosT);
    const double bh = std::fabs(source.width * plan.sinT) + std::fabs(source.height * plan.cosT);
    plan.scaleX = target.width / bw;
    plan.scaleY = target.height / bh;
    if (boxWidth > 0 && boxHeight > 0) {
        plan.scaleX = boxWidth / bw;
        plan.scaleY = boxHeight / bh;
    }
    axisFor(plan.scaleX, samplingRadius_, plan.stepX, plan.radiusX);
    axisFor(plan.scaleY, samplingRadius_, plan.stepY, plan.radiusY);
    plan.maxCols = windowBound(plan.radiusX);
    plan.maxRows = windowBound(plan.radiusY);
    if (plan.maxCols < 0 || plan.maxRows < 0)
        return; // a box so small that no window fits in memory: nothing sensible to draw
    plan.locus = lowpassLocus_;
    plan.exactSine = exactSine_;
    plan.dstWidth = target.width;
    ColorToPixel(backColor_, plan.back);
    std::vector<uint8_t> backRow(std::size_t(plan.maxCols) * 3 + 64);
    for (std::size_t i = 0; i < backRow.size(); ++i)
        backRow[i] = plan.back[i % 3];
    plan.backRow = backRow.data();
    plan.src = source;

    const int threads = EngineThreadCount();
    ScratchSet scratch(plan, threads);
    std::vector<RotaterScratch> perThread;
    for (int t = 0; t < threads; ++t)
        perThread.push_back(scratch.of(t));
    const RotaterRowFn row = RotaterRow();
    rows.Run([&](int y, uint8_t *out, int thread) { row(plan, perThread[thread], top + y, out); }, threads);
}
