/*
 * The public calls take the group's mutex and leave the work to the Locked forms, so a thread that
 * already holds that mutex must not use them. Poll alone reads the flag without it.
 */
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
    ResetLocked();
}

bool ManualEvent::IsSet() const
{
    std::lock_guard held(lock_.Mutex);
    return IsSetLocked();
}

void ManualEvent::Wait()
{
    std::unique_lock held(lock_.Mutex);
    WaitLocked(held);
}

bool ManualEvent::WaitFor(int milliseconds)
{
    std::unique_lock held(lock_.Mutex);
    // Setting another event of the group wakes this wait too; the predicate then sends it back to
    // sleep for the time left.
    return lock_.Changed.wait_for(held, std::chrono::milliseconds(milliseconds), [this] { return IsSetLocked(); });
}

bool ManualEvent::Poll(int microseconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    do {
        // The clock is read once per 64 looks, and one round runs even for 0 microseconds.
        for (int i = 0; i < 64; ++i) {
            if (signalled_.load(std::memory_order_acquire))
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < until);
    return signalled_.load(std::memory_order_acquire);
}
