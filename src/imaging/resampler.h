// The high-quality sizer: scales a 24-bit bitmap into the size of another with a separable
// windowed-sinc filter (sinc times a Lorentz window of width LowpassLocus, cut at
// SamplingRadius kernel units). Each output row is the vertical pass over the full source
// width, in doubles, followed by the horizontal pass; only the final values are rounded.
#pragma once

#include "base/object.h"
#include "imaging/pixel.h"

#include <QImage>

class TNEImageSizer : public Object {
public:
    TNEImageSizer() = default;

    bool Busy() const { return busy_; }
    const TNERowProgressEvent &OnProgress() const { return onProgress_; }
    void SetOnProgress(TNERowProgressEvent handler) { onProgress_ = std::move(handler); }
    double LowpassLocus() const { return lowpassLocus_; }
    void SetLowpassLocus(double value) { lowpassLocus_ = value; }
    int SamplingRadius() const { return samplingRadius_; }
    void SetSamplingRadius(int value) { samplingRadius_ = value; }
    // Resize fills only this part of the scaled picture (dst has the part's size).
    const DestinationPart &Part() const { return part_; }
    void SetPart(const DestinationPart &part) { part_ = part; }

    // Scales the whole of src into dst's size, writing rows startRow .. dst.height() - 1.
    // Does nothing (and calls nothing) unless src and dst hold pixels, at least one of them
    // is usable and 0 <= startRow < dst.height(). dst becomes Format_BGR888; src is read
    // through a 24-bit copy when it has another format and is never changed (RowDriver).
    // OnProgress gets (0, height) first and (y + 1, height) after row y; an abort leaves the
    // later rows as they were.
    void Resize(const QImage &src, QImage &dst, int startRow);

private:
    bool busy_ = false;
    TNERowProgressEvent onProgress_;
    double lowpassLocus_ = 1.0;
    int samplingRadius_ = 3;
    DestinationPart part_;
};
