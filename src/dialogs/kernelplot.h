// The kernel plot of the setup dialog: the plain sinc curve on a grid, and over it the
// windowed kernel of the high-quality engines with a marker at the sampling radius.
//
// The plot is 261 x 301 toolkit units. One unit of x is 30 units (x from 0 to 8 spans 240),
// one unit of y is 200 units with 0 at y = 210 and 1 at y = 10. Pictures are made in device
// pixels at a scale factor (the screen's), every coordinate scaled by it, so that the curves
// are antialiased at the screen's resolution; at scale 1 they are exactly the plot above.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <functional>
#include <vector>

namespace kernelplot {

constexpr int Width = 261;
constexpr int Height = 301;
constexpr int Left = 10;    // x of the kernel's 0 and the frame's left side
constexpr int Right = 250;  // frame's right side (x = 8)
constexpr int Top = 10;     // y of the value 1 and the frame's top
constexpr int Bottom = 290; // frame's bottom
constexpr int ZeroY = 210;  // y of the value 0
constexpr int UnitX = 30;
constexpr int UnitY = 200;
constexpr int GridStep = 20;
constexpr int Steps = 240; // curve points after the first: x = 0 to 8 in steps of 1/30

inline constexpr QColor Back{208, 216, 224};
inline constexpr QColor Grid{135, 148, 161};   // frame, grid, scale texts, plain sinc
inline constexpr QColor Kernel{57, 62, 68};    // the windowed kernel
inline constexpr QColor Marker{113, 124, 136}; // the sampling radius

// A length of the plot in device pixels at the scale.
int Scaled(double units, double scale);
// Line thickness in device pixels: one unit, at least one pixel.
int LineWidth(double scale);

// The points of the curve of f over x = 0 to 8 in device pixels, one per device column:
// point j is (Left + j, ZeroY - trunc(f(j / UnitX) x UnitY)), all lengths scaled.
std::vector<QPoint> CurvePoints(const std::function<double(double)> &f, double scale);

// The device column of the radius marker (x = 30 x radius + 10 units).
int MarkerX(int radius, double scale);

// Background, frame, grid, the scale texts "1" and "0" (in font, at size 8) and the plain
// sinc curve: a 24-bit picture whose device pixel ratio is scale.
QImage PlotBackground(double scale, const QFont &font);

// The background with the windowed kernel Sinc(x) x Lorentz(x / locus) and, for a radius
// below 9, the marker at the radius; the background alone unless radius and locus are > 0.
QImage KernelPlot(const QImage &background, int radius, double locus);

} // namespace kernelplot
