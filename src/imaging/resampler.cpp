#include "imaging/resampler.h"

#include "imaging/bitmapmemory.h"
#include "imaging/resamplerfilter.h"
#include "imaging/resamplerkernels.h"
#include "imaging/rowdriver.h"
#include "imaging/workers.h"

#include <vector>

namespace {

// Everything the row loop needs, planned before the first row: both filters, the source
// row pointers and one buffer line (blue, green, red doubles per source pixel, plus one
// readable double for the 4-wide loads) per thread.
class SizerPlan {
public:
    SizerPlan(const ConstPixelView &src, const PixelView &dst, double locus, int radius, int threads)
        : src_(src), dst_(dst), vertical_(BuildSizerFilter(dst.height, src.height, locus, radius)),
          horizontal_(BuildSizerFilter(dst.width, src.width, locus, radius)),
          lineSize_((std::size_t(src.width) * 3 + 8 + 7) / 8 * 8),
          lines_(lineSize_ * std::size_t(threads)), rowStride_((std::size_t(vertical_.taps) + 7) / 8 * 8 + 8),
          rows_(rowStride_ * std::size_t(threads)),
          kernels_(SizerKernels())
    {
        for (int32_t &index : horizontal_.index)
            index *= 3; // element offsets into the buffer line
    }

    void computeRow(int y, uint8_t *out, int thread) const
    {
        const int taps = vertical_.taps;
        const uint8_t **rows = rows_.data() + rowStride_ * std::size_t(thread);
        const int32_t *index = vertical_.indexOf(y);
        for (int k = 0; k < taps; ++k)
            rows[k] = src_.row(index[k]);
        double *line = lines_.data() + lineSize_ * thread;
        kernels_.vertical(rows, vertical_.weightOf(y), taps, src_.width * 3, line);
        kernels_.horizontal(line, horizontal_.index.data(), horizontal_.weight.data(), horizontal_.taps,
                            dst_.width, out);
    }

private:
    ConstPixelView src_;
    PixelView dst_;
    SizerFilter vertical_;
    SizerFilter horizontal_;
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
    RowDriver rows(src, dst, startRow, busy_, onProgress_);
    if (!rows.Started())
        return;
    const int threads = EngineThreadCount();
    const SizerPlan plan(rows.Source(), rows.Destination(), lowpassLocus_, samplingRadius_, threads);
    rows.Run([&plan](int y, uint8_t *out, int thread) { plan.computeRow(y, out, thread); }, threads);
}
