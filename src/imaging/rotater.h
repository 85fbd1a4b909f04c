// The high-quality rotater: turns a 24-bit bitmap by any angle and scales it in the same
// pass with the windowed-sinc kernel of the sizer. Every destination pixel is the filtered
// colour at its source position, over a window of source pixels (background colour outside
// the source), so the picture's edges are filtered against the background.
#pragma once

#include "base/object.h"
#include "imaging/pixel.h"

#include <QImage>

class TNEImageRotater : public Object {
public:
    TNEImageRotater() = default;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color) { backColor_ = color; }
    bool Busy() const { return busy_; }
    const TNERowProgressEvent &OnProgress() const { return onProgress_; }
    void SetOnProgress(TNERowProgressEvent handler) { onProgress_ = std::move(handler); }
    double Angle() const { return angle_; }
    // Stores the angle when -360 < angle < 360, else 0. Positive turns clockwise as shown.
    void SetAngle(double angle);
    double LowpassLocus() const { return lowpassLocus_; }
    int SamplingRadius() const { return samplingRadius_; }
    void SetFilter(double lowpassLocus, int samplingRadius);
    void SetSamplingRadius(int value) { samplingRadius_ = value; }
    // Rotate fills only this part of the turned picture (dst has the part's size).
    const DestinationPart &Part() const { return part_; }
    void SetPart(const DestinationPart &part) { part_ = part; }

    // The kernel's sine: false (default) uses a vectorised sine accurate to about one unit
    // in the last place, true the C library's std::sin for results that equal a plain
    // evaluation bit for bit.
    bool ExactSine() const { return exactSine_; }
    void SetExactSine(bool exact) { exactSine_ = exact; }

    // Fills rows startRow .. dst.height() - 1 of dst (sized by the caller). With boxWidth and
    // boxHeight both above 0 the turned picture's bounding box is scaled to that box and
    // centred on dst (a smaller dst shows its centre); otherwise to dst's own size. Does
    // nothing (and calls nothing) unless src and dst hold pixels, at least one of them is
    // usable and 0 <= startRow < dst.height(). Bitmaps, progress and abort as the sizer's.
    void Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow);

private:
    TColor backColor_ = 0xFFFFFF;
    bool busy_ = false;
    TNERowProgressEvent onProgress_;
    double angle_ = 0.0;
    double lowpassLocus_ = 1.0;
    int samplingRadius_ = 3;
    bool exactSine_ = false;
    DestinationPart part_;
};
