// The command line as the program reads it before the application object exists (Qt's
// object takes its own options away as it is made, and reads the rest).
#pragma once

#include <QSize>
#include <QString>

// The largest window side accepted: the largest screen an X server offers (its frame buffer
// and the graphics cards' textures stop at 16384 pixels), so no window on a screen can be
// larger. A window of that size already takes about 4 GB with its picture; larger sizes only
// exhaust the memory.
constexpr int MaxWindowSide = 16384;

// Whether size is a window size: 1 to MaxWindowSide pixels on each side.
bool IsWindowSize(QSize size);

// The first path on the command line: the first argument that is neither an option nor an
// option's value (ours, --screenshot and --size, and Qt's own that take one, such as
// -geometry or -platform). An option not known here merely makes the early decode miss (the
// view then loads the picture itself).
QString FirstPathArgument(int argc, char **argv);

// The size asked for with Qt's -geometry option (X11's WIDTHxHEIGHT[+X+Y]; -qwindowgeometry
// as well); invalid when none is given or it is no window size. Qt sizes and places the
// window as it first shows; built at that size from the start, the window keeps what it
// prepared for its first paint instead of losing it to a resize.
QSize GeometrySizeArgument(int argc, char **argv);
