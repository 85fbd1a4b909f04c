// TNEActionLock: the counting re-entry lock shared by every command source of a window. While
// it is held, a request to run a command is dropped without a message. It is no thread lock:
// it guards against re-entry through the event loop of the user-interface thread.
#pragma once

#include "base/error.h"
#include "base/method.h"

#include <QObject>

ORBEL_FIXED_ERROR(ENEActiveActionControllerErr, "Active action controller is locked");
ORBEL_FIXED_ERROR(ENEInvalidActionLockErr, "Action lock is invalid");

// A handler of a command or click: called with the object that asked for it.
using NotifyEvent = Method<void(QObject *sender)>;

class TNEActionLock : public QObject {
    Q_OBJECT
public:
    explicit TNEActionLock(QObject *owner = nullptr) : QObject(owner) {}

    bool IsLocked() const { return count_ > 0; }
    // true adds one hold; false takes one away (never below 0).
    void Lock(bool value);
    int count() const { return count_; }

private:
    int count_ = 0;
};

// Runs handler(sender) under lock: no lock raises ENEInvalidActionLockErr; a held lock drops
// the request; otherwise the lock is held for the call and released also when it raises.
// Returns true when the handler ran (an unset handler counts as run).
bool ExecuteLocked(TNEActionLock *lock, const NotifyEvent &handler, QObject *sender);

// Replaces current by lock unless current is set and held (ENEInvalidActionLockErr).
void ReplaceActionLock(TNEActionLock *&current, TNEActionLock *lock);
