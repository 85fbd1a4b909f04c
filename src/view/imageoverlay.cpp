/*
 * Keeps a crop frame and a play control in step with the picture on display. Each display enters
 * through ImageShown, which takes the new bounds first, because the frame is fitted against the
 * overlay's own size, then refits the frame and makes or removes the control. Aspect, scroll and
 * zoom are not stored here but asked of the host when needed. Both helpers are held by guarded
 * pointers that turn null on deletion, so null means there is none.
 */
#include "view/imageoverlay.h"

#include "view/cropband.h"
#include "view/videoplayer.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

// Where the play control sits on the picture.
const QRect PlayControlRect(8, 8, 101, 62);

} // namespace

TNEImageOverlay::TNEImageOverlay(QWidget *parent) : QWidget(parent)
{
    // Draws nothing: the picture beneath shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

TNEImageOverlay::~TNEImageOverlay()
{
    // Both are children of the overlay's parent, so Qt does not delete them along with the
    // overlay. If the parent has already deleted one, its pointer is null and the delete does
    // nothing.
    delete cropBand_.data();
    delete videoPlayer_.data();
}

OverlayQueryResult TNEImageOverlay::query() const
{
    return host_ ? host_->OverlayQuery() : OverlayQueryResult{};
}

double TNEImageOverlay::CropAspect() const
{
    const double aspect = query().Aspect;
    // For a 3:2 picture the aspect is 1.5, so a flipped frame keeps 1 / 1.5, about 0.67.
    return flipOrientation_ ? 1.0 / aspect : aspect;
}

QRect TNEImageOverlay::FitCropRect(const QRect &r) const
{
    return ::FitCropRect(EdgeRect::fromRect(r), CropAspect(), query().Scroll, size()).toRect();
}

TNERectF TNEImageOverlay::CropRectInPicture() const
{
    if (!cropActive_ || !cropBand_)
        return TNERectF{};
    const OverlayQueryResult q = query();
    return CropRectToPicture(cropBand_->Edges(), q.Scroll, q.Zoom);
}

void TNEImageOverlay::placeCropBand(const QRect &bounds)
{
    cropBand_->setGeometry(FitCropRect(bounds));
    cropBand_->raise();
}

void TNEImageOverlay::SetCropActive(bool active)
{
    if (cropActive_ == active)
        return;
    cropActive_ = active;
    // An ending frame still exists here, so a flipped one is turned back and OnOrientationChange
    // fires before OnCropChange.
    SetFlipOrientation(false);
    if (active) {
        // A 2000x500 picture in an 800x600 parent gives 800x500 as the space for the starting
        // frame.
        QSize available = size();
        if (parentWidget())
            available = available.boundedTo(parentWidget()->size());
        cropBand_ = new TNECropBand(this, parentWidget());
        placeCropBand(InitialCropRect(query().Aspect, available).toRect());
        if (parentWidget())
            cropBand_->show();
    } else {
        delete cropBand_.data();
    }
    if (OnCropChange)
        OnCropChange(this, cropActive_);
}

void TNEImageOverlay::SetFlipOrientation(bool flipped)
{
    if (flipOrientation_ == flipped || (flipped && !cropBand_))
        return;
    // Set before refitting: FitCropRect reads the flag through CropAspect and would otherwise
    // apply the old aspect.
    flipOrientation_ = flipped;
    if (cropBand_) {
        cropBand_->setGeometry(FitCropRect(FlipCropRect(cropBand_->Edges()).toRect()));
        cropBand_->update();
    }
    if (OnOrientationChange)
        OnOrientationChange(this, flipped);
}

void TNEImageOverlay::ResetOverlay(bool flag)
{
    resetFlag_ = flag;
    if (flag) {
        SetFlipOrientation(false);
        SetCropActive(false);
    }
}

void TNEImageOverlay::ImageShown(const QRect &imageBounds, const QImage &picture, TNESizeMode fitMode,
                                 QPoint scrollDelta, const TNEImageAttr &attr)
{
    // Scrolling from 100 to 130 has carried the frame 30 to the left; translating it by the delta
    // of +30 below undoes that.
    setGeometry(imageBounds);
    if (OnBoundsChange)
        OnBoundsChange(this);
    // Without a picture (a file that could not be read) there is nothing to frame: a frame
    // fitted into it would be empty and stay so.
    if (imageBounds.isEmpty())
        SetCropActive(false);
    else if (cropActive_ && cropBand_)
        placeCropBand(cropBand_->geometry().translated(scrollDelta));
    updateVideoPlayer(imageBounds, picture, fitMode, attr);
}

void TNEImageOverlay::updateVideoPlayer(const QRect &imageBounds, const QImage &picture, TNESizeMode fitMode,
                                        const TNEImageAttr &attr)
{
    if (fitMode == smZoom || attr.Format != ifVideo) {
        ClearVideoPlayer();
        return;
    }
    if (!videoPlayer_)
        videoPlayer_ = new TNEVideoPlayer(this, parentWidget());
    // With the picture at (-20, 0) the control lies at (-12, 8).
    videoPlayer_->setGeometry(PlayControlRect.translated(imageBounds.topLeft()));
    videoPlayer_->SetAttr(attr);
    videoPlayer_->SetPictureBitmap(picture);
    videoPlayer_->BuildImages();
    videoPlayer_->raise();
    if (parentWidget())
        videoPlayer_->show();
}

void TNEImageOverlay::ClearVideoPlayer()
{
    delete videoPlayer_.data();
}

void TNEImageOverlay::adoptParent()
{
    QWidget *parent = parentWidget();
    if (parent)
        show(); // a new parent hides a widget; the overlay always lies over the picture
    for (QWidget *sibling : {static_cast<QWidget *>(cropBand_.data()), static_cast<QWidget *>(videoPlayer_.data())}) {
        if (!sibling || sibling->parentWidget() == parent)
            continue;
        sibling->setParent(parent);
        // Without a parent, show() would open the sibling as a window of its own.
        if (parent)
            sibling->show();
    }
}

bool TNEImageOverlay::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        adoptParent();
    return QWidget::event(event);
}

void TNEImageOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that Qt does not pass the press on to the viewport, whose own handler would
    // count the same click again.
    event->accept();
    pressed_ = event->button() == Qt::LeftButton;
}

void TNEImageOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click: press and release of the left button on the picture.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && host_)
        host_->OverlayClick();
}
