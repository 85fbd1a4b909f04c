/*
 * Connects the crop commands and the zoom controls to the state they steer. A crop command only
 * asks the overlay for a change, and the check marks and enabled states follow from the overlay's
 * events, so the overlay holds the truth and the controller mirrors it. Zoom requests from
 * buttons, clicks and drags meet in SetZoom, which keeps the range and raises OnChange. The square
 * creates both bars as its siblings once it has a parent, then passes on visibility, lock and any
 * later change of parent.
 */
#include "view/editbars.h"

#include <algorithm>

#include "ui/glyphs.h"
#include "view/imageoverlay.h"
#include "view/zoomscale.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

// --- TNEEditToolBar ---

TNEEditToolBar::TNEEditToolBar(TNEImageOverlay *overlay, QWidget *parent) : TNEOutlinePanel(parent), overlay_(overlay)
{
    setSides(osRight);
    if (parent)
        setUp();
}

TNEEditToolBar::~TNEEditToolBar()
{
    // The pointer is a QPointer, null once the overlay is gone. Each hook is compared before it is
    // cleared, so a handler that someone else has since put there stays.
    if (!overlay_)
        return;
    // The overlay outlives the bar: it must not call back into it.
    if (overlay_->OnBoundsChange == NotifyEvent(this, &TNEEditToolBar::overlayBoundsChanged))
        overlay_->OnBoundsChange = {};
    if (overlay_->OnCropChange == ActiveEvent(this, &TNEEditToolBar::overlayCropChanged))
        overlay_->OnCropChange = {};
    if (overlay_->OnOrientationChange == ActiveEvent(this, &TNEEditToolBar::overlayOrientationChanged))
        overlay_->OnOrientationChange = {};
}

bool TNEEditToolBar::event(QEvent *event)
{
    // Covers a bar constructed without a parent; firstParent_ keeps a later move to another parent
    // from building a second controller and tool bar.
    if (event->type() == QEvent::ParentChange && firstParent_ && parentWidget())
        setUp();
    return TNEOutlinePanel::event(event);
}

// The first time the bar has a parent: the commands, their bar and the overlay's events.
void TNEEditToolBar::setUp()
{
    firstParent_ = false;
    controller_ = new TNEActionController(this);
    controller_->AddAction(glCrop, QString(), true, QStringLiteral("Crop image"), 0, CropCommand());
    controller_->AddAction(glFlip, QString(), true, QStringLiteral("Flip orientation of the crop frame"), 0,
                           FlipCommand());
    bar_ = new TNEActionToolBar(this);
    controller_->AttachToolBar(bar_);
    setInnerWidth(bar_->width());
    setInnerControl(bar_);
    if (!overlay_)
        return;
    overlay_->OnBoundsChange = NotifyEvent(this, &TNEEditToolBar::overlayBoundsChanged);
    overlay_->OnCropChange = ActiveEvent(this, &TNEEditToolBar::overlayCropChanged);
    overlay_->OnOrientationChange = ActiveEvent(this, &TNEEditToolBar::overlayOrientationChanged);
    // The commands start from the overlay's present state.
    overlayBoundsChanged(overlay_);
    overlayCropChanged(overlay_, overlay_->CropActive());
    overlayOrientationChanged(overlay_, overlay_->FlipOrientation());
}

void TNEEditToolBar::ToggleCrop(QObject *)
{
    // The check mark is not touched here: it follows in overlayCropChanged when the overlay
    // reports the change.
    if (overlay_)
        overlay_->SetCropActive(!controller_->IsActionChecked(CropCommand()));
}

void TNEEditToolBar::ToggleFlip(QObject *)
{
    if (overlay_)
        overlay_->SetFlipOrientation(!controller_->IsActionChecked(FlipCommand()));
}

void TNEEditToolBar::UpdateFlipCommand()
{
    bool possible = false;
    // An enabled crop command means both sides were at least MinCropSide at the last bounds
    // change, which keeps a zero height out of the division below.
    if (overlay_ && controller_->IsActionEnabled(CropCommand()) && controller_->IsActionChecked(CropCommand())) {
        // The shorter side of a frame at the inverse aspect fitted into the picture.
        const double a = double(overlay_->width()) / overlay_->height();
        // A 400 x 200 picture has a = 2, so the flipped frame is 200 high and 200 / 2 = 100 wide,
        // which fits; 200 x 40 gives 40 / 5 = 8, which is too small.
        const double shorter = a > 1 ? overlay_->height() / a : overlay_->width() * a;
        possible = shorter >= MinCropSide;
    }
    if (!possible && overlay_)
        overlay_->SetFlipOrientation(false);
    controller_->SetActionEnabled(possible, FlipCommand());
}

void TNEEditToolBar::overlayBoundsChanged(QObject *)
{
    // Must come before UpdateFlipCommand, which reads the crop command's enabled state.
    controller_->SetActionEnabled(overlay_->width() >= MinCropSide && overlay_->height() >= MinCropSide, CropCommand());
    UpdateFlipCommand();
}

void TNEEditToolBar::overlayCropChanged(QObject *, bool active)
{
    controller_->SetActionChecked(active, CropCommand());
    UpdateFlipCommand();
}

void TNEEditToolBar::overlayOrientationChanged(QObject *, bool flipped)
{
    controller_->SetActionChecked(flipped, FlipCommand());
}

void TNEEditToolBar::setVisible(bool visible)
{
    TNEOutlinePanel::setVisible(visible);
    if (!visible && overlay_) {
        // Leaving zoom mode removes the crop frame.
        overlay_->SetFlipOrientation(false);
        overlay_->SetCropActive(false);
    }
}

// --- TNEEditZoomBar ---

double SimpleRoundTo(double value)
{
    // trunc cuts towards zero, so the half added must carry the value's sign: 1.27 becomes 12.7 +
    // 0.5 = 13.2, then 13, then 1.3, and -1.27 becomes -1.3.
    return std::trunc(value / 0.1 + (value < 0 ? -0.5 : 0.5)) * 0.1;
}

TNEEditZoomBar::TNEEditZoomBar(QWidget *parent)
    : TNEToolBarHorz(parent), minus_(new TNEToolStripButton(this)), scale_(new TNEZoomScale(this)),
      plus_(new TNEToolStripButton(this))
{
    minus_->SetGlyphIndex(glPrevious);
    minus_->move(1, 1);
    minus_->SetOnClick(NotifyEvent(this, &TNEEditZoomBar::ZoomOut));
    plus_->SetGlyphIndex(glNext);
    plus_->SetOnClick(NotifyEvent(this, &TNEEditZoomBar::ZoomIn));
    scale_->OnMouseDown = Method<void(QObject *, Qt::MouseButton, int)>(this, &TNEEditZoomBar::scaleMouseDown);
    scale_->OnMouseDrag = Method<void(QObject *, int)>(this, &TNEEditZoomBar::scaleDrag);
    resize(scale_->sizeHint().width() + 54, EditBarsSide + 1);
    hide();
}

double TNEEditZoomBar::Zoom() const
{
    return scale_->Zoom();
}

void TNEEditZoomBar::SetZoom(double x)
{
    if (x >= 0.1 && x <= 4.0) {
        scale_->SetZoom(x);
        // Raised for every accepted value, even one equal to the present zoom.
        if (OnChange)
            OnChange(this);
        minus_->SetActive(x >= 0.2);
        plus_->SetActive(x < 4.0);
    }
    scale_->update();
}

void TNEEditZoomBar::ZoomOut(QObject *)
{
    // Rounds first, so 1.27 steps to 1.2; a step from 0.1 arrives at 0, which SetZoom refuses.
    SetZoom(SimpleRoundTo(Zoom()) - 0.1);
}

void TNEEditZoomBar::ZoomIn(QObject *)
{
    SetZoom(SimpleRoundTo(Zoom()) + 0.1);
}

void TNEEditZoomBar::SetLock(TNEActionLock *lock)
{
    lock_ = lock;
    minus_->SetActionLock(lock);
    plus_->SetActionLock(lock);
}

void TNEEditZoomBar::scaleMouseDown(QObject *, Qt::MouseButton button, int x)
{
    // Every button takes the lock (nothing happens while another command holds it); only the
    // left one sets the zoom under the pointer, rounded to a tenth.
    pressedButton_ = button;
    // Button and position are kept in fields because the handler run under the lock receives only
    // a sender.
    pressedX_ = x;
    ExecuteLocked(lock_, NotifyEvent(this, &TNEEditZoomBar::applyScalePress), this);
}

void TNEEditZoomBar::applyScalePress(QObject *)
{
    // A position worth 1.23 sets 1.2. One that rounds to 0 is refused by SetZoom and leaves the
    // zoom alone, whereas a drag is clamped to 0.1.
    if (pressedButton_ == Qt::LeftButton)
        SetZoom(RoundHalfEven(scale_->XToZoom(pressedX_) * 10) / 10.0);
}

void TNEEditZoomBar::scaleDrag(QObject *, int x)
{
    pressedButton_ = Qt::LeftButton;
    pressedX_ = x;
    ExecuteLocked(lock_, NotifyEvent(this, &TNEEditZoomBar::applyScaleDrag), this);
}

void TNEEditZoomBar::applyScaleDrag(QObject *)
{
    const double zoom = RoundHalfEven(scale_->XToZoom(pressedX_) * 10) / 10.0;
    const double kept = std::clamp(zoom, 0.1, 4.0);
    // Spares listeners an OnChange for pointer moves that stay within the same tenth.
    if (kept != Zoom())
        SetZoom(kept);
}

void TNEEditZoomBar::resizeEvent(QResizeEvent *event)
{
    TNEToolBarHorz::resizeEvent(event);
    const int clientWidth = contentsRect().width();
    // Each button has a column of 27 pixels: a client width of 254 leaves the scale 200 and puts
    // the plus button at 227.
    scale_->setGeometry(27, 0, clientWidth - 54, EditBarsSide);
    plus_->move(clientWidth - 27, 1);
}

// --- TNEEditBars ---

TNEEditBars::TNEEditBars(TNEImageOverlay *overlay, QWidget *parent) : QWidget(parent), overlay_(overlay)
{
    resize(EditBarsSide, EditBarsSide);
    if (parent)
        makeBars();
}

TNEEditBars::~TNEEditBars()
{
    // The bars are children of the square's parent, so Qt does not delete them with the square. If
    // the parent deleted them first, the QPointers are null and nothing happens.
    delete toolBar_.data();
    delete zoomBar_.data();
}

bool TNEEditBars::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        if (!toolBar_)
            makeBars();
        // Bars that already exist follow the square to its new parent. Qt leaves a widget moved by
        // setParent hidden, so they must be shown again.
        for (QWidget *bar : {static_cast<QWidget *>(toolBar_.data()), static_cast<QWidget *>(zoomBar_.data())})
            if (bar && bar->parentWidget() != parentWidget())
                bar->setParent(parentWidget());
    }
    return QWidget::event(event);
}

void TNEEditBars::makeBars()
{
    toolBar_ = new TNEEditToolBar(overlay_, parentWidget());
    toolBar_->move(0, EditBarsSide);
    // hide() ends in the bar's own setVisible(false), which also takes an existing crop frame off
    // the overlay.
    toolBar_->hide();
    zoomBar_ = new TNEEditZoomBar(parentWidget());
    zoomBar_->setGeometry(EditBarsSide, 0, zoomBar_->width(), EditBarsSide + 1); // client height 28
    // Hands on a lock that was set before the bars existed.
    if (lock_)
        SetLock(lock_);
}

void TNEEditBars::SetLock(TNEActionLock *lock)
{
    lock_ = lock;
    if (toolBar_)
        toolBar_->Controller()->SetActionLock(lock);
    if (zoomBar_)
        zoomBar_->SetLock(lock);
}

void TNEEditBars::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Listeners run before the bars change, so on hiding, the tool bar has not yet removed the
    // crop frame.
    if (OnVisibleChanged)
        OnVisibleChanged(this);
    for (QWidget *bar : {static_cast<QWidget *>(toolBar_.data()), static_cast<QWidget *>(zoomBar_.data())})
        if (bar)
            bar->setVisible(visible);
}

void TNEEditBars::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), uicolors::Panel);
}
