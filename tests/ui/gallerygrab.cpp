/*
 * Renders a shown widget with its children over a magenta fill, so that pixels nobody paints stay
 * recognisable.
 */
#include "gallery.h"

#include <QApplication>

QColor GallerySentinel()
{
    return QColor(255, 0, 255);
}

QImage GalleryGrab(QWidget *widget)
{
    widget->show();
    QApplication::processEvents();
    QImage picture(widget->size(), QImage::Format_RGB32);
    picture.fill(GallerySentinel());
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}
