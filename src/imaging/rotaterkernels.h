// The per-row loop of the high-quality rotater, one variant per instruction set, and what
// it needs: the plan (constants of one Rotate call) and per-thread scratch.
#pragma once

#include "imaging/pixel.h"
#include "imaging/simdlevel.h"

#include <cstdint>

struct RotaterPlan {
    ConstPixelView src;
    uint8_t back[3] = {255, 255, 255}; // blue, green, red
    const uint8_t *backRow = nullptr;  // maxCols background pixels
    double cosT = 1.0, sinT = 0.0;
    double srcCX = 0.0, srcCY = 0.0, dstCX = 0.0, dstCY = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double stepX = 1.0, stepY = 1.0, radiusX = 3.0, radiusY = 3.0;
    double locus = 1.0;
    int maxCols = 0, maxRows = 0; // largest window, columns and rows
    int dstWidth = 0;                     // of the whole destination
    int firstColumn = 0, columnCount = 0; // the columns a row computes: those of the part
    bool exactSine = false; // std::sin for every kernel value instead of the fast sine
};

// Pixels whose kernel values are computed together.
constexpr int RotaterBatch = 8;


// Scratch of one thread.
struct RotaterScratch {
    double *args = nullptr;       // kernel arguments of a batch, each pixel's on whole vectors
    double *weights = nullptr;    // the kernel values, laid out as args
    double *columnSums = nullptr; // RotaterBatch x (3 x maxCols + 8)
    const uint8_t **rows = nullptr; // maxRows row starts
};

using RotaterRowFn = void (*)(const RotaterPlan &plan, const RotaterScratch &scratch, int y,
                                 uint8_t *out);

// Four neighbouring pixels of row y at once (x .. x + 3, written from out on) where all four
// have the usual window of eight rows and eight columns inside the source's columns; false,
// having written nothing, otherwise. The bytes equal the per-pixel steps'. Needs AVX2.
bool RotaterFourPixelsAvx2(const RotaterPlan &plan, int x, double ry, uint8_t *out);

RotaterRowFn RotaterRowScalar();
RotaterRowFn RotaterRowAvx2();
RotaterRowFn RotaterRowAvx512();
RotaterRowFn RotaterRow(SimdLevel level = ActiveSimdLevel());
