// The one way the program turns a loaded picture into what is shown or saved: the rotation,
// clip and scale of an image's attribute record, in the chosen quality. Each worker thread
// owns one transformer; as an image handler it also loads the files it transforms.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"
#include "files/imagehandler.h"
#include "imaging/pixel.h"

#include <QImage>
#include <cstdint>

// Processing quality, a stored byte: other values make Transform size the destination and
// compute nothing.
enum TNEImageQuality : uint8_t {
    iqHigh = 0, // "High Quality (Slow)": windowed-sinc sizer and rotater
    iqFast = 1, // "Standard Quality (Fast)": bilinear sizer and rotater
};

class TNEImageTransformer : public TNEImageHandler {
public:
    TNEImageTransformer() = default;

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color) { backColor_ = color; }
    TNEImageQuality Quality() const { return quality_; }
    void SetQuality(TNEImageQuality quality) { quality_ = quality; }
    // True when the last Transform was stopped through the progress callback.
    bool Aborted() const { return aborted_; }
    // True while Transform runs.
    bool Busy() const { return busy_; }
    const TNERowProgressEvent &OnProgress() const { return onProgress_; }
    void SetOnProgress(TNERowProgressEvent handler) { onProgress_ = std::move(handler); }
    double LowpassLocus() const { return lowpassLocus_; }
    int SamplingRadius() const { return samplingRadius_; }
    void SetFilter(double lowpassLocus, int samplingRadius)
    {
        lowpassLocus_ = lowpassLocus;
        samplingRadius_ = samplingRadius;
    }
    void SetSamplingRadius(int value) { samplingRadius_ = value; }

    // Makes dst the picture src shows under attr: clipSize is the size of the finished
    // picture (TransformSize's box), rotatedSize the size the turned picture's bounding box
    // is scaled to (its rotated result; larger than clipSize when margins are clipped), and
    // dst keeps the centred clipSize part of it. Rows before startRow are taken as already
    // computed. src is not changed. An empty src leaves dst, Aborted and Busy alone. With no
    // angle and no clipped change of orientation, a src of exactly clipSize is copied into
    // dst without any callback; otherwise dst becomes 24 bits of the rounded clipSize
    // (keeping its pixels when it already has that size) and the engine of Quality fills it,
    // reporting each row through OnProgress.
    void Transform(const QImage &src, QImage &dst, const TNEImageAttr &attr, const TNESizeF &clipSize,
                   const TNESizeF &rotatedSize, int startRow);
    // The part of that finished picture (of the rounded clipSize) that part covers: dst gets
    // part's size (keeping its pixels when it has it, for a resume at startRow) and exactly
    // the pixels Transform would give there, so that a picture too large to keep is prepared
    // where it is seen. A part outside the picture, or an empty one, empties dst.
    void TransformPart(const QImage &src, QImage &dst, const TNEImageAttr &attr, const TNESizeF &clipSize,
                       const TNESizeF &rotatedSize, const QRect &part, int startRow);

private:
    // The engines' progress callback: passes the call on, then remembers the abort.
    void forward(int row, int rowCount, bool &abort);
    TNERowProgressEvent progressForwarder();
    void rotate(const QImage &src, QImage &dst, double angle, const TNESizeF &rotatedSize, int startRow,
                const DestinationPart &part = {});
    void resize(const QImage &src, QImage &dst, int startRow, const DestinationPart &part = {});

    TColor backColor_ = 0xFFFFFF;
    TNEImageQuality quality_ = iqFast;
    bool aborted_ = false;
    bool busy_ = false;
    TNERowProgressEvent onProgress_;
    double lowpassLocus_ = 1.0;
    int samplingRadius_ = 3;
};
