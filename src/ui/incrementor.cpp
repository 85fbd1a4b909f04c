/*
 * Paints two stacked arrows and turns a left press into one call of the up or the down handler.
 * The press records which arrow is held, asks for a repaint and then runs the handler; the release
 * only clears the arrow, so holding the button does not repeat the call.
 */
#include "ui/incrementor.h"

#include "ui/colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

TNEIncrementor::TNEIncrementor(QWidget *parent) : QWidget(parent)
{
    resize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 21);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TNEIncrementor::fire(const ChangeEvent &handler)
{
    if (!handler)
        return;
    // The change itself is always refused: the position stays 0, only the events count.
    bool allow = false;
    // Lowered again on both ways out, so that a handler that throws does not leave InChange()
    // true.
    inChange_ = true;
    try {
        handler(this, allow);
    } catch (...) {
        inChange_ = false;
        throw;
    }
    inChange_ = false;
}

void TNEIncrementor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // At 21 high the middle is 10.5: a y of 10.4 counts as up, 10.5 as down.
    const bool up = event->position().y() < height() / 2.0;
    pressed_ = up ? 1 : -1;
    update();
    fire(up ? onUp_ : onDown_);
}

void TNEIncrementor::mouseReleaseEvent(QMouseEvent *event)
{
    pressed_ = 0;
    update();
    QWidget::mouseReleaseEvent(event);
}

void TNEIncrementor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width(), h = height(), half = h / 2;
    // The lower part takes the odd row (21 gives 10 and 11), so the two fills cover the whole
    // widget, as WA_OpaquePaintEvent requires.
    const QRect upRect(0, 0, w, half), downRect(0, half, w, h - half);
    painter.fillRect(upRect, pressed_ == 1 ? uicolors::CheckedFill : uicolors::HotFill);
    painter.fillRect(downRect, pressed_ == -1 ? uicolors::CheckedFill : uicolors::HotFill);
    painter.setPen(uicolors::Line);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(upRect.adjusted(0, 0, -1, -1));
    painter.drawRect(downRect.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? uicolors::Text : uicolors::DisabledText);
    const int cx = w / 2, s = std::max(2, std::min(w, half) / 4);
    const int uy = upRect.center().y(), dy = downRect.center().y();
    painter.drawPolygon(QPolygon({QPoint(cx - s, uy + s / 2 + 1), QPoint(cx + s, uy + s / 2 + 1), QPoint(cx, uy - s / 2)}));
    painter.drawPolygon(QPolygon({QPoint(cx - s, dy - s / 2), QPoint(cx + s, dy - s / 2), QPoint(cx, dy + s / 2 + 1)}));
}
