// The default window box: the size and place every main window and dialog starts from,
// computed once from the screen size at start-up.
#pragma once

#include <QRect>

extern int DefaultBoxLeft;
extern int DefaultBoxTop;
extern int DefaultBoxWidth;  // 800 until the box is computed
extern int DefaultBoxHeight; // 600 until the box is computed

// The box for a screen of the given size: each side 4/5 of the screen (rounded half to even)
// but at least 800 x 600, centred; a screen not larger than 800 (600) gives 800 (600) at 0.
QRect DefaultBoxFor(int screenWidth, int screenHeight);

// Sets the four globals from the primary screen (and makes the glyph source). Called once at
// start-up after the application object exists, before any window is made.
void InitDefaultBox();
