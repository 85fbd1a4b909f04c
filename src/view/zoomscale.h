// TNEZoomScale: the zoom bar's scale from 0 to 4 with a tick every tenth, a label at every
// whole number and a thumb at the current zoom. Its geometry is one function of its client
// size, zoom and thumb half-width, used by painting, the zoom bar's hit test and sizeHint().
#pragma once

#include "ui/actionlock.h"

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// Half the thumb's width for a scale of the given client width: (width - 7) / 41 / 2.
double ZoomScaleHalfThumb(int clientWidth);
// The x of a zoom on the scale, and the zoom of an x (not clamped: x at or before
// 3 + halfThumb gives 0 or less).
int ZoomToX(double zoom, int clientWidth, double halfThumb);
double XToZoom(int x, int clientWidth, double halfThumb);

struct ZoomScaleLook {
    QRect field;            // the client area less 3 on every side, in the panel colour
    QRect thumb;            // the thumb, filled and outlined
    std::vector<int> ticks; // x of the ticks for 0.0, 0.1, ... 4.0 (a label at every tenth tick)
    int tickTop = 0;        // the short ticks run from tickTop to tickBottom (exclusive)
    int tickBottom = 0;
};
ZoomScaleLook ZoomScaleGeometry(QSize client, double zoom, double halfThumb);
// The scale's natural size: 28 high, wide enough for a thumb 7 wide.
QSize ZoomScaleSizeHint();

class TNEZoomScale : public QWidget {
    Q_OBJECT
public:
    explicit TNEZoomScale(QWidget *parent = nullptr);

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom) { zoom_ = zoom; }
    double HalfThumb() const { return halfThumb_; }
    double XToZoom(int x) const { return ::XToZoom(x, width(), halfThumb_); }
    int ZoomToX(double zoom) const { return ::ZoomToX(zoom, width(), halfThumb_); }
    QSize sizeHint() const override { return ZoomScaleSizeHint(); }

    // A mouse button went down on the scale at x (the zoom bar decides what it means).
    Method<void(QObject *sender, Qt::MouseButton button, int x)> OnMouseDown;
    // The pointer moved to x with the left button held (the thumb is being dragged).
    Method<void(QObject *sender, int x)> OnMouseDrag;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double zoom_ = 1.0;
    double halfThumb_ = 1.0; // until the first resize
};
