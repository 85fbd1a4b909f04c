#include "view/preparedpicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ShownSize ShownSizeOf(const TNEImageAttr &attr, QSize source, TNESizeMode mode, double zoom, TNESizeF space,
                      double scrollBarWidth)
{
    const TNESizeF pixels = SizeF(source.width(), source.height());
    ShownSize size;
    size.clip = space;
    TransformSize(attr, mode, pixels, size.clip, size.rotated, zoom);
    if (mode == smFitWidth && space.Height < size.clip.Height) {
        size.clip = SizeF(space.Width - scrollBarWidth, space.Height);
        TransformSize(attr, mode, pixels, size.clip, size.rotated, zoom);
    }
    size.pixels = RoundSize(size.clip);
    return size;
}

QSize ClientSizeFor(QSize content, QSize full, int verticalBarWidth, int horizontalBarHeight)
{
    bool needH = content.width() > full.width();
    bool needV = content.height() > full.height();
    if (needH && !needV)
        needV = content.height() > full.height() - horizontalBarHeight;
    if (needV && !needH)
        needH = content.width() > full.width() - verticalBarWidth;
    return QSize(full.width() - (needV ? verticalBarWidth : 0), full.height() - (needH ? horizontalBarHeight : 0));
}

QPoint PictureOrigin(QSize content, QSize client, qreal ratio)
{
    // The nearest position at or before the middle that starts on a whole screen pixel (at a
    // fractional scale factor a unit may end part way into one).
    const auto axis = [ratio](int free) {
        for (int at = std::max(0, free / 2); at > 0; --at)
            if (std::fabs(at * ratio - std::round(at * ratio)) < 1e-6)
                return at;
        return 0;
    };
    return QPoint(axis(client.width() - content.width()), axis(client.height() - content.height()));
}

bool PreparesInTiles(QSize prepared, QSize view)
{
    constexpr qint64 Floor = 4 * 1024 * 1024;
    const qint64 area = qint64(prepared.width()) * prepared.height();
    const qint64 viewArea = qint64(std::max(1, view.width())) * std::max(1, view.height());
    return area > std::max(4 * viewArea, Floor);
}

QRect VisibleArea(QSize pixels, qreal ratio, QPoint scroll, QSize client)
{
    const QRectF area(QPointF(scroll) * ratio, QSizeF(client) * ratio);
    return area.toAlignedRect() & QRect(QPoint(0, 0), pixels);
}

QRect OpeningArea(QSize pixels, qreal ratio, QSize full, int verticalBarWidth, int horizontalBarHeight,
                  bool atTop)
{
    if (pixels.isEmpty())
        return QRect();
    const QSize logical(int(std::ceil(pixels.width() / ratio - 1e-9)), int(std::ceil(pixels.height() / ratio - 1e-9)));
    const QSize client = ClientSizeFor(logical, full, verticalBarWidth, horizontalBarHeight);
    // The centre in the middle, as the view scrolls to it, within the scroll range.
    const auto axis = [ratio](int shown, int logicalSize, int clientSize) {
        const double position = std::max(shown / (2.0 * ratio) - clientSize / 2.0, 0.0);
        return std::clamp(RoundHalfEven(position), 0, std::max(0, logicalSize - clientSize));
    };
    const QPoint scroll(axis(pixels.width(), logical.width(), client.width()),
                        atTop ? 0 : axis(pixels.height(), logical.height(), client.height()));
    return VisibleArea(pixels, ratio, scroll, client);
}

PreparedPicture PreparedPicture::Whole(QImage picture)
{
    PreparedPicture prepared;
    prepared.SetWhole(std::move(picture));
    return prepared;
}

PreparedPicture PreparedPicture::Tiled(const ShownSize &size)
{
    PreparedPicture prepared;
    prepared.size_ = size.pixels;
    prepared.shown_ = size;
    prepared.tiled_ = true;
    return prepared;
}

void PreparedPicture::SetWhole(QImage picture)
{
    tiled_ = false;
    tiles_.clear();
    whole_ = std::move(picture);
    size_ = whole_.size();
}

QRect PreparedPicture::TileRect(QPoint tile) const
{
    return QRect(tile.x() * TileSize, tile.y() * TileSize, TileSize, TileSize) & QRect(QPoint(0, 0), size_);
}

std::vector<QPoint> PreparedPicture::TilesIn(const QRect &area) const
{
    std::vector<QPoint> tiles;
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty())
        return tiles;
    for (int row = inside.top() / TileSize; row <= inside.bottom() / TileSize; ++row)
        for (int column = inside.left() / TileSize; column <= inside.right() / TileSize; ++column)
            tiles.emplace_back(column, row);
    return tiles;
}

std::vector<QPoint> PreparedPicture::MissingIn(const QRect &area, QPoint focus) const
{
    std::vector<QPoint> missing;
    for (const QPoint tile : TilesIn(area))
        if (!HasTile(tile))
            missing.push_back(tile);
    const auto distance = [this, focus](QPoint tile) {
        const QPoint d = TileRect(tile).center() - focus;
        return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
    };
    std::stable_sort(missing.begin(), missing.end(),
                     [&](QPoint a, QPoint b) { return distance(a) < distance(b); });
    return missing;
}

bool PreparedPicture::HasTile(QPoint tile) const
{
    return tiles_.count(keyOf(tile)) != 0;
}

QImage PreparedPicture::Tile(QPoint tile) const
{
    const auto it = tiles_.find(keyOf(tile));
    return it == tiles_.end() ? QImage() : it->second;
}

void PreparedPicture::SetTile(QPoint tile, QImage pixels)
{
    if (!tiled_ || pixels.size() != TileRect(tile).size())
        return;
    tiles_[keyOf(tile)] = std::move(pixels);
}

void PreparedPicture::KeepOnly(const QRect &area)
{
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        const QPoint tile(int(uint32_t(it->first)), int(uint32_t(it->first >> 32)));
        if (TileRect(tile).intersects(area))
            ++it;
        else
            it = tiles_.erase(it);
    }
}

qint64 PreparedPicture::Bytes() const
{
    qint64 bytes = whole_.sizeInBytes();
    for (const auto &[key, tile] : tiles_)
        bytes += tile.sizeInBytes();
    return bytes;
}

QImage PreparedPicture::Compose(const QRect &area, QColor missing) const
{
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty())
        return QImage();
    if (!tiled_)
        return whole_.copy(inside);
    QImage composed(inside.size(), QImage::Format_BGR888);
    composed.fill(missing);
    QPainter painter(&composed);
    for (const QPoint tile : TilesIn(inside)) {
        const QImage pixels = Tile(tile);
        if (pixels.isNull())
            continue;
        // Pixel for pixel, whatever scale factor the tile is tagged with (retagging a shared
        // picture would copy it).
        const QRect target = TileRect(tile).translated(-inside.topLeft());
        painter.drawImage(QRectF(target), pixels, QRectF(pixels.rect()));
    }
    return composed;
}
