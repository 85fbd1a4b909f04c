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
#include <functional>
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

// The application's idle handler. It is called whenever the GUI thread's event loop has
// nothing left to do and is about to wait (in modal loops too). A handler that sets done to
// false is called again after about 16 ms even when no event arrives, so that it can follow
// background work without keeping a core busy; one that leaves done true waits for the next
// event. The handler runs guarded and never recursively (a box it opens does not call it).
using IdleHandler = std::function<void(bool &done)>;

// Replaces the handler (an empty one removes it). Call on the GUI thread.
void SetIdleHandler(IdleHandler handler);
// The current handler, so that a dialog can put its own in front and restore this one.
IdleHandler CurrentIdleHandler();
