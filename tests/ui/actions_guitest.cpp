// The action framework: hot keys, the re-entry lock, shortcut dispatch, state propagation,
// focus after disabling, buttons that act on the press, and painting by state.
#include "actionrecorder.h"
#include "guisupport.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/actionhotkey.h"
#include "ui/actionlock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "uiprint.h"

#include <memory>

namespace {

const TShortCut CtrlIns = MakeShortCut(vkInsert, scCtrl);
const TShortCut F3 = MakeShortCut(vkF3);

// Takes a new picture of the whole widget on each call, so a state set between two calls shows in
// the second one. The point counts from the widget's top left corner.
QColor pixelOf(QWidget *widget, int x, int y)
{
    return testsupport::widgetPicture(widget).pixelColor(x, y);
}

// A window with a controller, its lock and a recorder whose four handlers are registered in
// order A, B, C, D.
struct Fixture {
    // Members are destroyed in reverse order: the controller goes before the lock it was given,
    // and the window, which owns the attached bars and views as its children, goes last.
    QWidget window;
    TNEActionLock lock;
    TNEActionController controller;
    ActionRecorder rec;

    Fixture()
    {
        // The lock has to be set before anything is run, because ExecuteAction throws
        // ENEInvalidActionLockErr on a controller without one.
        controller.SetActionLock(&lock);
        // The first argument is not what ends up in ImageIndex: 32 is stored as 0 and the -1 of
        // the last action as 3, their places in the order of registration. The blanks and the tab
        // around this hint are there to be trimmed.
        controller.AddAction(32, "Open...", true, "  Open image\t", CtrlIns, rec.A());
        controller.AddAction(33, "Save...", true, "Save image", F3, rec.B());
        controller.AddAction(3, "Zoom", true, "", MakeShortCut(vkF3, scShift), rec.C());
        controller.AddAction(-1, "Last", true, "Last image", F3, rec.D()); // same code as B
    }
    // Attaching makes the controller active, and from then on AddAction and ClearActions throw, so
    // a test that wants other actions must register them before calling this. The window owns the
    // bar unless the test deletes it first.
    TNEActionToolBar *attachBar()
    {
        auto *bar = new TNEActionToolBar(&window);
        controller.AttachToolBar(bar);
        return bar;
    }
    // Needed before any check of hasFocus(), which is true only for a widget in the active window.
    // ASSERT_TRUE requires a void function and on failure returns from this helper, not from the
    // test that called it.
    void showAndActivate()
    {
        window.resize(300, 300);
        ASSERT_TRUE(testsupport::showAndActivate(&window));
    }
};

} // namespace

TEST(ActionHotKeys, MainWindowCommandsGetTheListedMarkers)
{
    const char *captions[] = {"Open...", "Se&tup...", "Browse...", "Cle&ar", "R&efresh", "First",
                              "Pre&vious", "Next", "Last", "Fit S&ize", "Fit &Width", "Rotate...",
                              "Turn Left", "Turn Right", "Zoom", "Save...", "E&xit"};
    const char *expected[] = {"&Open...", "Se&tup...", "&Browse...", "Cle&ar", "R&efresh", "&First",
                              "Pre&vious", "&Next", "&Last", "Fit S&ize", "Fit &Width", "&Rotate...",
                              "T&urn Left", "Turn Ri&ght", "&Zoom", "&Save...", "E&xit"};
    TNEActionController controller;
    ActionRecorder rec;
    // The second round fails if ClearActions keeps any letter: with O still taken, "Open..." would
    // be marked elsewhere. The count of 17 also shows that the old records are gone.
    for (int round = 0; round < 2; ++round) { // after ClearActions the same keys again
        for (const char *caption : captions)
            controller.AddAction(-1, caption, true, "", 0, rec.A());
        ASSERT_EQ(controller.ActionCount(), 17);
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(controller.Action(i).Caption, QString(expected[i])) << "round " << round;
        controller.ClearActions();
        EXPECT_EQ(controller.FreeHotKeys(), DefaultHotKeys());
    }
}

TEST(ActionHotKeys, AssignmentRules)
{
    struct Case {
        const char *taken;
        const char *caption;
        const char *expected;
    };
    // A free marked letter is kept; otherwise the caption is searched from its start. With T taken
    // "Se&tup" falls back to S, and with S taken as well to E.
    const Case cases[] = {
        {"", "", ""},
        {"T", "Se&tup", "&Setup"},          // marked letter taken: first free one instead
        {"ST", "Se&tup", "S&etup"},
        {"", "&Open &Save", "&Open Save"},  // only the first accepted marker stays
        {"O", "&Open &Save", "Open &Save"}, // the second marker is accepted when the first is not
        {"AB", "ab-ba!", "ab-ba!"},         // only taken letters and signs: no marker
        {"", "a&&b", "a&&b"},               // "&&": first dropped, second marks "&"? no: taken
        {"", "x&", "&x"},                   // a trailing marker is dropped
        {"", "1st", "&1st"},                // digits count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Each row starts from a full set, so letters used by one row do not affect the next.
        HotKeySet free = DefaultHotKeys();
        // The set is indexed by character code and holds letters in upper case, so taken must be
        // written in capitals. The row "AB" with "ab-ba!" shows that small letters in a caption
        // are looked up as capitals.
        for (const char *t = c.taken; *t; ++t)
            free.reset(size_t(*t));
        const QString result = AssignHotKey(c.caption, free);
        if (QString(c.caption) == "a&&b") {
            // The first "&" is deleted; the second then marks "b", which is free.
            EXPECT_EQ(result, "a&b");
            continue;
        }
        EXPECT_EQ(result, QString(c.expected));
    }
}

TEST(ActionHotKeys, StripAndFind)
{
    EXPECT_EQ(StripHotKey("Se&tup..."), "Setup...");
    // Here "&&" stands for a literal ampersand, so one "&" survives and, as checked below, the
    // caption has no hot key.
    EXPECT_EQ(StripHotKey("a&&b"), "a&b");
    // The key comes back in upper case although the caption marks a small "t".
    EXPECT_EQ(HotKeyOf("Se&tup..."), QChar('T'));
    EXPECT_EQ(HotKeyOf("a&&b"), QChar());
}

TEST(ActionLock, CountsAndNeverGoesBelowZero)
{
    TNEActionLock lock;
    // A release on a free lock must leave the count at 0. If it went to -1, the two locks and one
    // release below would end at 0 instead of 1, and the lock would look free too early.
    lock.Lock(false);
    EXPECT_FALSE(lock.IsLocked());
    lock.Lock(true);
    lock.Lock(true);
    lock.Lock(false);
    EXPECT_TRUE(lock.IsLocked());
    lock.Lock(false);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.count(), 0);
}

TEST(ActionController, ExecuteNeedsALockAndLockCannotBeSwappedWhileHeld)
{
    TNEActionController controller;
    ActionRecorder rec;
    EXPECT_THROW(controller.ExecuteAction(nullptr, rec.A()), ENEInvalidActionLockErr);
    TNEActionLock first, second;
    controller.SetActionLock(&first);
    first.Lock(true);
    // A try block instead of EXPECT_THROW, because the message of the exception is checked as
    // well.
    try {
        controller.SetActionLock(&second);
        FAIL() << "no exception";
    } catch (const ENEInvalidActionLockErr &e) {
        EXPECT_EQ(e.message(), "Action lock is invalid");
    }
    // The refused swap must leave the old lock in place; the same call succeeds once the count of
    // that lock is back at 0.
    EXPECT_EQ(controller.ActionLock(), &first);
    first.Lock(false);
    controller.SetActionLock(&second);
    EXPECT_EQ(controller.ActionLock(), &second);
}

TEST(ActionController, ReentryIsDroppedAndAnExceptionReleasesTheLock)
{
    Fixture f;
    // Runs while OnA is still active and the lock is held. ExecuteShortCut returns true for a key
    // that belongs to an enabled action even when the lock drops the run, so the result says that
    // the key was consumed, not that a handler ran.
    f.rec.insideA = [&] {
        EXPECT_TRUE(f.controller.ExecuteShortCut(F3)); // taken, but dropped by the lock
        f.controller.ExecuteAction(nullptr, f.rec.C());
    };
    EXPECT_TRUE(f.controller.ExecuteShortCut(CtrlIns));
    EXPECT_EQ(f.rec.a, 1);
    EXPECT_EQ(f.rec.b, 0);
    EXPECT_EQ(f.rec.c, 0);
    EXPECT_FALSE(f.lock.IsLocked());
    // A run started by a shortcut passes the controller as sender; a run started by a press passes
    // the button.
    EXPECT_EQ(f.rec.lastSender, &f.controller);

    f.rec.raiseInB = true;
    // The exception must reach the caller unchanged. OnB counts before it raises, hence the 1
    // below.
    EXPECT_THROW(f.controller.ExecuteShortCut(F3), std::runtime_error);
    EXPECT_EQ(f.rec.b, 1);
    EXPECT_FALSE(f.lock.IsLocked());
    // Checks the release by its effect: a lock still held would drop this call silently and c
    // would stay 0.
    f.controller.ExecuteAction(nullptr, f.rec.C());
    EXPECT_EQ(f.rec.c, 1);
}

TEST(ActionController, ShortCutStopsAtTheFirstMatch)
{
    Fixture f;
    EXPECT_FALSE(f.controller.ExecuteShortCut(0));
    // The modifiers are part of the match: F3 is registered plain and with Shift, but not with
    // Alt.
    EXPECT_FALSE(f.controller.ExecuteShortCut(MakeShortCut(vkF3, scAlt)));
    // A disabled match ends the search instead of being skipped, so F3 does nothing now, although
    // D is enabled and has the same code.
    f.controller.SetActionEnabled(false, f.rec.B());
    EXPECT_FALSE(f.controller.ExecuteShortCut(F3)); // D has the same code but comes later
    EXPECT_EQ(f.rec.d, 0);
    f.controller.SetActionEnabled(true, f.rec.B());
    EXPECT_TRUE(f.controller.ExecuteShortCut(F3));
    EXPECT_EQ(f.rec.b, 1);
    EXPECT_EQ(f.rec.d, 0);
}

TEST(ActionController, RegistrationFreezesWhileActive)
{
    Fixture f;
    EXPECT_EQ(f.controller.Action(0).Hint, "Open image");
    EXPECT_EQ(f.controller.Action(0).ImageIndex, 0);
    EXPECT_EQ(f.controller.Action(3).ImageIndex, 3);
    EXPECT_EQ(f.controller.EnabledImages().count(), 4);
    {
        // The inner block ends the life of the bar before the window's. Deleting a child widget
        // takes it off its parent, so the window does not delete it again.
        std::unique_ptr<TNEActionToolBar> bar(f.attachBar());
        EXPECT_TRUE(f.controller.IsActive());
        EXPECT_THROW(f.controller.AddAction(-1, "More", true, "", 0, f.rec.A()), ENEActiveActionControllerErr);
        EXPECT_THROW(f.controller.ClearActions(), ENEActiveActionControllerErr);
        // Both refused calls must leave the list as it was.
        EXPECT_EQ(f.controller.ActionCount(), 4);
    }
    EXPECT_FALSE(f.controller.IsActive()); // the bar went away
    f.controller.ClearActions();
    EXPECT_EQ(f.controller.ActionCount(), 0);
}

TEST(ActionController, StateReachesRecordsBarsAndViews)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    auto *view = new TNEActionView(&f.window);
    f.controller.AttachView(view);
    EXPECT_EQ(f.controller.ActiveCount(), 2);

    f.controller.SetActionEnabled(false, f.rec.B());
    f.controller.SetActionChecked(true, f.rec.C());
    EXPECT_FALSE(f.controller.IsActionEnabled(f.rec.B()));
    EXPECT_TRUE(f.controller.IsActionChecked(f.rec.C()));
    // Its A() names the same method on another object. Handlers are matched by object and method
    // together, so this one is unknown to the controller and counts as not enabled.
    ActionRecorder stranger;
    EXPECT_FALSE(f.controller.IsActionEnabled(stranger.A()));
    f.controller.SetActionEnabled(false, stranger.A()); // matches nothing, raises nothing

    QImage disabledGlyph;
    f.controller.GetActionGlyph(false, 1, disabledGlyph);
    // Bar and view are checked through their common base, since both must show the same state. The
    // casts give the list a single element type.
    for (ActionHost *host : {static_cast<ActionHost *>(bar), static_cast<ActionHost *>(view)}) {
        TNEActionButton *save = host->Buttons()[1];
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(save->text(), "Save..."); // the marker goes while disabled
        EXPECT_EQ(save->Glyph(), disabledGlyph);
        EXPECT_TRUE(host->Buttons()[2]->Checked());
        EXPECT_TRUE(host->Buttons()[0]->isEnabled());
    }
    // Enabling brings the marker back, so it has to be kept somewhere while the button shows the
    // plain text.
    f.controller.SetActionEnabled(true, f.rec.B());
    EXPECT_EQ(view->Buttons()[1]->text(), "&Save...");
}

TEST(ActionController, AttachedControlsAreLaidOut)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    ASSERT_EQ(bar->Buttons().size(), 4u);
    // Buttons of 26 pixels with one pixel around and between them: the tops are 1, 28, 55 and 82,
    // and the last button ends at 108, which with the lower margin gives the height of 109.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->Buttons()[i]->geometry(), QRect(1, 1 + 27 * i, 26, 26));
    EXPECT_EQ(bar->size(), QSize(28, 27 * 4 + 1));
    EXPECT_EQ(bar->Buttons()[0]->toolTip(), "Open image (Ctrl+Ins)");
    EXPECT_EQ(bar->Buttons()[2]->toolTip(), " (Shift+F3)"); // empty hint keeps the blank

    auto *view = new TNEActionView(&f.window);
    f.controller.AttachView(view);
    // Text is measured with its "&" included, here and in the loop below, so the widths come out
    // slightly larger than the text that is seen.
    const int widest = QFontMetrics(view->Buttons()[0]->font()).horizontalAdvance("&Open...");
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    int expectedWidest = 0;
    for (TNEActionButton *b : view->Buttons())
        expectedWidest = std::max(expectedWidest, QFontMetrics(b->font()).horizontalAdvance(b->Action()->Caption));
    EXPECT_GE(expectedWidest, widest);
    // Each button is as wide as the widest caption, whatever its own text, plus the scroll bar
    // extent and 28. The view adds one pixel on either side, hence 30.
    EXPECT_EQ(view->Buttons()[3]->width(), expectedWidest + scrollBar + 28);
    EXPECT_EQ(view->width(), expectedWidest + scrollBar + 30);
    EXPECT_EQ(view->height(), 27 * 4 + 1);
}

TEST(ActionController, HintText)
{
    // A shortcut of 0 means none, and the brackets are left out with it.
    EXPECT_EQ(ActionHintText("Open image", 0), "Open image");
    EXPECT_EQ(ActionHintText("", CtrlIns), " (Ctrl+Ins)");
    EXPECT_EQ(ActionHintText("Hide menu", MakeShortCut(vkF10, scShift)), "Hide menu (Shift+F10)");
    EXPECT_EQ(ShortCutToText(MakeShortCut(vkBack)), "Backspace");
}

TEST(ActionButtons, ActOnThePressNotTheRelease)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    f.showAndActivate();
    TNEActionButton *open = bar->Buttons()[0];
    // Showing the window may have given a button the focus. It must be gone here, because a press
    // takes the focus only when some button of the bar already has it.
    if (QApplication::focusWidget())
        QApplication::focusWidget()->clearFocus();
    QTest::mousePress(open, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.rec.a, 1);
    EXPECT_EQ(f.rec.lastSender, open);
    QTest::mouseRelease(open, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.rec.a, 1);
    EXPECT_FALSE(open->hasFocus()); // no button had the focus: a click does not take it
    bar->Buttons()[2]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Buttons()[2]->hasFocus(); }));
    QTest::mousePress(open, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.rec.a, 2);
    EXPECT_TRUE(open->hasFocus()); // with a focused button in the bar, the pressed one takes it
    QTest::mouseRelease(open, Qt::LeftButton, {}, QPoint(10, 10));

    f.controller.SetActionEnabled(false, f.rec.B());
    // Neither a press on a disabled button nor one with the right mouse button runs a handler, so
    // both counts stay as they were.
    QTest::mousePress(bar->Buttons()[1], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.rec.b, 0);
    QTest::mousePress(open, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.rec.a, 2);
}

TEST(ActionButtons, KeysRunTheFocusedButtonAndHotKeys)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    f.showAndActivate();
    TNEActionButton *save = bar->Buttons()[1];
    save->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->hasFocus(); }));
    // Return and Space each run the action once, which makes 2.
    QTest::keyClick(save, Qt::Key_Return);
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_EQ(f.rec.b, 2);
    // A plain hot-key letter of a sibling (glyph-only buttons too) runs it and takes the focus.
    QTest::keyClick(save, Qt::Key_Z);
    EXPECT_EQ(f.rec.c, 1);
    EXPECT_TRUE(bar->Buttons()[2]->hasFocus());
    // Alt + hot key from anywhere in the window.
    QTest::keyClick(&f.window, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(f.rec.a, 1);
}

TEST(ActionButtons, DisablingTheFocusedButtonMovesTheFocusToTheNearestEnabled)
{
    // The search goes up from the disabled button first and down only when nothing above is
    // enabled. From button 2 with 0 and 1 disabled it therefore ends at 3.
    struct Case {
        const char *name;
        std::vector<int> disabledFirst; // disabled before the focused one is
        int focused;
        int expected; // -1: no button
    };
    const Case cases[] = {
        {"above", {}, 2, 1},
        {"skips disabled above", {1}, 2, 0},
        {"below when none above", {0, 1}, 2, 3},
        {"none enabled", {0, 1, 3}, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TNEActionToolBar *bar = f.attachBar();
        f.showAndActivate();
        // In the order of registration, so one index serves for a handler and for its button.
        const NotifyEvent handlers[] = {f.rec.A(), f.rec.B(), f.rec.C(), f.rec.D()};
        // These go first, while the button under test has no focus yet, so that the single call
        // further down is the one that moves it.
        for (int i : c.disabledFirst)
            f.controller.SetActionEnabled(false, handlers[i]);
        TNEActionButton *focused = bar->Buttons()[size_t(c.focused)];
        focused->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }));
        f.controller.SetActionEnabled(false, handlers[c.focused]);
        // Checks all four buttons, so a second one with focus would be noticed. With expected at
        // -1 no index matches and none may have it.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar->Buttons()[size_t(i)]->hasFocus(), i == c.expected) << "button " << i;
        EXPECT_EQ(bar->HasFocusedButton(), c.expected >= 0);
    }
}

TEST(ActionButtons, FocusEnabledButtonWithoutHandlerTakesTheFirstEnabled)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    f.showAndActivate();
    f.controller.SetActionEnabled(false, f.rec.A());
    // An empty handler names no preferred button. The first one is disabled here, so the search
    // has to pass over it.
    EXPECT_TRUE(bar->FocusEnabledButton(NotifyEvent()));
    EXPECT_TRUE(bar->Buttons()[1]->hasFocus());
}

TEST(ActionButtons, PaintByState)
{
    Fixture f;
    TNEActionToolBar *bar = f.attachBar();
    TNEActionButton *b = bar->Buttons()[0];
    const QColor panel = uicolors::Panel;
    // Point (1, 1) lies inside the one-pixel frame and shows the fill; (0, 0) shows the frame
    // itself.
    EXPECT_EQ(pixelOf(b, 1, 1), panel);

    b->SetChecked(true);
    EXPECT_EQ(pixelOf(b, 0, 0), uicolors::CheckedFrame);
    EXPECT_EQ(pixelOf(b, 1, 1), uicolors::CheckedFill);
    // Checked and hot together have a fill of their own, so clearing one state must bring up the
    // colour of the other alone, as the next steps check.
    b->SetHot(true);
    EXPECT_EQ(pixelOf(b, 0, 0), uicolors::Line); // the hot frame goes over the checked one
    EXPECT_EQ(pixelOf(b, 1, 1), uicolors::CheckedHotFill);
    b->SetChecked(false);
    EXPECT_EQ(pixelOf(b, 1, 1), uicolors::HotFill);
    // Hot has to be off before the last check, which is about a button that is checked and
    // disabled.
    b->SetHot(false);

    f.controller.SetActionChecked(true, f.rec.A());
    f.controller.SetActionEnabled(false, f.rec.A());
    EXPECT_EQ(pixelOf(b, 1, 1), panel); // a disabled button shows no fill
}

TEST(ShortCuts, KeyEventsMapToTheStoredWords)
{
    // The expected word is a key code in the low byte plus 0x2000 for Shift, 0x4000 for Ctrl and
    // 0x8000 for Alt. Ctrl+Shift+T is 0x4000 + 0x2000 + 0x54 = 0x6054. The keypad modifier adds
    // nothing, so Enter and Return give the same word.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        TShortCut expected;
        const char *text;
    };
    const Case cases[] = {
        {Qt::Key_Insert, Qt::ControlModifier, 0x402D, "Ctrl+Ins"},
        {Qt::Key_F2, Qt::AltModifier, 0x8071, "Alt+F2"},
        {Qt::Key_F3, Qt::NoModifier, 0x0072, "F3"},
        {Qt::Key_Delete, Qt::ControlModifier, 0x402E, "Ctrl+Del"},
        {Qt::Key_Home, Qt::NoModifier, 0x0024, "Home"},
        {Qt::Key_PageUp, Qt::NoModifier, 0x0021, "PgUp"},
        {Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier, 0x6054, "Ctrl+Shift+T"}, // Qt orders the modifiers,
        {Qt::Key_Escape, Qt::NoModifier, 0x001B, "Esc"},
        {Qt::Key_F10, Qt::ShiftModifier, 0x2079, "Shift+F10"},
        {Qt::Key_Backspace, Qt::NoModifier, 0x0008, "Backspace"},
        {Qt::Key_Home, Qt::ShiftModifier | Qt::AltModifier, 0xA024, "Alt+Shift+Home"},
        {Qt::Key_Return, Qt::ControlModifier, 0x400D, "Ctrl+Return"},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 0x400D, "Ctrl+Return"},
        {Qt::Key_Shift, Qt::ShiftModifier, 0, ""}, // a lone modifier is no shortcut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The event is built by hand and passed straight to the function, so no window or focus is
        // involved.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(ShortCutFromKeyEvent(&event), c.expected);
        // The text is made from the expected word, not from the result above, so a wrong mapping
        // and a wrong text show up as separate failures.
        EXPECT_EQ(ShortCutToText(c.expected), QString(c.text));
    }
}
