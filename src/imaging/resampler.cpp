#include "imaging/resampler.h"

#include "imaging/bitmapmemory.h"
#include "imaging/resamplerfilter.h"
#include "imaging/resamplerkernels.h"
#include "imaging/rowdriver.h"
#include "imaging/workers.h"

#include <algorithm>
#include <vector>

namespace {

// The filter of one axis for the outputs of a part (the whole axis when part is whole).
SizerFilter axisFilter(int partCount, int wholeCount, int first, int srcCount, double locus, int radius)
{
    return wholeCount > 0 ? BuildSizerFilter(wholeCount, srcCount, locus, radius, first, partCount)
                          : BuildSizerFilter(partCount, srcCount, locus, radius);
}

// The source columns the horizontal taps read: first .. first + count - 1.
struct ColumnSpan {
    int first = 0;
    int count = 0;
};

ColumnSpan spanOf(const SizerFilter &filter)
{
    const auto [low, high] = std::minmax_element(filter.index.begin(), filter.index.end());
    return {*low, *high - *low + 1};
}

// Everything the row loop needs, planned before the first row: both filters, the source
// row pointers and one buffer line (blue, green, red doubles per source pixel the output
// columns read, plus one readable double for the 4-wide loads) per thread. A part of the
// destination filters only the source columns its own columns read.
class SizerPlan {
public:
    SizerPlan(const ConstPixelView &src, const PixelView &dst, const DestinationPart &part, double locus, int radius,
              int threads)
        : src_(src), dst_(dst),
          vertical_(axisFilter(dst.height, part.IsWhole() ? 0 : part.wholeHeight, part.top, src.height, locus,
                               radius)),
          horizontal_(axisFilter(dst.width, part.IsWhole() ? 0 : part.wholeWidth, part.left, src.width, locus,
                                 radius)),
          columns_(part.IsWhole() ? ColumnSpan{0, src.width} : spanOf(horizontal_)),
          lineSize_((std::size_t(columns_.count) * 3 + 8 + 7) / 8 * 8),
          lines_(lineSize_ * std::size_t(threads)), rowStride_((std::size_t(vertical_.taps) + 7) / 8 * 8 + 8),
          rows_(rowStride_ * std::size_t(threads)),
          kernels_(SizerKernels())
    {
        for (int32_t &index : horizontal_.index)
            index = (index - columns_.first) * 3; // element offsets into the buffer line
    }

    void computeRow(int y, uint8_t *out, int thread) const
    {
        const int taps = vertical_.taps;
        const uint8_t **rows = rows_.data() + rowStride_ * std::size_t(thread);
        const int32_t *index = vertical_.indexOf(y);
        for (int k = 0; k < taps; ++k)
            rows[k] = src_.pixel(columns_.first, index[k]);
        double *line = lines_.data() + lineSize_ * thread;
        kernels_.vertical(rows, vertical_.weightOf(y), taps, columns_.count * 3, line);
        kernels_.horizontal(line, horizontal_.index.data(), horizontal_.weight.data(), horizontal_.taps,
                            dst_.width, out);
    }

private:
    ConstPixelView src_;
    PixelView dst_;
    SizerFilter vertical_;
    SizerFilter horizontal_;
    ColumnSpan columns_;
    std::size_t lineSize_;
    ScratchArray<double> lines_;
    // Each thread's source row pointers, at least a cache line apart from the next thread's.
    std::size_t rowStride_;
    mutable std::vector<const uint8_t *> rows_;
    const SizerKernelSet &kernels_;
};

} // namespace

void TNEImageSizer::Resize(const QImage &src, QImage &dst, int startRow)
{
    RowDriver rows(src, dst, startRow, busy_, onProgress_, part_);
    if (!rows.Started())
        return;
    const int threads = EngineThreadCount();
    const SizerPlan plan(rows.Source(), rows.Destination(), part_, lowpassLocus_, samplingRadius_, threads);
    rows.Run([&plan](int y, uint8_t *out, int thread) { plan.computeRow(y, out, thread); }, threads);
}
