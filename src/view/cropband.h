// TNECropBand: the crop frame over the picture. It shows two thin outlines and, under the
// pointer, the mark of the zone a press would drag: the inside moves the frame, the border
// strips resize it from their nearest corner. A drag keeps the frame inside the picture and
// at the overlay's aspect; the frame is transparent inside.
#pragma once

#include "view/cropgeometry.h"

#include <QWidget>

class TNEImageOverlay;

class TNECropBand : public QWidget {
    Q_OBJECT
public:
    TNECropBand(TNEImageOverlay *overlay, QWidget *parent);

    CropZone Zone() const { return zone_; }
    double Aspect() const { return aspect_; }
    bool Dragging() const { return dragging_; }
    // The frame's edges in view coordinates.
    EdgeRect Edges() const { return EdgeRect::fromRect(geometry()); }
    void SetEdges(const EdgeRect &edges) { setGeometry(edges.toRect()); }

    // The pointer at p (view coordinates) during a drag; and the drag's end.
    void DragTo(QPoint p);
    void EndDrag(QPoint pointerInFrame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetZone(CropZone zone);

    TNEImageOverlay *overlay_;
    CropZone zone_ = czNone;
    double aspect_ = 1.0;
    QPoint scrollOffset_;
    QPoint dragStart_;
    bool dragging_ = false;
};
