// TNEVideoPlayer: the play control over the first frame of a video clip: a half-transparent
// panel with a ring, a play triangle and the word "Play". It draws one of two prepared images
// (hovered and normal), both built from the shared grey mask PlayMask and the picture's own
// pixels beneath the control; a press of the left button raises the overlay's OnPlay.
// The images are made at the screen's resolution.
#pragma once

#include "files/formats.h"

#include <QImage>
#include <QWidget>

class TNEImageOverlay;

// The control's size in toolkit units.
inline constexpr int PlayControlWidth = 101;
inline constexpr int PlayControlHeight = 62;

// The grey mask of the control at the given scale factor (ratio): white, with the ring and the
// triangle (drawn at twice the size and reduced) in its left square and the word "Play" at the
// right, all black. Made once per scale factor and kept until the program ends; the result
// carries the scale factor as its device pixel ratio. GUI thread only.
const QImage &PlayMask(qreal ratio = 1.0);

// The text of the control's hint: "Play video clip (F9)".
QString PlayControlHint();

class TNEVideoPlayer : public QWidget {
    Q_OBJECT
public:
    TNEVideoPlayer(TNEImageOverlay *overlay, QWidget *parent);

    const TNEImageAttr &Attr() const { return attr_; }
    void SetAttr(const TNEImageAttr &attr) { attr_ = attr; }
    // The view's shown picture (shared, not copied); its device pixel ratio tells which of
    // its pixels lie under the control.
    void SetPictureBitmap(const QImage &picture) { picture_ = picture; }
    // Builds both images over the picture's pixels beneath the control.
    void BuildImages();

    bool Hover() const { return hover_; }
    const QImage &HoverImage() const { return hoverImage_; }
    const QImage &NormalImage() const { return normalImage_; }
    QSize sizeHint() const override { return QSize(PlayControlWidth, PlayControlHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void SetHover(bool value);
    void build();
    QImage background(qreal ratio) const;

    TNEImageOverlay *overlay_;
    QImage hoverImage_;
    bool hover_ = false;
    QImage normalImage_;
    TNEImageAttr attr_;
    QImage picture_;
};
