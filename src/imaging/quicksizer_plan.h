// The per-call plan of the fast sizer and its row kernels (one per instruction set).
#pragma once

#include "imaging/pixel.h"

#include <cstdint>
#include <vector>

// The two source columns (or rows) behind each output column (or row) and their weights,
// computed once per axis and call.
//
// Columns are stored as pairs: output column x reads source bytes colByte[x] (column c) and
// colByte[x] + 3 (column c + 1) with weights colW0[x] and colW1[x]. Where the bilinear rule
// puts the left neighbour before column 0 (weight 0) or the right one after the last column
// (weight 0), the pair is moved one column inwards and the weights swap places with it: a
// product of weight 0 adds nothing, and the non-zero products keep their order, so the sums
// are those of the plain rule. A source one column wide has no pairs: both neighbours are
// column 0, colByte is 0 and colPaired false.
//
// Rows keep their own two indices, clamped into the source (a clamped row has weight 0).
struct QuickSizerPlan {
    ConstPixelView src;
    int dstWidth = 0;
    bool colPaired = false;
    // First output column whose pair starts at source column 1 or later. The vector kernels
    // start there: they read 8 bytes from 2 bytes before the pair, which never leaves the
    // source row (the pair's last byte ends the 8).
    int vectorStart = 0;
    std::vector<int32_t> colByte;
    std::vector<double> colW0, colW1;
    std::vector<int32_t> row0, row1;
    std::vector<double> rowW0, rowW1;
};

// Builds the plan for scaling src into dstWidth x dstHeight (both at least 1 pixel); with a
// part, dstWidth x dstHeight is that part of the whole destination, and output (x, y) of the
// plan is (left + x, top + y) of the whole.
void BuildQuickSizerPlan(const ConstPixelView &src, int dstWidth, int dstHeight, QuickSizerPlan &plan);
void BuildQuickSizerPlan(const ConstPixelView &src, int dstWidth, int dstHeight, const DestinationPart &part,
                         QuickSizerPlan &plan);

// Computes output row y into out (dstWidth * 3 bytes). The variants give identical bytes.
using QuickSizeRow = void (*)(const QuickSizerPlan &plan, int y, uint8_t *out);
void QuickSizeRowScalar(const QuickSizerPlan &plan, int y, uint8_t *out);
void QuickSizeRowSse2(const QuickSizerPlan &plan, int y, uint8_t *out);
void QuickSizeRowAvx2(const QuickSizerPlan &plan, int y, uint8_t *out);
void QuickSizeRowAvx512(const QuickSizerPlan &plan, int y, uint8_t *out);

// The scalar kernel for output columns x0 .. x1 - 1 of row y (the vector kernels' edges).
void QuickSizeColumns(const QuickSizerPlan &plan, int y, uint8_t *out, int x0, int x1);
