/*
 * Keeps a number and its text in step. While editing_ is set, a change of the text goes through
 * TextChanged, which checks the form, clamps, asks the validator and stores; a refusal rewrites
 * the text from the stored value. SetValue applies the same bounds and validator to values set by
 * the program. updating_ marks the edit's own rewriting, so that it is not judged as typing.
 */
#include "ui/integeredit.h"

#include "ui/editingscope.h"

#include <QApplication>

namespace {

qint64 magnitude(qint64 v) { return v < 0 ? -v : v; }

} // namespace

TNEIntegerEdit::TNEIntegerEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpdateText();
    connect(this, &QLineEdit::textChanged, this, &TNEIntegerEdit::TextChanged);
}

bool TNEIntegerEdit::IsValidText(const QString &text)
{
    int digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'-' && i == 0)
            continue;
        // The count rises only for digits, so the sign is free; 18 digits fit a qint64, so
        // toLongLong cannot overflow later.
        if (c < u'0' || c > u'9' || ++digits > 18)
            return false;
    }
    return true;
}

bool TNEIntegerEdit::Validate(qint64 v)
{
    bool accept = true;
    if (onValidate_)
        accept = onValidate_(this, v);
    return accept;
}

void TNEIntegerEdit::StoreValue(qint64 v)
{
    if (v == value_)
        return;
    value_ = v;
    emit valueChanged(v);
}

void TNEIntegerEdit::SetValue(qint64 v)
{
    v = qMax(qMin(v, maxValue_), minValue_);
    if (!Validate(v)) {
        if (editing_)
            Beep();
        return;
    }
    StoreValue(v);
    UpdateText();
}

void TNEIntegerEdit::SetMaxValue(qint64 v)
{
    if (v > ValueLimit || v < -ValueLimit)
        return;
    maxValue_ = v;
    if (value_ > maxValue_)
        SetValue(v);
}

void TNEIntegerEdit::SetMinValue(qint64 v)
{
    if (v > ValueLimit || v < -ValueLimit)
        return;
    minValue_ = v;
    if (value_ < minValue_)
        SetValue(v);
}

void TNEIntegerEdit::UpdateText()
{
    updating_ = true;
    setText(QString::number(value_));
    updating_ = false;
}

void TNEIntegerEdit::TextChanged(const QString &text)
{
    if (!editing_ || updating_)
        return;
    bool refused = !IsValidText(text);
    if (!refused) {
        qint64 v = (text.isEmpty() || text == u"-") ? 0 : text.toLongLong();
        const qint64 typed = v;
        if (v > maxValue_) {
            v = maxValue_;
            refused = true;
        } else if (v < minValue_) {
            // With a minimum of 10, a typed "1" stores 10 but leaves "1" standing, and a following
            // "5" stores 15. With a minimum of -50, "-60" is refused and becomes "-50".
            v = minValue_;
            // A short prefix of a valid number (a "1" on the way to "15" above 10) stays.
            refused = magnitude(typed) >= magnitude(minValue_);
        }
        if (Validate(v))
            StoreValue(v);
        else
            refused = true;
    }
    if (refused)
        TakeBack(text);
}

void TNEIntegerEdit::TakeBack(const QString &rejected)
{
    const qsizetype length = rejected.size();
    // Read before UpdateText, because setText moves the caret. The distance to the end is kept: an
    // x typed after the 2 of "124" gives length 4 and caret 3, so the caret returns to 3 + (3 - 4)
    // = 2.
    const qsizetype caret = cursorPosition();
    UpdateText();
    const qsizetype newLength = text().size();
    setCursorPosition(int(qBound<qsizetype>(0, caret + (newLength - length), newLength)));
    Beep();
}

void TNEIntegerEdit::Beep()
{
    QApplication::beep();
    emit beeped();
}

void TNEIntegerEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    editing_ = true;
    UpdateText();
    selectAll();
}

void TNEIntegerEdit::focusOutEvent(QFocusEvent *event)
{
    // A leftover "-" or short prefix gives way to the stored value before the base class can emit
    // editingFinished.
    editing_ = false;
    UpdateText();
    QLineEdit::focusOutEvent(event);
}

void TNEIntegerEdit::dropEvent(QDropEvent *event)
{
    const EditingScope scope(this, editing_, [this] { UpdateText(); });
    QLineEdit::dropEvent(event);
}
