// Where the focus goes when the find bar closes: back to its list, whether the bar is closed
// with Esc or its close button, in the picker and in a plain window; a focus the user moved
// elsewhere stays there.
#include "onmodal.h"

#include "base/delimit.h"
#include "ui/listcontroller.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/picker.h"
#include "ui/toolstrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum class CloseBy { Esc, Button };

struct CloseCase {
    const char *name;
    CloseBy by;
};

const CloseCase CloseCases[] = {{"Esc", CloseBy::Esc}, {"close button", CloseBy::Button}};

// Closes the open find bar of panel the way the user would; the key goes to the widget that
// has the focus in window.
void closeFindBar(TNEListPanel *panel, QWidget *window, CloseBy by)
{
    if (by == CloseBy::Esc)
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
}

TEST(FindBarFocus, ClosingInThePickerLeavesTheFocusOnTheList)
{
    for (const CloseCase &c : CloseCases) {
        SCOPED_TRACE(c.name);
        TNEPicker picker;
        QWidget *focusAfter = nullptr;
        QString currentAfter;
        bool closed = false;
        OnModal act([&](QWidget *modal) {
            TNEListView *view = picker.ListView();
            if (view->topLevelItemCount() != 3)
                return false;
            if (!modal->isActiveWindow()) {
                modal->activateWindow();
                return false;
            }
            view->setFocus();
            if (!view->hasFocus())
                return false;
            QTest::keyClick(view, Qt::Key_R); // opens the bar and finds "drive"
            EXPECT_TRUE(picker.ListPanel()->FindEdit()->hasFocus());
            closeFindBar(picker.ListPanel(), modal, c.by);
            closed = !picker.ListPanel()->FindBarOpen();
            focusAfter = modal->focusWidget();
            currentAfter = view->currentItem() ? view->currentItem()->text(0) : QString();
            picker.Form()->reject();
            return true;
        });
        picker.Execute(0, JoinItems({QStringLiteral("home"), QStringLiteral("drive"), QStringLiteral("apps")}));
        ASSERT_TRUE(act.done());
        EXPECT_TRUE(closed);
        EXPECT_EQ(focusAfter, picker.ListView()) << "focus on "
                                                 << (focusAfter ? focusAfter->metaObject()->className() : "nothing");
        EXPECT_NE(focusAfter, picker.OkButton());
        EXPECT_EQ(currentAfter, QStringLiteral("drive"));
    }
}

// A window with an edit, a list panel and a button after it in the focus chain.
class FindBarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        panel = new TNEListPanel(&window);
        after = new QPushButton(QStringLiteral("After"), &window);
        layout->addWidget(other);
        layout->addWidget(panel);
        layout->addWidget(after);
        view = new TNEListView;
        view->setColumnCount(1);
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            new QTreeWidgetItem(view, {QString::fromLatin1(name)});
        controller = std::make_unique<TNEListController>(view);
        panel->AttachList(view);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
        QTest::keyClick(view, Qt::Key_B);
        ASSERT_TRUE(panel->FindBarOpen());
        ASSERT_TRUE(panel->FindEdit()->hasFocus());
    }
    void TearDown() override { controller.reset(); }

    QWidget window;
    QLineEdit *other = nullptr;
    TNEListPanel *panel = nullptr;
    QPushButton *after = nullptr;
    TNEListView *view = nullptr;
    std::unique_ptr<TNEListController> controller;
};

TEST_F(FindBarWindow, ClosingFromTheBarFocusesTheList)
{
    // Both ways in one run: the bar opens again between them.
    for (const CloseCase &c : CloseCases) {
        SCOPED_TRACE(c.name);
        if (!panel->FindBarOpen()) {
            QTest::keyClick(view, Qt::Key_B);
            ASSERT_TRUE(panel->FindEdit()->hasFocus());
        }
        closeFindBar(panel, &window, c.by);
        EXPECT_FALSE(panel->FindBarOpen());
        EXPECT_TRUE(view->hasFocus()) << "focus on "
                                      << (window.focusWidget() ? window.focusWidget()->metaObject()->className()
                                                               : "nothing");
        EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("Beta"));
    }
}

TEST_F(FindBarWindow, AFocusMovedElsewhereStaysWhenTheSearchIsReset)
{
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    controller->ResetFind(); // as a dialog does when it reloads the list
    EXPECT_FALSE(panel->FindBarOpen());
    EXPECT_TRUE(other->hasFocus());
}

} // namespace
