#include "ui/windowbox.h"

#include "ui/controlbroker.h"

#include <QGuiApplication>
#include <QScreen>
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

} // namespace

QRect DefaultBoxFor(int screenWidth, int screenHeight)
{
    int left = 0, top = 0, width = 800, height = 600;
    boxSide(screenWidth, 800, left, width);
    boxSide(screenHeight, 600, top, height);
    return QRect(left, top, width, height);
}

void InitDefaultBox()
{
    ControlBroker();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect box = DefaultBoxFor(screen->geometry().width(), screen->geometry().height());
    DefaultBoxLeft = box.left();
    DefaultBoxTop = box.top();
    DefaultBoxWidth = box.width();
    DefaultBoxHeight = box.height();
}
