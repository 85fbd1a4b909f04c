// The application's default exception handling: no exception ever unwinds through Qt's event
// loop. An exception that leaves a command ends that command; it is logged and shown in an
// error box titled with the application's title and holding its message, and the program goes
// on. (The action lock needs no help: every hold of it is released when its scope unwinds.)
//
// Our own entry points from Qt (command buttons, tool strips, splitters, the windows' key
// handlers, slots and timers of our controls) run their code through RunGuarded or Guarded, so
// that an exception stops in our own frames; Qt's widget code is built without exception
// support and would skip its own clean-up if one passed through it. OrbelApplication catches
// whatever still reaches the event loop, as the last net.
#pragma once

#include <QApplication>

#include <exception>
#include <utility>

// Logs and shows the exception that is being handled (call it in a catch block only). While
// one such box is open, further exceptions are only logged, so that a failing repaint behind
// the box cannot stack up boxes.
void HandleException() noexcept;

// Runs f(); an exception that leaves it is handled by HandleException. True when f returned.
template <typename F>
bool RunGuarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

// f (taking no arguments) wrapped for a signal connection: the slot runs under RunGuarded.
template <typename F>
auto Guarded(F f)
{
    return [f = std::move(f)] { RunGuarded(f); };
}

// The program's application object: every event Qt delivers passes notify, which stops any
// exception that an event handler let through.
class OrbelApplication : public QApplication {
    Q_OBJECT
public:
    OrbelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
