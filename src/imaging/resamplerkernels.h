// The two pixel loops of the high-quality sizer, one set per instruction set. Every variant
// adds the products of one output value in the same order (tap 0 first, starting from 0.0)
// and multiplies and adds separately (no fused multiply-add), so all give identical bytes.
#pragma once

#include "imaging/simdlevel.h"

#include <cstdint>

// The vertical taps of two consecutive output rows over one list of source rows: output row r
// (0 or 1) adds, in order k = 0 .. count[r] - 1, weights[r][k] times the values of source row
// rows[first[r] + k]. Row 1's taps start no earlier and end no earlier than row 0's, so the
// rows both read are converted once for the two.
struct TapPair {
    const uint8_t *const *rows;
    int first[2];
    int count[2];
    const double *weights[2];
};

// The same for up to four consecutive output rows (count of them; each row's taps start and
// end no earlier than the previous row's).
constexpr int MaxRowGroup = 4;
struct TapGroup {
    const uint8_t *const *rows;
    int count = 0; // output rows, 2 .. MaxRowGroup
    int first[MaxRowGroup];
    int taps[MaxRowGroup];
    const double *weights[MaxRowGroup];
};

struct SizerKernelSet {
    // out[v] = sum over k of weights[k] * rows[k][v], for v in 0 .. count - 1.
    void (*vertical)(const uint8_t *const *rows, const double *weights, int taps, int count, double *out);
    // For each output pixel x: channel c = sum over k of weights[x * taps + k] *
    // line[offsets[x * taps + k] + c], stored with StorePixel into out[3x .. 3x + 2].
    // line holds blue, green, red per source pixel and one readable double past the end;
    // offsets are source index x 3.
    void (*horizontal)(const double *line, const int32_t *offsets, const double *weights, int taps,
                       int width, uint8_t *out);
    // vertical for the two rows of taps at once, into out0 and out1 (null where the set has
    // no such loop).
    void (*verticalPair)(const TapPair &taps, int count, double *out0, double *out1);
    // vertical for the rows of a group at once, row r into out[r] (null where the set has no
    // such loop); it pays where the rows have many taps (a reduction), the pair loop where
    // they have few.
    void (*verticalGroup)(const TapGroup &group, int count, double *const *out);
};

const SizerKernelSet &SizerKernelsScalar();
const SizerKernelSet &SizerKernelsSse2();
const SizerKernelSet &SizerKernelsAvx2();
const SizerKernelSet &SizerKernelsAvx512();

// The variant for the level (the active one by default).
const SizerKernelSet &SizerKernels(SimdLevel level = ActiveSimdLevel());
