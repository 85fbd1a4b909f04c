/*
 * Draws the zoom scale and converts between a zoom and its x. A resize derives the thumb's
 * half-width from the client width; painting and both conversions then use that one value, so
 * thumb, ticks and hit test agree. The mouse handlers leave the zoom as it is and pass the x on to
 * a callback, if one is set.
 */
#include "view/zoomscale.h"

#include "files/geometry.h"
#include "ui/colors.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor ThumbFill(241, 243, 246);
const QColor ScaleInk(113, 124, 136); // thumb outline, ticks and labels

} // namespace

double ZoomScaleHalfThumb(int clientWidth)
{
    return (clientWidth - 7) / 41.0 / 2.0;
}

int ZoomToX(double zoom, int clientWidth, double halfThumb)
{
    // Width 294 with halfThumb 3.5 leaves 280 for the range 0 to 4: zoom 0 comes to 6.5 and zoom 4
    // to 286.5 before rounding.
    return RoundHalfEven(halfThumb + (clientWidth - 7 - 2 * halfThumb) * zoom / 4 + 3);
}

double XToZoom(int x, int clientWidth, double halfThumb)
{
    // The inverse of ZoomToX except for its rounding, so a zoom turned into x and back can differ
    // slightly.
    return (x - 3 - halfThumb) / (clientWidth - 7 - 2 * halfThumb) * 4;
}

ZoomScaleLook ZoomScaleGeometry(QSize client, double zoom, double halfThumb)
{
    const int cw = client.width(), ch = client.height();
    ZoomScaleLook look;
    look.field = QRect(0, 0, cw, ch).adjusted(3, 3, -3, -3);
    const int x = ZoomToX(zoom, cw, halfThumb), half = RoundHalfEven(halfThumb);
    look.thumb = QRect(QPoint(x - half, 3), QPoint(x + half, ch - 4)); // right and bottom exclusive: x + half + 1, ch - 3
    for (int i = 0; i <= 40; ++i)
        look.ticks.push_back(ZoomToX(i / 10.0, cw, halfThumb));
    // A height of 28 gives m = 12: the ticks run from 12 to 16, centred in the height.
    const int m = (ch - 3) / 2;
    look.tickTop = m;
    look.tickBottom = ch - m;
    return look;
}

QSize ZoomScaleSizeHint()
{
    return QSize(7 + 41 * 7, 28); // halfThumb 3.5: a thumb 7 wide
}

TNEZoomScale::TNEZoomScale(QWidget *parent) : QWidget(parent) {}

void TNEZoomScale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    halfThumb_ = ZoomScaleHalfThumb(width());
}

void TNEZoomScale::paintEvent(QPaintEvent *)
{
    const ZoomScaleLook look = ZoomScaleGeometry(size(), zoom_, halfThumb_);
    QPainter painter(this);
    painter.fillRect(look.field, uicolors::Panel);
    painter.fillRect(look.thumb, ScaleInk);
    painter.fillRect(look.thumb.adjusted(1, 1, -1, -1), ThumbFill);
    const QFontMetrics metrics(font());
    for (int i = 0; i <= 40; ++i) {
        const int x = look.ticks[size_t(i)];
        if (i % 10 == 0) {
            const QString text = QString::number(i / 10);
            // Centres the label on its tick: a text 7 wide starts 3 to the left of x.
            const int left = x - (metrics.horizontalAdvance(text) - 1) / 2;
            const int top = (height() - metrics.height()) / 2;
            painter.setPen(ScaleInk);
            painter.drawText(left, top + metrics.ascent(), text);
        } else {
            painter.fillRect(QRect(x, look.tickTop, 1, look.tickBottom - look.tickTop), ScaleInk);
        }
    }
}

void TNEZoomScale::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->position().toPoint().x());
}

void TNEZoomScale::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // A move event's button() is Qt::NoButton, so the held buttons are read instead.
    if ((event->buttons() & Qt::LeftButton) && OnMouseDrag)
        OnMouseDrag(this, event->position().toPoint().x());
}
