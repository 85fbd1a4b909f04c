// The integer and currency edits: keystroke validation, caret, beeps, display by focus.
#include "guisupport.h"
#include "qtprinters.h"
#include "ui/currencyedit.h"
#include "ui/integeredit.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the edit under test and a second edit to move the focus to.
template <typename Edit>
class EditWindow {
public:
    // Shows the window and moves the focus to the other edit, so a test begins with the edit in
    // its display state and focusEdit() brings a real focus change. Both edits are children of
    // window, which deletes them; the pointers own nothing.
    EditWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new Edit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        EXPECT_TRUE(testsupport::showAndActivate(&window));
        leaveEdit(); // the window gave its first widget the focus
    }
    void focusEdit()
    {
        // The focus may arrive after setFocus() returns, so the wait runs the event loop until the
        // edit has it. Keys sent before that would meet an edit still in its display state.
        edit->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    }
    void leaveEdit()
    {
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }));
    }
    // Focuses the edit, puts text and caret as given (through the value, so that the edit
    // starts from a state it accepted) and types the keys.
    void typeAt(int caret, const QString &keys)
    {
        // The focus is not set here: the tests call focusEdit() first. The caret must be placed
        // after that, because gaining the focus can select the whole text, and the first key would
        // then replace it.
        edit->setCursorPosition(caret);
        edit->deselect();
        // Each character is sent as a key of its own. "\b" arrives as Backspace, so "\b\b15" typed
        // at the end of "10" empties the edit and then enters 15.
        for (QChar c : keys)
            QTest::keyClicks(edit, QString(c));
    }

    QWidget window;
    Edit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// One row of the table: bounds and start value, then caret and keys, then what must hold after the
// last key. The caret counts in the text of the value really held: a start of 0 with a minimum of
// 2 shows "2".
struct IntegerCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    qint64 min, max, start;
    int caret;
    const char *keys;
    const char *text;
    int caretAfter;
    // Checked apart from the text, since the two can differ while a number is unfinished: with
    // bounds 10 to 99 the text "1" goes with the value 10.
    qint64 value;
    int beeps;
};

class IntegerKeystrokes : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerKeystrokes, TextCaretValueAndBeep)
{
    const IntegerCase &c = GetParam();
    EditWindow<TNEIntegerEdit> w;
    w.edit->SetMinValue(c.min);
    w.edit->SetMaxValue(c.max);
    w.edit->SetValue(c.start);
    w.focusEdit();
    // Created after the set-up and the focus change, so the count covers the keys alone.
    QSignalSpy beeps(w.edit, &TNEIntegerEdit::beeped);
    w.typeAt(c.caret, QString::fromLatin1(c.keys));
    EXPECT_EQ(w.edit->text(), QLatin1String(c.text));
    EXPECT_EQ(w.edit->cursorPosition(), c.caretAfter);
    EXPECT_EQ(w.edit->Value(), c.value);
    EXPECT_EQ(beeps.count(), c.beeps);
}

constexpr qint64 L = ValueLimit;

// The rows show three outcomes. A number past a bound that more digits cannot mend is replaced by
// the bound with a beep: 999 and "99" gives 9999 on the first key, and the second key would make
// 99999. A number below the minimum stays as typed without a beep, while the value is held at the
// minimum. A key that would make malformed or too long text is refused with a beep, and text and
// caret stay as they were: "-" is taken at caret 0 of "12" but not at caret 1.
INSTANTIATE_TEST_SUITE_P(
    NumEdit, IntegerKeystrokes,
    ::testing::Values(
        IntegerCase{"digitsAppend", -L, L, 12, 2, "3", "123", 3, 123, 0},
        IntegerCase{"aboveMaxKeepsMax", 2, 9999, 999, 3, "99", "9999", 4, 9999, 1},
        IntegerCase{"belowMinStaysTyped", 2, 9999, 0, 1, "\b0", "0", 1, 2, 0},
        IntegerCase{"loneMinusMeansZero", 2, 9999, 5, 1, "\b-", "-", 1, 2, 0},
        IntegerCase{"prefixOnTheWayUp", 10, 99, 10, 2, "\b\b1", "1", 1, 10, 0},
        IntegerCase{"prefixOnTheWayUpThenValid", 10, 99, 10, 2, "\b\b15", "15", 2, 15, 0},
        IntegerCase{"negativeBeyondMin", -5, 5, 0, 1, "\b-7", "-5", 2, -5, 1},
        IntegerCase{"nineteenthDigit", -L, L, 123456789012345678LL, 18, "9", "123456789012345678", 18,
                    123456789012345678LL, 1},
        IntegerCase{"letterInTheMiddle", -L, L, 123, 1, "a", "123", 1, 123, 1},
        IntegerCase{"minusInTheMiddle", -L, L, 12, 1, "-", "12", 1, 12, 1},
        IntegerCase{"leadingMinus", -L, L, 12, 0, "-", "-12", 1, -12, 0},
        IntegerCase{"secondMinus", -L, L, -12, 1, "-", "-12", 1, -12, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NumEdit, IntegerValidatorRefusalRestoresTextAndBeeps)
{
    EditWindow<TNEIntegerEdit> w;
    w.edit->SetValue(1);
    // Set after SetValue(1) and refusing just 17, so 7 typed behind the 1 is turned down while 8
    // in the same place gives 18 and passes.
    w.edit->SetOnValidate([](TNEIntegerEdit *, qint64 v) { return v != 17; });
    w.focusEdit();
    QSignalSpy beeps(w.edit, &TNEIntegerEdit::beeped);
    QSignalSpy changes(w.edit, &TNEIntegerEdit::valueChanged);
    w.typeAt(1, QStringLiteral("7"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("1"));
    EXPECT_EQ(w.edit->Value(), 1);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    // The refusal must leave the edit usable: the next good key changes the value, sends one
    // valueChanged and adds no beep to the one counted before.
    w.typeAt(1, QStringLiteral("8"));
    EXPECT_EQ(w.edit->Value(), 18);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(beeps.count(), 1);
}

// A refused SetValue() keeps the old value and text either way; the focus decides whether it
// beeps. The same call with 12 is therefore made twice, first without and then with the focus.
TEST(NumEdit, IntegerSetValueRefusedWithoutFocusIsSilent)
{
    EditWindow<TNEIntegerEdit> w;
    w.edit->SetValue(3);
    w.edit->SetOnValidate([](TNEIntegerEdit *, qint64 v) { return v < 10; });
    QSignalSpy beeps(w.edit, &TNEIntegerEdit::beeped);
    w.edit->SetValue(12);
    EXPECT_EQ(w.edit->Value(), 3);
    EXPECT_EQ(w.edit->text(), QStringLiteral("3"));
    EXPECT_EQ(beeps.count(), 0);
    w.focusEdit();
    w.edit->SetValue(12);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(w.edit->Value(), 3);
}

// A new bound pulls the value along and reports it: a maximum of 100 turns 500 into 100 with one
// signal. A minimum of 200 above that maximum leaves the maximum at 100, yet the value is held at
// 200.
TEST(NumEdit, IntegerBoundsMoveTheValue)
{
    TNEIntegerEdit edit;
    edit.SetValue(500);
    QSignalSpy changes(&edit, &TNEIntegerEdit::valueChanged);
    edit.SetMaxValue(100);
    EXPECT_EQ(edit.Value(), 100);
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toLongLong(), 100);
    edit.SetMinValue(200); // crossing bounds: the minimum wins
    EXPECT_EQ(edit.Value(), 200);
    edit.SetMaxValue(ValueLimit + 1); // outside the limit: ignored
    EXPECT_EQ(edit.MaxValue(), 100);
    edit.SetValue(-ValueLimit);
    EXPECT_EQ(edit.Value(), 200);
}

TEST(NumEdit, IntegerTextIsRightAligned)
{
    TNEIntegerEdit edit;
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

// The empty text and a lone "-" must pass, because typing goes through them on the way to a
// number. The sign does not count towards the limit of 18 digits.
TEST(NumEdit, IntegerIsValidText)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"", true},       {"-", true},   {"0", true},  {"-12", true}, {"1-2", false}, {"--1", false},
                 {"1 ", false},    {"+1", false}, {"1.0", false},
                 {"123456789012345678", true},  {"1234567890123456789", false}, {"-123456789012345678", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TNEIntegerEdit::IsValidText(QString::fromLatin1(c.text)), c.valid);
    }
}

// Currency cases run with the English conventions: "." decimal, "," thousands separator.
struct CurrencyCase {
    const char *name;
    int decimals;
    qint64 start; // in 1/10000
    // Counts in the text shown with the focus, which has no thousands separators.
    int caret;
    const char *keys;
    const char *text;
    int caretAfter;
    qint64 value;
    int beeps;
};

class CurrencyKeystrokes : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyKeystrokes, TextCaretValueAndBeep)
{
    const CurrencyCase &c = GetParam();
    EditWindow<TNECurrencyEdit> w;
    // The locale and the places decide how the value reads: 123000 is "12.3" with one place and
    // "12.30" with two. The carets in the table rely on that.
    w.edit->SetNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    w.edit->SetDecimals(c.decimals);
    w.edit->SetValue(c.start);
    w.focusEdit();
    QSignalSpy beeps(w.edit, &TNECurrencyEdit::beeped);
    w.typeAt(c.caret, QString::fromLatin1(c.keys));
    EXPECT_EQ(w.edit->text(), QLatin1String(c.text));
    EXPECT_EQ(w.edit->cursorPosition(), c.caretAfter);
    EXPECT_EQ(w.edit->Value(), c.value);
    EXPECT_EQ(beeps.count(), c.beeps);
}

// Typing "." in front of the separator already there beeps but moves the caret over it, from 2 to
// 3 in "12.3". A text ending in the separator is accepted: "12." still means 120000.
// 123456789012340000 shows 14 whole digits, and a fifteenth is refused.
INSTANTIATE_TEST_SUITE_P(
    NumEdit, CurrencyKeystrokes,
    ::testing::Values(
        CurrencyCase{"decimalBeyondPlaces", 1, 123000, 4, "4", "12.3", 4, 123000, 1},
        CurrencyCase{"secondSeparator", 1, 123000, 2, ".", "12.3", 3, 123000, 1},
        CurrencyCase{"letterInDecimals", 2, 123400, 4, "x", "12.34", 4, 123400, 1},
        CurrencyCase{"digitReplacesInDecimals", 2, 123000, 5, "\b5", "12.35", 5, 123500, 0},
        CurrencyCase{"separatorAtEnd", 1, 120000, 4, "\b\b", "12", 2, 120000, 0},
        CurrencyCase{"typedSeparator", 1, 120000, 4, "\b\b.", "12.", 3, 120000, 0},
        CurrencyCase{"fifteenthWholeDigit", 1, 123456789012340000LL, 14, "5", "12345678901234.0", 14,
                     123456789012340000LL, 1},
        CurrencyCase{"letterInWholePart", 2, 123400, 1, "q", "12.34", 1, 123400, 1},
        CurrencyCase{"negative", 0, 50000, 0, "-", "-5", 1, -50000, 0},
        CurrencyCase{"noSeparatorWithoutPlaces", 0, 50000, 1, ".5", "5", 1, 50000, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// 12345000 is 1234.5. Gaining the focus rewrites the text without separators and selects it whole;
// losing it brings the separators back. The value is the same throughout.
TEST(NumEdit, CurrencyShowsThousandsSeparatorsOnlyWithoutFocus)
{
    EditWindow<TNECurrencyEdit> w;
    w.edit->SetNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    w.edit->SetDecimals(1);
    w.edit->SetValue(12345000);
    EXPECT_EQ(w.edit->text(), QStringLiteral("1,234.5"));
    w.focusEdit();
    EXPECT_TRUE(w.edit->Editing());
    EXPECT_EQ(w.edit->text(), QStringLiteral("1234.5"));
    EXPECT_EQ(w.edit->selectedText(), QStringLiteral("1234.5"));
    w.leaveEdit();
    EXPECT_FALSE(w.edit->Editing());
    EXPECT_EQ(w.edit->text(), QStringLiteral("1,234.5"));
}

TEST(NumEdit, CurrencyFormatsWithTheLocalesSeparators)
{
    TNECurrencyEdit edit;
    edit.SetNumberLocale(QLocale(QLocale::German, QLocale::Germany));
    edit.SetDecimals(2);
    // Two places are shown of the four held, so 125 (0.0125) reads "0,01". -49 (-0.0049) rounds to
    // zero and must lose its sign too.
    const struct {
        qint64 value;
        bool thousands;
        const char *text;
    } cases[] = {{12345678900LL, true, "1.234.567,89"}, {12345678900LL, false, "1234567,89"},
                 {-5000, true, "-0,50"},                 {-49, true, "0,00"},
                 {125, true, "0,01"},                    {-ValueLimit, true, "-100.000.000.000.000,00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edit.FormatValue(c.value, c.thousands), QString::fromUtf8(c.text));
    }
    // Reading back uses the same locale: "-12,5" is -12.5, or -125000 in 1/10000. With German
    // settings "." is no decimal separator, so "12.34" is refused.
    EXPECT_EQ(edit.TextValue(QStringLiteral("-12,5")), -125000);
    EXPECT_TRUE(edit.IsValidText(QStringLiteral("12,34")));
    EXPECT_FALSE(edit.IsValidText(QStringLiteral("12.34")));
}

TEST(NumEdit, CurrencyDecimalsAndStart)
{
    TNECurrencyEdit edit;
    EXPECT_EQ(edit.MaxValue(), ValueLimit);
    EXPECT_EQ(edit.MinValue(), -ValueLimit);
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_GE(edit.Decimals(), 0);
    EXPECT_LE(edit.Decimals(), 4);
    edit.SetNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    edit.SetDecimals(3);
    edit.SetValue(15000);
    EXPECT_EQ(edit.text(), QStringLiteral("1.500"));
    // The value holds four places, so a fifth cannot be shown; the call is ignored and the three
    // places stay.
    edit.SetDecimals(5);
    EXPECT_EQ(edit.Decimals(), 3);
    EXPECT_EQ(edit.text(), QStringLiteral("1.500"));
    // With no places 1.5 is shown rounded, as "2".
    edit.SetDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

TEST(NumEdit, CurrencyValidatorRefusalWhileTypingBeeps)
{
    EditWindow<TNECurrencyEdit> w;
    w.edit->SetNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    w.edit->SetDecimals(0);
    w.edit->SetValue(10000);
    // The limit of 100000 is 10.0000. Typing 1 behind the "1" would make 11, or 110000, so the
    // text goes back to "1".
    w.edit->SetOnValidate([](TNECurrencyEdit *, qint64 v) { return v <= 100000; });
    w.focusEdit();
    QSignalSpy beeps(w.edit, &TNECurrencyEdit::beeped);
    w.typeAt(1, QStringLiteral("1"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("1"));
    EXPECT_EQ(w.edit->Value(), 10000);
    EXPECT_EQ(beeps.count(), 1);
}

} // namespace
