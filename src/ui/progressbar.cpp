/*
 * Keeps position, maximum and width reduced to one number, the filled width in pixels, and paints
 * from it. The setters and resizeEvent go through Recompute, which asks for a repaint only when
 * that number changes. Colour changes repaint directly.
 */
#include "ui/progressbar.h"

#include <QPainter>
#include <cmath>

namespace {

// round(m / 4) with halves to the even neighbour, in integers.
int quarterRounded(int m)
{
    // 46 gives 11 remainder 2, and the odd 11 goes up to 12; 42 gives 10 remainder 2 and stays 10.
    int q = m / 4;
    const int r = m % 4;
    if (r > 2 || (r == 2 && (q & 1)))
        ++q;
    return q;
}

// Taking the nearer end of the range keeps three steps either way within 0 to 255: 211 steps by
// 11, reaching 244 and 178.
int shadeStep(int c) { return quarterRounded(qMin(c, 255 - c)); }

} // namespace

// shades_ is computed from color_, so color_ must stay declared before it.
TNEProgressBar::TNEProgressBar(QWidget *parent)
    : QWidget(parent), color_(46, 211, 49), backColor_(208, 216, 224), shades_(ComputeShades(color_))
{
    // Qt no longer clears the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::array<QColor, 7> TNEProgressBar::ComputeShades(const QColor &color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    const int dr = shadeStep(r), dg = shadeStep(g), db = shadeStep(b);
    std::array<QColor, 7> shades;
    for (int k = -3; k <= 3; ++k)
        shades[k + 3] = QColor(r + k * dr, g + k * dg, b + k * db);
    return shades;
}

int TNEProgressBar::ComputeFilled(int position, int max, int width)
{
    // Needs a max other than zero, which SetMax ensures. Position 50 of 100 over 339 pixels is
    // 169.5 and rounds to 170; a position beyond max fills the width.
    const double exact = double(position) / double(max) * double(width);
    const double rounded = std::nearbyint(exact); // the default mode rounds halves to even
    if (rounded < 1)
        return 0;
    if (rounded >= width)
        return width;
    return int(rounded);
}

void TNEProgressBar::SetPosition(int value)
{
    if (value < 0 || value == position_)
        return;
    position_ = value;
    Recompute();
}

void TNEProgressBar::SetMax(int value)
{
    if (value <= 0 || value == max_)
        return;
    max_ = value;
    Recompute();
}

void TNEProgressBar::SetColor(const QColor &color)
{
    color_ = color;
    shades_ = ComputeShades(color);
    update();
}

void TNEProgressBar::SetBackColor(const QColor &color)
{
    backColor_ = color;
    update();
}

void TNEProgressBar::Recompute()
{
    const int filled = ComputeFilled(position_, max_, width());
    if (filled == filled_)
        return;
    filled_ = filled;
    update();
}

void TNEProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Recompute();
}

void TNEProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width(), h = height();
    if (filled_ > 0) {
        painter.fillRect(filled_ - 1, 0, 1, h, Shade(-3));
        if (filled_ > 1) {
            const int right = filled_ - 1; // the rows stop short of the dark edge
            for (int row = 0; row < 3; ++row)
                painter.fillRect(0, row, right, 1, Shade(3 - row));
            // At a height of 6 or less the light and dark rows leave no middle to fill.
            if (h > 6)
                painter.fillRect(0, 3, right, h - 6, color_);
            for (int row = 0; row < 3; ++row)
                painter.fillRect(0, h - 1 - row, right, 1, Shade(row - 3));
        }
    }
    painter.fillRect(filled_, 0, w - filled_, h, backColor_);
}
