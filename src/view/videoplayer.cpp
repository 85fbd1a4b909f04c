#include "view/videoplayer.h"

#include "imaging/effects.h"
#include "ui/colors.h"
#include "ui/shortcut.h"
#include "view/imageoverlay.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <map>

namespace {

const QColor FrameColor(113, 124, 136);
const QColor PanelColor(160, 176, 192);

QSize devicePixels(qreal ratio)
{
    return QSize(qRound(PlayControlWidth * ratio), qRound(PlayControlHeight * ratio));
}

// The ring and the play triangle, black on white, in a square of twice the icon's size.
QImage iconAtTwiceTheSize(qreal ratio)
{
    const int side = qRound(2 * PlayControlHeight * ratio);
    QImage work(side, side, QImage::Format_BGR888);
    work.fill(Qt::white);
    const double centre = (side - 1) / 2.0; // pixel centres lie on whole numbers
    DrawRing(work, 0, centre, centre, 36 * ratio, 6 * ratio); // radius 124 / 2 - 16 - 6 - 4
    const double c = side / 2.0; // the same centre on the painter's pixel edges
    const auto at = [&](double dx, double dy) { return QPointF(c + dx * ratio, c + dy * ratio); };
    QPainter painter(&work);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, ratio));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF{at(13, -1), at(-12, -14), at(-12, 13), at(13, 0)});
    return work;
}

// The word "Play" at the right of the mask, antialiased in grey levels only.
void drawPlayText(QImage &mask)
{
    QImage canvas = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied); // no subpixel text
    QFont font = QApplication::font();
    font.setPointSize(14);
    font.setBold(false);
    font.setItalic(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(font, &canvas);
        const QString text = QStringLiteral("Play");
        const int left = PlayControlWidth - metrics.horizontalAdvance(text) - 8;
        const int top = (PlayControlHeight - metrics.height()) / 2;
        painter.drawText(left, top + metrics.ascent(), text);
    }
    mask = canvas.convertToFormat(QImage::Format_BGR888);
}

QImage makePlayMask(qreal ratio)
{
    QImage mask(devicePixels(ratio), QImage::Format_BGR888);
    mask.fill(Qt::white);
    Reduce2x(iconAtTwiceTheSize(ratio), mask, RGBToColor(255, 255, 255)); // the icon lands in the left square
    mask.setDevicePixelRatio(ratio);
    drawPlayText(mask);
    mask.setDevicePixelRatio(ratio);
    return mask;
}

// The panel: a one-unit frame around the panel colour.
QImage panelImage(qreal ratio)
{
    QImage image(devicePixels(ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, PlayControlWidth, PlayControlHeight), FrameColor);
        painter.fillRect(QRectF(1, 1, PlayControlWidth - 2, PlayControlHeight - 2), PanelColor);
    }
    return image.convertToFormat(QImage::Format_BGR888);
}

} // namespace

const QImage &PlayMask(qreal ratio)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    static std::map<qreal, QImage> masks;
    auto it = masks.find(ratio);
    if (it == masks.end())
        it = masks.emplace(ratio, makePlayMask(ratio)).first;
    return it->second;
}

QString PlayControlHint()
{
    return QStringLiteral("%1 video clip").arg(QStringLiteral("Play")) + " (" + ShortCutToText(MakeShortCut(vkF9)) +
           ")";
}

TNEVideoPlayer::TNEVideoPlayer(TNEImageOverlay *overlay, QWidget *parent) : QWidget(parent), overlay_(overlay)
{
    setToolTip(PlayControlHint());
    setGeometry(8, 8, PlayControlWidth, PlayControlHeight);
}

QImage TNEVideoPlayer::background(qreal ratio) const
{
    const QSize size = devicePixels(ratio);
    if (picture_.isNull()) {
        QImage black(size, QImage::Format_BGR888);
        black.fill(Qt::black); // what a new bitmap holds
        return black;
    }
    // The picture's own pixels under the control, which sits 8 units in from its top left.
    const qreal pr = picture_.devicePixelRatio();
    QImage part = picture_.copy(QRect(qRound(8 * pr), qRound(8 * pr), qRound(PlayControlWidth * pr),
                                      qRound(PlayControlHeight * pr)));
    if (part.size() != size)
        part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part.convertToFormat(QImage::Format_BGR888);
}

void TNEVideoPlayer::BuildImages()
{
    build();
    update();
}

void TNEVideoPlayer::build()
{
    const qreal ratio = devicePixelRatioF();
    const QImage back = background(ratio);
    const QImage &mask = PlayMask(ratio);
    // Hovered: a stronger panel (40 % panel over the picture) with the icon in solid black.
    hoverImage_ = panelImage(ratio);
    BlendBitmap(back, hoverImage_, 0.4);
    TintMask(mask, hoverImage_, true);
    // Normal: panel and icon together at 30 % over the picture.
    normalImage_ = panelImage(ratio);
    TintMask(mask, normalImage_, true);
    BlendBitmap(back, normalImage_, 0.3);
    hoverImage_.setDevicePixelRatio(ratio);
    normalImage_.setDevicePixelRatio(ratio);
}

void TNEVideoPlayer::SetHover(bool value)
{
    if (hover_ == value)
        return;
    hover_ = value;
    update();
}

void TNEVideoPlayer::paintEvent(QPaintEvent *)
{
    if (normalImage_.isNull() || normalImage_.devicePixelRatio() != devicePixelRatioF())
        build(); // first paint, or the control moved to a screen of another scale
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), hover_ ? hoverImage_ : normalImage_);
}

void TNEVideoPlayer::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    SetHover(true);
}

void TNEVideoPlayer::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    SetHover(false);
}

void TNEVideoPlayer::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the press is the control's, not the view's
    if (event->button() == Qt::LeftButton && overlay_ && overlay_->OnPlay)
        overlay_->OnPlay(this);
}
