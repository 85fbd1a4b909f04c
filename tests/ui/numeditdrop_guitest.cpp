// Text dropped on (or pasted into) a numeric edit meets the same check as typed text, also
// when the edit does not have the focus and shows its number for display.
#include "qtprinters.h"
#include "ui/currencyedit.h"
#include "ui/integeredit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with the edit under test and a second edit that holds the focus.
template <typename Edit>
class DropWindow {
public:
    // Leaves the focus in the other edit and waits until both edits agree on that. The drop tests
    // depend on it: they are about an edit that shows its number for display.
    DropWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new Edit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return other->hasFocus() && !edit->hasFocus(); }));
    }
    // Drags text from elsewhere onto the left end of the edit and drops it there.
    void dropAtStart(const QString &text)
    {
        // The events carry just a pointer to this object. It may live on the stack because
        // sendEvent() returns after the event has been handled.
        QMimeData data;
        data.setText(text);
        // Two pixels from the left edge, so the text goes in front of the number: "1" dropped on
        // "640" gives "1640".
        const QPoint at(2, edit->height() / 2);
        // Enter, move and drop are sent in the order of a real drag, all at the same point.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
    }

    QWidget window;
    Edit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// Shared by both drop tests. The name is shown in a trace message and is not part of a test name,
// so it may contain spaces.
struct DropCase {
    const char *name;
    const char *dropped;
    const char *textAfter;
    qint64 valueAfter;
    int beeps;
};

TEST(NumEditDrop, IntegerEditChecksDroppedTextWithoutFocus)
{
    // The check applies to the whole text after the drop: "1-" would give "1-640", and "99" would
    // give 99640, which is above 9999 and becomes that bound.
    const DropCase cases[] = {
        {"letters are refused", "abc", "640", 640, 1},
        {"a sign inside is refused", "1-", "640", 640, 1},
        {"digits are taken", "1", "1640", 1640, 0},
        {"beyond the maximum holds the bound", "99", "9999", 9999, 1},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no value or beep carries over.
        DropWindow<TNEIntegerEdit> w;
        w.edit->SetMaxValue(9999);
        w.edit->SetValue(640);
        QSignalSpy beeps(w.edit, &TNEIntegerEdit::beeped);
        w.dropAtStart(QString::fromLatin1(c.dropped));
        EXPECT_EQ(w.edit->text(), QLatin1String(c.textAfter));
        EXPECT_EQ(w.edit->Value(), c.valueAfter);
        EXPECT_EQ(beeps.count(), c.beeps);
        // Taking a drop must neither start editing nor draw the focus away from the other edit.
        EXPECT_FALSE(w.edit->Editing());
        EXPECT_TRUE(w.other->hasFocus());
    }
}

TEST(NumEditDrop, CurrencyEditChecksDroppedTextAndShowsSeparatorsAgain)
{
    // The drop is joined to the number without its thousands separators: "1." would give two
    // decimal separators, while "9" gives 91234.5, shown as "91,234.5" again.
    const DropCase cases[] = {
        {"letters are refused", "x", "1,234.5", 12345000, 1},
        {"a second separator is refused", "1.", "1,234.5", 12345000, 1},
        {"digits are taken", "9", "91,234.5", 912345000, 0},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        DropWindow<TNECurrencyEdit> w;
        w.edit->SetNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        w.edit->SetDecimals(1);
        w.edit->SetValue(12345000); // 1234.5
        ASSERT_EQ(w.edit->text(), QStringLiteral("1,234.5"));
        QSignalSpy beeps(w.edit, &TNECurrencyEdit::beeped);
        w.dropAtStart(QString::fromLatin1(c.dropped));
        EXPECT_EQ(w.edit->text(), QLatin1String(c.textAfter));
        EXPECT_EQ(w.edit->Value(), c.valueAfter);
        EXPECT_EQ(beeps.count(), c.beeps);
        EXPECT_FALSE(w.edit->Editing());
    }
}

TEST(NumEditDrop, PastedTextIsCheckedAsTyped)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("12ab"));
    // Reading the text back tells whether the clipboard works here; without one the paste would
    // prove nothing.
    if (clipboard->text() != QStringLiteral("12ab"))
        GTEST_SKIP() << "no clipboard on this platform";
    DropWindow<TNEIntegerEdit> w;
    w.edit->SetValue(640);
    w.edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.edit->hasFocus(); }));
    QSignalSpy beeps(w.edit, &TNEIntegerEdit::beeped);
    // Puts the caret at the end with no selection, so the paste would add to "640" and not replace
    // it.
    w.edit->end(false);
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    // The paste is refused whole: the digits of "12ab" are not taken either, and there is one
    // beep, not one for each letter.
    EXPECT_EQ(w.edit->text(), QStringLiteral("640"));
    EXPECT_EQ(w.edit->Value(), 640);
    EXPECT_EQ(beeps.count(), 1);
}

} // namespace
