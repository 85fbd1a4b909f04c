// TNEActionButton: the owner-drawn button of one action in a tool bar or view. It runs its
// action on the press of the left mouse button, on Enter or Space while focused, and on its
// hot key.
#pragma once

#include "ui/panels.h"

#include <QImage>

class TNEActionController;
class TNEActionHost;
struct TNEActionRec;

class TNEActionButton : public TNEBasePanel {
    Q_OBJECT
public:
    TNEActionButton(TNEActionHost *host, QWidget *parent);

    TNEActionController *Controller() const { return controller_; }
    void setController(TNEActionController *controller) { controller_ = controller; }
    TNEActionRec *Action() const { return action_; }
    void setAction(TNEActionRec *action) { action_ = action; }
    TNEActionHost *Host() const { return host_; }

    QImage &Glyph() { return glyph_; }
    QString text() const { return text_; }
    void setText(const QString &text);
    bool Checked() const { return checked_; }
    void setChecked(bool value);
    bool Hot() const { return hot_; }
    void setHot(bool value);
    bool GlyphOnly() const { return glyphOnly_; }
    void setGlyphOnly(bool value) { glyphOnly_ = value; }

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
    TNEActionHost *host_;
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
