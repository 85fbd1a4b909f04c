#include "threads/manualevent.h"

#include <chrono>

void TNEManualEvent::Set()
{
    std::lock_guard held(lock_.Mutex);
    SetLocked();
}

void TNEManualEvent::Reset()
{
    std::lock_guard held(lock_.Mutex);
    signalled_ = false;
}

bool TNEManualEvent::IsSet() const
{
    std::lock_guard held(lock_.Mutex);
    return signalled_;
}

void TNEManualEvent::Wait()
{
    std::unique_lock held(lock_.Mutex);
    WaitLocked(held);
}

bool TNEManualEvent::WaitFor(int milliseconds)
{
    std::unique_lock held(lock_.Mutex);
    return lock_.Changed.wait_for(held, std::chrono::milliseconds(milliseconds), [this] { return signalled_; });
}
