#include "ui/actionbutton.h"

#include "ui/actionbars.h"
#include "ui/actioncontroller.h"
#include "ui/application.h"
#include "ui/glyphs.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

void DrawFocusRect(QPainter &painter, const QRect &rect)
{
    painter.save();
    QPen pen(uicolors::Text);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

TNEActionButton::TNEActionButton(ActionHost *host, QWidget *parent) : TNEBasePanel(parent), host_(host)
{
    setParentColor(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TNEActionButton::setText(const QString &text)
{
    text_ = text;
    // The hot key works as Alt+key whether or not the caption is drawn.
    releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (!mnemonic.isEmpty())
        shortcutId_ = grabShortcut(mnemonic);
    update();
}

void TNEActionButton::SetChecked(bool value)
{
    if (checked_ == value)
        return;
    checked_ = value;
    update();
}

void TNEActionButton::SetHot(bool value)
{
    if (hot_ == value)
        return;
    hot_ = value;
    update();
}

void TNEActionButton::UpdateEnabled(bool value)
{
    if (isEnabled() == value && action_ && text_ == (value ? action_->Caption : StripHotKey(action_->Caption)))
        return;
    // The focus moves on before the button is disabled. Disabled while focused, the button
    // would hand the focus along the window's focus chain, and the next control would take it
    // as if tabbed into: a list selects an item, an edit selects its text.
    if (!value && window()->focusWidget() == this)
        passFocusOn();
    setEnabled(value);
    if (action_)
        setText(value ? action_->Caption : StripHotKey(action_->Caption));
    update();
}

void TNEActionButton::passFocusOn()
{
    if (host_ && host_->FocusEnabledButton(action_ ? action_->OnExecute : NotifyEvent(), this))
        return;
    // No button is left: the window itself takes the focus, so no other control is entered and
    // the window's own key handling still sees every key.
    window()->setFocus(Qt::OtherFocusReason);
}

void TNEActionButton::paint(QPainter &painter)
{
    paintBackground(painter);
    const bool enabled = isEnabled();
    if (enabled && (hot_ || checked_)) {
        QRect square(0, 0, 26, 26);
        if (checked_) {
            painter.fillRect(square, uicolors::CheckedFrame);
            square.adjust(1, 1, -1, -1);
        }
        const QColor fill = checked_ ? (hot_ ? uicolors::CheckedHotFill : uicolors::CheckedFill) : uicolors::HotFill;
        painter.fillRect(square, fill);
    }
    if (hot_) {
        painter.setPen(uicolors::Line);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    DrawGlyph(painter, 5, 5, glyph_);
    if (!glyphOnly_ && !text_.isEmpty()) {
        if (hot_)
            painter.fillRect(QRect(26, 1, width() - 27, height() - 2), uicolors::HotFill);
        painter.setPen(enabled ? QColor(Qt::black) : uicolors::DisabledText);
        painter.drawText(QRect(28, 7, width() - 28, height() - 7),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, text_);
    }
    if (hasFocus())
        DrawFocusRect(painter, rect());
}

void TNEActionButton::execute()
{
    if (!controller_ || !action_)
        return;
    const NotifyEvent handler = action_->OnExecute;
    RunGuarded([&] { controller_->ExecuteAction(this, handler); });
}

void TNEActionButton::mousePressEvent(QMouseEvent *event)
{
    TNEBasePanel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (host_ && host_->HasFocusedButton())
        setFocus(Qt::MouseFocusReason);
    execute(); // on the press, not on the release
}

void TNEActionButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        execute();
        update();
        return;
    }
    // A plain letter while a button of this host has the focus is the hot key of a sibling.
    if (plain && host_ && !event->text().isEmpty()) {
        const QChar c = event->text().at(0).toUpper();
        for (TNEActionButton *button : host_->Buttons())
            if (button->isEnabled() && !c.isNull() && HotKeyOf(button->text()) == c) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->execute();
                button->update();
                return;
            }
    }
    TNEBasePanel::keyPressEvent(event);
}

bool TNEActionButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        if (shortcut->shortcutId() == shortcutId_ && isEnabled()) {
            setFocus(Qt::ShortcutFocusReason);
            execute();
            update();
            return true;
        }
    }
    return TNEBasePanel::event(event);
}

void TNEActionButton::enterEvent(QEnterEvent *event)
{
    TNEBasePanel::enterEvent(event);
    if (isEnabled())
        SetHot(true);
}

void TNEActionButton::leaveEvent(QEvent *event)
{
    TNEBasePanel::leaveEvent(event);
    SetHot(false);
}

void TNEActionButton::focusInEvent(QFocusEvent *event)
{
    TNEBasePanel::focusInEvent(event);
    update();
}

void TNEActionButton::focusOutEvent(QFocusEvent *event)
{
    TNEBasePanel::focusOutEvent(event);
    update();
}
