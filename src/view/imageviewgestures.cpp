// The image view's answers to the wheel and to a dragging button (the state they keep is in
// viewgestures.h).
#include "view/imageview.h"

#include "ui/application.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

// In the fit modes the wheel pages where it has nothing to scroll; with Ctrl it zooms. Both
// act once per whole notch, however finely the wheel or touchpad reports.
void TNEImageView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const QPoint at = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        pageNotches_.Reset();
        const int steps = zoomNotches_.Add(delta);
        if (steps != 0 && OnZoomStep)
            RunGuarded([&] { OnZoomStep(this, steps, at); });
        event->accept();
        return;
    }
    zoomNotches_.Reset();
    if (fitMode_ == smZoom || verticalScrollBar()->maximum() > 0) {
        pageNotches_.Reset();
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int steps = pageNotches_.Add(delta);
    if (steps != 0 && OnPage)
        RunGuarded([&] { OnPage(this, -steps, at); });
    event->accept();
}

void TNEImageView::page(int steps)
{
    if (OnPage)
        RunGuarded([&] { OnPage(this, steps, viewport()->rect().center()); });
}

// A left-button drag pans the picture in zoom mode; the press that became a drag is no click.
// True when the event is taken (a move that panned).
bool TNEImageView::panEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragged_ = false;
        if (fitMode_ == smZoom)
            pan_.Press(mouse->globalPosition().toPoint(),
                       QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        QPoint scroll;
        if (!pan_.Move(mouse->globalPosition().toPoint(), scroll))
            return false;
        if (!dragged_)
            viewport()->setCursor(Qt::ClosedHandCursor);
        dragged_ = true;
        horizontalScrollBar()->setValue(scroll.x());
        verticalScrollBar()->setValue(scroll.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton && pan_.Release())
            viewport()->unsetCursor();
        return false;
    default: return false;
    }
}

bool TNEImageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == overlay_ && panEvent(event))
        return true;
    return QAbstractScrollArea::eventFilter(watched, event);
}
