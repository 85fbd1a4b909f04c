// PictureBox: the child of the image view that shows the prepared picture. The picture is
// kept in device pixels and carries the screen's scale factor as its device pixel ratio, so it
// is painted one picture pixel per screen pixel; the box is as large as the picture in toolkit
// units (rounded up).
#pragma once

#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    const QImage &Bitmap() const { return bitmap_; }
    // Shares the picture's pixels (no copy) and paints it one pixel per screen pixel at the
    // given scale factor. The picture is tagged with that factor when that costs no copy.
    void SetBitmap(QImage bitmap, qreal ratio);
    // Empties the box; a stand-in goes too.
    void ClearBitmap();
    bool IsEmpty() const { return bitmap_.isNull(); }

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
    QImage bitmap_;
    qreal ratio_ = 1.0;
    QImage standIn_;
};
