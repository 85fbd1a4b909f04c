// TNEListPanel: the framed container of a list view. On its controller's request it opens a
// find bar above the list ("Find:" edit, find-next and close buttons) and, while the bar is
// open, takes over the window's key handling for the search keys; closing gives the window
// its own key handler and key-preview setting back exactly.
#pragma once

#include "ui/formkeys.h"
#include "ui/panels.h"

#include <QPointer>

class QLabel;
class QTreeWidgetItem;
class TNEActionLock;
class TNEListController;
class TNEListView;
class Object;
class TNEToolBarHorz;
class TNEToolStripButton;

class TNEListPanel : public TNEOutlinePanel {
    Q_OBJECT
public:
    static constexpr int FindBarHeight = 29;

    explicit TNEListPanel(QWidget *parent = nullptr);
    ~TNEListPanel() override;

    // Takes the view (and an optional control shown left of it); resets and observes the
    // view's controller. A previous view is let go.
    void AttachList(TNEListView *view, QWidget *sideControl = nullptr);

    TNEListView *View() const { return view_; }
    TNEToolBarHorz *FindBar() const { return findBar_; }
    TNEOpaqueEdit *FindEdit() const { return findEdit_; }
    TNEToolStripButton *FindNextButton() const { return findNextButton_; }
    TNEToolStripButton *CloseButton() const { return closeButton_; }
    QLabel *FindLabel() const { return findLabel_; }
    TNEOutlinePanel *SidePanel() const { return sidePanel_; }
    bool FindBarOpen() const;
    // The window whose key handling is taken over while the bar is open (none otherwise).
    QWidget *HookedForm() const { return hookedForm_; }

    // The panel's layout: find bar, side panel and view inside the outline.
    void LayoutPanel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paint(QPainter &painter) override;

private:
    void ControllerNotify(Object *sender);
    void OpenFindBar();
    void CloseFindBar();
    void HookForm();
    void UnhookForm();
    void FindTextChanged(const QString &text);
    void FindNextClick(QObject *sender);
    void CloseClick(QObject *sender);
    void FormKeyDownHook(QObject *sender, int &key, Qt::KeyboardModifiers modifiers);
    void ItemSelectChanged(QTreeWidgetItem *item, bool selected);
    void Unsubscribe();
    KeyEvent OwnKeyHandler();

    QPointer<QWidget> sideControl_;
    TNEOutlinePanel *sidePanel_ = nullptr;
    TNEActionLock *actionLock_;
    QLabel *findLabel_;
    TNEToolStripButton *closeButton_;
    TNEOpaqueEdit *findEdit_;
    TNEToolStripButton *findNextButton_;
    TNEToolBarHorz *findBar_;
    QPointer<TNEListView> view_;
    TNEListController *controller_ = nullptr;
    QMetaObject::Connection selectConnection_;
    QPointer<QWidget> hookedForm_;
    KeyEvent savedKeyDown_;
    bool savedKeyPreview_ = false;
};
