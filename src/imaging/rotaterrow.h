// The row loop of the high-quality rotater, written once and instantiated per instruction
// set with that set's three inner loops (Ops::weights, Ops::columnSums, Ops::combine).
// Included only by the rotater's kernel files; everything here has internal linkage so the
// copies compiled for different instruction sets never mix.
#pragma once

#include "imaging/rotaterkernels.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstring>

namespace {

// The sum of the weights added in tap order. Taps with weight exactly 0, which the
// algorithm drops, are kept: adding 0 to the sum, or 0 x value to a finite sum, changes
// nothing. The weights are then divided by the sum unless it is exactly 1 (Ops::divide).
inline double weightSum(const double *w, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += w[i];
    return sum;
}

// Points rows[t] at window row t from column c0 on: into the source when the row lies
// inside it, else at a row of background pixels.
inline void windowRows(const RotaterPlan &plan, const RotaterScratch &scratch, int c0, int j0, int nRows)
{
    const ConstPixelView &src = plan.src;
    for (int t = 0; t < nRows; ++t) {
        const int j = j0 + t;
        scratch.rows[t] = j < 0 || j >= src.height ? plan.backRow : src.pixel(c0, j);
    }
}

// Column sums of the window columns left and right of the source: every pixel of them is
// the background, so each equals the sum over the row taps of weight x background.
template <class Ops>
void backgroundColumns(const RotaterPlan &plan, const RotaterScratch &scratch, const double *rowWeights,
                       int nRows, int left, int right, int cols, double *columnSums)
{
    double back[32]; // room for a full vector pass of the column-sum loop
    for (int t = 0; t < nRows; ++t)
        scratch.rows[t] = plan.backRow;
    Ops::columnSums(scratch.rows, rowWeights, nRows, 3, back);
    for (int k = 0; k < cols; ++k)
        if (k < left || k >= cols - right)
            std::memcpy(columnSums + 3 * k, back, sizeof(double) * 3);
}

// One destination pixel whose window meets the source.
struct PendingPixel {
    uint8_t *out;
    int i0, j0, cols, rows;
    double *rowWeights, *colWeights;
    double *columnSums;
    bool slots8; // the weights of each axis in eight slots of their own
};

// A pending pixel once its kernel values exist: normalisation.
template <class Ops>
void normalise(PendingPixel &p)
{
    const double rowSum = weightSum(p.rowWeights, p.rows);
    const double colSum = weightSum(p.colWeights, p.cols);
    if (rowSum != 1.0)
        Ops::divide(p.rowWeights, p.rows, rowSum);
    if (colSum != 1.0)
        Ops::divide(p.colWeights, p.cols, colSum);
}

// Instruction sets that finish the usual window (eight weight slots per axis, every column
// inside the source) in registers: normalisation and column sums in one step. window8
// returns false, having changed nothing, for a window it leaves to the general steps.
template <class Ops>
concept WindowInRegisters = requires(const uint8_t *const *rows, double *w, int n, double *sums) {
    {
        Ops::window8(rows, w, w, n, n, sums)
        } -> std::same_as<bool>;
};

// A pending pixel once its kernel values exist: normalisation and the column sums over the
// window rows (the weighted sum of the column sums follows for the whole batch, so the sums
// are read back long after they were stored).
template <class Ops>
void sumColumns(const RotaterPlan &plan, const RotaterScratch &scratch, PendingPixel &p)
{
    // Only the columns inside the source are read from it.
    const int width = plan.src.width;
    const int last = p.i0 + p.cols - 1;
    const int c0 = p.i0 < 0 ? 0 : p.i0, c1 = last >= width ? width - 1 : last;
    if constexpr (WindowInRegisters<Ops>) {
        if (p.slots8 && c0 == p.i0 && c1 == last) {
            windowRows(plan, scratch, c0, p.j0, p.rows);
            if (Ops::window8(scratch.rows, p.rowWeights, p.colWeights, p.rows, p.cols,
                             p.columnSums))
                return;
        }
    }
    normalise<Ops>(p);
    const double *rowWeights = p.rowWeights;
    if (c0 > p.i0 || c1 < last)
        backgroundColumns<Ops>(plan, scratch, rowWeights, p.rows, c0 - p.i0, last - c1, p.cols, p.columnSums);
    windowRows(plan, scratch, c0, p.j0, p.rows);
    Ops::columnSums(scratch.rows, rowWeights, p.rows, 3 * (c1 - c0 + 1), p.columnSums + 3 * (c0 - p.i0));
}

// Narrows [xBegin, xEnd) to the columns of the row whose windows may meet the source. The
// source position is linear in x on each axis, and a window meets the source on an axis
// when the position lies within (-1 - r, size + r); solved for x and widened by two columns
// on each side, the range holds every column the per-pixel test could let through (rounding
// moves a position by far less than two columns' worth). Axes along which the position
// barely moves are left alone.
inline void meetingColumns(const RotaterPlan &plan, double ry, int &xBegin, int &xEnd)
{
    double lowest = 0.0, highest = plan.dstWidth; // x within (lowest, highest)
    auto narrow = [&](double slope, double at0, double lo, double hi) {
        if (!(std::fabs(slope) >= 1e-6) || !std::isfinite(at0))
            return;
        double a = (lo - at0) / slope, b = (hi - at0) / slope;
        if (a > b)
            std::swap(a, b);
        lowest = std::max(lowest, a);
        highest = std::min(highest, b);
    };
    // px(x) = cosT (x - dstCX) / scaleX - sinT ry + srcCX, py(x) = sinT (x - dstCX) / scaleX + cosT ry + srcCY.
    const double ax = plan.cosT / plan.scaleX, ay = plan.sinT / plan.scaleX;
    narrow(ax, -ax * plan.dstCX - plan.sinT * ry + plan.srcCX, -1.0 - plan.radiusX, plan.src.width + plan.radiusX);
    narrow(ay, -ay * plan.dstCX + plan.cosT * ry + plan.srcCY, -1.0 - plan.radiusY, plan.src.height + plan.radiusY);
    if (!(lowest < highest)) {
        // Empty with room to spare: no column meets the source. Barely empty or not finite:
        // every column keeps its test.
        if (std::isfinite(lowest) && std::isfinite(highest) && lowest > highest + 4.0)
            xBegin = xEnd = 0;
        return;
    }
    xBegin = int(std::clamp(std::floor(lowest) - 2.0, 0.0, double(plan.dstWidth)));
    xEnd = int(std::clamp(std::ceil(highest) + 2.0, double(xBegin), double(plan.dstWidth)));
}

// Instruction sets that compute four neighbouring pixels of a row together, one per vector
// lane, when all four have the usual window (eight rows and eight columns, every column
// inside the source): quad returns false, having written nothing, for four it leaves to the
// per-pixel steps. Their bytes equal those of the per-pixel steps.
template <class Ops>
concept FourPixelsInLanes = requires(const RotaterPlan &plan, int x, double ry, uint8_t *out)
{
    {
        Ops::quad(plan, x, ry, out)
        } -> std::same_as<bool>;
};

// Pixels are handled in batches of RotaterBatch: the kernel values of the whole batch are
// computed in one vector pass (independent work the processor can overlap), then each pixel
// is finished. The arguments lie back to back in args, per pixel its window rows, then its
// window columns; the weights at the same places of weights.
template <class Ops>
void rotateRow(const RotaterPlan &plan, const RotaterScratch &scratch, int y, uint8_t *out)
{
    const double ry = (y - plan.dstCY) / plan.scaleY;
    const int width = plan.src.width, height = plan.src.height;
    PendingPixel batch[RotaterBatch];
    int pending = 0, used = 0;
    auto flush = [&] {
        Ops::weights(scratch.args, used, plan.locus, plan.exactSine, scratch.weights);
        for (int b = 0; b < pending; ++b)
            sumColumns<Ops>(plan, scratch, batch[b]);
        for (int b = 0; b < pending; ++b)
            Ops::combine(batch[b].columnSums, batch[b].colWeights, batch[b].cols, batch[b].out);
        pending = used = 0;
    };
    // The columns of the part, out[0] being column firstColumn of the whole destination.
    const int partBegin = plan.firstColumn, partEnd = plan.firstColumn + plan.columnCount;
    int xBegin = 0, xEnd = plan.dstWidth;
    meetingColumns(plan, ry, xBegin, xEnd);
    xBegin = std::clamp(xBegin, partBegin, partEnd);
    xEnd = std::clamp(xEnd, xBegin, partEnd);
    for (int x = partBegin; x < xBegin; ++x, out += 3)
        std::memcpy(out, plan.back, 3);
    int fourFrom = xBegin; // where the next try of four pixels at once may start
    for (int x = xBegin; x < xEnd; ++x, out += 3) {
        if constexpr (FourPixelsInLanes<Ops>) {
            // Four at once where they all qualify; else the next four one by one.
            if (x >= fourFrom && !plan.exactSine && x + 4 <= xEnd) {
                if (Ops::quad(plan, x, ry, out)) {
                    x += 3;
                    out += 9;
                    continue;
                }
                fourFrom = x + 4;
            }
        }
        const double rx = (x - plan.dstCX) / plan.scaleX;
        const double px = plan.cosT * rx - plan.sinT * ry + plan.srcCX;
        const double py = plan.sinT * rx + plan.cosT * ry + plan.srcCY;
        const double i0d = std::floor(px - plan.radiusX), i1d = std::ceil(px + plan.radiusX);
        const double j0d = std::floor(py - plan.radiusY), j1d = std::ceil(py + plan.radiusY);
        // Windows wholly outside the source give the background at once (NaN included).
        if (!(i1d >= 0.0) || !(i0d < width) || !(j1d >= 0.0) || !(j0d < height)) {
            std::memcpy(out, plan.back, 3);
            continue;
        }
        PendingPixel &p = batch[pending];
        p.out = out;
        p.i0 = int(i0d);
        p.j0 = int(j0d);
        p.cols = int(i1d) - p.i0 + 1;
        p.rows = int(j1d) - p.j0 + 1;
        double *args = scratch.args + used;
        if (p.rows <= 8 && p.cols <= 8) {
            // The usual window: each axis gets eight argument slots filled by whole-vector
            // stores, which the kernel pass then reads back as the same vectors (the
            // processor forwards a stored vector to a load of exactly that vector, but not
            // to one that spans several smaller stores).
            Ops::arguments8(py, p.j0, plan.stepY, args);
            Ops::arguments8(px, p.i0, plan.stepX, args + 8);
            p.rowWeights = scratch.weights + used;
            p.colWeights = p.rowWeights + 8;
            p.slots8 = true;
            used += 16;
        } else {
            // x / 1 is x: an axis that is not reduced needs no division.
            for (int t = 0; t < p.rows; ++t)
                args[t] = plan.stepY == 1.0 ? py - (p.j0 + t) : (py - (p.j0 + t)) / plan.stepY;
            for (int k = 0; k < p.cols; ++k)
                args[p.rows + k] = plan.stepX == 1.0 ? px - (p.i0 + k) : (px - (p.i0 + k)) / plan.stepX;
            p.rowWeights = scratch.weights + used;
            p.colWeights = p.rowWeights + p.rows;
            p.slots8 = false;
            used += (p.rows + p.cols + 7) / 8 * 8; // the next pixel starts on a whole vector
        }
        p.columnSums = scratch.columnSums + std::size_t(pending) * (3 * plan.maxCols + 8);
        if (++pending == RotaterBatch)
            flush();
    }
    if (pending)
        flush();
    for (int x = xEnd; x < partEnd; ++x, out += 3)
        std::memcpy(out, plan.back, 3);
}

} // namespace
