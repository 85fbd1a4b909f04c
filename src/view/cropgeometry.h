// The crop frame's geometry as plain functions of its state: which zone a point selects, how
// a drag moves or resizes the frame, how a rectangle is pulled into the picture at the
// picture's aspect, where the frame starts and how it turns. The frame widget, the overlay and
// the tests all use these; nothing here touches a widget.
#pragma once

#include "files/geometry.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

// The smallest side a drag leaves the frame with (the dragged edge stops here).
inline constexpr int MinCropSide = 24;

// Where the pointer is on the frame: none, inside (moves the frame) or one of the corners
// (each corner's zone also covers half of the two border strips that meet there).
enum CropZone : int {
    czNone = 0,
    czMove = 1,
    czTopLeft = 2,
    czTopRight = 3,
    czBottomLeft = 4,
    czBottomRight = 5,
};

// A rectangle by its four edges, right and bottom exclusive (width = Right - Left), as the
// frame's arithmetic reads them. Edges may cross while a drag is being worked out.
struct EdgeRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    EdgeRect shifted(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    QRect toRect() const { return QRect(Left, Top, width(), height()); }
    static EdgeRect fromRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const EdgeRect &, const EdgeRect &) = default;
};

// The zone of a point in the frame's own coordinates (frame size w x h): a border strip of ten
// pixels selects the nearest corner, the inside moves the frame.
CropZone CropZoneAt(int x, int y, int w, int h);

// What a drag needs besides the pointer: where it grabbed the frame, the aspect to keep
// (width / height), the scroll position when it began, and the picture's size (the overlay).
struct CropDrag {
    CropZone zone = czNone;
    QPoint dragStart;    // pointer inside the frame when the button went down
    double aspect = 1.0; // width / height kept while resizing
    QPoint scrollOffset; // the view's scroll position when the drag began
    QSize picture;       // the picture (overlay) size; it spans 0..width, 0..height when scrolled back
};

// The frame's new edges when the pointer (view coordinates) is at p: the inside moves the
// frame, a corner follows the pointer while the frame keeps at least MinCropSide of width (or
// height) and grows to the aspect; the result is pulled back into the picture, a pinned
// corner recomputing its neighbour edge from the aspect.
EdgeRect DragCropRect(const EdgeRect &frame, QPoint p, const CropDrag &drag);

// Moves and shrinks r (view coordinates) into the picture (size picture, at -scroll in the
// view) and down to the aspect; the frame only shrinks.
EdgeRect FitCropRect(const EdgeRect &r, double aspect, QPoint scroll, QSize picture);

// The frame switching cropping on makes: the largest square side of the available space
// (the smaller of the view's client area and the picture) cut to the aspect and centred in it;
// not yet fitted into the picture.
EdgeRect InitialCropRect(double aspect, QSize available);

// The frame turned about its centre: width and height exchanged; not yet fitted.
EdgeRect FlipCropRect(const EdgeRect &frame);

// The frame in picture coordinates at zoom 1: (edges + scroll) / zoom.
TNERectF CropRectToPicture(const EdgeRect &frame, QPoint scroll, double zoom);

// The frame's look for a zone, in its own coordinates (w x h): the marks drawn inside the two
// one-pixel outlines. For the inside a 3-pixel outline 2 pixels in, for a corner an L 8 pixels
// thick along its two edges.
struct CropBandLook {
    QRect outer;     // one-pixel outline in the text colour
    QRect inner;     // one-pixel outline in the panel colour, just inside
    QRect moveMark;  // the inside's outline (3 pixels wide, its outer edge); empty otherwise
    QPolygon corner; // the corner's L; empty otherwise
};
CropBandLook CropBandGeometry(int w, int h, CropZone zone);
