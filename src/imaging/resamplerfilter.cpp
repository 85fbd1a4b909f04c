/*
 * Computes, for every output sample of one resize axis, which source samples contribute and with
 * what weight. The builder has collectTaps gather one list per output, keeps each raw weight sum
 * and the longest list length, then copies the lists into flat arrays, normalised and padded to
 * that length. The overload without a range runs the same code over outputs 0 to dstCount - 1.
 */
#include "imaging/resamplerfilter.h"

#include "imaging/pixel.h"

#include <algorithm>
#include <cmath>

namespace {

struct Tap {
    int32_t index;
    double weight;
};

// The taps of output index i, in ascending source order, before normalisation; returns the
// sum of their weights (added in that order).
double collectTaps(int i, double scale, double halfWidth, double step, double locus, int srcCount,
                   std::vector<Tap> &out)
{
    out.clear();
    // With 4 sources and 2 outputs, scale is 0.5 and output 0 gets 0 + (1 - 0.5) = 0.5, midway
    // between sources 0 and 1.
    const double centre = i / scale + (0.5 / scale - 0.5); // aligns pixel centres
    const double first = std::floor(centre - halfWidth);
    const double last = std::ceil(centre + halfWidth);
    double sum = 0.0;
    for (double j = first; j <= last; j += 1.0) {
        const double w = WindowedSinc((centre - j) / step, locus);
        if (w == 0.0)
            continue;
        sum += w;
        // The weight belongs to the unclamped j, so positions beyond an edge give theirs to the
        // edge sample, whose index can then occur several times in one list.
        const int32_t clamped = static_cast<int32_t>(std::clamp(j, 0.0, double(srcCount - 1)));
        out.push_back({clamped, w});
    }
    return sum;
}

} // namespace

SizerFilter BuildSizerFilter(int dstCount, int srcCount, double lowpassLocus, int samplingRadius)
{
    return BuildSizerFilter(dstCount, srcCount, lowpassLocus, samplingRadius, 0, dstCount);
}

SizerFilter BuildSizerFilter(int dstCount, int srcCount, double lowpassLocus, int samplingRadius, int first,
                             int count)
{
    const double scale = double(dstCount) / double(srcCount);
    double halfWidth = samplingRadius;
    double step = 1.0;
    if (scale < 1.0) { // reducing: stretch the kernel to the output's sample spacing
        halfWidth = samplingRadius / scale;
        step = 1.0 / scale;
    }
    std::vector<std::vector<Tap>> lists(static_cast<std::size_t>(count));
    std::vector<double> sums(static_cast<std::size_t>(count));
    // Starting at 1 leaves each output a slot even when its list is empty.
    std::size_t taps = 1;
    for (int i = 0; i < count; ++i) {
        sums[i] = collectTaps(first + i, scale, halfWidth, step, lowpassLocus, srcCount, lists[i]);
        taps = std::max(taps, lists[i].size());
    }
    SizerFilter filter;
    filter.count = count;
    filter.taps = static_cast<int>(taps);
    filter.index.assign(std::size_t(count) * taps, 0);
    filter.weight.assign(std::size_t(count) * taps, 0.0);
    for (int i = 0; i < count; ++i) {
        const std::vector<Tap> &list = lists[i];
        int32_t *index = filter.index.data() + std::size_t(i) * taps;
        double *weight = filter.weight.data() + std::size_t(i) * taps;
        for (std::size_t k = 0; k < list.size(); ++k) {
            index[k] = list[k].index;
            weight[k] = sums[i] != 1.0 ? list[k].weight / sums[i] : list[k].weight;
        }
        // Padding repeats the last index so reads stay inside the source.
        for (std::size_t k = list.size(); k < taps; ++k)
            index[k] = list.empty() ? 0 : list.back().index;
    }
    return filter;
}
