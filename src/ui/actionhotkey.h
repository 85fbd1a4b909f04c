// Hot-key assignment of action captions: every hot key unique within one controller.
#pragma once

#include <QString>
#include <bitset>

// Characters (codes 0-255) still free as hot keys.
using HotKeySet = std::bitset<256>;

// The 36 characters "0"-"9" and "A"-"Z".
HotKeySet DefaultHotKeys();

// The caption with at most one "&" marker: the first marked character that is still free is
// kept; other markers are dropped; without an accepted marker the earliest free character is
// marked. The chosen character (folded to upper case, only a-z) is taken from free.
QString AssignHotKey(const QString &caption, HotKeySet &free);

// The caption without its hot-key markers ("&&" gives "&"), as a disabled button shows it.
QString StripHotKey(const QString &caption);

// The character after the caption's hot-key marker, upper case; a null character when none.
QChar HotKeyOf(const QString &caption);
