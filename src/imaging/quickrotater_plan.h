// The per-call plan of the fast rotater and its row kernels (one per instruction set).
#pragma once

#include "imaging/pixel.h"

#include <cstdint>
#include <vector>

// Source position of destination pixel (x, y):
//   X = (cos θ × rx − sin θ × ry) + source centre X,  rx = (x − destination centre X) / SX
//   Y = (sin θ × rx + cos θ × ry) + source centre Y,  ry = (y − destination centre Y) / SY
// The products with rx depend on the column only and are kept per column (the same
// doubles a pixel-by-pixel evaluation gives).
struct QuickRotaterPlan {
    ConstPixelView src;
    int dstWidth = 0;
    uint8_t back[BytesPerPixel] = {};
    uint32_t backWord = 0; // blue | green << 8 | red << 16
    double sinT = 0, cosT = 0;
    double srcCentreX = 0, srcCentreY = 0;
    double dstCentreY = 0, scaleY = 1;
    std::vector<double> cosRx, sinRx;
    // The vector kernels address the source with 32-bit byte offsets; false when it is too
    // large for them (the scalar kernel then runs).
    bool offsets32 = false;
};

// Builds the plan for turning src by angle degrees into dstWidth x dstHeight, the turned
// bounding box scaled to boxWidth x boxHeight when both are above 0, else to the destination.
void BuildQuickRotaterPlan(const ConstPixelView &src, int dstWidth, int dstHeight, double angle, double boxWidth,
                           double boxHeight, TColor backColor, QuickRotaterPlan &plan);
// The same for a part of the whole destination, partWidth x partHeight at (left, top): the
// plan's columns are the part's, its rows those of the whole (row y of the part is top + y).
void BuildQuickRotaterPlan(const ConstPixelView &src, int partWidth, int partHeight, double angle, double boxWidth,
                           double boxHeight, TColor backColor, const DestinationPart &part, QuickRotaterPlan &plan);

// The parts of a row every kernel needs: ry's products.
struct QuickRotaterRowSetup {
    double sinRy;
    double cosRy;
};
QuickRotaterRowSetup QuickRotaterRow(const QuickRotaterPlan &plan, int y);

// Computes destination row y into out (dstWidth * 3 bytes). The variants give identical bytes.
using QuickRotateRow = void (*)(const QuickRotaterPlan &plan, int y, uint8_t *out);
void QuickRotateRowScalar(const QuickRotaterPlan &plan, int y, uint8_t *out);
void QuickRotateRowAvx2(const QuickRotaterPlan &plan, int y, uint8_t *out);
void QuickRotateRowAvx512(const QuickRotaterPlan &plan, int y, uint8_t *out);

// The scalar kernel for columns x0 .. x1 - 1 of row y (the vector kernels' tails).
void QuickRotateColumns(const QuickRotaterPlan &plan, int y, uint8_t *out, int x0, int x1);
