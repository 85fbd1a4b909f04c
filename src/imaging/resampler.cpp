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

// The rows a thread's vertical lines hold: first .. first + count - 1 (none at first).
struct alignas(64) LinesHeld {
    int first = -1;
    int count = 0;
};

// The number of taps of each output index without the padding at its end (weight 0).
std::vector<int> tapsWithoutPadding(const SizerFilter &filter)
{
    std::vector<int> counts(std::size_t(filter.count));
    for (int i = 0; i < filter.count; ++i) {
        int n = filter.taps;
        while (n > 0 && filter.weightOf(i)[n - 1] == 0.0)
            --n;
        counts[std::size_t(i)] = n;
    }
    return counts;
}

// Output rows a thread computes together: four where the rows have many taps (a reduction:
// most source rows are read by several of them), two where they have few, one without a
// loop for groups.
int rowGroupFor(const SizerKernelSet &kernels, int taps)
{
    if (kernels.verticalGroup && taps >= 12)
        return MaxRowGroup;
    return kernels.verticalPair ? 2 : 1;
}

// Where the taps of the next output row start among the first row's: the smallest d such
// that the first row's taps from d on are the next row's first ones (the same source rows
// in the same order) and the next row has at least as many; n0 when none is.
int overlapStart(const int32_t *index0, int n0, const int32_t *index1, int n1)
{
    for (int d = 0; d < n0; ++d)
        if (n0 - d <= n1 && std::equal(index0 + d, index0 + n0, index1))
            return d;
    return n0;
}

// Everything the row loop needs, planned before the first row: both filters, the source
// row pointers and the buffer lines (blue, green, red doubles per source pixel the output
// columns read, plus one readable double for the 4-wide loads) per thread. A part of the
// destination filters only the source columns its own columns read. With a kernel set that
// has vertical loops for several rows, a thread computes the vertical lines of two to four
// consecutive output rows at once (the source rows several read are converted once) and
// keeps the others for its next rows; the row driver hands out rows in such groups.
class SizerPlan {
public:
    SizerPlan(const ConstPixelView &src, const PixelView &dst, const DestinationPart &part,
              double locus, int radius, int threads)
        : src_(src), dst_(dst),
          vertical_(axisFilter(dst.height, part.IsWhole() ? 0 : part.wholeHeight, part.top,
                               src.height, locus, radius)),
          horizontal_(axisFilter(dst.width, part.IsWhole() ? 0 : part.wholeWidth, part.left,
                                 src.width, locus, radius)),
          columns_(part.IsWhole() ? ColumnSpan{0, src.width} : spanOf(horizontal_)),
          kernels_(SizerKernels()), group_(rowGroupFor(kernels_, vertical_.taps)),
          lineSize_((std::size_t(columns_.count) * 3 + 8 + 7) / 8 * 8),
          lines_(lineSize_ * std::size_t(group_) * std::size_t(threads)),
          rowStride_((std::size_t(group_) * std::size_t(vertical_.taps) + 7) / 8 * 8 + 8),
          rows_(rowStride_ * std::size_t(threads)), held_(std::size_t(threads)),
          realTaps_(tapsWithoutPadding(vertical_))
    {
        for (int32_t &index : horizontal_.index)
            index = (index - columns_.first) * 3; // element offsets into the buffer line
    }

    // The rows the row driver hands to a thread together.
    int rowGroup() const { return group_; }

    void computeRow(int y, uint8_t *out, int thread) const
    {
        LinesHeld &held = held_[std::size_t(thread)];
        if (y < held.first || y >= held.first + held.count)
            computeLines(y, thread, held);
        const double *line =
            lines_.data() + lineSize_ * std::size_t(group_ * thread + y - held.first);
        kernels_.horizontal(line, horizontal_.index.data(), horizontal_.weight.data(),
                            horizontal_.taps, dst_.width, out);
    }

private:
    // The vertical lines of row y and, where the set allows and the rows exist, of the next
    // rows of its group.
    void computeLines(int y, int thread, LinesHeld &held) const
    {
        const uint8_t **rows = rows_.data() + rowStride_ * std::size_t(thread);
        double *line = lines_.data() + lineSize_ * std::size_t(group_ * thread);
        const int count = columns_.count * 3;
        const int n = std::min(group_, vertical_.count - y);
        if (n == 2) {
            kernels_.verticalPair(pairTaps(y, rows), count, line, line + lineSize_);
            held = {y, 2};
            return;
        }
        if (n > 2) {
            double *out[MaxRowGroup];
            for (int r = 0; r < n; ++r)
                out[r] = line + lineSize_ * std::size_t(r);
            kernels_.verticalGroup(groupTaps(y, n, rows), count, out);
            held = {y, n};
            return;
        }
        const int taps = vertical_.taps;
        const int32_t *index = vertical_.indexOf(y);
        for (int k = 0; k < taps; ++k)
            rows[k] = src_.pixel(columns_.first, index[k]);
        kernels_.vertical(rows, vertical_.weightOf(y), taps, count, line);
        held = {y, 1};
    }

    // The taps of rows y and y + 1 over one list of source rows (see TapPair): row y's, then
    // those of row y + 1 past the rows they share.
    TapPair pairTaps(int y, const uint8_t **rows) const
    {
        const int32_t *index0 = vertical_.indexOf(y), *index1 = vertical_.indexOf(y + 1);
        const int n0 = realTaps_[std::size_t(y)], n1 = realTaps_[std::size_t(y) + 1];
        const int d = overlapStart(index0, n0, index1, n1);
        for (int k = 0; k < n0; ++k)
            rows[k] = src_.pixel(columns_.first, index0[k]);
        for (int k = n0 - d; k < n1; ++k)
            rows[d + k] = src_.pixel(columns_.first, index1[k]);
        return {rows, {0, d}, {n0, n1}, {vertical_.weightOf(y), vertical_.weightOf(y + 1)}};
    }

    // The taps of rows y .. y + n - 1 over one list of source rows (see TapGroup): row y's,
    // then those of each next row past the rows it shares with the one before.
    TapGroup groupTaps(int y, int n, const uint8_t **rows) const
    {
        TapGroup group;
        group.rows = rows;
        group.count = n;
        int entries = 0;
        for (int r = 0; r < n; ++r) {
            const int32_t *index = vertical_.indexOf(y + r);
            const int taps = realTaps_[std::size_t(y + r)];
            int shared = 0; // this row's first taps, the previous row's last ones
            group.first[r] = 0;
            if (r > 0) {
                const int before = group.taps[r - 1];
                const int d = overlapStart(vertical_.indexOf(y + r - 1), before, index, taps);
                group.first[r] = group.first[r - 1] + d;
                shared = before - d;
            }
            group.taps[r] = taps;
            group.weights[r] = vertical_.weightOf(y + r);
            for (int k = shared; k < taps; ++k)
                rows[entries++] = src_.pixel(columns_.first, index[k]);
        }
        return group;
    }

    ConstPixelView src_;
    PixelView dst_;
    SizerFilter vertical_;
    SizerFilter horizontal_;
    ColumnSpan columns_;
    const SizerKernelSet &kernels_;
    const int group_;
    std::size_t lineSize_;
    ScratchArray<double> lines_;
    // Each thread's source row pointers, at least a cache line apart from the next thread's.
    std::size_t rowStride_;
    mutable std::vector<const uint8_t *> rows_;
    mutable std::vector<LinesHeld> held_;
    std::vector<int> realTaps_;
};

} // namespace

void TNEImageSizer::Resize(const QImage &src, QImage &dst, int startRow)
{
    RowDriver rows(src, dst, startRow, busy_, onProgress_, part_);
    if (!rows.Started())
        return;
    const int threads = EngineThreadCount();
    const SizerPlan plan(rows.Source(), rows.Destination(), part_, lowpassLocus_, samplingRadius_, threads);
    rows.Run([&plan](int y, uint8_t *out, int thread) { plan.computeRow(y, out, thread); }, threads,
             plan.rowGroup());
}
