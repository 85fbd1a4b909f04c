/*
 * Translates Qt keys into 16-bit shortcut words and such words back into readable text. A key
 * press passes through VirtualKeyOf for its low byte and then gets its modifier bits; for the
 * text, QtKeyOf takes the low byte back to a Qt key. Both directions share the NamedKeys table,
 * where the order of entries decides the way back.
 */
#include "ui/shortcut.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <array>
#include <utility>

namespace {

// Keys whose virtual-key code is not their character code.
constexpr std::array<std::pair<int, quint8>, 29> NamedKeys = {{
    {Qt::Key_Backspace, vkBack},  {Qt::Key_Tab, vkTab},         {Qt::Key_Backtab, vkTab},
    {Qt::Key_Return, vkReturn},   {Qt::Key_Enter, vkReturn},    {Qt::Key_Escape, vkEscape},
    {Qt::Key_Space, vkSpace},     {Qt::Key_PageUp, vkPrior},    {Qt::Key_PageDown, vkNext},
    {Qt::Key_End, vkEnd},         {Qt::Key_Home, vkHome},       {Qt::Key_Left, vkLeft},
    {Qt::Key_Up, vkUp},           {Qt::Key_Right, vkRight},     {Qt::Key_Down, vkDown},
    {Qt::Key_Insert, vkInsert},   {Qt::Key_Delete, vkDelete},   {Qt::Key_Pause, 0x13},
    {Qt::Key_Print, 0x2C},        {Qt::Key_Plus, 0xBB},         {Qt::Key_Equal, 0xBB},
    {Qt::Key_Comma, 0xBC},        {Qt::Key_Minus, 0xBD},        {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},        {Qt::Key_Semicolon, 0xBA},    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},    {Qt::Key_BracketRight, 0xDD},
}};

// Keypad keys with their own virtual-key codes.
quint8 keypadKey(int qtKey)
{
    // The digits are consecutive in both code sets, so the offset carries over: keypad 7 gives
    // 0x60 + 7 = 0x67.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return quint8(vkNumpad0 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return vkMultiply;
    case Qt::Key_Plus: return vkAdd;
    case Qt::Key_Minus: return vkSubtract;
    case Qt::Key_Period: return vkDecimal;
    case Qt::Key_Slash: return vkDivide;
    // 0 sends VirtualKeyOf on to the general mapping, so keypad Enter still gets vkReturn there.
    default: return 0;
    }
}

} // namespace

quint8 VirtualKeyOf(int qtKey, bool keypad)
{
    // The keypad comes first because its digits have the same Qt keys as the main row: tested
    // later, keypad 7 would leave as 0x37 instead of 0x67.
    if (keypad) {
        if (const quint8 k = keypadKey(qtKey))
            return k;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return quint8(qtKey); // digits and letters are their own codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint8(vkF1 + (qtKey - Qt::Key_F1));
    for (const auto &[key, vk] : NamedKeys)
        if (key == qtKey)
            return vk;
    return 0;
}

// The way back forgets the keypad: 0x67 and 0x37 both give Qt::Key_7.
int QtKeyOf(quint8 virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= vkF1 && virtualKey < vkF1 + 24)
        return Qt::Key_F1 + (virtualKey - vkF1);
    if (virtualKey >= vkNumpad0 && virtualKey <= vkNumpad0 + 9)
        return Qt::Key_0 + (virtualKey - vkNumpad0);
    switch (virtualKey) {
    case vkMultiply: return Qt::Key_Asterisk;
    case vkAdd: return Qt::Key_Plus;
    case vkSubtract: return Qt::Key_Minus;
    case vkDecimal: return Qt::Key_Period;
    case vkDivide: return Qt::Key_Slash;
    default: break;
    }
    // Several Qt keys share a code, and the first entry wins: vkTab gives Key_Tab rather than
    // Key_Backtab, vkReturn gives Key_Return, and 0xBB gives Key_Plus. Reordering the table
    // changes the shortcut texts.
    for (const auto &[key, vk] : NamedKeys)
        if (vk == virtualKey)
            return key;
    return 0;
}

TShortCut ShortCutFromKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::MetaModifier)
        return 0;
    const quint8 vk = VirtualKeyOf(qtKey, modifiers & Qt::KeypadModifier);
    if (vk == 0)
        return 0;
    // The code fills only the low byte, so the modifier bits never collide with it: Ctrl+Shift+F10
    // is 0x79 + 0x2000 + 0x4000 = 0x6079.
    TShortCut code = vk;
    // Qt turns Shift+Tab into Backtab, with or without reporting Shift.
    if ((modifiers & Qt::ShiftModifier) || qtKey == Qt::Key_Backtab)
        code |= scShift;
    if (modifiers & Qt::ControlModifier)
        code |= scCtrl;
    if (modifiers & Qt::AltModifier)
        code |= scAlt;
    return code;
}

TShortCut ShortCutFromKeyEvent(const QKeyEvent *event)
{
    return event ? ShortCutFromKey(event->key(), event->modifiers()) : TShortCut(0);
}

QString ShortCutToText(TShortCut shortCut)
{
    // The key is tested as well as the whole word, because a word such as 0x2000 has a modifier
    // but no key.
    const int key = QtKeyOf(quint8(shortCut & 0xFF));
    if (shortCut == 0 || key == 0)
        return QString();
    int combined = key;
    if (shortCut & scShift)
        combined |= Qt::SHIFT;
    if (shortCut & scCtrl)
        combined |= Qt::CTRL;
    if (shortCut & scAlt)
        combined |= Qt::ALT;
    return QKeySequence(combined).toString(QKeySequence::NativeText);
}
