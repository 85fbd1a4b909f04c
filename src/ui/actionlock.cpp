#include "ui/actionlock.h"

void TNEActionLock::Lock(bool value)
{
    if (value)
        ++count_;
    else if (count_ > 0)
        --count_;
    else
        count_ = 0;
}

namespace {

// Releases one hold of the lock when it goes out of scope, also when the handler raises.
class LockHold {
public:
    explicit LockHold(TNEActionLock *lock) : lock_(lock) { lock_->Lock(true); }
    ~LockHold() { lock_->Lock(false); }
    LockHold(const LockHold &) = delete;
    LockHold &operator=(const LockHold &) = delete;

private:
    TNEActionLock *lock_;
};

} // namespace

bool ExecuteLocked(TNEActionLock *lock, const NotifyEvent &handler, QObject *sender)
{
    if (!lock)
        throw ENEInvalidActionLockErr();
    if (lock->IsLocked())
        return false;
    LockHold hold(lock);
    if (handler)
        handler(sender);
    return true;
}

void ReplaceActionLock(TNEActionLock *&current, TNEActionLock *lock)
{
    if (current && current->IsLocked())
        throw ENEInvalidActionLockErr();
    current = lock;
}
