// Acts on the modal dialog of a widget test while it runs: polls the active modal widget and
// calls the action with it until the action reports that it is done.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

class OnModal : public QObject {
public:
    // action(modal) returns true when it has done its part.
    explicit OnModal(std::function<bool(QWidget *)> action) : action_(std::move(action))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && action_(modal)) {
                timer_.stop();
                done_ = true;
            }
        });
        timer_.start(5);
    }
    bool done() const { return done_; }

private:
    std::function<bool(QWidget *)> action_;
    QTimer timer_;
    bool done_ = false;
};
