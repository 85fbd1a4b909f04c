// The default window box: the size and place every main window and dialog starts from,
// computed once from the screen at start-up, in the screen's own units (logical pixels: on a
// screen scaled by 2 a 2560 x 1600 display is 1280 x 800).
#pragma once

#include <QRect>

extern int DefaultBoxLeft;
extern int DefaultBoxTop;
extern int DefaultBoxWidth;  // 800 until the box is computed
extern int DefaultBoxHeight; // 600 until the box is computed

// The box for a screen of the given size: each side 4/5 of the screen (rounded half to even)
// but at least 800 x 600, centred; a screen not larger than 800 (600) gives 800 (600) at 0.
QRect DefaultBoxFor(int screenWidth, int screenHeight);

// box kept inside area: each side shrunk to the area's when longer, then moved the least that
// brings it inside.
QRect FitBoxInto(const QRect &box, const QRect &area);

// The box on a screen at screen whose windows may cover available (the screen less its panels):
// DefaultBoxFor the screen's size, placed on the screen, then fitted into available, so that a
// small or scaled screen never gets a window larger than itself.
QRect DefaultBoxOn(const QRect &screen, const QRect &available);

// Sets the four globals from the primary screen (DefaultBoxOn) and makes the glyph source. Called once at
// start-up after the application object exists, before any window is made.
void InitDefaultBox();
