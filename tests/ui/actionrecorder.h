// A handler object for toolkit tests: counts the calls of each of its handlers, remembers the
// last sender, and can run a nested request or raise from inside a handler.
#pragma once

#include "ui/actionlock.h"

#include <QObject>
#include <functional>
#include <stdexcept>

class ActionRecorder {
public:
    int a = 0, b = 0, c = 0, d = 0;
    QObject *lastSender = nullptr;
    // Run inside OnA, before it returns (for re-entry tests).
    std::function<void()> insideA;
    bool raiseInB = false;

    void OnA(QObject *sender)
    {
        ++a;
        lastSender = sender;
        if (insideA)
            insideA();
    }
    void OnB(QObject *sender)
    {
        ++b;
        lastSender = sender;
        if (raiseInB)
            throw std::runtime_error("handler failed");
    }
    void OnC(QObject *sender)
    {
        ++c;
        lastSender = sender;
    }
    void OnD(QObject *sender)
    {
        ++d;
        lastSender = sender;
    }

    NotifyEvent A() { return NotifyEvent(this, &ActionRecorder::OnA); }
    NotifyEvent B() { return NotifyEvent(this, &ActionRecorder::OnB); }
    NotifyEvent C() { return NotifyEvent(this, &ActionRecorder::OnC); }
    NotifyEvent D() { return NotifyEvent(this, &ActionRecorder::OnD); }
};
