/*
 * Renders a picture into a 24-bit destination of a requested size, either whole or only one
 * rectangle of it. Both entry points settle the cases that need no engine, prepare dst, and then
 * hand over to rotate or resize, which set up a new engine for that one call from the quality and
 * filter fields. Progress travels back from the engine through forward to the listener, whose
 * abort answer goes to the engine and is also kept in aborted_.
 */
#include "files/transformer.h"

#include "imaging/bitmapmemory.h"
#include "imaging/quickrotater.h"
#include "imaging/quicksizer.h"
#include "imaging/resampler.h"
#include "imaging/rotater.h"

namespace {

// Gives dst 24 bits and the rounded size. A destination that already has that size keeps
// its pixels (a caller resuming at a start row relies on it); a new one gets memory whose
// first touch is cheap, which matters for a large picture the engine then writes once.
void sizeDestination(const TNESizeF &size, QImage &dst)
{
    const QSize rounded = RoundSize(size);
    if (!dst.isNull() && dst.size() == rounded)
        EnsurePixelFormat24(dst);
    else if (rounded.width() >= 1 && rounded.height() >= 1)
        dst = NewBitmap24(rounded.width(), rounded.height());
    SetBitmapSize(size, dst);
}

} // namespace

void TNEImageTransformer::Transform(const QImage &src, QImage &dst, const TNEImageAttr &attr,
                                    const TNESizeF &clipSize, const TNESizeF &rotatedSize, int startRow)
{
    // A null source leaves dst untouched, and aborted_ still tells of the run before.
    if (src.isNull())
        return;
    BusyScope busy(busy_);
    aborted_ = false;
    // Tested before the size shortcut below, since a rotated picture can have a clipSize equal to
    // the source's size and still needs the engine.
    if (TransformKind(attr) != tkNone) {
        sizeDestination(clipSize, dst);
        rotate(src, dst, attr.Angle, rotatedSize, startRow);
        return;
    }
    // The unrounded size is compared: an 800 by 600 source with a clipSize of 800.4 by 600 still
    // goes through resize.
    if (src.width() == clipSize.Width && src.height() == clipSize.Height) {
        // Shares the pixels until one side is written to, so dst takes the source's format here
        // instead of 24 bits, and no progress is reported.
        dst = src;
        return;
    }
    sizeDestination(clipSize, dst);
    resize(src, dst, startRow);
}

void TNEImageTransformer::TransformPart(const QImage &src, QImage &dst, const TNEImageAttr &attr,
                                        const TNESizeF &clipSize, const TNESizeF &rotatedSize, const QRect &part,
                                        int startRow)
{
    if (src.isNull())
        return;
    const QSize whole = RoundSize(clipSize);
    // With a whole of 100 by 80, a part starting at column 90 may be 10 wide (last column 99); at
    // 11 it sticks out and dst becomes null.
    if (part.isEmpty() || !QRect(QPoint(0, 0), whole).contains(part)) {
        dst = QImage();
        return;
    }
    BusyScope busy(busy_);
    aborted_ = false;
    const TNETransformKind kind = TransformKind(attr);
    if (kind == tkNone && src.width() == clipSize.Width && src.height() == clipSize.Height) {
        dst = src.copy(part); // the whole picture would be src itself
        return;
    }
    // As in sizeDestination, a dst of the right size keeps its rows for a resume at startRow.
    if (dst.isNull() || dst.size() != part.size())
        dst = NewBitmap24(part.width(), part.height());
    else
        EnsurePixelFormat24(dst);
    if (dst.isNull())
        return; // no memory
    // For a part at column 200, row 100 of a 1000 by 800 result this is {1000, 800, 200, 100}; the
    // part's own size travels as the size of dst.
    const DestinationPart where{whole.width(), whole.height(), part.left(), part.top()};
    if (kind != tkNone)
        rotate(src, dst, attr.Angle, rotatedSize, startRow, where);
    else
        resize(src, dst, startRow, where);
}

void TNEImageTransformer::forward(int row, int rowCount, bool &abort)
{
    if (onProgress_)
        onProgress_(row, rowCount, abort);
    aborted_ = abort;
}

// The engines' callback: ours passed on, or none when nobody listens (the engines then let
// every thread write straight into the destination).
TNERowProgressEvent TNEImageTransformer::progressForwarder()
{
    if (!onProgress_)
        return {};
    // Capturing this is enough because the engines holding the callback are locals of rotate and
    // resize and end before the transformer can.
    return [this](int row, int rowCount, bool &abort) { forward(row, rowCount, abort); };
}

void TNEImageTransformer::rotate(const QImage &src, QImage &dst, double angle, const TNESizeF &rotatedSize,
                                 int startRow, const DestinationPart &part)
{
    const TNERowProgressEvent forwarder = progressForwarder();
    if (quality_ == iqHigh) {
        TNEImageRotater rotater;
        rotater.SetBackColor(backColor_);
        rotater.SetOnProgress(forwarder);
        rotater.SetAngle(angle);
        rotater.SetFilter(lowpassLocus_, samplingRadius_);
        rotater.SetPart(part);
        rotater.Rotate(src, dst, rotatedSize.Width, rotatedSize.Height, startRow);
    } else if (quality_ == iqFast) {
        TNEQuickRotater rotater;
        rotater.SetBackColor(backColor_);
        rotater.SetOnProgress(forwarder);
        rotater.SetAngle(angle);
        rotater.SetPart(part);
        rotater.Rotate(src, dst, rotatedSize.Width, rotatedSize.Height, startRow);
    }
}

// No target size is passed: it comes from dst or, for a part, from the whole size in part.
void TNEImageTransformer::resize(const QImage &src, QImage &dst, int startRow, const DestinationPart &part)
{
    const TNERowProgressEvent forwarder = progressForwarder();
    if (quality_ == iqHigh) {
        TNEImageSizer sizer;
        sizer.SetOnProgress(forwarder);
        sizer.SetLowpassLocus(lowpassLocus_);
        sizer.SetSamplingRadius(samplingRadius_);
        sizer.SetPart(part);
        sizer.Resize(src, dst, startRow);
    } else if (quality_ == iqFast) {
        TNEQuickSizer sizer;
        sizer.SetOnProgress(forwarder);
        sizer.SetPart(part);
        sizer.Resize(src, dst, startRow);
    }
}
