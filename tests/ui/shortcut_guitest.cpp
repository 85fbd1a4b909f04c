// Keys to shortcut words: the one mapping behind every key handler (commands, splitters, the
// find bar, the picker), checked key by key against the words the commands store.
#include "ui/shortcut.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// A table pairs Qt keys and modifiers with the 16-bit word expected for each pair. The first test
// sends every row through both ShortCutFromKey and ShortCutFromKeyEvent, so the two ways in must
// agree; the second carries a few words on through ShortCutToText and compares the text. The tests
// share no state, and each row is checked on its own, so one wrong key does not hide the next.
struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    TShortCut word;
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;

// A word is a key code in the low byte with modifier bits above it: 0x2000 for Shift, 0x4000 for
// Ctrl, 0x8000 for Alt. Ctrl+Shift+T is therefore 0x4000 + 0x2000 + 0x54 = 0x6054. The keypad flag
// has no bit of its own but moves a digit to another code: keypad 5 is 0x65, while the plain
// digits count up from 0x30.
const KeyCase KeyCases[] = {
    {"A", Qt::Key_A, None, 0x0041},
    {"Z", Qt::Key_Z, None, 0x005A},
    {"Ctrl+I", Qt::Key_I, Ctrl, 0x4049},
    {"Ctrl+Shift+T", Qt::Key_T, Ctrl | Shift, 0x6054},
    {"Alt+Shift+Ctrl+S", Qt::Key_S, Alt | Shift | Ctrl, 0xE053},
    {"0", Qt::Key_0, None, 0x0030},
    {"Ctrl+9", Qt::Key_9, Ctrl, 0x4039},
    {"keypad 5", Qt::Key_5, Keypad, 0x0065},
    {"F1", Qt::Key_F1, None, 0x0070},
    {"Alt+F2", Qt::Key_F2, Alt, 0x8071},
    {"F6", Qt::Key_F6, None, 0x0075},
    {"Shift+F10", Qt::Key_F10, Shift, 0x2079},
    {"F12", Qt::Key_F12, None, 0x007B},
    {"Enter", Qt::Key_Return, None, 0x000D},
    {"keypad Enter", Qt::Key_Enter, Keypad, 0x000D},
    {"keypad Enter without keypad flag", Qt::Key_Enter, None, 0x000D},
    {"Ctrl+keypad Enter", Qt::Key_Enter, Ctrl | Keypad, 0x400D},
    {"Esc", Qt::Key_Escape, None, 0x001B},
    {"Backspace", Qt::Key_Backspace, None, 0x0008},
    {"Tab", Qt::Key_Tab, None, 0x0009},
    {"Ctrl+Tab", Qt::Key_Tab, Ctrl, 0x4009},
    {"Backtab with Shift", Qt::Key_Backtab, Shift, 0x2009},
    {"Backtab without Shift", Qt::Key_Backtab, None, 0x2009},
    {"Ctrl+Backtab", Qt::Key_Backtab, Ctrl | Shift, 0x6009},
    {"Space", Qt::Key_Space, None, 0x0020},
    {"Ins", Qt::Key_Insert, None, 0x002D},
    {"Ctrl+Ins", Qt::Key_Insert, Ctrl, 0x402D},
    {"Del", Qt::Key_Delete, None, 0x002E},
    {"Ctrl+Del", Qt::Key_Delete, Ctrl, 0x402E},
    {"keypad Del", Qt::Key_Delete, Keypad, 0x002E},
    {"Left", Qt::Key_Left, None, 0x0025},
    {"Up", Qt::Key_Up, None, 0x0026},
    {"Right", Qt::Key_Right, None, 0x0027},
    {"Shift+Down", Qt::Key_Down, Shift, 0x2028},
    {"Home", Qt::Key_Home, None, 0x0024},
    {"keypad Home", Qt::Key_Home, Keypad, 0x0024},
    {"Ctrl+End", Qt::Key_End, Ctrl, 0x4023},
    {"PgUp", Qt::Key_PageUp, None, 0x0021},
    {"Alt+PgDn", Qt::Key_PageDown, Alt, 0x8022},
    // No word: a lone modifier, a key without a code, anything held with Meta.
    {"lone Shift", Qt::Key_Shift, Shift, 0},
    {"lone Ctrl", Qt::Key_Control, Ctrl, 0},
    {"unknown key", Qt::Key_VolumeUp, None, 0},
    {"Meta+F3", Qt::Key_F3, Qt::MetaModifier, 0},
};

TEST(ShortCutFromKey, KeysAndModifiersGiveTheStoredWords)
{
    for (const KeyCase &c : KeyCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortCutFromKey(c.key, c.modifiers), c.word);
        // The event holds the same key and modifiers, so a row that fails only here points at how
        // the event is read, not at the mapping.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(ShortCutFromKeyEvent(&event), c.word);
    }
    // A null event gives the same 0 as a key without a word; callers cannot tell the two apart.
    EXPECT_EQ(ShortCutFromKeyEvent(nullptr), 0);
}

// Backtab becomes 0x2009 even without Shift and so reads as Shift+Tab. Both Enter keys share the
// code 0x0D, so the keypad one reads back as Return.
TEST(ShortCutFromKey, WordsOfTheToolkitsKeysReadBack)
{
    // The text a hint shows is the text of the word a key press produces.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
    } cases[] = {
        {Qt::Key_Backtab, None, "Shift+Tab"},
        {Qt::Key_Enter, Ctrl | Keypad, "Ctrl+Return"},
        {Qt::Key_F3, None, "F3"},
        {Qt::Key_Escape, None, "Esc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCutToText(ShortCutFromKey(c.key, c.modifiers)), QString::fromLatin1(c.text));
    }
}

} // namespace
