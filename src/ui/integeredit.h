// A single-line edit that holds a 64-bit integer between a minimum and a maximum. Every
// keystroke is checked: a text that is no number, a value out of range or one the owner
// refuses is taken back at once with a beep.
#pragma once

#include <QLineEdit>
#include <functional>

// The largest magnitude either numeric edit holds (18 digits).
constexpr qint64 ValueLimit = 999999999999999999LL;

class TNEIntegerEdit : public QLineEdit {
    Q_OBJECT
public:
    // Asked before a new value is taken; return false to refuse it.
    using Validator = std::function<bool(TNEIntegerEdit *sender, qint64 value)>;

    explicit TNEIntegerEdit(QWidget *parent = nullptr);

    qint64 Value() const { return value_; }
    qint64 MaxValue() const { return maxValue_; }
    qint64 MinValue() const { return minValue_; }
    bool Editing() const { return editing_; }

    // Clamped to the maximum first, then to the minimum (so the minimum wins when they
    // cross); refused by the validator: a beep while editing, nothing else.
    void SetValue(qint64 v);
    // Ignored outside +-ValueLimit; a value beyond the new bound is moved onto it.
    void SetMaxValue(qint64 v);
    void SetMinValue(qint64 v);
    void SetOnValidate(Validator validator) { onValidate_ = std::move(validator); }

    // Digits with an optional leading "-", at most 18 digits; empty and "-" mean 0.
    static bool IsValidText(const QString &text);

signals:
    void valueChanged(qint64 value);
    // Emitted with every beep of a refusal.
    void beeped();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A drop is checked as typing is, also on an edit without the focus.
    void dropEvent(QDropEvent *event) override;

private:
    void UpdateText();
    void TextChanged(const QString &text);
    bool Validate(qint64 v);
    void StoreValue(qint64 v);
    void TakeBack(const QString &rejected);
    void Beep();

    qint64 maxValue_ = ValueLimit;
    qint64 minValue_ = -ValueLimit;
    qint64 value_ = 0;
    bool editing_ = false;
    bool updating_ = false;
    Validator onValidate_;
};
