/*
 * Computes the crop frame's zones, drags and marks from plain numbers, keeping no state.
 * DragCropRect places the dragged corner, grows the frame to the aspect and then pulls it into the
 * picture, in that order, since growing can push an edge out. It and FitCropRect take and return
 * view coordinates; in between they add the scroll offset, so that the limits are simply 0 and the
 * picture's size.
 */
#include "view/cropgeometry.h"

#include <algorithm>

CropZone CropZoneAt(int x, int y, int w, int h)
{
    // At w = 100 the left strip is x 0 to 9 and the right one 91 to 99. The side strips are tested
    // first and so own the corners.
    if (x <= 9)
        return y < h / 2 ? czTopLeft : czBottomLeft;
    if (x > w - 10)
        return y < h / 2 ? czTopRight : czBottomRight;
    if (y <= 9)
        return x < w / 2 ? czTopLeft : czTopRight;
    if (y > h - 10)
        return x < w / 2 ? czBottomLeft : czBottomRight;
    return czMove;
}

namespace {

bool dragsLeft(CropZone zone)
{
    return zone == czTopLeft || zone == czBottomLeft;
}

bool dragsTop(CropZone zone)
{
    return zone == czTopLeft || zone == czTopRight;
}

// The dragged corner goes to p; then the frame keeps MinCropSide of width (else of height),
// measured from the fixed edges.
EdgeRect placeCorner(EdgeRect r, QPoint p, CropZone zone)
{
    (dragsLeft(zone) ? r.Left : r.Right) = p.x();
    (dragsTop(zone) ? r.Top : r.Bottom) = p.y();
    // A pointer past the fixed edge gives a negative width, which is caught here as well. The
    // height may still be negative then; growToAspect sets it from the width.
    if (r.width() < MinCropSide) {
        if (dragsLeft(zone))
            r.Left = r.Right - MinCropSide;
        else
            r.Right = r.Left + MinCropSide;
    } else if (r.height() < MinCropSide) {
        if (dragsTop(zone))
            r.Top = r.Bottom - MinCropSide;
        else
            r.Bottom = r.Top + MinCropSide;
    }
    return r;
}

// The dragged edges move out (never in) until width = height * aspect.
EdgeRect growToAspect(EdgeRect r, CropZone zone, double aspect)
{
    // 100 x 80 at aspect 1.5 is too narrow and becomes 120 x 80; 150 x 80 is too low and becomes
    // 150 x 100.
    if (r.width() < r.height() * aspect) {
        const int w = RoundHalfEven(r.height() * aspect);
        if (dragsLeft(zone))
            r.Left = r.Right - w;
        else
            r.Right = r.Left + w;
    } else {
        const int h = RoundHalfEven(r.width() / aspect);
        if (dragsTop(zone))
            r.Top = r.Bottom - h;
        else
            r.Bottom = r.Top + h;
    }
    return r;
}

// r in picture coordinates (the picture spans 0..w, 0..h): an edge that left the picture is
// pinned to it when its corner is being dragged (the neighbour edge follows the aspect),
// otherwise the whole frame is shifted back.
EdgeRect pullIntoPicture(EdgeRect r, CropZone zone, double aspect, QSize picture)
{
    const int w = picture.width(), h = picture.height();
    if (r.Left < 0) {
        if (zone == czTopLeft) {
            r.Left = 0;
            // With Left at 0, Right is the width: Right 200, Bottom 150 and aspect 2 give Top 50.
            r.Top = r.Bottom - RoundHalfEven(r.Right / aspect);
        } else if (zone == czBottomLeft) {
            r.Left = 0;
            r.Bottom = r.Top + RoundHalfEven(r.Right / aspect);
        } else {
            r = r.shifted(-r.Left, 0);
        }
    }
    if (r.Top < 0) {
        if (zone == czTopLeft) {
            r.Top = 0;
            // Bottom is now the height. If Left was pinned above, this narrows the frame further,
            // so Left does not fall below 0 again.
            r.Left = r.Right - RoundHalfEven(r.Bottom * aspect);
        } else if (zone == czTopRight) {
            r.Top = 0;
            r.Right = r.Left + RoundHalfEven(r.Bottom * aspect);
        } else {
            r = r.shifted(0, -r.Top);
        }
    }
    if (r.Right > w) {
        if (zone == czTopRight) {
            r.Right = w;
            r.Top = r.Bottom - RoundHalfEven((w - r.Left) / aspect);
        } else if (zone == czBottomRight) {
            r.Right = w;
            r.Bottom = r.Top + RoundHalfEven((w - r.Left) / aspect);
        } else {
            r = r.shifted(w - r.Right, 0);
        }
    }
    if (r.Bottom > h) {
        if (zone == czBottomLeft) {
            r.Bottom = h;
            r.Left = r.Right - RoundHalfEven((h - r.Top) * aspect);
        } else if (zone == czBottomRight) {
            r.Bottom = h;
            r.Right = r.Left + RoundHalfEven((h - r.Top) * aspect);
        } else {
            r = r.shifted(0, h - r.Bottom);
        }
    }
    return r;
}

} // namespace

EdgeRect DragCropRect(const EdgeRect &frame, QPoint p, const CropDrag &drag)
{
    EdgeRect r = frame;
    if (drag.zone == czMove) {
        // p is in view coordinates, dragStart in the frame's own: pressed at (30, 20) and now at
        // (130, 90), the frame starts at (100, 70).
        const QPoint topLeft = p - drag.dragStart;
        r = frame.shifted(topLeft.x() - frame.Left, topLeft.y() - frame.Top);
    } else if (drag.zone != czNone) {
        r = growToAspect(placeCorner(frame, p, drag.zone), drag.zone, drag.aspect);
    }
    const QPoint s = drag.scrollOffset;
    return pullIntoPicture(r.shifted(s.x(), s.y()), drag.zone, drag.aspect, drag.picture).shifted(-s.x(), -s.y());
}

EdgeRect FitCropRect(const EdgeRect &rect, double aspect, QPoint scroll, QSize picture)
{
    EdgeRect r = rect.shifted(scroll.x(), scroll.y());
    if (r.width() > picture.width()) {
        r.Left = 0;
        r.Right = picture.width();
    } else {
        // The width fits here, so at most one of the two shifts applies.
        if (r.Left < 0)
            r = r.shifted(-r.Left, 0);
        if (r.Right > picture.width())
            r = r.shifted(picture.width() - r.Right, 0);
    }
    if (r.height() > picture.height()) {
        r.Top = 0;
        r.Bottom = picture.height();
    } else {
        if (r.Top < 0)
            r = r.shifted(0, -r.Top);
        if (r.Bottom > picture.height())
            r = r.shifted(0, picture.height() - r.Bottom);
    }
    const double w = r.width(), h = r.height();
    // Shortens the side that is too long, where growToAspect lengthens the other, so the frame
    // stays in the picture: 100 x 100 at aspect 2 becomes 100 x 50.
    if (w / h < aspect)
        r.Bottom = r.Top + RoundHalfEven(w / aspect);
    else if (w / h > aspect)
        r.Right = r.Left + RoundHalfEven(h * aspect);
    return r.shifted(-scroll.x(), -scroll.y());
}

EdgeRect InitialCropRect(double aspect, QSize available)
{
    const int aw = available.width(), ah = available.height();
    const int side = std::min(aw, ah);
    // Available 800 x 600 at aspect 1.5: side 600, frame 600 x 400, placed at left 100, top 100.
    int width = side, height = side;
    if (aspect >= 1)
        height = RoundHalfEven(side / aspect);
    else
        width = RoundHalfEven(side * aspect);
    const int top = RoundHalfEven(ah / 2.0 - height / 2.0);
    const int left = RoundHalfEven(aw / 2.0 - width / 2.0);
    return {left, top, left + width, top + height};
}

EdgeRect FlipCropRect(const EdgeRect &frame)
{
    const int w = frame.height(), h = frame.width();
    // The centre stays: edges 10, 10, 110, 70 become 30, -10, 90, 90. The result may reach outside
    // the picture.
    const int left = frame.Left + RoundHalfEven((frame.width() - w) / 2.0);
    const int top = frame.Top + RoundHalfEven((frame.height() - h) / 2.0);
    return {left, top, left + w, top + h};
}

TNERectF CropRectToPicture(const EdgeRect &frame, QPoint scroll, double zoom)
{
    // The scroll offset counts zoomed pixels, so it is added before dividing: Left 50, scroll 30
    // and zoom 2 give 40.
    return RectF((frame.Left + scroll.x()) / zoom, (frame.Top + scroll.y()) / zoom,
                 (frame.Right + scroll.x()) / zoom, (frame.Bottom + scroll.y()) / zoom);
}

CropBandLook CropBandGeometry(int w, int h, CropZone zone)
{
    CropBandLook look;
    look.outer = QRect(0, 0, w, h);
    look.inner = look.outer.adjusted(1, 1, -1, -1);
    // Each corner mark is an L of six points along the two edges that meet there, its arms lying 2
    // to 10 pixels in from the edge. czNone leaves both marks empty.
    switch (zone) {
    case czMove:
        look.moveMark = look.outer.adjusted(2, 2, -2, -2);
        break;
    case czTopLeft:
        look.corner << QPoint(2, 2) << QPoint(w - 2, 2) << QPoint(w - 2, 10) << QPoint(10, 10) << QPoint(10, h - 2)
                    << QPoint(2, h - 2);
        break;
    case czTopRight:
        look.corner << QPoint(2, 2) << QPoint(w - 2, 2) << QPoint(w - 2, h - 2) << QPoint(w - 10, h - 2)
                    << QPoint(w - 10, 10) << QPoint(2, 10);
        break;
    case czBottomLeft:
        look.corner << QPoint(2, 2) << QPoint(10, 2) << QPoint(10, h - 10) << QPoint(w - 2, h - 10)
                    << QPoint(w - 2, h - 2) << QPoint(2, h - 2);
        break;
    case czBottomRight:
        look.corner << QPoint(w - 10, 2) << QPoint(w - 2, 2) << QPoint(w - 2, h - 2) << QPoint(2, h - 2)
                    << QPoint(2, h - 10) << QPoint(w - 10, h - 10);
        break;
    case czNone:
        break;
    }
    return look;
}
