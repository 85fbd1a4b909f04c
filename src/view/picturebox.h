// PictureBox: the child of the image view that shows the prepared picture. The picture is
// kept in device pixels and carries the screen's scale factor as its device pixel ratio, so it
// is painted one picture pixel per screen pixel; the box is as large as the whole picture in
// toolkit units (rounded up), also when only tiles of it are prepared: a tile not prepared yet
// shows the view's background, never pixels of another place or picture.
#pragma once

#include "view/preparedpicture.h"

#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    const PreparedPicture &Picture() const { return picture_; }
    // The whole picture when it is kept whole; null when it is kept in tiles or there is none.
    const QImage &Bitmap() const { return picture_.WholeImage(); }
    // The whole picture's size in device pixels (also when kept in tiles).
    QSize PictureSize() const { return picture_.Size(); }
    // Shares the picture's pixels (no copy) and paints it one pixel per screen pixel at the
    // given scale factor. A whole picture is tagged with that factor when that costs no copy.
    void SetPicture(PreparedPicture picture, qreal ratio);
    void SetBitmap(QImage bitmap, qreal ratio) { SetPicture(PreparedPicture::Whole(std::move(bitmap)), ratio); }
    // A tile of the shown tiled picture is ready: painted where it lies.
    void SetTile(QPoint tile, const QImage &pixels);
    // Drops the tiles that do not meet area (device pixels).
    void KeepOnly(const QRect &area) { picture_.KeepOnly(area); }
    // Empties the box; a stand-in goes too.
    void ClearBitmap();
    bool IsEmpty() const { return picture_.IsNull(); }

    // A frame painted scaled over the whole box while it shows no picture: a quick, rough
    // stand-in for the picture being prepared. It is never the picture: Bitmap() and IsEmpty()
    // do not see it, and setting or clearing the picture drops it.
    void SetStandIn(QImage frame);
    bool HasStandIn() const { return !standIn_.isNull(); }

    // Size in toolkit units of a picture of the given pixel size at a scale factor.
    static QSize LogicalSize(QSize pixels, qreal ratio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintTiles(QPainter &painter, const QRect &area);

    PreparedPicture picture_;
    qreal ratio_ = 1.0;
    QImage standIn_;
};
