/*
 * Draws a sort arrow over a header that has already painted itself. The setters only store the
 * column or direction and ask for a repaint; paintEvent then works out the arrow's place from the
 * model's caption and alignment. The arrow pictures are made once and turned into transparent
 * black overlays, so the header's own background shows through.
 */
#include "ui/sortheader.h"

#include "imaging/effects.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

namespace {

constexpr int ArrowSize = 8;
// The same grey as the QColor(127, 127, 127) fills and the limit in shadeOverlay, where it becomes
// fully transparent. Change them together, or a square shows around the arrow.
constexpr TColor ArrowBack = 0x7F7F7F;

QImage makeArrow(quint8 direction)
{
    QImage big(2 * ArrowSize, 2 * ArrowSize, QImage::Format_BGR888);
    big.fill(QColor(127, 127, 127));
    QPolygon polygon;
    if (direction == 0)
        polygon << QPoint(8, 11) << QPoint(13, 6) << QPoint(2, 6) << QPoint(7, 11);
    else
        polygon << QPoint(7, 4) << QPoint(2, 9) << QPoint(13, 9) << QPoint(8, 4);
    {
        // The inner block ends the painter before Reduce2x reads the picture.
        QPainter painter(&big);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawPolygon(polygon);
    }
    QImage small(ArrowSize, ArrowSize, QImage::Format_BGR888);
    small.fill(QColor(127, 127, 127));
    Reduce2x(big, small, ArrowBack);
    return small;
}

// The arrow as black with coverage: a grey f below 127 darkens the header by f / 127, which
// is black drawn with opacity 1 - f / 127 (GlyphBlend's darkening).
QImage shadeOverlay(const QImage &glyph)
{
    QImage overlay(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            const int f = qGray(glyph.pixel(x, y));
            // Black (0) gives alpha 255, grey 64 gives 126, and 127 or lighter gives 0. Black
            // stays 0, 0, 0 at any alpha, so the value already fits the premultiplied format.
            const int alpha = f >= 127 ? 0 : qRound(255.0 * (1.0 - f / 127.0));
            overlay.setPixel(x, y, qRgba(0, 0, 0, alpha));
        }
    return overlay;
}

} // namespace

SortHeaderView::SortHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

const QImage &SortHeaderView::ArrowGlyph(quint8 direction)
{
    static const QImage down = makeArrow(0);
    static const QImage up = makeArrow(1);
    return direction == 0 ? down : up;
}

void SortHeaderView::UpdateSection(int column)
{
    if (column >= 0 && column < count())
        updateSection(column);
}

void SortHeaderView::SetSortColumn(int column)
{
    // The old section is repainted too, otherwise its arrow would stay on screen. UpdateSection
    // ignores -1, the value for no sort column.
    UpdateSection(sortColumn_);
    sortColumn_ = column;
    UpdateSection(sortColumn_);
}

void SortHeaderView::SetSortDirection(quint8 direction)
{
    sortDirection_ = direction;
    UpdateSection(sortColumn_);
}

QRect SortHeaderView::ArrowRect(const QRect &section, Qt::Alignment alignment, int captionWidth, int frameWidth)
{
    const int h = section.height();
    if (h < ArrowSize)
        return QRect();
    const int left = section.left();
    // One past the last pixel, unlike QRect::right().
    const int right = section.left() + section.width();
    // Both sides leave 12 pixels between caption and arrow. With a section 100 wide from 0, a
    // caption of 40 and a frame of 2, left alignment gives 40 + 2 + 12 = 54; right alignment gives
    // 100 - 2 - 40 - 20 = 38, so the arrow ends 12 before the caption at 58.
    int x;
    if (alignment & Qt::AlignRight)
        x = right - frameWidth - captionWidth - 20;
    else if (alignment & Qt::AlignHCenter)
        return QRect();
    else
        x = left + captionWidth + frameWidth + 12;
    if (!(left < x && x + ArrowSize < right))
        return QRect();
    return QRect(x, section.top() + (h - ArrowSize) / 2, ArrowSize, ArrowSize);
}

QRect SortHeaderView::SortArrowRect() const
{
    if (!model() || sortColumn_ < 0 || sortColumn_ >= count() || isSectionHidden(sortColumn_))
        return QRect();
    // The position is in viewport coordinates and follows scrolling, which matches the painter in
    // paintEvent.
    const QRect section(sectionViewportPosition(sortColumn_), 0, sectionSize(sortColumn_), viewport()->height());
    const QString caption = model()->headerData(sortColumn_, orientation(), Qt::DisplayRole).toString();
    const QVariant align = model()->headerData(sortColumn_, orientation(), Qt::TextAlignmentRole);
    // An alignment from the model takes precedence over the header's default.
    const Qt::Alignment alignment = align.isValid() ? Qt::Alignment(align.toInt()) : defaultAlignment();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return ArrowRect(section, alignment, fontMetrics().horizontalAdvance(caption), frame);
}

void SortHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    const QRect arrow = SortArrowRect();
    if (arrow.isEmpty())
        return;
    static const QImage overlays[2] = {shadeOverlay(ArrowGlyph(0)), shadeOverlay(ArrowGlyph(1))};
    // Created after the base class has finished painting, and on the viewport, which is where a
    // header view draws.
    QPainter painter(viewport());
    painter.drawImage(arrow.topLeft(), overlays[sortDirection_ == 0 ? 0 : 1]);
}
