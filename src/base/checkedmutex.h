// A mutex that knows whether the calling thread holds it, so that code which must run under
// a lock can check it (ORBEL_ASSERT(lock.HeldByThisThread())). Used like std::mutex with
// std::lock_guard and std::unique_lock; not for std::condition_variable.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CheckedMutex {
public:
    CheckedMutex() = default;
    CheckedMutex(const CheckedMutex &) = delete;
    CheckedMutex &operator=(const CheckedMutex &) = delete;

    void lock()
    {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }

    bool try_lock()
    {
        if (!mutex_.try_lock())
            return false;
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    void unlock()
    {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

    // Only the holder stores its own id, and it clears it before it lets go, so a thread
    // reads its own id here exactly while it holds the lock; relaxed order is enough.
    bool HeldByThisThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};
