/*
 * Paints plain panels, a thin outline around an inner control, a captioned line and a grid of
 * texts. A panel's repaint runs from paintEvent through paintBuffered, which makes an off-screen
 * picture, to the paint() of its class, which fills the background before drawing on it. The
 * outline panel keeps its inner control fitted to the space between its lines. The grid is filled
 * by BeginGrid, AddRow for each row and EndGrid, in that order; until EndGrid has measured the
 * texts, only its background is painted.
 */
#include "ui/panels.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

TNEBasePanel::TNEBasePanel(QWidget *parent) : QWidget(parent), color_(uicolors::Panel)
{
    // Qt does not erase the area before an opaque widget's paint event, so whatever paint() leaves
    // out would show old contents.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

// Climbs from panel to panel as long as each follows its parent, and stops at the first with a
// colour of its own. A parent of another kind gives its window colour; without a parent the
// panel's own colour counts.
QColor TNEBasePanel::color() const
{
    if (!parentColor_ || !parentWidget())
        return color_;
    if (auto *panel = qobject_cast<const TNEBasePanel *>(parentWidget()))
        return panel->color();
    return parentWidget()->palette().color(QPalette::Window);
}

// Setting a colour also ends following the parent, as otherwise color() would go on ignoring it.
void TNEBasePanel::setColor(const QColor &color)
{
    color_ = color;
    parentColor_ = false;
    update();
}

// The panel's own colour is kept meanwhile and returns when this is switched off.
void TNEBasePanel::setParentColor(bool value)
{
    parentColor_ = value;
    update();
}

// Draws straight on the caller's painter, without the buffer, at that painter's current origin.
void TNEBasePanel::paintTo(QPainter &painter)
{
    paint(painter);
}

void TNEBasePanel::paint(QPainter &painter)
{
    paintBackground(painter);
}

void TNEBasePanel::paintBackground(QPainter &painter)
{
    painter.fillRect(rect(), color());
}

void TNEBasePanel::paintEvent(QPaintEvent *event)
{
    // Double-buffered: the control is drawn into a picture first, so that glyph shading can
    // read back what lies under the glyph. Only what is to be repainted is buffered: a panel
    // around an opaque control (the picture's frame) repaints its border lines, not a picture
    // of its whole size.
    const QRegion region = event->region() & rect();
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return;
    // Summed in 64 bits, as is the bounding area below, so large regions cannot overflow.
    qint64 area = 0;
    for (const QRect &part : region)
        area += qint64(part.width()) * part.height();
    QPainter painter(this);
    // Separate buffers are used when the parts cover less than half of their bounds. The outline
    // of a 200 x 100 panel has 596 of 20000 units, so its four lines are painted one by one, each
    // with a full call of paint().
    if (area * 2 < qint64(bounds.width()) * bounds.height()) {
        for (const QRect &part : region)
            paintBuffered(painter, part);
    } else {
        paintBuffered(painter, bounds);
    }
}

// Draws part of the control (toolkit units) through a picture of the screen's resolution
// (device pixels), so that text and lines stay sharp on a scaled screen. The picture starts on
// a whole device pixel, so that its pixels lie on the screen's.
void TNEBasePanel::paintBuffered(QPainter &painter, const QRect &part)
{
    const qreal ratio = devicePixelRatioF();
    // Rounds outwards to whole device pixels. At ratio 1.5 a part at x 1 with width 1 spans pixels
    // 1.5 to 3, so the picture covers 1 to 3 and its origin goes back to 1 / 1.5 in toolkit units.
    const QRect pixels = QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
    // A new QImage holds undefined pixels, one more reason why paint() has to fill the background
    // first.
    QImage buffer(pixels.size(), QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    const QPointF origin = QPointF(pixels.topLeft()) / ratio;
    {
        // The block ends this painter before the picture is drawn on the screen.
        QPainter bufferPainter(&buffer);
        // Shifts the drawing so that paint() can use the control's own coordinates whichever part
        // is wanted.
        bufferPainter.translate(-origin);
        // A painter on an image does not take over the widget's font by itself.
        bufferPainter.setFont(font());
        paint(bufferPainter);
    }
    painter.drawImage(origin, buffer);
}

// --- TNEOutlinePanel ---

TNEOutlinePanel::TNEOutlinePanel(QWidget *parent) : TNEBasePanel(parent), lineColor_(uicolors::Line) {}

void TNEOutlinePanel::setInnerControl(QWidget *control)
{
    if (inner_ == control)
        return;
    inner_ = control;
    if (control) {
        // The panel becomes the parent and so deletes the control with itself. setParent also
        // hides a widget, which is why it may have to be shown again below.
        control->setParent(this);
        layoutInner();
        if (isVisible() || !testAttribute(Qt::WA_WState_Hidden))
            control->show();
    }
}

void TNEOutlinePanel::setLineColor(const QColor &color)
{
    lineColor_ = color;
    if (parentWidget())
        update();
}

int TNEOutlinePanel::horzLines() const
{
    return ((sides_ & osLeft) ? 1 : 0) + ((sides_ & osRight) ? 1 : 0);
}

int TNEOutlinePanel::vertLines() const
{
    return ((sides_ & osTop) ? 1 : 0) + ((sides_ & osBottom) ? 1 : 0);
}

int TNEOutlinePanel::innerWidth() const
{
    return width() - horzLines();
}

int TNEOutlinePanel::innerHeight() const
{
    return height() - vertLines();
}

// The width given is the room for the inner control: with left and right lines, 100 makes the
// panel 102 wide. The resize then lays out the inner control through resizeEvent.
void TNEOutlinePanel::setInnerWidth(int w)
{
    if (w != innerWidth())
        resize(w + horzLines(), height());
}

void TNEOutlinePanel::setInnerHeight(int h)
{
    if (h != innerHeight())
        resize(width(), h + vertLines());
}

QRect TNEOutlinePanel::innerRect() const
{
    const int left = (sides_ & osLeft) ? 1 : 0;
    const int top = (sides_ & osTop) ? 1 : 0;
    // A panel narrower than its lines has a negative inner size, which is raised to 0 here.
    return QRect(left, top, std::max(0, innerWidth()), std::max(0, innerHeight()));
}

void TNEOutlinePanel::layoutInner()
{
    // A control that has since been given another parent is left where it is.
    if (inner_ && inner_->parentWidget() == this)
        inner_->setGeometry(innerRect());
}

void TNEOutlinePanel::resizeEvent(QResizeEvent *event)
{
    TNEBasePanel::resizeEvent(event);
    layoutInner();
}

void TNEOutlinePanel::paint(QPainter &painter)
{
    paintBackground(painter);
    // The last row and column are at size minus 1; lines drawn at the full size would fall outside
    // the panel.
    const int r = width() - 1, b = height() - 1;
    painter.setPen(lineColor_);
    if (sides_ & osLeft)
        painter.drawLine(0, 0, 0, b);
    if (sides_ & osTop)
        painter.drawLine(0, 0, r, 0);
    if (sides_ & osRight)
        painter.drawLine(r, 0, r, b);
    if (sides_ & osBottom)
        painter.drawLine(0, b, r, b);
}

// --- TNEHorzRuler ---

TNEHorzRuler::TNEHorzRuler(QWidget *parent) : QWidget(parent)
{
    resize(width(), 21);
}

void TNEHorzRuler::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    update();
}

QSize TNEHorzRuler::sizeHint() const
{
    // The 40 units beyond the text hold the gap of 8 and 32 units of line.
    return QSize(fontMetrics().horizontalAdvance(text_) + 40, 21);
}

void TNEHorzRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int lineStart = 0;
    if (!text_.isEmpty()) {
        painter.setPen(uicolors::Text);
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         text_);
        lineStart = fontMetrics().horizontalAdvance(text_) + 8;
    }
    // At the height of 21 this is row 10, the exact middle.
    const int y = (height() - 1) / 2;
    painter.setPen(uicolors::Line);
    // A text that fills the ruler leaves no room, and no line is drawn.
    if (lineStart < width())
        painter.drawLine(lineStart, y, width() - 1, y);
}

// --- TNEOpaqueEdit ---

TNEOpaqueEdit::TNEOpaqueEdit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
}

// --- TNEGridPanel ---

TNEGridPanel::TNEGridPanel(QWidget *parent) : TNEBasePanel(parent), textColor_(uicolors::Text) {}

void TNEGridPanel::setTextColor(const QColor &color)
{
    textColor_ = color;
    update();
}

void TNEGridPanel::BeginGrid(int columnCount, const QVector<Qt::Alignment> &alignments)
{
    // Set even when there are no columns, so EndGrid has to follow in that case too.
    updating_ = true;
    alignments_.clear();
    cells_.clear();
    columnWidths_.clear();
    rowHeight_ = 0;
    if (columnCount <= 0)
        return;
    cells_.resize(columnCount);
    columnWidths_.fill(0, columnCount);
    // Columns without a given alignment are aligned left.
    for (int i = 0; i < columnCount; ++i)
        alignments_.append(i < alignments.size() ? alignments[i] : Qt::AlignLeft);
}

void TNEGridPanel::AddRow(const QStringList &values)
{
    if (!updating_)
        return;
    // Each column gets one text per row: missing values become empty texts and surplus ones are
    // dropped. The columns thus stay equally long.
    for (int i = 0; i < cells_.size(); ++i)
        cells_[i].append(values.value(i));
}

void TNEGridPanel::EndGrid()
{
    if (!updating_)
        return;
    // Texts are measured with the font of this moment; after a font change the grid has to be
    // built again to fit.
    const QFontMetrics metrics(font());
    rowHeight_ = 0;
    for (int i = 0; i < cells_.size(); ++i) {
        columnWidths_[i] = 0;
        for (const QString &text : cells_[i]) {
            rowHeight_ = std::max(rowHeight_, metrics.height());
            columnWidths_[i] = std::max(columnWidths_[i], metrics.horizontalAdvance(text));
        }
    }
    updating_ = false;
    update();
    const int columns = columnCount(), rows = rowCount();
    // A margin of 8 on each side and 8 between neighbours: columns of 50, 30 and 20 give 16 + 16 +
    // 100 = 132, and two rows of height 15 give 30 + 8 + 16 = 54.
    int width = 16 + 8 * std::max(0, columns - 1);
    for (int w : columnWidths_)
        width += w;
    const int height = rows * rowHeight_ + 8 * std::max(0, rows - 1) + 16;
    resize(width, height);
}

void TNEGridPanel::paint(QPainter &painter)
{
    paintBackground(painter);
    if (updating_)
        return;
    painter.setPen(textColor_);
    const QFontMetrics metrics(font());
    int x = 8;
    for (int i = 0; i < cells_.size(); ++i) {
        const int cw = columnWidths_[i];
        for (int j = 0; j < cells_[i].size(); ++j) {
            const QString &text = cells_[i][j];
            const int tw = metrics.horizontalAdvance(text);
            int offset = 0;
            // Tested as bits, so an alignment combined with a vertical flag works too. In a column
            // of 50 a text of 30 moves by 20 when aligned right and by 10 when centred.
            if (alignments_[i] & Qt::AlignRight)
                offset = cw - tw;
            else if (alignments_[i] & Qt::AlignHCenter)
                offset = (cw - tw) / 2;
            const int y = j * (rowHeight_ + 8) + 8;
            // drawText takes the baseline, so the ascent is added to the top of the row.
            painter.drawText(x + offset, y + metrics.ascent(), text);
        }
        x += cw + 8;
    }
}
