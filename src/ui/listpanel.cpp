/*
 * Frames a list and shows or hides a find bar above it as the list's controller asks.
 * ControllerNotify opens and closes the bar; text typed there goes to the controller's SetFindText
 * and FindNext, whose result switches the find-next button. The close button and Esc do not hide
 * the bar directly but call ResetFind, which comes back as lcFindClose. Opening hooks the window's
 * key handler and closing unhooks it, so the two must stay paired.
 */
#include "ui/listpanel.h"

#include "ui/application.h"
#include "ui/actionlock.h"
#include "ui/bars.h"
#include "ui/glyphs.h"
#include "ui/listcontroller.h"
#include "ui/listview.h"
#include "ui/shortcut.h"
#include "ui/toolstrip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int EditTop = 3;
constexpr int EditHeight = 21;

// The find edit keeps Enter and Esc to itself, without a beep and without passing them on
// to the dialog (whose default or cancel button would otherwise answer them).
class FindEditKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Qt has two codes for Enter: Key_Return for the main key and Key_Enter for the keypad.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
            return false;
        // Accepted as well as filtered, since an unaccepted key press would travel on to the
        // parent widget.
        event->accept();
        return true;
    }
};

} // namespace

TNEListPanel::TNEListPanel(QWidget *parent)
    : TNEOutlinePanel(parent), actionLock_(new TNEActionLock(this)), findBar_(new TNEToolBarHorz(this))
{
    findBar_->setGeometry(1, 1, 100, FindBarHeight);
    findLabel_ = new QLabel(QStringLiteral("Find:"), findBar_);
    findLabel_->adjustSize();
    findEdit_ = new TNEOpaqueEdit(findBar_);
    // The label stands at 8, so 16 more than its width leaves a gap of 8 before the edit.
    findEdit_->setGeometry(findLabel_->width() + 16, EditTop, 100, EditHeight);
    findEdit_->installEventFilter(new FindEditKeys(findEdit_));
    findLabel_->move(8, EditTop + (EditHeight - findLabel_->height()) / 2);
    findNextButton_ = new TNEToolStripButton(findBar_);
    findNextButton_->SetGlyphIndex(glNext);
    findNextButton_->setToolTip(QStringLiteral("Find next (%1)").arg(ShortCutToText(vkF3)));
    findNextButton_->move(findNextButton_->x(), 1);
    findNextButton_->SetActive(false);
    closeButton_ = new TNEToolStripButton(findBar_);
    closeButton_->SetGlyphIndex(glFile);
    closeButton_->setToolTip(QStringLiteral("Close search (%1)").arg(ShortCutToText(vkEscape)));
    closeButton_->move(closeButton_->x(), 1);
    findNextButton_->SetActionLock(actionLock_);
    closeButton_->SetActionLock(actionLock_);
    findNextButton_->SetOnClick(NotifyEvent(this, &TNEListPanel::FindNextClick));
    closeButton_->SetOnClick(NotifyEvent(this, &TNEListPanel::CloseClick));
    connect(findEdit_, &QLineEdit::textChanged, this,
            [this](const QString &text) { RunGuarded([&] { FindTextChanged(text); }); });
    findBar_->hide();
}

TNEListPanel::~TNEListPanel()
{
    // The window and the controller can outlive the panel, so neither may keep a handler that
    // points to it.
    QObject::disconnect(selectConnection_);
    UnhookForm();
    Unsubscribe();
}

// Built in one place, so that UnhookForm can compare the window's current handler with the one
// HookForm set.
KeyEvent TNEListPanel::OwnKeyHandler() { return KeyEvent(this, &TNEListPanel::FormKeyDownHook); }

// Asks isHidden rather than isVisible: the answer is then right even while the panel or its window
// is not shown yet.
bool TNEListPanel::FindBarOpen() const { return !findBar_->isHidden(); }

void TNEListPanel::Unsubscribe()
{
    if (controller_)
        controller_->Observers().Unsubscribe(TNEObservationPoint::Listener(this, &TNEListPanel::ControllerNotify));
    controller_ = nullptr;
}

void TNEListPanel::AttachList(TNEListView *view, QWidget *sideControl)
{
    findBar_->hide();
    if (view_ && view_ != view) {
        Unsubscribe();
        view_->setParent(nullptr);
    }
    // A replaced side control is unparented before the side panel goes, because a Qt widget
    // deletes its children with it.
    if (sideControl_ && sideControl_ != sideControl)
        sideControl_->setParent(nullptr);
    delete sidePanel_;
    sidePanel_ = nullptr;
    sideControl_ = sideControl;
    int left = 1;
    if (sideControl) {
        sidePanel_ = new TNEOutlinePanel(this);
        sidePanel_->setSides(osRight);
        // One pixel more than the control leaves room for the line on the right. A control 120
        // wide gives a panel of 121 at x 1, and the list starts at 122.
        sidePanel_->setGeometry(1, 1, sideControl->width() + 1, 10);
        sidePanel_->setInnerControl(sideControl);
        sidePanel_->show();
        left = sidePanel_->width() + 1;
    }
    findBar_->move(left, 1);
    view_ = view;
    if (view) {
        view->setParent(this);
        view->setFrameShape(QFrame::NoFrame);
        view->move(left, 1);
        // setParent hides a widget, so it has to be shown again.
        view->show();
        Unsubscribe();
        controller_ = view->Controller();
        if (controller_) {
            // Reset before subscribing, so that this panel is not called back in the middle of
            // attaching.
            controller_->ResetFind();
            controller_->Observers().Subscribe(TNEObservationPoint::Listener(this, &TNEListPanel::ControllerNotify));
        }
    }
    LayoutPanel();
}

void TNEListPanel::resizeEvent(QResizeEvent *event)
{
    TNEOutlinePanel::resizeEvent(event);
    LayoutPanel();
}

void TNEListPanel::LayoutPanel()
{
    const QRect inner = innerRect();
    const int sideWidth = sidePanel_ ? sidePanel_->width() : 0;
    const bool open = FindBarOpen();
    const int barHeight = open ? findBar_->height() : 0;
    if (open) {
        findBar_->resize(inner.width() - sideWidth, FindBarHeight);
        const int barWidth = findBar_->contentsRect().width();
        // In a bar 400 wide the edit ends at 346, find-next stands at 347 and close at 373. The
        // edit's width stops at 0 when the bar is too narrow.
        findEdit_->resize(qMax(0, barWidth - findEdit_->x() - 54), EditHeight);
        closeButton_->move(barWidth - 27, closeButton_->y());
        findNextButton_->move(barWidth - 53, findNextButton_->y());
    }
    const int top = open ? findBar_->y() + barHeight : inner.top();
    // The + 1 makes up for the bar's own top of 1. With an inner area from 1 and 198 high, the
    // list starts at 30 and gets 198 - 1 - 29 + 1 = 169 rows, ending at 198 like the area.
    const int height = open ? inner.height() - findBar_->y() - barHeight + 1 : inner.height();
    if (sidePanel_)
        sidePanel_->setGeometry(sidePanel_->x(), top, sidePanel_->width(), height);
    if (view_)
        view_->setGeometry(inner.left() + sideWidth, top, qMax(0, inner.width() - sideWidth), qMax(0, height));
    update();
}

void TNEListPanel::paint(QPainter &painter)
{
    TNEOutlinePanel::paint(painter);
    // This pixel lies left of the bar's last row and right above the side panel's right-hand line:
    // with a side panel 121 wide it is (121, 29). It closes the corner between the two.
    if (sidePanel_ && FindBarOpen())
        painter.fillRect(sidePanel_->width(), findBar_->height(), 1, 1, uicolors::Line);
}

void TNEListPanel::ControllerNotify(Object *)
{
    if (!controller_)
        return;
    switch (controller_->Notification()) {
    case lcFindOpen: OpenFindBar(); break;
    case lcFindClose: CloseFindBar(); break;
    case lcDestroying:
        // The bar closes while the controller is still known; after Unsubscribe the pointer is
        // null and the dying controller is not used again.
        CloseFindBar();
        Unsubscribe();
        break;
    default: break;
    }
}

void TNEListPanel::OpenFindBar()
{
    // Done only when the bar was closed, so that a second request neither connects the signal
    // twice nor hooks again; it just renews focus and text.
    if (!FindBarOpen()) {
        findBar_->show();
        LayoutPanel();
        // The list has just become shorter, which may have pushed the current row out of view.
        if (view_ && view_->currentItem())
            view_->scrollToItem(view_->currentItem());
        if (view_)
            selectConnection_ = connect(view_, &TNEListView::itemSelectChanged, this,
                                        [this](QTreeWidgetItem *item, bool selected) {
                                            RunGuarded([&] { ItemSelectChanged(item, selected); });
                                        });
        HookForm();
    }
    findEdit_->setFocus();
    // Setting the text starts the search: an "a" typed in the list arrives here, and textChanged
    // leads to FindTextChanged, which stores "A" and selects the first match. The bar must be open
    // by then, or FindTextChanged does nothing.
    if (controller_)
        findEdit_->setText(controller_->FindText());
    findEdit_->end(false);
}

void TNEListPanel::CloseFindBar()
{
    if (FindBarOpen()) {
        // The focus goes back to the list before the bar hides: a hidden bar would hand it
        // on along the window's focus chain (in the picker to the OK button). Elsewhere in
        // the window (the user moved on) it stays where it is.
        if (hookedForm_ && view_) {
            QWidget *focus = hookedForm_->focusWidget();
            if (!focus || findBar_->isAncestorOf(focus))
                view_->setFocus(Qt::OtherFocusReason);
        }
        findBar_->hide();
        LayoutPanel();
        QObject::disconnect(selectConnection_);
        UnhookForm();
    }
    // Cleared after hiding, so that FindTextChanged ignores the change and starts no search.
    findEdit_->clear();
}

void TNEListPanel::HookForm()
{
    QWidget *form = view_ ? view_->window() : window();
    // Hooking the same window twice would save the panel's own handler as the one to restore.
    if (!form || hookedForm_ == form)
        return;
    hookedForm_ = form;
    savedKeyDown_ = FormKeyDown(form);
    savedKeyPreview_ = FormKeyPreview(form);
    SetFormKeyDown(form, OwnKeyHandler());
    SetFormKeyPreview(form, true);
}

void TNEListPanel::UnhookForm()
{
    if (!hookedForm_)
        return;
    // If someone else has set a handler meanwhile, that one stays; the key preview is restored in
    // either case.
    if (FormKeyDown(hookedForm_) == OwnKeyHandler())
        SetFormKeyDown(hookedForm_, savedKeyDown_);
    SetFormKeyPreview(hookedForm_, savedKeyPreview_);
    hookedForm_ = nullptr;
    savedKeyDown_ = KeyEvent();
}

void TNEListPanel::FindTextChanged(const QString &text)
{
    if (!FindBarOpen() || !controller_ || !view_)
        return;
    controller_->SetFindText(text);
    // Inclusive, so a longer text keeps the current row as long as it still matches. Without a
    // match the selection stays and the button goes inactive.
    findNextButton_->SetActive(controller_->FindNext(view_->currentItem(), true));
}

void TNEListPanel::FindNextClick(QObject *)
{
    // Starts after the current row and does not wrap, so the button goes inactive once no match
    // follows.
    if (controller_ && view_)
        findNextButton_->SetActive(controller_->FindNext(view_->currentItem(), false));
}

void TNEListPanel::CloseClick(QObject *)
{
    if (controller_)
        controller_->ResetFind();
}

void TNEListPanel::ItemSelectChanged(QTreeWidgetItem *, bool selected)
{
    // A newly selected row may have matches after it, so find-next is offered again even if the
    // last search had run out.
    if (selected)
        findNextButton_->SetActive(true);
}

void TNEListPanel::FormKeyDownHook(QObject *sender, int &key, Qt::KeyboardModifiers modifiers)
{
    // Closing the bar below forgets the saved handler; it is still the one to call.
    const KeyEvent saved = savedKeyDown_;
    int hidden = 0;
    switch (ShortCutFromKey(key, modifiers)) {
    case vkBack:
    case vkDelete:
        // Editing the find text must not run the window's commands (up one folder).
        hidden = key;
        key = 0;
        break;
    case vkReturn:
        // Enter in the edit moves to the list and is used up; with the focus elsewhere it goes on
        // unchanged.
        if (findEdit_->hasFocus() && view_) {
            view_->setFocus();
            key = 0;
        }
        break;
    case vkEscape:
        key = 0;
        CloseClick(this);
        break;
    case vkF3:
        key = 0;
        FindNextClick(this);
        break;
    case vkF5:
        key = 0;
        // Clearing the text also empties the controller's search text and turns find-next off,
        // through FindTextChanged; the bar stays open.
        findEdit_->clear();
        SelectItem(view_, nullptr);
        break;
    default: break;
    }
    // The window's own handler runs for keys used up here too, but sees them as 0.
    if (saved)
        saved(sender, key, modifiers);
    if (hidden)
        key = hidden;
}
