// Keys for the dialog tests, sent as a user presses them.
#pragma once

#include <Qt>

namespace dialogkeys {

// The key to the focused widget (a failure when the dialog has closed already).
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Alt and the key. A check box's or button's hot key clicks it after a short press, so this
// waits until no button of the active window is down any more.
void hotKey(int k);

} // namespace dialogkeys
