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

void PictureBox::SetBitmap(QImage bitmap, qreal ratio)
{
    bitmap_ = std::move(bitmap);
    ratio_ = ratio;
    standIn_ = QImage();
    // A shared picture would be copied whole to change its tag; painting does not need it.
    if (bitmap_.devicePixelRatio() != ratio && bitmap_.isDetached())
        bitmap_.setDevicePixelRatio(ratio);
    update();
}

void PictureBox::ClearBitmap()
{
    bitmap_ = QImage();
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
    if (bitmap_.isNull() && !standIn_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), standIn_);
        StartMark("stand-in painted");
        return;
    }
    if (bitmap_.isNull()) {
        painter.fillRect(event->rect(), back);
        return;
    }
    // Beside and below the picture. At a fractional scale factor the box's last unit may end
    // part way into a screen pixel that the picture does not reach and nothing else paints, so
    // the strips are filled to beyond the box (the paint is clipped to it) and start one screen
    // pixel inside the picture, which then paints over that pixel.
    const QSizeF drawn = QSizeF(bitmap_.size()) / ratio_;
    const qreal pixel = 1.0 / ratio_;
    const qreal far = std::max(width(), height()) + 1.0;
    painter.fillRect(QRectF(drawn.width() - pixel, 0, far, far), back);
    painter.fillRect(QRectF(0, drawn.height() - pixel, far, far), back);
    painter.drawImage(QRectF(QPointF(0, 0), drawn), bitmap_);
    StartMark("picture painted");
}
