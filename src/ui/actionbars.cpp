/*
 * Applies enabled and checked states to the buttons of a tool bar or view, moves the keyboard
 * focus among them and sizes both controls. Buttons are found by comparing their action's handler,
 * so buttons with the same handler change together. The focus search depends on the order of the
 * button list, which is emptied when the control is destroyed.
 */
#include "ui/actionbars.h"

#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

ActionHost::~ActionHost() = default;

// Runs from the controls' own destructors, while their overrides of the virtual functions still
// exist; by ~ActionHost those are gone.
void ActionHost::detachHost()
{
    if (controller_ && controller_->IsActive())
        controller_->Detach(this);
    controller_ = nullptr;
    buttons_.clear();
}

void ActionHost::SetActionEnabled(bool value, const NotifyEvent &onExecute)
{
    for (TNEActionButton *button : buttons_) {
        TNEActionRec *action = button->Action();
        if (!action || !(action->OnExecute == onExecute))
            continue;
        button->UpdateEnabled(value);
        if (button->Controller())
            button->Controller()->GetActionGlyph(value, action->ImageIndex, button->Glyph());
        // UpdateEnabled returns without a repaint when nothing changed, yet the glyph has been
        // requested again.
        button->update();
    }
}

void ActionHost::SetActionChecked(bool value, const NotifyEvent &onExecute)
{
    for (TNEActionButton *button : buttons_) {
        TNEActionRec *action = button->Action();
        if (action && action->OnExecute == onExecute)
            button->SetChecked(value);
    }
}

// With A and D enabled, B disabled and C owning the handler but leaving, the scan keeps A and
// stops at C. If A is disabled too, passed is set at C and D is taken. A handler that no button
// has yields the last enabled button.
bool ActionHost::FocusEnabledButton(const NotifyEvent &onExecute, const TNEActionButton *leaving)
{
    TNEActionButton *target = nullptr;
    bool passed = false; // the button of onExecute was reached without an enabled one before
    for (TNEActionButton *button : buttons_) {
        const bool enabled = button->isEnabled() && button != leaving;
        if (!onExecute) {
            if (enabled) {
                target = button;
                break;
            }
            continue;
        }
        if (passed && enabled) {
            target = button;
            break;
        }
        if (enabled)
            target = button;
        if (button->Action() && button->Action()->OnExecute == onExecute) {
            if (target)
                break;
            passed = true;
        }
    }
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ActionHost::HasFocusedButton() const
{
    for (const TNEActionButton *button : buttons_)
        if (button->hasFocus())
            return true;
    return false;
}

// --- TNEActionToolBar ---

TNEActionToolBar::TNEActionToolBar(QWidget *parent) : TNEBasePanel(parent) {}

TNEActionToolBar::~TNEActionToolBar()
{
    detachHost();
}

void TNEActionToolBar::finishLayout(int)
{
    resize(28, 27 * int(Buttons().size()) + 1);
}

// --- TNEActionView ---

TNEActionView::TNEActionView(QWidget *parent) : QScrollArea(parent), column_(new TNEBasePanel)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setTracking(true);
    column_->setColor(uicolors::Column);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, uicolors::Column);
    setPalette(pal);
    setWidget(column_);
    setWidgetResizable(false);
}

TNEActionView::~TNEActionView()
{
    detachHost();
}

void TNEActionView::finishLayout(int widestCaption)
{
    const int count = int(Buttons().size());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The scroll bar's width is reserved even while it is hidden, because horizontal scrolling is
    // off and a bar that appears later would cut into the captions. A caption of 100 and a bar of
    // 16 give buttons of 144 and a column of 146.
    const int buttonWidth = widestCaption + scrollBar + 28;
    for (TNEActionButton *button : Buttons())
        button->resize(buttonWidth, button->height());
    const int height = 27 * count + 1;
    column_->resize(buttonWidth + 2, height);
    resize(buttonWidth + 2, height);
}
