#include "threads/manualevent.h"

#include <chrono>

void ManualEvent::Set()
{
    std::lock_guard held(lock_.Mutex);
    SetLocked();
}

void ManualEvent::Reset()
{
    std::lock_guard held(lock_.Mutex);
    signalled_ = false;
}

bool ManualEvent::IsSet() const
{
    std::lock_guard held(lock_.Mutex);
    return signalled_;
}

void ManualEvent::Wait()
{
    std::unique_lock held(lock_.Mutex);
    WaitLocked(held);
}

bool ManualEvent::WaitFor(int milliseconds)
{
    std::unique_lock held(lock_.Mutex);
    return lock_.Changed.wait_for(held, std::chrono::milliseconds(milliseconds), [this] { return signalled_; });
}
