#include "view/imagejobs.h"

#include "view/imageview.h"

#include <QFileInfo>

void TagPixelRatio(QImage &picture, qreal ratio)
{
    if (picture.devicePixelRatio() != ratio && picture.isDetached())
        picture.setDevicePixelRatio(ratio);
}

TNETransformImageThread::~TNETransformImageThread()
{
    StopWorker(); // Execute uses the transformer and the fields
}

void TNETransformImageThread::Execute()
{
    if (IsEmptyImageAttr(Attr) || !Source || Source->isNull() || !Destination || !HandBack || !Progress)
        return;
    Done = false;
    if (IsCancelled())
        return;
    // A preparation that raises (no memory, a failing hand-back) still ends: the view is told,
    // so that preparing stops and the user learns why.
    std::exception_ptr error;
    try {
        prepare();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && !Done && !IsCancelled())
        Synchronize([this, error] { fail(error); });
}

void TNETransformImageThread::prepare()
{
    transformer_.SetBackColor(ViewBackColor);
    transformer_.SetQuality(Quality);
    transformer_.SetFilter(LowpassLocus, SamplingRadius);
    transformer_.SetOnProgress([this](int row, int rowCount, bool &stop) { forward(row, rowCount, stop); });
    transformer_.Transform(*Source, *Destination, Attr, ClipSize, RotatedSize, StartRow);
    TagPixelRatio(*Destination, PixelRatio);
    if (Done || IsCancelled())
        return;
    Synchronize([this] { handBack(); });
}

void TNETransformImageThread::forward(int row, int rowCount, bool &stop)
{
    stop = stop || IsCancelled();
    Progress(row, rowCount, stop);
    Done = Done || stop;
}

// GUI thread, while the worker waits in Synchronize.
void TNETransformImageThread::handBack()
{
    if (Done)
        return;
    HandBack(Folder, Attr);
    Done = true;
    bool stop = Done;
    Progress(0, 0, stop);
}

// GUI thread, while the worker waits in Synchronize.
void TNETransformImageThread::fail(std::exception_ptr error)
{
    if (Done)
        return;
    Done = true;
    if (Fail)
        Fail(std::move(error));
}

TNEPrefetchImageThread::~TNEPrefetchImageThread()
{
    StopWorker();
}

void TNEPrefetchImageThread::Execute()
{
    if (!View || View->prefetchRow_ != -1)
        return;
    if (IsEmptyImageAttr(Attr) || !Source || !Destination || IsCancelled())
        return;
    const QString path = Folder + Attr.FileName;
    if (!QFileInfo::exists(path))
        return;
    // A clip whose frame cannot be captured leaves the bitmap it is given as it was: load into
    // a fresh one so that nothing of an earlier picture survives.
    // A cancel stops the load at its next rows: a large neighbour must not hold up the page
    // key that no longer wants it.
    QImage loaded;
    try {
        transformer_.LoadImage(path, loaded, [this] { return IsCancelled(); });
    } catch (const LoadCancelledError &) {
        return;
    }
    *Source = loaded;
    TNESizeF clip, rotated;
    if (!Source->isNull()) {
        const TNESizeF size = SizeF(Source->width(), Source->height());
        clip = Space;
        TransformSize(Attr, FitMode, size, clip, rotated, ZoomFactor);
        if (FitMode == smFitWidth && clip.Height > Space.Height) {
            clip = SizeF(Space.Width - ScrollBarWidth, Space.Height);
            TransformSize(Attr, FitMode, size, clip, rotated, ZoomFactor);
        }
    }
    if (IsCancelled())
        return;
    transformer_.SetBackColor(ViewBackColor);
    transformer_.SetQuality(Quality);
    transformer_.SetFilter(LowpassLocus, SamplingRadius);
    transformer_.SetOnProgress([this](int row, int rowCount, bool &stop) { progress(row, rowCount, stop); });
    transformer_.Transform(*Source, *Destination, Attr, clip, rotated, 0);
    TagPixelRatio(*Destination, PixelRatio);
}

void TNEPrefetchImageThread::progress(int row, int rowCount, bool &stop)
{
    View->prefetchRow_ = row;
    stop = stop || IsCancelled();
    if (Watch)
        Watch(row, rowCount, stop);
}
