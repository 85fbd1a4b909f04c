// The row loop of the high-quality rotater, written once and instantiated per instruction
// set with that set's three inner loops (Ops::weights, Ops::columnSums, Ops::combine).
// Included only by the rotater's kernel files; everything here has internal linkage so the
// copies compiled for different instruction sets never mix.
#pragma once

#include "imaging/rotaterkernels.h"

#include <cmath>
#include <cstring>

namespace {

// Divides the weights by their sum (added in tap order) unless it is exactly 1. Taps with
// weight exactly 0, which the algorithm drops, are kept: adding 0 to the sum, or 0 x value
// to a finite sum, changes nothing.
inline void normaliseWeights(double *w, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += w[i];
    if (sum != 1.0)
        for (int i = 0; i < n; ++i)
            w[i] /= sum;
}

// Points rows[t] at window row t from column c0 on: into the source when the row lies
// inside it, else at a row of background pixels.
inline void windowRows(const TNERotaterPlan &plan, const TNERotaterScratch &scratch, int c0, int j0, int nRows)
{
    const TNEConstPixelView &src = plan.src;
    for (int t = 0; t < nRows; ++t) {
        const int j = j0 + t;
        scratch.rows[t] = j < 0 || j >= src.height ? plan.backRow : src.pixel(c0, j);
    }
}

// Column sums of the window columns left and right of the source: every pixel of them is
// the background, so each equals the sum over the row taps of weight x background.
template <class Ops>
void backgroundColumns(const TNERotaterPlan &plan, const TNERotaterScratch &scratch, int nRows, int left,
                       int right, int cols)
{
    double back[4];
    for (int t = 0; t < nRows; ++t)
        scratch.rows[t] = plan.backRow;
    Ops::columnSums(scratch.rows, scratch.rowWeights, nRows, 3, back);
    for (int k = 0; k < cols; ++k)
        if (k < left || k >= cols - right)
            std::memcpy(scratch.columnSums + 3 * k, back, sizeof(double) * 3);
}

template <class Ops>
void rotateRow(const TNERotaterPlan &plan, const TNERotaterScratch &scratch, int y, uint8_t *out)
{
    const double ry = (y - plan.dstCY) / plan.scaleY;
    const int width = plan.src.width, height = plan.src.height;
    for (int x = 0; x < plan.dstWidth; ++x, out += 3) {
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
        const int i0 = int(i0d), j0 = int(j0d);
        const int cols = int(i1d) - i0 + 1, nRows = int(j1d) - j0 + 1;
        for (int t = 0; t < nRows; ++t)
            scratch.args[t] = (py - (j0 + t)) / plan.stepY;
        Ops::weights(scratch.args, nRows, plan.locus, plan.exactSine, scratch.rowWeights);
        normaliseWeights(scratch.rowWeights, nRows);
        // Only the columns inside the source are read from it.
        const int c0 = i0 < 0 ? 0 : i0, c1 = i0 + cols > width ? width - 1 : i0 + cols - 1;
        if (c0 > i0 || c1 < i0 + cols - 1)
            backgroundColumns<Ops>(plan, scratch, nRows, c0 - i0, i0 + cols - 1 - c1, cols);
        windowRows(plan, scratch, c0, j0, nRows);
        Ops::columnSums(scratch.rows, scratch.rowWeights, nRows, 3 * (c1 - c0 + 1),
                        scratch.columnSums + 3 * (c0 - i0));
        for (int k = 0; k < cols; ++k)
            scratch.args[k] = (px - (i0 + k)) / plan.stepX;
        Ops::weights(scratch.args, cols, plan.locus, plan.exactSine, scratch.colWeights);
        normaliseWeights(scratch.colWeights, cols);
        Ops::combine(scratch.columnSums, scratch.colWeights, cols, out);
    }
}

} // namespace
