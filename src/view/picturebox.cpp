#include "view/picturebox.h"

#include "ui/colors.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetBitmap(QImage bitmap, qreal ratio)
{
    bitmap_ = std::move(bitmap);
    ratio_ = ratio;
    // A shared picture would be copied whole to change its tag; painting does not need it.
    if (bitmap_.devicePixelRatio() != ratio && bitmap_.isDetached())
        bitmap_.setDevicePixelRatio(ratio);
    update();
}

void PictureBox::ClearBitmap()
{
    bitmap_ = QImage();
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
    if (bitmap_.isNull()) {
        painter.fillRect(event->rect(), back);
        return;
    }
    const QRectF drawn(QPointF(0, 0), QSizeF(bitmap_.size()) / ratio_);
    painter.drawImage(drawn, bitmap_);
    // The strip a rounded-up size leaves beyond the picture.
    const QRegion rest = QRegion(event->rect()).subtracted(QRegion(drawn.toAlignedRect()));
    for (const QRect &r : rest)
        painter.fillRect(r, back);
}
