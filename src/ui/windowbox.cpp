#include "ui/windowbox.h"

#include "ui/controlbroker.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

int DefaultBoxLeft = 0;
int DefaultBoxTop = 0;
int DefaultBoxWidth = 800;
int DefaultBoxHeight = 600;

namespace {

// One side of the box: 4/5 of the screen, at least the minimum, centred.
void boxSide(int screen, int minimum, int &start, int &length)
{
    if (screen > minimum) {
        // Rounded to the nearest integer, halves to even (the default rounding mode).
        length = std::max(minimum, static_cast<int>(std::nearbyint(double(screen) / 5 * 4)));
        start = (screen - length) / 2;
    } else {
        length = minimum;
        start = 0;
    }
}

// One side of FitBoxInto: [start, start + length) kept in [areaStart, areaStart + areaLength).
void fitSide(int &start, int &length, int areaStart, int areaLength)
{
    length = std::min(length, areaLength);
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect DefaultBoxFor(int screenWidth, int screenHeight)
{
    int left = 0, top = 0, width = 800, height = 600;
    boxSide(screenWidth, 800, left, width);
    boxSide(screenHeight, 600, top, height);
    return QRect(left, top, width, height);
}

QRect FitBoxInto(const QRect &box, const QRect &area)
{
    if (area.isEmpty())
        return box;
    int left = box.left(), top = box.top(), width = box.width(), height = box.height();
    fitSide(left, width, area.left(), area.width());
    fitSide(top, height, area.top(), area.height());
    return QRect(left, top, width, height);
}

QRect DefaultBoxOn(const QRect &screen, const QRect &available)
{
    const QRect box = DefaultBoxFor(screen.width(), screen.height()).translated(screen.topLeft());
    return FitBoxInto(box, available);
}

void InitDefaultBox()
{
    ControlBroker();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Qt gives both rectangles in the screen's logical pixels, as windows are placed.
    const QRect box = DefaultBoxOn(screen->geometry(), screen->availableGeometry());
    DefaultBoxLeft = box.left();
    DefaultBoxTop = box.top();
    DefaultBoxWidth = box.width();
    DefaultBoxHeight = box.height();
}
