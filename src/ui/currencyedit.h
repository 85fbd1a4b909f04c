// A single-line edit that holds a fixed-point number: a 64-bit count of 1/10000 units shown
// with 0 to 4 decimal places. Keystrokes are checked as in the integer edit; without the
// focus the number is shown with thousands separators.
#pragma once

#include "ui/integeredit.h"

#include <QLineEdit>
#include <QLocale>
#include <functional>

class TNECurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    // Asked before a new value (in 1/10000 units) is taken; return false to refuse it.
    using Validator = std::function<bool(TNECurrencyEdit *sender, qint64 value)>;

    static constexpr qint64 UnitsPerWhole = 10000;

    explicit TNECurrencyEdit(QWidget *parent = nullptr);

    qint64 Value() const { return value_; }
    qint64 MaxValue() const { return maxValue_; }
    qint64 MinValue() const { return minValue_; }
    int Decimals() const { return decimals_; }
    bool Editing() const { return editing_; }

    // As TNEIntegerEdit::SetValue against this edit's bounds.
    void SetValue(qint64 v);
    // Ignored when unchanged or outside 0-4.
    void SetDecimals(int d);
    void SetOnValidate(Validator validator) { onValidate_ = std::move(validator); }

    // The separators come from the system's locale; tests may fix another one.
    void SetNumberLocale(const QLocale &locale);
    const QLocale &NumberLocale() const { return locale_; }

    // "-" only first; digits; one decimal separator followed by at most Decimals characters;
    // at most 14 digits before it and 14 + Decimals in all. Empty and "-" mean 0.
    bool IsValidText(const QString &text) const;
    // The value of a well-formed text in 1/10000 units.
    qint64 TextValue(const QString &text) const;
    // The value with Decimals places, with or without thousands separators.
    QString FormatValue(qint64 v, bool thousands) const;

    // The system's currency decimal places (from its currency format), at most 4.
    static int SystemCurrencyDecimals();

signals:
    void valueChanged(qint64 value);
    void beeped();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A drop is checked as typing is, also on an edit without the focus.
    void dropEvent(QDropEvent *event) override;

private:
    QChar DecimalSeparator() const;
    void UpdateText();
    void TextChanged(const QString &text);
    bool Validate(qint64 v);
    void StoreValue(qint64 v);
    void TakeBack(const QString &rejected);
    void Beep();

    qint64 maxValue_ = ValueLimit;
    qint64 minValue_ = -ValueLimit;
    qint64 value_ = 0;
    int decimals_ = 2;
    bool editing_ = false;
    bool updating_ = false;
    QLocale locale_;
    Validator onValidate_;
};
