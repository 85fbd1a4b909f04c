#include "view/picturebox.h"

#include "base/startmarks.h"
#include "ui/colors.h"

#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetPicture(PreparedPicture picture, qreal ratio)
{
    picture_ = std::move(picture);
    ratio_ = ratio;
    standIn_ = QImage();
    // A shared picture would be copied whole to change its tag; painting does not need it.
    QImage &whole = picture_.WholeImage();
    if (!whole.isNull() && whole.devicePixelRatio() != ratio && whole.isDetached())
        whole.setDevicePixelRatio(ratio);
    update();
}

void PictureBox::SetTile(QPoint tile, const QImage &pixels)
{
    if (!picture_.IsTiled())
        return;
    picture_.SetTile(tile, pixels);
    const QRectF area = QRectF(picture_.TileRect(tile));
    update(QRectF(area.topLeft() / ratio_, area.size() / ratio_).toAlignedRect());
}

void PictureBox::ClearBitmap()
{
    picture_ = PreparedPicture();
    standIn_ = QImage();
    update();
}

void PictureBox::SetStandIn(QImage frame)
{
    standIn_ = std::move(frame);
    update();
}

QSize PictureBox::LogicalSize(QSize pixels, qreal ratio)
{
    if (pixels.isEmpty())
        return QSize(0, 0);
    return QSize(int(std::ceil(pixels.width() / ratio - 1e-9)), int(std::ceil(pixels.height() / ratio - 1e-9)));
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor back = uicolors::ViewBack;
    if (picture_.IsNull() && !standIn_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), standIn_);
        StartMark("stand-in painted");
        return;
    }
    if (picture_.IsNull()) {
        painter.fillRect(event->rect(), back);
        return;
    }
    // Beside and below the picture. At a fractional scale factor the box's last unit may end
    // part way into a screen pixel that the picture does not reach and nothing else paints, so
    // the strips are filled to beyond the box (the paint is clipped to it) and start one screen
    // pixel inside the picture, which then paints over that pixel.
    const QSizeF drawn = QSizeF(picture_.Size()) / ratio_;
    const qreal pixel = 1.0 / ratio_;
    const qreal far = std::max(width(), height()) + 1.0;
    painter.fillRect(QRectF(drawn.width() - pixel, 0, far, far), back);
    painter.fillRect(QRectF(0, drawn.height() - pixel, far, far), back);
    if (picture_.IsTiled())
        paintTiles(painter, event->rect());
    else
        painter.drawImage(QRectF(QPointF(0, 0), drawn), picture_.WholeImage());
    StartMark("picture painted");
}

// The tiles under area (toolkit units): each prepared one pixel for pixel where it lies, the
// view's background where a tile is not ready.
void PictureBox::paintTiles(QPainter &painter, const QRect &area)
{
    const QRectF scaled(QPointF(area.topLeft()) * ratio_, QSizeF(area.size()) * ratio_);
    const QRect pixels = scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
    for (const QPoint tile : picture_.TilesIn(pixels)) {
        const QRectF place(QPointF(picture_.TileRect(tile).topLeft()) / ratio_,
                           QSizeF(picture_.TileRect(tile).size()) / ratio_);
        const QImage pixelsOfTile = picture_.Tile(tile);
        if (pixelsOfTile.isNull())
            painter.fillRect(place, uicolors::ViewBack);
        else
            painter.drawImage(place, pixelsOfTile);
    }
}
