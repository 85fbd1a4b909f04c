/*
 * Sets up a list view, holds the search text and finds matching rows, but shows no find bar
 * itself. A typed character or F3 in the list sends lcFindOpen, and ResetFind sends lcFindClose.
 * Observers read the code from Notification() during the call, and can then drive the search
 * through SetFindText and FindNext.
 */
#include "ui/listcontroller.h"

#include "ui/listview.h"
#include "ui/shortcut.h"

#include <QHeaderView>
#include <QPalette>

namespace {

// The selection keeps its active colours when the list loses the focus.
void keepSelectionVisible(QWidget *view)
{
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}

} // namespace

// The view must not be null here, as it is used at once; later methods allow for a view that has
// gone.
TNEListController::TNEListController(TNEListView *view) : view_(view)
{
    view->setHeaderHidden(false);
    view->header()->setSectionsClickable(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    keepSelectionVisible(view);
    view->SetHotTrack(true);
    view->SetController(this);
}

TNEListController::~TNEListController()
{
    try {
        Notify(lcDestroying);
    } catch (...) {
        // An observer's failure must not escape a destructor.
    }
    // Another controller may have taken over the view by now; that one stays.
    if (view_ && view_->Controller() == this)
        view_->SetController(nullptr);
}

void TNEListController::Notify(quint8 code)
{
    notification_ = code;
    struct Reset {
        quint8 &n;
        ~Reset() { n = lcNone; }
    } reset{notification_};
    observers_.Notify();
}

void TNEListController::SetFindText(const QString &text) { findText_ = text.toUpper(); }

void TNEListController::ResetFind()
{
    findText_.clear();
    Notify(lcFindClose);
}

bool TNEListController::FindNext(QTreeWidgetItem *from, bool inclusive)
{
    if (findText_.isEmpty() || !view_)
        return false;
    int start = 0;
    // From row 4 the search starts at 4 when inclusive, otherwise at 5; a negative start is raised
    // to 0 below.
    if (from)
        start = view_->IndexOfItem(from) + (inclusive ? 0 : 1);
    for (int i = qMax(start, 0); i < view_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view_->topLevelItem(i);
        if (ItemMatches(item)) {
            SelectItem(view_, item);
            return true;
        }
    }
    return false;
}

bool TNEListController::ItemMatches(const QTreeWidgetItem *item) const
{
    // The view's columns: an item may answer its texts itself rather than store them.
    const int columns = view_ ? view_->columnCount() : item->columnCount();
    // Both sides are upper-cased, so the case of the letters does not matter.
    for (int column = 0; column < columns; ++column)
        if (item->text(column).toUpper().contains(findText_))
            return true;
    return false;
}

void TNEListController::ViewEntered()
{
    // The current item is null in an empty list, and is passed on as such.
    if (view_)
        SelectItem(view_, view_->currentItem());
}

void TNEListController::ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (ShortCutFromKey(key, modifiers) == vkF3) {
        key = 0;
        Notify(lcFindOpen);
    }
}

void TNEListController::ViewKeyPress(QChar &key)
{
    // Control characters, the space and Del are no search text and stay unconsumed.
    if (key.unicode() <= 32 || key.unicode() == 127)
        return;
    // Set before Notify, because observers fetch it through FindText() while they open the find
    // bar.
    findText_ = QString(key);
    key = QChar();
    Notify(lcFindOpen);
}

void TNEListController::ViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &) {}
