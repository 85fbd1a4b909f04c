// What the image view prepares of a picture, and where.
//
// A prepared picture is the loaded picture scaled, turned and clipped for the screen. Up to a
// few times the view's area it is kept whole. Larger (a high zoom, or a narrow strip fitted to
// the view's width) it is kept in tiles of the whole prepared picture, each made by the
// transformer's TransformPart with exactly the bytes the whole picture has there, and only the
// tiles around what the view shows exist: memory follows the screen, never the zoom.
//
// The geometry the view and its prefetch job share lives here as plain functions, so that the
// prefetch prepares exactly the size and the place the view will ask for.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The sizes of a shown picture, in device pixels: pixels is the finished picture, clip and
// rotated what the transformer takes (TransformSize's box and rotated size).
struct ShownSize {
    QSize pixels;
    TNESizeF rotated;
    TNESizeF clip;
};

// The size a picture of source pixels is shown at in a view whose full client area is space
// (device pixels): fitted or zoomed as mode says. A picture fitted to the width that is taller
// than the view brings the vertical scroll bar, scrollBarWidth device pixels wide, and is
// fitted beside it.
ShownSize ShownSizeOf(const TNEImageAttr &attr, QSize source, TNESizeMode mode, double zoom, TNESizeF space,
                      double scrollBarWidth);

// The viewport's size once the scroll bars a picture of content units needs are shown, in a
// view whose client area without bars is full (toolkit units); a bar is shown only where the
// picture does not fit, the other bar's space counted when it is shown.
QSize ClientSizeFor(QSize content, QSize full, int verticalBarWidth, int horizontalBarHeight);

// Where a picture of content units lies in a client area of client units: centred along an
// axis where it is smaller than the client, at the start (before scrolling) where it is not;
// on a whole screen pixel at the scale factor ratio. Painting, scrolling and every hit test
// place the picture here.
QPoint PictureOrigin(QSize content, QSize client, qreal ratio);

// Kept in tiles rather than whole: a prepared picture more than four times the view's area
// (both in device pixels), and more than a few megapixels.
bool PreparesInTiles(QSize prepared, QSize view);

// The part of a picture of pixels (device pixels) that a client area of client units shows
// scrolled to scroll (toolkit units) at the screen's scale factor ratio.
QRect VisibleArea(QSize pixels, qreal ratio, QPoint scroll, QSize client);

// The part of a picture of pixels that a new picture shows when it opens, its centre in the
// middle of the client area it leaves in a view of full units with bars of the given extents;
// atTop: at its top instead (a picture fitted to the width opens there).
QRect OpeningArea(QSize pixels, qreal ratio, QSize full, int verticalBarWidth, int horizontalBarHeight,
                  bool atTop = false);

class PreparedPicture {
public:
    static constexpr int TileSize = 256;
    // Prepared beyond what is seen on every side, so that scrolling finds its pixels ready.
    static constexpr int Margin = 256;

    PreparedPicture() = default;
    // A whole picture (shares the pixels).
    static PreparedPicture Whole(QImage picture);
    // A picture of the given size kept in tiles, none of them prepared yet. Every tile is
    // prepared with these sizes, so that tiles prepared at different times fit together.
    static PreparedPicture Tiled(const ShownSize &size);

    QSize Size() const { return size_; }
    // The sizes a tiled picture is prepared with.
    const ShownSize &Shown() const { return shown_; }
    bool IsNull() const { return size_.isEmpty(); }
    bool IsTiled() const { return tiled_; }

    // The whole picture (null when tiled); the transform job writes into it.
    const QImage &WholeImage() const { return whole_; }
    QImage &WholeImage() { return whole_; }
    // A whole picture takes its size from its image once prepared.
    void SetWhole(QImage picture);

    // The rectangle of tile (column, row) in the picture, cut to it.
    QRect TileRect(QPoint tile) const;
    // The tiles that meet area, in rows from the top.
    std::vector<QPoint> TilesIn(const QRect &area) const;
    // Those of them not prepared yet, the nearest to focus first.
    std::vector<QPoint> MissingIn(const QRect &area, QPoint focus) const;
    bool HasTile(QPoint tile) const;
    QImage Tile(QPoint tile) const;
    void SetTile(QPoint tile, QImage pixels);
    // Drops every tile that does not meet area.
    void KeepOnly(const QRect &area);
    int TileCount() const { return int(tiles_.size()); }
    // The bytes of pixels held.
    qint64 Bytes() const;
    // The picture's pixels inside area (tiles missing there left in the given colour), in
    // one image: what a user copying or a control sitting on the picture sees.
    QImage Compose(const QRect &area, QColor missing) const;

private:
    static uint64_t keyOf(QPoint tile) { return uint64_t(uint32_t(tile.y())) << 32 | uint32_t(tile.x()); }

    QSize size_;
    ShownSize shown_;
    bool tiled_ = false;
    QImage whole_;
    std::unordered_map<uint64_t, QImage> tiles_;
};
