// The list view, its controller's incremental find and the list panel's find bar.
#include "guisupport.h"
#include "qtprinters.h"

#include "ui/formkeys.h"
#include "ui/listcontroller.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/sortheader.h"
#include "ui/bars.h"
#include "ui/toolstrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the keys that reach a window's own key handler.
struct FormHandler {
    // Stores the key as it arrives. A handler that ran earlier and consumed the key has set it to
    // 0, so a 0 in the list means "seen, but already used".
    void keyDown(QObject *, int &key, Qt::KeyboardModifiers) { keys.push_back(key); }
    std::vector<int> keys;
};

// A window with a list panel: items "Alpha/one", "Beta/two", "Gamma/alpha", "Delta/four".
class ListFixture : public ::testing::Test {
protected:
    // Builds the state the tests compare against: the controller is made before the view is
    // attached to the panel, and the window starts with its own key handler and with key preview
    // off. The find bar replaces both while it is open and has to give them back.
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        panel = new TNEListPanel(&window);
        layout->addWidget(other);
        layout->addWidget(panel);
        view = new TNEListView;
        view->setColumnCount(2);
        view->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Note")});
        for (const auto &[name, note] : {std::pair{"Alpha", "one"}, {"Beta", "two"}, {"Gamma", "alpha"}, {"Delta", "four"}})
            new QTreeWidgetItem(view, {QString::fromLatin1(name), QString::fromLatin1(note)});
        controller = std::make_unique<TNEListController>(view);
        panel->AttachList(view);
        SetFormKeyDown(&window, KeyEvent(&handler, &FormHandler::keyDown));
        SetFormKeyPreview(&window, false);
        ASSERT_TRUE(testsupport::showAndActivate(&window));
    }
    // Members are destroyed in reverse order, which would take the handler away before the
    // controller. Dropping the controller here lets an open find bar close and put back the
    // window's handler while everything it touches still exists.
    void TearDown() override
    {
        controller.reset();
    }
    // Waits for the real focus before selecting, since the search starts from the current row and
    // the tests send their first key to the view.
    void focusView(int row)
    {
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
        SelectItem(view, view->topLevelItem(row));
    }
    int currentRow() const { return view->IndexOfItem(view->currentItem()); }

    QWidget window;
    QLineEdit *other = nullptr;
    TNEListPanel *panel = nullptr;
    TNEListView *view = nullptr;
    std::unique_ptr<TNEListController> controller;
    FormHandler handler;
};

TEST_F(ListFixture, ViewIsAFlatReportList)
{
    EXPECT_FALSE(view->rootIsDecorated());
    EXPECT_TRUE(view->objectName().startsWith(QStringLiteral("TNEListView_")));
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view->header()->sectionsClickable());
    EXPECT_EQ(view->Controller(), controller.get());
    EXPECT_FALSE(panel->FindBarOpen());
    EXPECT_EQ(view->geometry(), panel->innerRect());
}

// The search begins at the focused row and includes it: from row 1 the letter stays on "Beta",
// although "Alpha" in row 0 matches as well. The edit keeps the text as typed while the controller
// holds it in upper case. Once open, the bar takes its height from the top of the view.
TEST_F(ListFixture, TypingOpensTheFindBarAndSelectsFromTheFocusedItem)
{
    focusView(1);
    QTest::keyClick(view, Qt::Key_A);
    ASSERT_TRUE(panel->FindBarOpen());
    EXPECT_EQ(panel->FindEdit()->text(), QStringLiteral("a"));
    EXPECT_EQ(controller->FindText(), QStringLiteral("A"));
    EXPECT_EQ(currentRow(), 1); // "Beta" contains "A" itself
    EXPECT_TRUE(panel->FindNextButton()->Active());
    EXPECT_TRUE(panel->FindEdit()->hasFocus());
    EXPECT_EQ(panel->FindBar()->geometry().top(), 1);
    EXPECT_EQ(view->y(), 1 + TNEListPanel::FindBarHeight);
    EXPECT_EQ(view->height(), panel->innerRect().height() - TNEListPanel::FindBarHeight);
}

// From row 0 the "g" passes "Alpha/one" and "Beta/two" and stops at "Gamma". The first key goes to
// the view, the later ones to the edit, because opening the bar moved the focus there. "gam" still
// fits row 2; "gamx" fits nothing.
TEST_F(ListFixture, SearchMatchesSubItemsIgnoringCase)
{
    focusView(0);
    QTest::keyClick(view, Qt::Key_G);
    EXPECT_EQ(currentRow(), 2);
    QTest::keyClicks(panel->FindEdit(), QStringLiteral("AM"));
    EXPECT_EQ(currentRow(), 2);
    QTest::keyClicks(panel->FindEdit(), QStringLiteral("x"));
    EXPECT_EQ(currentRow(), 2); // nothing found: the selection stays
    EXPECT_FALSE(panel->FindNextButton()->Active());
}

// An "l" occurs in "Alpha", in the note "alpha" of row 2 and in "Delta", so the rows visited are
// 0, 2 and 3. Reaching the last match leaves the button active; it goes inactive when a further
// search fails, and the selection then stays on row 3.
TEST_F(ListFixture, F3FindsTheNextMatchWithoutWrapping)
{
    focusView(0);
    QTest::keyClicks(view, QStringLiteral("l"));
    EXPECT_EQ(currentRow(), 0); // Alpha
    const int expected[] = {2, 3}; // Gamma (alpha), Delta
    for (int row : expected) {
        QTest::keyClick(panel->FindEdit(), Qt::Key_F3);
        EXPECT_EQ(currentRow(), row);
        EXPECT_TRUE(panel->FindNextButton()->Active());
    }
    QTest::keyClick(panel->FindEdit(), Qt::Key_F3);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_FALSE(panel->FindNextButton()->Active());
    EXPECT_TRUE(handler.keys.empty() || handler.keys.back() == 0); // consumed before the window's own handler
}

// Runs with key preview off and on, because the bar forces it on while open: restoring a fixed
// value instead of the saved one would pass one round and fail the other. The handler is compared
// by value with a freshly made equal event.
TEST_F(ListFixture, ClosingRestoresTheWindowsKeyHandlingExactly)
{
    const KeyEvent own(&handler, &FormHandler::keyDown);
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        SetFormKeyPreview(&window, preview);
        focusView(0);
        QTest::keyClick(view, Qt::Key_B);
        ASSERT_TRUE(panel->FindBarOpen());
        EXPECT_EQ(panel->HookedForm(), &window);
        EXPECT_TRUE(FormKeyPreview(&window));
        EXPECT_FALSE(FormKeyDown(&window) == own);
        // Drops whatever was recorded while the bar opened, so that the count below covers the Esc
        // alone.
        handler.keys.clear();
        QTest::keyClick(panel->FindEdit(), Qt::Key_Escape);
        EXPECT_FALSE(panel->FindBarOpen());
        EXPECT_TRUE(FormKeyDown(&window) == own);
        EXPECT_EQ(FormKeyPreview(&window), preview);
        EXPECT_EQ(panel->HookedForm(), nullptr);
        EXPECT_EQ(panel->FindEdit()->text(), QString());
        EXPECT_EQ(controller->FindText(), QString());
        EXPECT_EQ(view->geometry(), panel->innerRect());
        ASSERT_EQ(handler.keys.size(), 1u); // the window's handler saw Esc, consumed
        EXPECT_EQ(handler.keys[0], 0);
    }
}

TEST_F(ListFixture, EditingKeysAreHiddenFromTheWindowWhileSearching)
{
    focusView(0);
    QTest::keyClick(view, Qt::Key_G);
    QTest::keyClicks(panel->FindEdit(), QStringLiteral("a"));
    EXPECT_EQ(panel->FindEdit()->text(), QStringLiteral("ga"));
    handler.keys.clear();
    QTest::keyClick(panel->FindEdit(), Qt::Key_Backspace);
    EXPECT_EQ(panel->FindEdit()->text(), QStringLiteral("g"));
    // Home puts the cursor in front of the "g"; at the end of the text Delete would have nothing
    // to remove.
    QTest::keyClick(panel->FindEdit(), Qt::Key_Home);
    QTest::keyClick(panel->FindEdit(), Qt::Key_Delete);
    EXPECT_EQ(panel->FindEdit()->text(), QString());
    // The window's handler saw Home; Backspace and Delete reached it as consumed keys.
    EXPECT_EQ(handler.keys, (std::vector<int>{0, Qt::Key_Home, 0}));
}

// From row 2 the "d" is first found in "Delta". F5 empties the text and goes to row 0, and Return
// then hands the focus to the list without closing the bar.
TEST_F(ListFixture, EnterFocusesTheListAndF5SelectsTheFirstItem)
{
    focusView(2);
    QTest::keyClicks(view, QStringLiteral("d"));
    EXPECT_EQ(currentRow(), 3);
    QTest::keyClick(panel->FindEdit(), Qt::Key_F5);
    EXPECT_EQ(panel->FindEdit()->text(), QString());
    EXPECT_EQ(currentRow(), 0);
    QTest::keyClick(panel->FindEdit(), Qt::Key_Return);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(panel->FindBarOpen());
}

TEST_F(ListFixture, CloseButtonClosesTheSearch)
{
    focusView(0);
    QTest::keyClick(view, Qt::Key_E);
    ASSERT_TRUE(panel->FindBarOpen());
    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->FindBarOpen());
    // Closing hides the edit that had the focus; either of the window's two other focus targets is
    // accepted.
    EXPECT_TRUE(view->hasFocus() || other->hasFocus());
}

// The second argument tells whether the given item itself may match. "TA" is in "Beta" and
// "Delta": from row 1 with true the answer is row 1, with false it is row 3. A null item starts at
// the top, and a failed search returns false and leaves the selection alone.
TEST_F(ListFixture, ControllerFindNextRules)
{
    EXPECT_FALSE(controller->FindNext(nullptr, true)); // no text
    controller->SetFindText(QStringLiteral("ta"));
    EXPECT_EQ(controller->FindText(), QStringLiteral("TA"));
    EXPECT_TRUE(controller->FindNext(nullptr, true));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(controller->FindNext(view->topLevelItem(1), true));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(controller->FindNext(view->topLevelItem(1), false));
    EXPECT_EQ(currentRow(), 3);
    EXPECT_FALSE(controller->FindNext(view->topLevelItem(3), false));
    EXPECT_EQ(currentRow(), 3);
}

// The observer notes the code that is current during the call and then throws. The exception has
// to reach the caller of Notify, yet the code must be back at lcNone afterwards, or a later reader
// would take the old notification for a current one.
TEST_F(ListFixture, NotificationIsResetAlsoWhenAnObserverRaises)
{
    struct Thrower {
        TNEListController *controller;
        quint8 seen = 0;
        void notified(Object *)
        {
            seen = controller->Notification();
            throw std::runtime_error("observer failed");
        }
    } thrower{controller.get()};
    const TNEObservationPoint::Listener listener(&thrower, &Thrower::notified);
    controller->Observers().Subscribe(listener);
    EXPECT_THROW(controller->Notify(lcFindOpen), std::runtime_error);
    EXPECT_EQ(thrower.seen, lcFindOpen);
    EXPECT_EQ(controller->Notification(), lcNone);
    // The listener points at a local object that dies before the fixture's controller, so it must
    // be taken off the list here.
    controller->Observers().Unsubscribe(listener);
}

// The bar depends on the controller for its search, so losing the controller must close it and
// return the window's handler and preview flag, just as Esc does.
TEST_F(ListFixture, DestroyingTheControllerClosesTheBar)
{
    focusView(0);
    QTest::keyClick(view, Qt::Key_A);
    ASSERT_TRUE(panel->FindBarOpen());
    controller.reset();
    EXPECT_FALSE(panel->FindBarOpen());
    EXPECT_FALSE(FormKeyPreview(&window));
    EXPECT_TRUE(FormKeyDown(&window) == KeyEvent(&handler, &FormHandler::keyDown));
    QTest::keyClick(view, Qt::Key_A); // no controller: nothing opens
    EXPECT_FALSE(panel->FindBarOpen());
}

// The arrow is 8 x 8, stands 13 pixels from the caption and is centred in height. Left: 0 + 30 +
// 13 = 43 and (20 - 8) / 2 = 6. Right: 200 - 30 - 13 - 8 = 149. A section of 51 would end exactly
// at the arrow's edge (43 + 8) and gets none, while 52 does. Centred captions and headers lower
// than 8 get an empty rectangle.
TEST(SortHeader, ArrowPlaceByAlignmentAndSize)
{
    const struct {
        const char *name;
        QRect section;
        Qt::Alignment alignment;
        int caption;
        QRect arrow;
    } cases[] = {
        {"left", QRect(0, 0, 100, 20), Qt::AlignLeft, 30, QRect(43, 6, 8, 8)},
        {"right", QRect(100, 0, 100, 20), Qt::AlignRight, 30, QRect(149, 6, 8, 8)},
        {"centred", QRect(0, 0, 100, 20), Qt::AlignHCenter, 30, QRect()},
        {"lowHeader", QRect(0, 0, 100, 7), Qt::AlignLeft, 30, QRect()},
        {"eightHigh", QRect(0, 0, 100, 8), Qt::AlignLeft, 30, QRect(43, 0, 8, 8)},
        {"tooNarrow", QRect(0, 0, 51, 20), Qt::AlignLeft, 30, QRect()},
        {"justWide", QRect(0, 0, 52, 20), Qt::AlignLeft, 30, QRect(43, 6, 8, 8)},
        {"rightTooNarrow", QRect(0, 0, 50, 20), Qt::AlignRight, 30, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortHeaderView::ArrowRect(c.section, c.alignment, c.caption, 1), c.arrow);
    }
}

TEST(SortHeader, ArrowGlyphsPointDownAndUp)
{
    const QImage &down = SortHeaderView::ArrowGlyph(0);
    const QImage &up = SortHeaderView::ArrowGlyph(1);
    ASSERT_EQ(down.size(), QSize(8, 8));
    ASSERT_EQ(up.size(), QSize(8, 8));
    // Down: wide at the top (row 3), narrow at the bottom (row 5); up the other way round.
    auto darkness = [](const QImage &img, int y) {
        // Adds up how far the pixels of a row lie below grey 127, the value of the empty corner
        // checked at the end, so a wider dark run gives a larger sum.
        int sum = 0;
        for (int x = 0; x < 8; ++x)
            sum += 127 - qGray(img.pixel(x, y));
        return sum;
    };
    EXPECT_GT(darkness(down, 3), darkness(down, 5));
    EXPECT_GT(darkness(up, 4), darkness(up, 2));
    EXPECT_EQ(qGray(down.pixel(0, 0)), 127);
}

TEST(SortHeader, ArrowIsDrawnAfterTheHeadersPaint)
{
    TNEListView view;
    view.setColumnCount(2);
    view.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    view.setColumnWidth(0, 150);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage before = testsupport::widgetPicture(view.SortHeader()->viewport());
    view.SetSortColumn(0);
    view.SetSortDirection(1);
    const QRect arrow = view.SortHeader()->SortArrowRect();
    ASSERT_FALSE(arrow.isEmpty());
    const QImage after = testsupport::widgetPicture(view.SortHeader()->viewport());
    // Each pixel of the arrow's rectangle that became darker counts as one. Comparing with the
    // picture taken before the sort column was set keeps the test independent of the style's
    // header colours.
    int darker = 0;
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        for (int x = arrow.left(); x <= arrow.right(); ++x)
            darker += qGray(after.pixel(x, y)) < qGray(before.pixel(x, y));
    EXPECT_GT(darker, 4);
    view.headerItem()->setTextAlignment(0, Qt::AlignHCenter);
    EXPECT_TRUE(view.SortHeader()->SortArrowRect().isEmpty());
    view.SetSortColumn(-1);
    EXPECT_TRUE(view.SortHeader()->SortArrowRect().isEmpty());
}

// The narrow column must grow by more than 20 pixels, while the one of 500 keeps its width because
// its caption fits already. Column 5 does not exist and must be ignored.
TEST(ListView, FitSortColumnWidensOnlyANarrowColumn)
{
    TNEListView view;
    view.setColumnCount(2);
    view.setHeaderLabels({QStringLiteral("A rather long caption"), QStringLiteral("B")});
    view.setColumnWidth(0, 10);
    view.setColumnWidth(1, 500);
    view.SetSortColumn(0);
    view.FitSortColumn();
    EXPECT_GT(view.columnWidth(0), 10 + 20);
    view.SetSortColumn(1);
    view.FitSortColumn();
    EXPECT_EQ(view.columnWidth(1), 500);
    view.SetSortColumn(5);
    view.FitSortColumn(); // not a column: nothing
}

TEST(ListView, SelectItemTakesTheFirstWhenNoneIsGiven)
{
    TNEListView view;
    SelectItem(&view, nullptr); // empty: nothing
    for (const char *name : {"x", "y", "z"})
        new QTreeWidgetItem(&view, {QString::fromLatin1(name)});
    // With rows present a null item means the first row; the call on the empty view above has to
    // return without selecting anything.
    SelectItem(&view, nullptr);
    EXPECT_EQ(view.currentItem(), view.topLevelItem(0));
    SelectItem(&view, view.topLevelItem(2));
    EXPECT_EQ(view.currentItem(), view.topLevelItem(2));
    ASSERT_EQ(view.selectedItems().size(), 1);
    EXPECT_EQ(view.selectedItems().first(), view.topLevelItem(2));
}

} // namespace
