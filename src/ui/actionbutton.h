// TNEActionButton: the owner-drawn button of one action in a tool bar or view. It runs its
// action on the press of the left mouse button, on Enter or Space while focused, and on its
// hot key.
#pragma once

#include "ui/panels.h"

#include <QImage>

class TNEActionController;
class ActionHost;
struct TNEActionRec;

class TNEActionButton : public TNEBasePanel {
    Q_OBJECT
public:
    TNEActionButton(ActionHost *host, QWidget *parent);

    TNEActionController *Controller() const { return controller_; }
    void SetController(TNEActionController *controller) { controller_ = controller; }
    TNEActionRec *Action() const { return action_; }
    void SetAction(TNEActionRec *action) { action_ = action; }
    ActionHost *Host() const { return host_; }

    QImage &Glyph() { return glyph_; }
    QString text() const { return text_; }
    void setText(const QString &text);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool Hot() const { return hot_; }
    void SetHot(bool value);
    bool GlyphOnly() const { return glyphOnly_; }
    void SetGlyphOnly(bool value) { glyphOnly_ = value; }

    // Enables or disables the button: the text loses its marker while disabled; a focused
    // button that is disabled hands the focus to the nearest enabled button of its host, else
    // to its window.
    void UpdateEnabled(bool value);
    // Runs the button's action through its controller (under the lock).
    void execute();

protected:
    void paint(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Hands the focus to the nearest enabled button of the host, else to the window.
    void passFocusOn();

    TNEActionController *controller_ = nullptr;
    ActionHost *host_;
    QImage glyph_;
    QString text_;
    TNEActionRec *action_ = nullptr;
    bool checked_ = false;
    bool hot_ = false;
    bool glyphOnly_ = false;
    int shortcutId_ = 0;
};

// Draws the focus rectangle the toolkit uses (a dotted frame just inside rect).
void DrawFocusRect(QPainter &painter, const QRect &rect);
