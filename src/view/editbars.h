// The two bars of zoom mode and the square where they meet. TNEEditBars is that square: given a
// parent, it makes the vertical edit tool bar below itself (the crop and flip commands) and the
// horizontal zoom bar to its right (a scale from 0 to 4 between a minus and a plus button), and
// shows and hides both with itself. Every command and click of the bars runs under the window's
// action lock.
#pragma once

#include "ui/actionbars.h"
#include "ui/actioncontroller.h"
#include "ui/bars.h"
#include "ui/panels.h"
#include "ui/toolstrip.h"
#include "view/imageoverlay.h"

#include <QPointer>
#include <QWidget>

class TNEZoomScale;

// Side of the square and thickness of both bars.
inline constexpr int EditBarsSide = 28;

// The crop commands in a glyph-only action tool bar framed by a line on its right. Hooks the
// overlay: the crop command is enabled for a picture of at least 24 x 24 and checked while the
// frame exists; the flip command is enabled while a flipped frame would fit and checked while
// flipped. Hiding the bar removes the frame.
class TNEEditToolBar : public TNEOutlinePanel {
    Q_OBJECT
public:
    TNEEditToolBar(TNEImageOverlay *overlay, QWidget *parent);
    ~TNEEditToolBar() override;

    TNEActionController *Controller() const { return controller_; }
    TNEActionToolBar *Bar() const { return bar_; }
    TNEImageOverlay *Overlay() const { return overlay_; }

    // The two commands (their handlers are also their identities in the controller).
    void ToggleCrop(QObject *sender);
    void ToggleFlip(QObject *sender);
    NotifyEvent CropCommand() { return NotifyEvent(this, &TNEEditToolBar::ToggleCrop); }
    NotifyEvent FlipCommand() { return NotifyEvent(this, &TNEEditToolBar::ToggleFlip); }
    // Enables the flip command exactly when a flipped frame of at least 24 pixels fits (and
    // turns the frame back when it does not).
    void UpdateFlipCommand();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;

private:
    void setUp();
    void overlayBoundsChanged(QObject *sender);
    void overlayCropChanged(QObject *sender, bool active);
    void overlayOrientationChanged(QObject *sender, bool flipped);

    QPointer<TNEImageOverlay> overlay_;
    TNEActionController *controller_ = nullptr;
    TNEActionToolBar *bar_ = nullptr;
    bool firstParent_ = true;
};

// The zoom bar: minus button, scale, plus button. Zoom runs from 0.1 to 4.0 in steps of 0.1;
// a click on the scale sets the zoom under the pointer, rounded to a tenth, and dragging with
// the left button held moves the thumb along (past either end it stays at that end).
class TNEEditZoomBar : public TNEToolBarHorz {
    Q_OBJECT
public:
    explicit TNEEditZoomBar(QWidget *parent = nullptr);

    double Zoom() const;
    // Takes x when 0.1 <= x <= 4.0 (then OnChange; minus enabled from 0.2, plus below 4.0);
    // other values are ignored. The scale is repainted in every case.
    void SetZoom(double x);
    void ZoomOut(QObject *sender = nullptr);
    void ZoomIn(QObject *sender = nullptr);

    TNEActionLock *Lock() const { return lock_; }
    // Stores the lock and hands it to both buttons.
    void SetLock(TNEActionLock *lock);

    TNEToolStripButton *MinusButton() const { return minus_; }
    TNEToolStripButton *PlusButton() const { return plus_; }
    TNEZoomScale *Scale() const { return scale_; }

    NotifyEvent OnChange;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scaleMouseDown(QObject *sender, Qt::MouseButton button, int x);
    void applyScalePress(QObject *sender);
    void scaleDrag(QObject *sender, int x);
    void applyScaleDrag(QObject *sender);

    TNEActionLock *lock_ = nullptr;
    TNEToolStripButton *minus_;
    TNEZoomScale *scale_;
    TNEToolStripButton *plus_;
    Qt::MouseButton pressedButton_ = Qt::NoButton;
    int pressedX_ = 0;
};

// The value rounded to one decimal, halves away from zero (the step of the zoom buttons
// starts from it, so that repeated steps of 0.1 do not drift).
double SimpleRoundTo(double value);

class TNEEditBars : public QWidget {
    Q_OBJECT
public:
    explicit TNEEditBars(TNEImageOverlay *overlay, QWidget *parent = nullptr);
    ~TNEEditBars() override;

    TNEEditToolBar *ToolBar() const { return toolBar_; }
    TNEEditZoomBar *ZoomBar() const { return zoomBar_; }
    // Gives the lock to the tool bar's controller and to the zoom bar (now, or when they are
    // made).
    void SetLock(TNEActionLock *lock);

    // After the edit bars were shown or hidden (the bars follow right after).
    NotifyEvent OnVisibleChanged;

    void setVisible(bool visible) override;
    QSize sizeHint() const override { return QSize(EditBarsSide, EditBarsSide); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void makeBars();

    QPointer<TNEImageOverlay> overlay_;
    TNEActionLock *lock_ = nullptr;
    QPointer<TNEEditToolBar> toolBar_;
    QPointer<TNEEditZoomBar> zoomBar_;
};
