// TNEListController: the behaviour of one dialog's list. It configures its view, keeps the
// incremental search text and tells its observers when the find bar must open or close.
// Dialogs derive their own controllers and override the input slots.
#pragma once

#include "base/object.h"
#include "base/observer.h"

#include <QPoint>
#include <QString>
#include <Qt>

class QTreeWidgetItem;
class TNEListView;

// The notification being sent (Notification() while observers run).
enum ListNotification : quint8 { lcNone = 0, lcDestroying = 1, lcFindOpen = 2, lcFindClose = 3 };

class TNEListController : public Object {
public:
    // Sets the view up (headers shown but not clickable, read-only, single whole-row
    // selection kept visible without focus, hot tracking, no grid) and becomes its controller.
    explicit TNEListController(TNEListView *view);
    // Notifies lcDestroying first.
    ~TNEListController() override;

    TNEListView *View() const { return view_; }
    // Called by a view that is destroyed before its controller.
    void ForgetView() { view_ = nullptr; }
    TNEObservationPoint &Observers() { return observers_; }
    quint8 Notification() const { return notification_; }
    QString FindText() const { return findText_; }

    // Notification() is code while the observers run and lcNone afterwards, also when one
    // of them raises.
    void Notify(quint8 code);
    // Stores the text upper-cased.
    void SetFindText(const QString &text);
    // Empties the search text and asks for the find bar to close.
    void ResetFind();
    // Selects the first matching item from `from` (inclusive) or the one after it, or from the
    // first item when from is none; no wrap-around. False without search text or match.
    bool FindNext(QTreeWidgetItem *from, bool inclusive);
    // The upper-cased caption or any upper-cased sub-item contains the search text.
    virtual bool ItemMatches(const QTreeWidgetItem *item) const;

    // The view's input, after its own handling. key is a Qt key; 0 on return consumes it.
    virtual void ViewEntered();
    virtual void ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    // A typed character; a null character on return consumes it.
    virtual void ViewKeyPress(QChar &key);
    virtual void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

private:
    QString findText_;
    quint8 notification_ = lcNone;
    TNEListView *view_;
    TNEObservationPoint observers_{this};
};
