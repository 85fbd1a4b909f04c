#include "ui/locator.h"

#include "ui/listview.h"

TNELocatorController::TNELocatorController(TNEListView *view, TNELocator *locator)
    : TNEListController(view), locator_(locator)
{
}

void TNELocatorController::ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    TNEListController::ViewKeyDown(key, modifiers);
}

void TNELocatorController::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    TNEListController::ViewMouseDown(button, modifiers, pos);
}

TNELocator::TNELocator(QObject *owner) : TNEBaseFrame(owner)
{
    Form()->setWindowTitle(QStringLiteral("Locating"));
}

TNELocator::~TNELocator() = default;

void TNELocator::SetFileName(const QString &) {}
void TNELocator::SetPath(const QString &) {}
void TNELocator::SetSortKey(int key) { sortKey_ = key; }
void TNELocator::SetExtensions(const QString &list) { extensions_ = list; }
void TNELocator::SetExtensions(const QStringList &) {}
QString TNELocator::Execute() { return resultPath_; }
bool TNELocator::eventFilter(QObject *watched, QEvent *event) { return TNEBaseFrame::eventFilter(watched, event); }
