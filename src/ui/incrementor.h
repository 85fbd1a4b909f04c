// TNEIncrementor: a small two-arrow control (up above, down below) beside an edit. A press on
// an arrow only reports the wish (OnUp, OnDown); the control itself holds no value.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

class TNEIncrementor : public QWidget {
    Q_OBJECT
public:
    // Called with the sender and a flag the handler may use as the platform's "allow change".
    using ChangeEvent = std::function<void(QObject *sender, bool &allow)>;

    // 21 high, as wide as the style's scroll-bar thickness.
    explicit TNEIncrementor(QWidget *parent = nullptr);

    void SetOnUp(ChangeEvent handler) { onUp_ = std::move(handler); }
    void SetOnDown(ChangeEvent handler) { onDown_ = std::move(handler); }
    // True while OnUp or OnDown runs.
    bool InChange() const { return inChange_; }
    // The up-down position: always 0, every change is refused.
    int position() const { return 0; }
    // Whether the arrow under the pressed mouse is shown pressed (for painting).
    int pressedArrow() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fire(const ChangeEvent &handler);

    bool inChange_ = false;
    ChangeEvent onUp_;
    ChangeEvent onDown_;
    int pressed_ = 0; // 1 up, -1 down, 0 none
};
