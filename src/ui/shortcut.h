// TShortCut: a key with its modifiers in one 16-bit word, as the commands store it: the
// virtual-key code in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000. Qt key events are
// mapped onto these codes; the text of a shortcut is Qt's native text of the same key
// sequence ("Ctrl+Ins", "Shift+F10", "Backspace").
#pragma once

#include <QString>
#include <Qt>
#include <QtGlobal>

class QKeyEvent;

using TShortCut = quint16;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// Virtual-key codes of the keys commands use.
enum VirtualKey : quint8 {
    vkBack = 0x08, vkTab = 0x09, vkReturn = 0x0D, vkEscape = 0x1B, vkSpace = 0x20,
    vkPrior = 0x21, vkNext = 0x22, vkEnd = 0x23, vkHome = 0x24,
    vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28,
    vkInsert = 0x2D, vkDelete = 0x2E,
    vk0 = 0x30, vkA = 0x41,
    vkNumpad0 = 0x60, vkMultiply = 0x6A, vkAdd = 0x6B, vkSubtract = 0x6D, vkDecimal = 0x6E,
    vkDivide = 0x6F,
    vkF1 = 0x70, vkF2, vkF3, vkF4, vkF5, vkF6, vkF7, vkF8, vkF9, vkF10, vkF11, vkF12,
};

// Key plus modifier bits.
constexpr TShortCut MakeShortCut(quint8 key, TShortCut modifiers = 0)
{
    return TShortCut(key | modifiers);
}

// The virtual-key code of a Qt key (0 when it has none).
quint8 VirtualKeyOf(int qtKey, bool keypad = false);
// The Qt key of a virtual-key code (0 when there is none).
int QtKeyOf(quint8 virtualKey);

// The shortcut word of a Qt key with its modifiers: the one mapping every key handler of the
// program uses. Keypad Enter is Enter; Backtab is Shift+Tab whether or not Qt reports Shift;
// the keypad modifier only selects the keypad's own codes. 0 for a key without virtual-key
// code, a lone modifier, or a key held with Meta (no shortcut word has a bit for it).
TShortCut ShortCutFromKey(int qtKey, Qt::KeyboardModifiers modifiers);
// ShortCutFromKey of a key press (0 without an event).
TShortCut ShortCutFromKeyEvent(const QKeyEvent *event);

// Qt's native text of the shortcut ("Shift+F10"); empty for 0 or an unknown key.
QString ShortCutToText(TShortCut shortCut);
