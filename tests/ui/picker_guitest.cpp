// The picker and the text prompt, run modally and answered by the test.
#include "guisupport.h"
#include "onmodal.h"
#include "qtprinters.h"

#include "base/delimit.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/picker.h"
#include "ui/prompttext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The rectangle is in the coordinates of the viewport, so a click at its centre has to be sent to
// view->viewport(), not to the view itself. The row must exist, which is why the caller checks the
// item count first.
QRect itemRect(TNEListView *view, int row) { return view->visualItemRect(view->topLevelItem(row)); }

TEST(Picker, EmptyListHasDisabledOkAndReturnsNothing)
{
    TNEPicker picker;
    EXPECT_EQ(picker.Form()->windowTitle(), QStringLiteral("Pick"));
    // Starts as the opposite of the expected value, so the check below can pass only if the
    // callback really ran and read the button.
    bool okEnabled = true;
    OnModal act([&](QWidget *) {
        okEnabled = picker.OkButton()->isEnabled();
        QTest::mouseClick(picker.CancelButton(), Qt::LeftButton);
        return true;
    });
    // Position -1 preselects nothing. The same -1 comes back as the result when the picker is
    // cancelled.
    EXPECT_EQ(picker.Execute(-1, QString()), -1);
    EXPECT_TRUE(act.done());
    EXPECT_FALSE(okEnabled);
}

// The result counts in the order the items were offered, not in the order shown. Offered are b (0)
// and a (1): sorted, the rows read a, b, so a click on row 1 hits b and gives 0, while row 0 hits
// a and gives 1. Unsorted, row and result agree.
TEST(Picker, ResultIsThePositionInTheOfferedList)
{
    struct Case {
        const char *name;
        bool sorted;
        int clickRow;
        int result;
        QStringList shown;
    };
    const Case cases[] = {
        {"sortedPickB", true, 1, 0, {"a", "b"}},
        {"sortedPickA", true, 0, 1, {"a", "b"}},
        {"unsortedPickB", false, 0, 0, {"b", "a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNEPicker picker;
        picker.SetSorted(c.sorted);
        QStringList shown;
        OnModal act([&](QWidget *) {
            TNEListView *view = picker.ListView();
            // Returning false makes OnModal call the callback again later, so the test waits here
            // until both rows are in the list.
            if (view->topLevelItemCount() != 2)
                return false;
            // The names must be copied while the picker is open, because the list is already empty
            // when Execute returns.
            shown = testsupport::rowNames(view);
            // This one click is the whole answer. Nothing presses OK afterwards, so Execute
            // returns only because the click itself chooses the row.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, itemRect(view, c.clickRow).center());
            return true;
        });
        EXPECT_EQ(picker.Execute(-1, JoinItems({QStringLiteral("b"), QStringLiteral("a")})), c.result);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(picker.ListView()->topLevelItemCount(), 0); // emptied afterwards
        EXPECT_EQ(picker.Items(), QString());
    }
}

TEST(Picker, SelectedPositionIsFocusedAndEnterChoosesIt)
{
    // SetSorted is not called, so the test rests on sorting being the default: c, a, b are shown
    // as a, b, c.
    TNEPicker picker;
    bool okEnabled = false;
    QString focused;
    OnModal act([&](QWidget *) {
        TNEListView *view = picker.ListView();
        if (!view->currentItem())
            return false;
        focused = view->currentItem()->text(0);
        okEnabled = picker.OkButton()->isEnabled();
        // The key goes to the list, not to the OK button, so it is the list that must turn Enter
        // into a choice.
        QTest::keyClick(view, Qt::Key_Return);
        return true;
    });
    const QString items = JoinItems({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(picker.Execute(2, items), 0); // list position 2 shows "c", offered first
    EXPECT_EQ(focused, QStringLiteral("c"));
    EXPECT_TRUE(okEnabled);
}

TEST(Picker, TypingSearchesAndEscClosesOnlyTheFindBar)
{
    TNEPicker picker;
    // Kept outside the callback because it must survive from one call to the next: the first pass
    // searches, the second one chooses.
    int step = 0;
    OnModal act([&](QWidget *) {
        TNEListView *view = picker.ListView();
        TNEListPanel *panel = picker.ListPanel();
        switch (step) {
        case 0:
            if (view->topLevelItemCount() != 3)
                return false;
            view->setFocus();
            // No item starts with "r". Of apps, drive and home only "drive" contains it, so the
            // search has to match inside a name and move away from "apps", the item at position 0.
            QTest::keyClick(view, Qt::Key_R);
            EXPECT_TRUE(panel->FindBarOpen());
            EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("drive"));
            QTest::keyClick(panel->FindEdit(), Qt::Key_Escape);
            EXPECT_FALSE(panel->FindBarOpen());
            EXPECT_TRUE(picker.Form()->isVisible());
            ++step;
            // Reports "not finished" although the step succeeded, so that the callback runs once
            // more with the dialog still open.
            return false;
        default:
            // Space chooses the current item. "drive" must have stayed current after the find bar
            // closed, and it was offered second, hence the result 1.
            QTest::keyClick(view, Qt::Key_Space);
            return true;
        }
    });
    EXPECT_EQ(picker.Execute(0, JoinItems({QStringLiteral("home"), QStringLiteral("drive"), QStringLiteral("apps")})),
              1);
    EXPECT_EQ(step, 1);
}

TEST(Picker, F5RefillsFromTheFirstItem)
{
    TNEPicker picker;
    QString before, after;
    OnModal act([&](QWidget *) {
        TNEListView *view = picker.ListView();
        if (!view->currentItem())
            return false;
        before = view->currentItem()->text(0);
        QTest::keyClick(view, Qt::Key_F5);
        // Read straight after the key press, so the refill must be complete by the time keyClick
        // returns.
        after = view->currentItem()->text(0);
        // The current row moved back to the first item, but being current is not being chosen: the
        // selection stays -1 until the user picks.
        EXPECT_EQ(picker.Selected(), -1);
        EXPECT_EQ(view->topLevelItemCount(), 2);
        picker.Form()->reject();
        return true;
    });
    EXPECT_EQ(picker.Execute(1, JoinItems({QStringLiteral("x"), QStringLiteral("y")})), -1);
    EXPECT_EQ(before, QStringLiteral("y"));
    EXPECT_EQ(after, QStringLiteral("x"));
}

TEST(Picker, PlacedOnItsOwnersWindow)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TNEPicker picker(&owner);
    QSize size;
    OnModal act([&](QWidget *) {
        size = picker.Form()->size();
        picker.Form()->reject();
        return true;
    });
    picker.Execute(-1, JoinItems({QStringLiteral("x")}));
    // The expected size follows from the owner's 800 x 600: half its width is 400, and three
    // quarters of its height, 600 / 4 * 3, is 450.
    EXPECT_EQ(size, QSize(400, 600 / 4 * 3));
}

TEST(PromptText, OkReturnsTheEditedTextAndCancelKeepsIt)
{
    struct Case {
        bool ok;
        const char *after;
    };
    for (const Case &c : {Case{true, "New folder 2"}, Case{false, "New folder"}}) {
        SCOPED_TRACE(c.ok);
        TNEPromptText prompt;
        prompt.SetPrompt(QStringLiteral("New folder name"));
        QString caption, shown;
        OnModal act([&](QWidget *) {
            caption = prompt.Form()->windowTitle();
            shown = prompt.TextEdit()->text();
            // Puts the cursor at the end and drops any selection, so the typed " 2" is appended
            // instead of replacing the text.
            prompt.TextEdit()->end(false);
            QTest::keyClicks(prompt.TextEdit(), QStringLiteral(" 2"));
            QTest::mouseClick(c.ok ? prompt.OkButton() : prompt.CancelButton(), Qt::LeftButton);
            return true;
        });
        // Execute reads this string as the starting text and writes the edited one back only on
        // OK. It is made anew for each case, so one case cannot change the start of the next.
        QString text = QStringLiteral("New folder");
        EXPECT_EQ(prompt.Execute(text), c.ok);
        EXPECT_EQ(prompt.Accepted(), c.ok);
        EXPECT_EQ(text, QLatin1String(c.after));
        EXPECT_EQ(caption, QStringLiteral("New folder name"));
        EXPECT_EQ(shown, QStringLiteral("New folder"));
    }
}

} // namespace
