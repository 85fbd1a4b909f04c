// The fast bilinear rotater ("Standard Quality (Fast)"): turns a 24-bit bitmap by any angle
// and scales it in the same pass, each destination pixel blended from the 2 x 2 source
// pixels around its source position; outside the source the background colour takes their
// place, so the picture's border is blended with it over one pixel.
#pragma once

#include "base/object.h"
#include "imaging/pixel.h"

#include <QImage>

class TNEQuickRotater : public Object {
public:
    TNEQuickRotater() = default;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color) { backColor_ = color; }
    bool Busy() const { return busy_; }
    const TNERowProgressEvent &OnProgress() const { return onProgress_; }
    void SetOnProgress(TNERowProgressEvent handler) { onProgress_ = std::move(handler); }
    double Angle() const { return angle_; }
    // Stores the angle when -360 < angle < 360, else 0. Positive turns clockwise as shown.
    void SetAngle(double angle);
    // Rotate fills only this part of the turned picture (dst has the part's size).
    const DestinationPart &Part() const { return part_; }
    void SetPart(const DestinationPart &part) { part_ = part; }

    // Fills rows startRow .. dst.height() - 1 of dst (sized by the caller). With boxWidth and
    // boxHeight both above 0 the turned picture's bounding box is scaled to that box and
    // centred on dst (a smaller dst shows its centre); otherwise to dst's own size. dst is
    // switched to 24 bits, src read through a 24-bit copy when it has another format.
    // Does nothing (and calls nothing) unless src holds a pixel, src or dst is usable and
    // 0 <= startRow < dst.height(). OnProgress gets (0, height) first and (y + 1, height)
    // after row y, on the calling thread; an abort leaves the later rows as they were.
    void Rotate(const QImage &src, QImage &dst, double boxWidth, double boxHeight, int startRow);

private:
    TColor backColor_ = 0xFFFFFF;
    bool busy_ = false;
    TNERowProgressEvent onProgress_;
    double angle_ = 0.0;
    DestinationPart part_;
};
