// TNEImageOverlay: a transparent widget that lies exactly over the picture of the image view.
// It draws nothing; it passes clicks on the picture to the view, keeps the crop frame inside
// the picture at the picture's aspect, and puts the play control over the first frame of a
// video clip shown in a fit mode. The crop frame and the play control are siblings of the
// overlay in the view's client area (the overlay's parent) and follow it when it is
// re-parented.
//
// Coordinates: "view coordinates" are those of the overlay's parent (the view's client area),
// in which the picture lies at minus the scroll position, so that a view point plus the
// scroll position is a point of the picture. The view must move all of its client area's
// children when it scrolls (as QWidget::scroll does), so that the frame stays on its picture
// point while the user scrolls.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"
#include "ui/actionlock.h"
#include "view/cropband.h"
#include "view/cropgeometry.h"
#include "view/videoplayer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

// What the overlay asks of the view it lies in.
struct OverlayQueryResult {
    double Aspect = 1.0; // width / height of the loaded picture; 1.0 when there is none
    QPoint Scroll;       // the view's scroll position (toolkit units)
    // Toolkit units of the view per pixel of the loaded picture: the view's zoom factor divided
    // by the screen's scale factor (pictures are prepared in device pixels). Equal to the zoom
    // factor on an unscaled screen.
    double Zoom = 1.0;
};

// The view side of the overlay (the image view implements it; tests use a double).
class OverlayHost {
public:
    virtual ~OverlayHost() = default;
    virtual OverlayQueryResult OverlayQuery() const = 0;
    // A click on the picture: the view's own click.
    virtual void OverlayClick() = 0;
};

using ActiveEvent = Method<void(QObject *sender, bool value)>;

class TNEImageOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TNEImageOverlay(QWidget *parent = nullptr);
    ~TNEImageOverlay() override;

    // The view the overlay serves (none: no drags, no clicks, a neutral query).
    OverlayHost *Host() const { return host_; }
    void SetHost(OverlayHost *host) { host_ = host; }

    // The view's OnImageShown: the overlay takes the picture's bounds (view coordinates), the
    // crop frame is shifted by the scroll delta (new - old scroll position) so that it keeps its
    // place on the screen and is pulled into the new picture, and the play control is made for
    // a video clip in a fit mode (8 pixels in from the picture's top left) or removed. An empty
    // picture ends cropping.
    void ImageShown(const QRect &imageBounds, const QImage &picture, TNESizeMode fitMode, QPoint scrollDelta,
                    const TNEImageAttr &attr);

    bool CropActive() const { return cropActive_; }
    // Creates the frame (centred, at the picture's aspect, inside the picture) or removes it.
    void SetCropActive(bool active);
    bool FlipOrientation() const { return flipOrientation_; }
    // Turns the frame about its centre to the inverse aspect and back. Turning on without a
    // frame does nothing: the flag is true only while the frame exists.
    void SetFlipOrientation(bool flipped);
    // true: the next display centres the picture, the frame is removed; false: clears the flag.
    void ResetOverlay(bool flag);
    bool ResetFlag() const { return resetFlag_; }

    // Moves and shrinks r (view coordinates) into the picture at the right aspect.
    QRect FitCropRect(const QRect &r) const;
    // The frame in the loaded picture's pixels: all zero unless cropping.
    TNERectF CropRectInPicture() const;
    double QueryZoom() const { return query().Zoom; }
    // The aspect the frame keeps: the picture's, inverted while flipped.
    double CropAspect() const;
    OverlayQueryResult query() const;

    bool HasVideoPlayer() const { return !videoPlayer_.isNull(); }
    // Removes the play control: the picture it plays is no longer on screen.
    void ClearVideoPlayer();
    TNEVideoPlayer *VideoPlayer() const { return videoPlayer_; }
    TNECropBand *CropBand() const { return cropBand_; }

    // Events (set by the edit tool bar and the main window).
    NotifyEvent OnBoundsChange;     // after the overlay took the picture's bounds
    ActiveEvent OnCropChange;       // after the frame was made or removed
    ActiveEvent OnOrientationChange; // after FlipOrientation changed
    NotifyEvent OnPlay;             // the play control was pressed (sender: the control)

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeCropBand(const QRect &bounds);
    void updateVideoPlayer(const QRect &imageBounds, const QImage &picture, TNESizeMode fitMode,
                           const TNEImageAttr &attr);
    void adoptParent();

    QPointer<TNECropBand> cropBand_;
    bool flipOrientation_ = false;
    OverlayHost *host_ = nullptr;
    bool resetFlag_ = true;
    bool cropActive_ = false;
    QPointer<TNEVideoPlayer> videoPlayer_;
    bool pressed_ = false;
};
