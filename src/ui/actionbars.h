// The two controls that show a controller's actions: TNEActionToolBar, a vertical glyph-only
// bar, and TNEActionView, a scrolling column of captioned buttons. Both are action hosts.
#pragma once

#include "ui/actionlock.h"
#include "ui/panels.h"

#include <QScrollArea>
#include <vector>

class TNEActionButton;
class TNEActionController;

// What a tool bar and a view share: the attached controller and the buttons in order.
class ActionHost {
public:
    virtual ~ActionHost();

    TNEActionController *Controller() const { return controller_; }
    void SetController(TNEActionController *controller) { controller_ = controller; }
    const std::vector<TNEActionButton *> &Buttons() const { return buttons_; }
    void addButton(TNEActionButton *button) { buttons_.push_back(button); }
    // The widget the buttons are placed on.
    virtual QWidget *buttonParent() = 0;
    // Sizes the host after its buttons were made; widestCaption only matters for views.
    virtual void finishLayout(int widestCaption) = 0;

    void SetActionEnabled(bool value, const NotifyEvent &onExecute);
    void SetActionChecked(bool value, const NotifyEvent &onExecute);
    // Focuses the nearest enabled button before the action's own (itself included), else the
    // first enabled one after it; with no handler the first enabled button. False when none.
    // A leaving button (about to be disabled) counts as disabled already.
    bool FocusEnabledButton(const NotifyEvent &onExecute, const TNEActionButton *leaving = nullptr);
    bool HasFocusedButton() const;

protected:
    // Detaches from the controller; called by the destructors of the controls.
    void detachHost();

private:
    TNEActionController *controller_ = nullptr;
    std::vector<TNEActionButton *> buttons_;
};

class TNEActionToolBar : public TNEBasePanel, public ActionHost {
    Q_OBJECT
public:
    explicit TNEActionToolBar(QWidget *parent = nullptr);
    ~TNEActionToolBar() override;

    QWidget *buttonParent() override { return this; }
    void finishLayout(int widestCaption) override;
};

class TNEActionView : public QScrollArea, public ActionHost {
    Q_OBJECT
public:
    explicit TNEActionView(QWidget *parent = nullptr);
    ~TNEActionView() override;

    QWidget *buttonParent() override { return column_; }
    void finishLayout(int widestCaption) override;
    TNEBasePanel *column() const { return column_; }

private:
    TNEBasePanel *column_;
};
