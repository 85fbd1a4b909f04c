/*
 * Paints a test picture and feeds its placement to an overlay. showPicture turns a scroll position
 * into child moves and picture bounds, and leaves the state that OverlayQuery reads back.
 */
#include "fakeview.h"

#include <QPainter>

void PictureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(241, 243, 246));
    painter.drawImage(QPoint(0, 0), picture);
}

FakeView::FakeView(QSize client, QWidget *parent)
    : QWidget(parent), overlay(nullptr), pictureWidget(new PictureWidget(this))
{
    resize(client);
    overlay = new TNEImageOverlay(this);
    overlay->SetHost(this);
}

void FakeView::showPicture(const QImage &picture, TNESizeMode mode, const TNEImageAttr &attr, QPoint scrollTo,
                           double zoomFactor)
{
    const QPoint delta = scrollTo - scroll;
    // As the view's scrolling: every child of the client area moves (QWidget::scroll does the
    // same, but only while the widget is visible).
    for (QObject *child : children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            widget->move(widget->pos() - delta);
    // Scroll, zoom and aspect are stored before ImageShown, so an OverlayQuery made during that
    // call gets the new values.
    scroll = scrollTo;
    zoom = zoomFactor;
    // A null picture has height 0, so 1.0 avoids the division.
    aspect = picture.isNull() ? 1.0 : double(picture.width()) / picture.height();
    pictureWidget->picture = picture;
    const QSize logical = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    const QRect bounds(-scroll, logical);
    // Absolute bounds replace the relative move above: scrolled to (120, 80), the picture sits at
    // (-120, -80).
    pictureWidget->setGeometry(bounds);
    overlay->ImageShown(bounds, picture, mode, delta, attr);
}

QImage FakeView::plainPicture(int w, int h, QColor color) const
{
    const qreal ratio = devicePixelRatioF();
    // At ratio 1.5, 101 units round to 152 pixels, which showPicture turns back into 101.
    QImage picture(qRound(w * ratio), qRound(h * ratio), QImage::Format_BGR888);
    picture.fill(color);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

TNEImageAttr FakeView::attrOf(TNEImageFormat format)
{
    TNEImageAttr attr;
    attr.FileName = format == ifVideo ? "clip.avi" : "photo.jpg";
    attr.Format = format;
    return attr;
}
