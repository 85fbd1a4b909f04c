/*
 * Draws the plot in two layers. PlotBackground paints the fill, scale texts, frame, grid and plain
 * sinc curve, and KernelPlot adds the windowed kernel and radius marker to a copy, so one
 * background can serve many settings. Both curves go through CurvePoints, which samples a function
 * per device column, and drawCurve, which joins the points. Coordinates are device pixels; the
 * scale travels from the background to KernelPlot as the picture's device pixel ratio.
 */
#include "dialogs/kernelplot.h"

#include "imaging/effects.h"
#include "imaging/pixel.h"

#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace kernelplot {

namespace {

TColor colorOf(const QColor &c) { return RGBToColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// Joins the points with smooth lines, starting from the plot's top left corner (the value 1
// at x = 0, where every curve of the plot begins). Above scale 1 the line is drawn once for
// every device pixel of a unit's width and height, so it keeps its weight on a scaled screen.
void drawCurve(QImage &plot, const std::vector<QPoint> &points, double scale, const QColor &color)
{
    const TColor c = colorOf(color);
    const int width = LineWidth(scale);
    for (int dy = 0; dy < width; ++dy)
        for (int dx = 0; dx < width; ++dx) {
            QPoint previous(Scaled(Left, scale) + dx, Scaled(Top, scale) + dy);
            for (const QPoint &p : points) {
                const QPoint next = p + QPoint(dx, dy);
                DrawSmoothLine(plot, previous.x(), previous.y(), next.x(), next.y(), c);
                previous = next;
            }
        }
}

void drawHorizontal(QPainter &painter, int y, double scale)
{
    const int left = Scaled(Left, scale), right = Scaled(Right, scale), width = LineWidth(scale);
    painter.fillRect(left, Scaled(y, scale), right - left + width, width, Grid);
}

// Here x is already a device column, while drawHorizontal takes y in toolkit units and scales it
// itself.
void drawVertical(QPainter &painter, int x, double scale, const QColor &color)
{
    const int top = Scaled(Top, scale), bottom = Scaled(Bottom, scale), width = LineWidth(scale);
    painter.fillRect(x, top, width, bottom - top + width, color);
}

// The text right-aligned at x = 8 and vertically centred on y (toolkit units).
void drawScaleText(QPainter &painter, int y, const QString &text)
{
    painter.drawText(QRectF(8 - 100, y - 50, 100, 100), Qt::AlignRight | Qt::AlignVCenter, text);
}

} // namespace

int Scaled(double units, double scale) { return int(std::lround(units * scale)); }

int LineWidth(double scale) { return std::max(1, Scaled(1, scale)); }

std::vector<QPoint> CurvePoints(const std::function<double(double)> &f, double scale)
{
    const int count = Scaled(Steps, scale);
    const int left = Scaled(Left, scale), zero = Scaled(ZeroY, scale);
    const double unitX = UnitX * scale, unitY = UnitY * scale;
    std::vector<QPoint> points;
    points.reserve(std::size_t(count) + 1);
    // At scale 1, j = 30 stands for x = 1. The cut goes towards zero on both sides: a value of
    // 0.127 gives 25.4, so y = 185, and -0.127 gives y = 235.
    for (int j = 0; j <= count; ++j)
        points.emplace_back(left + j, zero - int(std::trunc(f(j / unitX) * unitY)));
    return points;
}

int MarkerX(int radius, double scale) { return Scaled(UnitX * radius + Left, scale); }

QImage PlotBackground(double scale, const QFont &font)
{
    QImage plot(Scaled(Width, scale), Scaled(Height, scale), QImage::Format_BGR888);
    plot.fill(Back);
    {
        // The block ends the painter before drawCurve writes to the same picture.
        QPainter painter(&plot);
        painter.save();
        // Only the texts use the painter's scaling; the line helpers scale their own coordinates,
        // so it is undone before they run.
        painter.scale(scale, scale);
        QFont small(font);
        small.setPointSize(8);
        painter.setFont(small);
        painter.setPen(Grid);
        drawScaleText(painter, Top, QStringLiteral("1"));
        drawScaleText(painter, ZeroY, QStringLiteral("0"));
        painter.restore();
        drawHorizontal(painter, Top, scale);
        drawHorizontal(painter, Bottom, scale);
        drawVertical(painter, Scaled(Left, scale), scale, Grid);
        drawVertical(painter, Scaled(Right, scale), scale, Grid);
        // The last line falls on 10 + 20 x 13 = 270; the next step, 290, is the frame's bottom.
        for (int i = 1; i <= 13; ++i)
            drawHorizontal(painter, Top + GridStep * i, scale);
    }
    drawCurve(plot, CurvePoints(Sinc, scale), scale, Grid);
    plot.setDevicePixelRatio(scale);
    return plot;
}

QImage KernelPlot(const QImage &background, int radius, double locus)
{
    QImage plot = background;
    if (radius <= 0 || locus <= 0)
        return plot;
    const double scale = background.devicePixelRatio();
    drawCurve(plot, CurvePoints([locus](double x) { return WindowedSinc(x, locus); }, scale), scale, Kernel);
    // Radius 8 puts the marker on the frame's right side at x = 250; 9 would give 280, outside the
    // 261 unit picture.
    if (radius < 9) {
        QPainter painter(&plot);
        painter.scale(1 / scale, 1 / scale); // device pixels: the picture carries the scale
        drawVertical(painter, MarkerX(radius, scale), scale, Marker);
    }
    return plot;
}

} // namespace kernelplot
