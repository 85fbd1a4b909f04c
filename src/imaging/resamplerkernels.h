// The two pixel loops of the high-quality sizer, one set per instruction set. Every variant
// adds the products of one output value in the same order (tap 0 first, starting from 0.0)
// and multiplies and adds separately (no fused multiply-add), so all give identical bytes.
#pragma once

#include "imaging/simdlevel.h"

#include <cstdint>

struct SizerKernelSet {
    // out[v] = sum over k of weights[k] * rows[k][v], for v in 0 .. count - 1.
    void (*vertical)(const uint8_t *const *rows, const double *weights, int taps, int count, double *out);
    // For each output pixel x: channel c = sum over k of weights[x * taps + k] *
    // line[offsets[x * taps + k] + c], stored with StorePixel into out[3x .. 3x + 2].
    // line holds blue, green, red per source pixel and one readable double past the end;
    // offsets are source index x 3.
    void (*horizontal)(const double *line, const int32_t *offsets, const double *weights, int taps,
                       int width, uint8_t *out);
};

const SizerKernelSet &SizerKernelsScalar();
const SizerKernelSet &SizerKernelsSse2();
const SizerKernelSet &SizerKernelsAvx2();
const SizerKernelSet &SizerKernelsAvx512();

// The variant for the level (the active one by default).
const SizerKernelSet &SizerKernels(SimdLevel level = ActiveSimdLevel());
