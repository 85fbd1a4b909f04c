// The fast bilinear sizer ("Standard Quality (Fast)"): scales a 24-bit bitmap into the size
// of its destination from the 2 x 2 source pixels around each output pixel's centre.
#pragma once

#include "base/object.h"
#include "imaging/pixel.h"

#include <QImage>

class TNEQuickSizer : public Object {
public:
    TNEQuickSizer() = default;

    // True while Resize runs.
    bool Busy() const { return busy_; }
    const TNERowProgressEvent &OnProgress() const { return onProgress_; }
    void SetOnProgress(TNERowProgressEvent onProgress) { onProgress_ = std::move(onProgress); }
    // Resize fills only this part of the scaled picture (dst has the part's size).
    const DestinationPart &Part() const { return part_; }
    void SetPart(const DestinationPart &part) { part_ = part; }

    // Scales the whole of src into the size dst already has, writing rows startRow ..
    // dst.height() - 1, one row at a time from the top; dst is switched to 24 bits first,
    // src is read through a 24-bit copy when it has another format. OnProgress is called with
    // (0, dst.height()) before the first row and (y + 1, dst.height()) after row y, on the
    // calling thread; setting abort stops the call and leaves the later rows as they were.
    // Does nothing (and calls nothing) unless src holds a pixel, src or dst is usable and
    // startRow lies inside dst.
    void Resize(const QImage &src, QImage &dst, int startRow);

private:
    bool busy_ = false;
    TNERowProgressEvent onProgress_;
    DestinationPart part_;
};
