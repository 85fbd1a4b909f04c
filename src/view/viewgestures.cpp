/*
 * Turns wheel deltas into whole notches, pointer positions into scroll positions and step counts
 * into rungs of a zoom list. The notch counter and the drag keep state between calls, while the
 * zoom functions use their arguments alone. A drag runs Press, Move, Release in that order.
 */
#include "view/viewgestures.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

int WheelNotches::Add(int delta)
{
    if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0))
        rest_ = 0;
    rest_ += delta;
    // A rest of 100 and a delta of 150 make 250: two notches, rest 10.
    const int notches = rest_ / WheelNotch; // truncates towards zero: the rest keeps its sign
    rest_ -= notches * WheelNotch;
    return notches;
}

void DragPan::Press(QPoint at, QPoint scroll)
{
    pressed_ = true;
    dragging_ = false;
    start_ = at;
    startScroll_ = scroll;
}

bool DragPan::Move(QPoint at, QPoint &scroll)
{
    if (!pressed_)
        return false;
    const QPoint moved = at - start_;
    if (!dragging_ && std::max(std::abs(moved.x()), std::abs(moved.y())) < threshold_)
        return false;
    dragging_ = true;
    scroll = startScroll_ - moved; // the picture follows the pointer
    return true;
}

bool DragPan::Release()
{
    const bool dragged = dragging_;
    pressed_ = false;
    dragging_ = false;
    return dragged;
}

namespace {

const double ZoomLadder[] = {0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75,
                             1.0, 1.25, 1.5, 2.0,  2.5,  3.0, 4.0};
// A zoom this close to a rung stands on it (a fitted scale is seldom exactly a rung).
constexpr double OnRung = 0.005;

} // namespace

double ZoomStep(double zoom, int steps)
{
    const auto begin = std::begin(ZoomLadder), end = std::end(ZoomLadder);
    for (; steps > 0; --steps) {
        // From 0.748 the search starts at 0.753, so the step goes to 1.0 and not to the 0.75 it
        // nearly stands on.
        const auto next = std::upper_bound(begin, end, zoom + OnRung);
        zoom = next == end ? MostZoom : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::lower_bound(begin, end, zoom - OnRung);
        zoom = next == begin ? LeastZoom : *std::prev(next);
    }
    return std::clamp(zoom, LeastZoom, MostZoom);
}

QPointF ScrollToKeepPoint(QPointF pointer, QPointF middle, double oldZoom, double newZoom)
{
    if (oldZoom <= 0 || newZoom <= 0)
        return {};
    // Doubling the zoom gives a factor of 0.5: a point 100 from the middle is scrolled to 50,
    // which the new zoom doubles back to 100.
    return (pointer - middle) * (1.0 - oldZoom / newZoom);
}
