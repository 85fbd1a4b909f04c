// Manual-reset events made of a mutex and a condition variable. Events that take part in one
// handshake share one EventLock, so that signalling one event and waiting for another is a
// single step under that lock (no other thread can slip in between).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The mutex and condition variable shared by a group of events.
struct EventLock {
    std::mutex Mutex;
    std::condition_variable Changed;
};

// An event that stays signalled until it is reset; every waiter is released while it is set.
class ManualEvent {
public:
    explicit ManualEvent(EventLock &lock) : lock_(lock) {}
    ManualEvent(const ManualEvent &) = delete;
    ManualEvent &operator=(const ManualEvent &) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits without limit until the event is signalled.
    void Wait();
    // Waits up to milliseconds; true when the event was signalled in time.
    bool WaitFor(int milliseconds);

    // The same, for callers that already hold the group's lock.
    void SetLocked() { signalled_.store(true, std::memory_order_release); lock_.Changed.notify_all(); }
    void ResetLocked() { signalled_.store(false, std::memory_order_relaxed); }
    bool IsSetLocked() const { return signalled_.load(std::memory_order_relaxed); }
    void WaitLocked(std::unique_lock<std::mutex> &held)
    {
        lock_.Changed.wait(held, [this] { return signalled_.load(std::memory_order_relaxed); });
    }
    // Polls the event without the lock for up to microseconds; true when it was seen set.
    bool Poll(int microseconds) const;

    EventLock &Lock() const { return lock_; }

private:
    EventLock &lock_;
    std::atomic<bool> signalled_{false};
};
