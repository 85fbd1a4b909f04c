// A stand-in for the image view in the overlay and bar tests: a client area holding a picture
// widget at minus the scroll position and the overlay, answering the overlay's query and
// counting clicks. Showing a picture does what the view's display does for the overlay:
// scroll (moving every child), place the picture, then call ImageShown.
#pragma once

#include "view/imageoverlay.h"

#include <QImage>
#include <QWidget>

// Paints a picture (a QImage with its device pixel ratio) at its logical size.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget *parent) : QWidget(parent) {}
    QImage picture;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class FakeView : public QWidget, public OverlayHost {
public:
    explicit FakeView(QSize client = QSize(800, 600), QWidget *parent = nullptr);

    OverlayQueryResult OverlayQuery() const override { return {aspect, scroll, zoom / devicePixelRatioF()}; }
    void OverlayClick() override { ++clicks; }

    // Shows the picture (logical size = pixel size / its device pixel ratio) at the given
    // scroll position and zoom factor.
    void showPicture(const QImage &picture, TNESizeMode mode, const TNEImageAttr &attr, QPoint scrollTo,
                     double zoomFactor = 1.0);
    // A picture of w x h logical units in one colour, at the screen's resolution.
    QImage plainPicture(int w, int h, QColor color = QColor(90, 120, 150)) const;
    // A record of a file of the given format.
    static TNEImageAttr attrOf(TNEImageFormat format);

    TNEImageOverlay *overlay;
    PictureWidget *pictureWidget;
    double aspect = 1.0;
    QPoint scroll;
    double zoom = 1.0;
    int clicks = 0;
};
