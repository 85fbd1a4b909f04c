// What the wheel and a dragging button mean to the image view, as plain state: the notches of a
// wheel that reports in fractions of a notch, the pan of a left-button drag, and the zoom
// ladder that the wheel and the keys step along. Nothing here touches a widget, so each is
// tested as data.
#pragma once

#include <QPoint>
#include <QPointF>

// One notch of a plain wheel: 15 degrees, in the eighths of a degree Qt reports.
inline constexpr int WheelNotch = 120;

// Counts whole notches out of wheel deltas. A high-resolution wheel or a touchpad reports a
// notch in many small deltas: each turn of 120 counts once, whatever the events' sizes. A turn
// the other way drops what was left of a notch, so that a hesitating finger does not act.
class WheelNotches {
public:
    // Adds one event's delta (positive: away from the user); the whole notches it completes,
    // with the sign of the turn.
    int Add(int delta);
    void Reset() { rest_ = 0; }
    int Rest() const { return rest_; }

private:
    int rest_ = 0;
};

// A left-button drag that pans a scrolled picture. A press starts a candidate; it becomes a
// drag once the pointer has moved at least Threshold from where it went down (so a click with
// a trembling hand stays a click). Positions are global, so the content moving under the
// pointer does not feed back into the pan.
class DragPan {
public:
    explicit DragPan(int threshold = 0) : threshold_(threshold) {}

    // The left button went down at global position at, with the scroll bars at scroll.
    void Press(QPoint at, QPoint scroll);
    // The pointer moved to at: true when the scroll position to set is in scroll (the
    // press has become a drag); false while it is still a click or no button is down.
    bool Move(QPoint at, QPoint &scroll);
    // The button was released: true when it ended a drag (the release is no click).
    bool Release();
    bool Pressed() const { return pressed_; }
    bool Dragging() const { return dragging_; }

private:
    int threshold_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint start_;
    QPoint startScroll_;
};

// The zoom range of the view and its zoom bar.
inline constexpr double LeastZoom = 0.1;
inline constexpr double MostZoom = 4.0;

// The zoom steps notches of the wheel or presses of "+" and "-" away from zoom (positive: in),
// along a ladder whose rungs are about a quarter to a half apart, as a user pages through
// scales; a zoom between two rungs (a fitted scale) steps to the next rung in that direction.
// Kept between LeastZoom and MostZoom.
double ZoomStep(double zoom, int steps);

// How far to scroll, before the picture is prepared at newZoom, so that the picture point under
// the pointer stays there: the view keeps the point in the middle of its viewport across a new
// zoom, and this moves that middle towards the pointer by the part the new zoom will undo.
QPointF ScrollToKeepPoint(QPointF pointer, QPointF middle, double oldZoom, double newZoom);
