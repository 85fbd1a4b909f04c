/*
 * Keeps a number and its displayed text in step while the user types. The number is held in
 * 1/10000 units; FormatValue turns it into text and TextValue reads it back. While editing_ is
 * set, a typed change goes through TextChanged, which checks its form, clamps it to the bounds,
 * asks the validator and stores the result, or has TakeBack restore the text from the stored
 * number. The editing_ flag also picks plain or grouped digits, so it has to change before
 * UpdateText runs.
 */
#include "ui/currencyedit.h"

#include "ui/editingscope.h"

#include <QApplication>

namespace {

// Fourteen whole digits times 10000 stay below 10^18, so TextValue cannot overflow a qint64 on a
// text that IsValidText accepts.
constexpr int MaxWholeDigits = 14;

qint64 magnitude(qint64 v) { return v < 0 ? -v : v; }

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Digits grouped by threes from the right.
QString groupDigits(const QString &digits, const QString &separator)
{
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in 1234567 before the 2
        // and before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return result;
}

} // namespace

TNECurrencyEdit::TNECurrencyEdit(QWidget *parent)
    : QLineEdit(parent), decimals_(SystemCurrencyDecimals()), locale_(QLocale::system())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpdateText();
    connect(this, &QLineEdit::textChanged, this, &TNECurrencyEdit::TextChanged);
}

int TNECurrencyEdit::SystemCurrencyDecimals()
{
    const QLocale locale = QLocale::system();
    const QString sample = locale.toCurrencyString(1.0);
    const qsizetype point = sample.lastIndexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (qsizetype i = point + 1; i < sample.size() && sample.at(i).isDigit(); ++i)
        ++digits;
    return qMin(digits, 4);
}

void TNECurrencyEdit::SetNumberLocale(const QLocale &locale)
{
    locale_ = locale;
    UpdateText();
}

QChar TNECurrencyEdit::DecimalSeparator() const
{
    const QString point = locale_.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

bool TNECurrencyEdit::IsValidText(const QString &text) const
{
    const QChar separator = DecimalSeparator();
    qsizetype separatorAt = -1;
    int whole = 0;
    int all = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'-' && i == 0)
            continue;
        if (c == separator && separatorAt < 0) {
            separatorAt = i;
            if (text.size() - i - 1 > decimals_)
                return false;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        ++all;
        if (separatorAt < 0)
            ++whole;
    }
    return whole <= MaxWholeDigits && all <= MaxWholeDigits + decimals_;
}

qint64 TNECurrencyEdit::TextValue(const QString &text) const
{
    const QChar separator = DecimalSeparator();
    qint64 whole = 0;
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (QChar c : text) {
        if (c == separator) {
            inFraction = true;
        } else if (c >= u'0' && c <= u'9') {
            const int digit = c.unicode() - u'0';
            if (!inFraction)
                whole = whole * 10 + digit;
            else if (fractionDigits < 4)
                fraction = fraction * 10 + digit, ++fractionDigits;
        }
    }
    // The fraction is scaled up to four places: 1.5 has one digit, so 5 x 1000 joins 1 x 10000 to
    // give 15000.
    const qint64 v = whole * UnitsPerWhole + fraction * pow10(4 - fractionDigits);
    // The sign is read from the text because the whole part of -0.5 is 0 and cannot carry it.
    return text.startsWith(u'-') ? -v : v;
}

QString TNECurrencyEdit::FormatValue(qint64 v, bool thousands) const
{
    // Rounded half away from zero to the shown places, as decimal formatting does.
    const qint64 step = pow10(4 - decimals_);
    // With 2 decimals step is 100, so 123450 becomes 1235 and shows as 12.35.
    const qint64 shown = (magnitude(v) + step / 2) / step;
    const qint64 scale = pow10(decimals_);
    QString digits = QString::number(shown / scale);
    if (thousands)
        digits = groupDigits(digits, locale_.groupSeparator());
    // A negative number that rounds to zero loses its sign: -49 with 2 decimals gives 0.00.
    QString s = (v < 0 && shown != 0 ? QStringLiteral("-") : QString()) + digits;
    if (decimals_ > 0)
        s += DecimalSeparator() + QStringLiteral("%1").arg(shown % scale, decimals_, 10, QChar(u'0'));
    return s;
}

bool TNECurrencyEdit::Validate(qint64 v) { return onValidate_ ? onValidate_(this, v) : true; }

void TNECurrencyEdit::StoreValue(qint64 v)
{
    if (v == value_)
        return;
    value_ = v;
    emit valueChanged(v);
}

void TNECurrencyEdit::SetValue(qint64 v)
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

void TNECurrencyEdit::SetDecimals(int d)
{
    if (d == decimals_ || d < 0 || d > 4)
        return;
    decimals_ = d;
    UpdateText();
}

void TNECurrencyEdit::UpdateText()
{
    // setText emits textChanged at once; the flag keeps TextChanged from taking this text for
    // typing.
    updating_ = true;
    setText(FormatValue(value_, !editing_));
    updating_ = false;
}

void TNECurrencyEdit::TextChanged(const QString &text)
{
    if (!editing_ || updating_)
        return;
    bool refused = !IsValidText(text);
    if (!refused) {
        qint64 v = TextValue(text);
        const qint64 typed = v;
        if (v > maxValue_) {
            v = maxValue_;
            refused = true;
        } else if (v < minValue_) {
            v = minValue_;
            // A number below the minimum may be unfinished: with a minimum of 10, a typed 1 stores
            // 10 but stays on screen so that 15 can follow. A magnitude that already reaches the
            // minimum's, as -6 against -5, is taken back.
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

// The caret keeps its place relative to the decimal separator when the refused change was
// in the decimals; otherwise it goes to the end of the whole part.
void TNECurrencyEdit::TakeBack(const QString &rejected)
{
    const QChar separator = DecimalSeparator();
    const qsizetype length = rejected.size();
    const qsizetype caret = cursorPosition();
    const qsizetype p = rejected.indexOf(separator) + 1; // 1-based; 0 when absent
    qsizetype d = 0;
    qsizetype o = 0;
    if (p != 0 && p >= length - decimals_ - 1) {
        // With 2 decimals, typing 5 at the end of 12.34 gives p 3, d 0 and o 3, less one for the
        // refused character. The text returns to 12.34 and the caret goes to 2 + 3 = 5, its end.
        d = length - caret;
        o = caret - p;
        if (o > 0)
            --o;
    }
    UpdateText();
    const qsizetype newLength = text().size();
    const qsizetype newP = text().indexOf(separator) + 1;
    if (newLength - (o + newP) > d)
        o = newLength - newP;
    setCursorPosition(int(qBound<qsizetype>(0, o + newP, newLength)));
    Beep();
}

void TNECurrencyEdit::Beep()
{
    QApplication::beep();
    emit beeped();
}

void TNECurrencyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    editing_ = true;
    UpdateText();
    // setText drops the selection, so selecting comes after the text is replaced.
    selectAll();
}

void TNECurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    editing_ = false;
    UpdateText();
    QLineEdit::focusOutEvent(event);
}

void TNECurrencyEdit::dropEvent(QDropEvent *event)
{
    // The scope lives until the method returns, so TextChanged checks the dropped text with
    // editing_ set.
    const EditingScope scope(this, editing_, [this] { UpdateText(); });
    QLineEdit::dropEvent(event);
}
