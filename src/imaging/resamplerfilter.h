// The filter of one axis of the high-quality sizer: for every output index the list of
// (clamped source index, normalised weight) taps in ascending source order, kept in two
// contiguous arrays of `taps` entries per output index. Shorter lists are padded at the end
// with weight 0 and a valid index; adding 0 x value to a finite sum leaves it unchanged, so
// the padding does not change any result.
#pragma once

#include <cstdint>
#include <vector>

struct SizerFilter {
    int count = 0;          // output indices
    int taps = 0;           // entries per output index, padding included
    std::vector<int32_t> index;  // count x taps source indices, clamped into the source
    std::vector<double> weight;  // count x taps normalised weights

    const int32_t *indexOf(int i) const { return index.data() + std::size_t(i) * taps; }
    const double *weightOf(int i) const { return weight.data() + std::size_t(i) * taps; }
};

// Builds the filter that maps srcCount source samples onto dstCount outputs with the
// windowed-sinc kernel (lowpass locus, sampling radius). Both counts are at least 1.
SizerFilter BuildSizerFilter(int dstCount, int srcCount, double lowpassLocus, int samplingRadius);
// The filter of output indices first .. first + count - 1 alone (kept at 0 .. count - 1): each
// has the taps and weights it has in the whole filter; only the padding may differ.
SizerFilter BuildSizerFilter(int dstCount, int srcCount, double lowpassLocus, int samplingRadius, int first,
                             int count);
