/*
 * Turns mouse events into moves and resizes of this widget, whose geometry is the crop frame
 * itself. A press fixes the zone, start point, aspect and scroll offset; each move then passes
 * them to DragCropRect and takes the result as the new geometry, until the release ends the drag.
 * Without a drag the pointer's place merely picks the zone to paint.
 */
#include "view/cropband.h"

#include "ui/colors.h"
#include "view/imageoverlay.h"

#include <QMouseEvent>
#include <QPainter>

TNECropBand::TNECropBand(TNEImageOverlay *overlay, QWidget *parent) : QWidget(parent), overlay_(overlay)
{
    setMouseTracking(true); // the zone follows the pointer without a button
}

void TNECropBand::SetZone(CropZone zone)
{
    if (zone_ == zone)
        return;
    zone_ = zone;
    update();
}

void TNECropBand::paintEvent(QPaintEvent *)
{
    const CropBandLook look = CropBandGeometry(width(), height(), zone_);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // One-pixel outlines as filled strips: sharp at every scale factor.
    const auto frame = [&](const QRect &r, const QColor &color) {
        const QRegion ring = QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
        for (const QRect &part : ring)
            painter.fillRect(part, color);
    };
    frame(look.outer, uicolors::Text);
    frame(look.inner, uicolors::Panel);
    // Three nested rings make a mark three pixels thick.
    if (!look.moveMark.isEmpty())
        for (int i = 0; i < 3; ++i)
            frame(look.moveMark.adjusted(i, i, -i, -i), uicolors::Panel);
    if (!look.corner.isEmpty()) {
        painter.setBrush(uicolors::Panel);
        painter.drawPolygon(look.corner);
    }
}

void TNECropBand::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    SetZone(czMove);
}

void TNECropBand::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // DragTo still needs the zone while the pointer is outside the frame.
    if (!dragging_)
        SetZone(czNone);
}

void TNECropBand::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Parent coordinates, because the frame moves during the drag and its own coordinates would
    // shift with it.
    if (dragging_)
        DragTo(mapToParent(p)); // Qt keeps sending the moves here until the release
    else
        SetZone(CropZoneAt(p.x(), p.y(), width(), height()));
}

void TNECropBand::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the press stays here: Qt then sends the drag's moves to the frame
    if (event->button() != Qt::LeftButton || !overlay_ || !overlay_->Host())
        return;
    dragStart_ = event->position().toPoint();
    SetZone(CropZoneAt(dragStart_.x(), dragStart_.y(), width(), height()));
    dragging_ = true;
    aspect_ = overlay_->CropAspect();
    scrollOffset_ = overlay_->query().Scroll;
}

void TNECropBand::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (dragging_ && event->button() == Qt::LeftButton)
        EndDrag(event->position().toPoint());
}

void TNECropBand::DragTo(QPoint p)
{
    // The picture's size is read afresh at each move; the other values hold from the press.
    const CropDrag drag{zone_, dragStart_, aspect_, scrollOffset_, overlay_->size()};
    SetEdges(DragCropRect(Edges(), p, drag));
}

void TNECropBand::EndDrag(QPoint pointerInFrame)
{
    dragging_ = false;
    dragStart_ = QPoint();
    // leaveEvent kept the zone during the drag, so it is cleared here.
    if (!rect().contains(pointerInFrame))
        SetZone(czNone);
}
