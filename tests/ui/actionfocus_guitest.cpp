// Disabling the focused action button: the focus goes to the nearest enabled button (or, with
// none left, to the window) without passing through the control that follows the bar in the
// focus chain, which would take it as if tabbed into.
#include "actionrecorder.h"

#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/listcontroller.h"
#include "ui/listview.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Neighbour { List, Edit };

struct Case {
    const char *name;
    Neighbour neighbour;
    bool othersEnabled; // false: A, B and C are disabled before D is
};

// A window with a tool bar of the actions A, B, C, D and, after it in the focus chain, a list
// without selection or an edit with text.
class BarWindow {
public:
    explicit BarWindow(Neighbour neighbour)
    {
        controller.SetActionLock(&lock);
        controller.AddAction(0, "Alpha", true, "", 0, rec.A());
        controller.AddAction(1, "Beta", true, "", 0, rec.B());
        controller.AddAction(2, "Gamma", true, "", 0, rec.C());
        controller.AddAction(3, "Delta", true, "", 0, rec.D());
        bar = new TNEActionToolBar(&window);
        controller.AttachToolBar(bar);
        // Made after the buttons, so it follows them in the focus chain.
        if (neighbour == Neighbour::List) {
            list = new TNEListView(&window);
            list->setColumnCount(1);
            for (const char *name : {"one", "two"})
                new QTreeWidgetItem(list, {QString::fromLatin1(name)});
            listController = std::make_unique<TNEListController>(list);
            list->setGeometry(40, 0, 200, 150);
        } else {
            edit = new QLineEdit(QStringLiteral("640"), &window);
            edit->setGeometry(40, 0, 100, 24);
        }
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~BarWindow() { listController.reset(); }

    QWidget window;
    TNEActionLock lock;
    TNEActionController controller;
    ActionRecorder rec;
    TNEActionToolBar *bar = nullptr;
    TNEListView *list = nullptr;
    std::unique_ptr<TNEListController> listController;
    QLineEdit *edit = nullptr;
};

TEST(ActionFocus, DisablingTheFocusedButtonLeavesTheNextControlAlone)
{
    const Case cases[] = {
        {"list, button above", Neighbour::List, true},
        {"list, no button left", Neighbour::List, false},
        {"edit, button above", Neighbour::Edit, true},
        {"edit, no button left", Neighbour::Edit, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w(c.neighbour);
        if (!c.othersEnabled)
            for (const NotifyEvent &handler : {w.rec.A(), w.rec.B(), w.rec.C()})
                w.controller.SetActionEnabled(false, handler);
        TNEActionButton *last = w.bar->Buttons()[3];
        last->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return last->hasFocus(); }));

        w.controller.SetActionEnabled(false, w.rec.D()); // the owner's update rule

        QWidget *expected = c.othersEnabled ? static_cast<QWidget *>(w.bar->Buttons()[2]) : &w.window;
        QWidget *focus = w.window.focusWidget();
        EXPECT_EQ(focus, expected) << "focus on " << (focus ? focus->metaObject()->className() : "nothing");
        EXPECT_FALSE(last->isEnabled());
        if (w.list) {
            EXPECT_TRUE(w.list->selectedItems().isEmpty());
            EXPECT_EQ(w.list->currentItem(), nullptr);
        } else {
            EXPECT_FALSE(w.edit->hasSelectedText());
        }
        EXPECT_EQ(w.bar->HasFocusedButton(), c.othersEnabled);
    }
}

TEST(ActionFocus, KeysReachTheWindowWhenNoButtonIsLeft)
{
    BarWindow w(Neighbour::Edit);
    for (const NotifyEvent &handler : {w.rec.A(), w.rec.B(), w.rec.C()})
        w.controller.SetActionEnabled(false, handler);
    TNEActionButton *last = w.bar->Buttons()[3];
    last->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->hasFocus(); }));
    w.controller.SetActionEnabled(false, w.rec.D());
    // A key typed now goes to the window, not into the edit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("640"));
    EXPECT_EQ(QApplication::focusWidget(), &w.window);
}

} // namespace
