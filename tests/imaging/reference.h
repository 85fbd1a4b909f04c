// Plain reference implementations of the high-quality sizer and rotater, written step by
// step after the algorithm's description with lists of taps and one value at a time. The
// engine must give the same bytes.
#pragma once

#include "imaging/pixel.h"

#include <QImage>

namespace reference {

struct SizerParams {
    double lowpassLocus = 1.0;
    int samplingRadius = 3;
};

// Writes rows startRow .. dst.height() - 1 of dst (already sized, Format_BGR888) from src;
// progress as the engine's (called with 0 first, y + 1 after row y; abort stops).
void Resize(const QImage &src, QImage &dst, int startRow, const SizerParams &params,
            const TNERowProgressEvent &progress = {});

struct RotaterParams {
    double angle = 0.0;
    TColor backColor = 0xFFFFFF;
    double lowpassLocus = 1.0;
    int samplingRadius = 3;
    double boxWidth = 0.0;
    double boxHeight = 0.0;
};

void Rotate(const QImage &src, QImage &dst, int startRow, const RotaterParams &params,
            const TNERowProgressEvent &progress = {});

} // namespace reference
