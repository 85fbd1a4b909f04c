/*
 * Implements a thin bar and the arrow button that sits on it. The button is a sibling of the bar,
 * not its child, so the bar has to create, move, raise, show, hide and delete it itself, driven by
 * its own events. Mouse and keys reach the handler through the button's Click, a shortcut through
 * ExecuteShortCut; both run it under the bar's action lock. The handler and the collapsed state
 * live only in the button, so the bar needs a parent before they are set.
 */
#include "ui/splitter.h"

#include "imaging/effects.h"
#include "ui/actionbutton.h"
#include "ui/application.h"
#include "ui/glyphs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {

constexpr TColor NeutralGreyColor = 0x7F7F7F;

// The arrow's corners on the double-size picture of side m.
QPolygon arrowPolygon(int m, bool vertical, bool collapsed)
{
    // The tip is two points wide because the side m is even and its middle falls between two
    // pixels. For m = 12, vertical and collapsed, the corners are (8,5), (4,1), (4,10), (8,6), a
    // tip to the right; expanded it points left. Horizontally, collapsed points down and expanded
    // up.
    if (vertical)
        return collapsed ? QPolygon({QPoint(m - 4, m / 2 - 1), QPoint(4, 1), QPoint(4, m - 2), QPoint(m - 4, m / 2)})
                         : QPolygon({QPoint(3, m / 2), QPoint(m - 5, m - 2), QPoint(m - 5, 1), QPoint(3, m / 2 - 1)});
    return collapsed ? QPolygon({QPoint(m / 2, m - 4), QPoint(m - 2, 4), QPoint(1, 4), QPoint(m / 2 - 1, m - 4)})
                     : QPolygon({QPoint(m / 2 - 1, 3), QPoint(1, m - 5), QPoint(m - 2, m - 5), QPoint(m / 2, 3)});
}

} // namespace

QImage BuildSplitterArrow(int n, bool vertical, bool collapsed)
{
    const int m = 2 * n;
    QImage big(m, m, QImage::Format_RGB32);
    big.fill(uicolors::NeutralGrey);
    {
        QPainter painter(&big);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrowPolygon(m, vertical, collapsed));
    }
    QImage glyph(n, n, QImage::Format_BGR888);
    glyph.fill(uicolors::NeutralGrey);
    Reduce2x(big, glyph, NeutralGreyColor);
    return glyph;
}

// --- TNEPanelSplitterButton ---

TNEPanelSplitterButton::TNEPanelSplitterButton(TNEPanelSplitter *splitter, QWidget *parent)
    : TNEBasePanel(parent), splitter_(splitter)
{
    // The keyboard can reach the button by Tab, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Sized before BuildArrow, which takes the smaller side for the picture: min(6, 94) gives a 6
    // x 6 arrow.
    resize(6, 94);
    BuildArrow();
}

void TNEPanelSplitterButton::SetCollapsed(bool value)
{
    if (collapsed_ == value)
        return;
    collapsed_ = value;
    BuildArrow();
}

void TNEPanelSplitterButton::SetVertical(bool value)
{
    if (vertical_ == value)
        return;
    vertical_ = value;
    resize(value ? QSize(6, 94) : QSize(94, 6));
    BuildArrow();
}

void TNEPanelSplitterButton::SetHot(bool value)
{
    if (hot_ == value)
        return;
    hot_ = value;
    update();
}

void TNEPanelSplitterButton::BuildArrow()
{
    glyph_ = BuildSplitterArrow(std::min(width(), height()), vertical_, collapsed_);
    update();
}

void TNEPanelSplitterButton::Click()
{
    // A button made without a splitter runs its handler with a null lock.
    if (onClick_)
        ExecuteLocked(splitter_ ? splitter_->ActionLock() : nullptr, onClick_, this);
}

void TNEPanelSplitterButton::paint(QPainter &painter)
{
    paintBackground(painter);
    // The hot fill covers the whole button, so it must come before the arrow and the focus frame.
    if (hot_)
        painter.fillRect(rect(), uicolors::HotFill);
    DrawGlyph(painter, (width() - glyph_.width()) / 2, (height() - glyph_.height()) / 2, glyph_);
    if (hasFocus())
        DrawFocusRect(painter, rect());
}

void TNEPanelSplitterButton::mousePressEvent(QMouseEvent *event)
{
    // Not passed on: the button does not take the focus by a click.
    if (event->button() == Qt::LeftButton)
        RunGuarded([this] { Click(); });
    event->accept();
}

void TNEPanelSplitterButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        RunGuarded([this] { Click(); });
        update();
        event->accept(); // consumed even without a handler
        return;
    }
    TNEBasePanel::keyPressEvent(event);
}

void TNEPanelSplitterButton::enterEvent(QEnterEvent *event)
{
    TNEBasePanel::enterEvent(event);
    SetHot(true);
}

void TNEPanelSplitterButton::leaveEvent(QEvent *event)
{
    TNEBasePanel::leaveEvent(event);
    SetHot(false);
}

void TNEPanelSplitterButton::focusInEvent(QFocusEvent *event)
{
    TNEBasePanel::focusInEvent(event);
    update();
}

void TNEPanelSplitterButton::focusOutEvent(QFocusEvent *event)
{
    TNEBasePanel::focusOutEvent(event);
    update();
}

// --- TNEPanelSplitter ---

TNEPanelSplitter::TNEPanelSplitter(QWidget *parent) : QWidget(parent)
{
    resize(8, 94);
    ensureButton();
}

TNEPanelSplitter::~TNEPanelSplitter()
{
    // The button belongs to the parent widget, so Qt would not delete it along with the splitter,
    // and its splitter_ pointer would dangle. If the parent has already deleted it, the QPointer
    // is null and delete does nothing.
    delete button_.data();
}

void TNEPanelSplitter::ensureButton()
{
    // Without a parent there is nowhere to put a sibling. The ParentChange event calls this again
    // once there is one.
    if (!parentWidget())
        return;
    if (!button_) {
        button_ = new TNEPanelSplitterButton(this, parentWidget());
        button_->SetVertical(vertical_); // in the panel colour, whatever its parent's
        // Applies a hint or shortcut that was set before the button existed.
        UpdateHint();
    } else if (button_->parentWidget() != parentWidget()) {
        button_->setParent(parentWidget());
    }
    applyConstraints();
    placeButton();
    // The button overlaps the bar, so it has to lie above it among the siblings.
    button_->raise();
    // True also while the parent itself is still hidden, unless the splitter was hidden on its
    // own; the button then appears together with the window. Moving it to another parent hides it,
    // so it needs this show as well.
    if (isVisibleTo(parentWidget()))
        button_->show();
}

void TNEPanelSplitter::applyConstraints()
{
    if (!button_)
        return;
    if (vertical_) {
        setMinimumSize(8, 0);
        setMaximumSize(8, QWIDGETSIZE_MAX);
    } else {
        setMinimumSize(0, 8);
        setMaximumSize(QWIDGETSIZE_MAX, 8);
    }
}

void TNEPanelSplitter::placeButton()
{
    if (!button_)
        return;
    // Coordinates are the parent's, as for the bar. A vertical bar at (100, 0), 300 high, puts the
    // 6 x 94 button at (101, 103), as (300 - 94) / 2 = 103. On a bar no longer than the button, it
    // starts at the bar's beginning.
    const int bw = button_->width(), bh = button_->height();
    if (vertical_)
        button_->move(x() + 1, bh < height() ? y() + (height() - bh) / 2 : y());
    else
        button_->move(bw < width() ? x() + (width() - bw) / 2 : x(), y() + 1);
}

void TNEPanelSplitter::SetActionLock(TNEActionLock *lock)
{
    ReplaceActionLock(lock_, lock);
}

void TNEPanelSplitter::SetOnClick(const NotifyEvent &handler)
{
    if (button_)
        button_->SetOnClick(handler);
}

void TNEPanelSplitter::SetCollapsed(bool value)
{
    if (button_)
        button_->SetCollapsed(value);
}

bool TNEPanelSplitter::IsCollapsed() const
{
    // Without a button the answer is true, which is also a new button's initial state.
    return button_ ? button_->Collapsed() : true;
}

void TNEPanelSplitter::SetHintText(const QString &text)
{
    hintText_ = text;
    UpdateHint();
}

void TNEPanelSplitter::SetShortCut(TShortCut code)
{
    shortCut_ = code;
    UpdateHint();
}

void TNEPanelSplitter::UpdateHint()
{
    QString hint = hintText_;
    if (shortCut_ != 0) {
        if (!hint.isEmpty())
            hint += QLatin1Char(' ');
        hint += QLatin1Char('(') + ShortCutToText(shortCut_) + QLatin1Char(')');
    }
    if (button_)
        button_->setToolTip(hint);
}

void TNEPanelSplitter::SetVertical(bool value)
{
    if (vertical_ == value)
        return;
    vertical_ = value;
    // The old direction's limits are lifted first because resize stays within them;
    // applyConstraints sets the new ones. The button is turned before placeButton, which reads its
    // size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(value ? QSize(8, height()) : QSize(width(), 8));
    if (button_)
        button_->SetVertical(value);
    applyConstraints();
    placeButton();
}

bool TNEPanelSplitter::ExecuteShortCut(TShortCut code)
{
    // 0 means no shortcut. ShortCutFromKey also returns 0 for keys it cannot express, so without
    // this test such a key would trigger a splitter that has no shortcut.
    if (shortCut_ == 0 || shortCut_ != code)
        return false;
    // Here the sender is the splitter, while Click passes the button. The button is checked again
    // afterwards because the handler may have deleted it. The result is true even without a
    // handler, so the key counts as used.
    if (button_ && button_->OnClick())
        ExecuteLocked(lock_, button_->OnClick(), this);
    if (button_)
        button_->update();
    return true;
}

bool TNEPanelSplitter::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        ensureButton();
    else if (event->type() == QEvent::Show && button_) {
        // The bar may have been moved while hidden, so the button is placed again before it
        // appears.
        placeButton();
        button_->show();
    }
    else if (event->type() == QEvent::Hide && button_)
        button_->hide();
    return result;
}

void TNEPanelSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Takes the parent panel's colour so that the bar blends in; other parents get the standard
    // panel colour.
    const auto *panel = qobject_cast<const TNEBasePanel *>(parentWidget());
    painter.fillRect(rect(), panel ? panel->color() : uicolors::Panel);
}

void TNEPanelSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void TNEPanelSplitter::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The button does not move with the bar by itself, so it is placed again after a move just as
    // after a resize.
    placeButton();
}
