// TNESimpleThreadManager owns one job object of a given class, creates it and its worker on
// first use, and hands it out only when it is idle. All calls on one manager come from the
// GUI thread.
//
// One run: job = Acquire(); null means the previous run is still busy (skip, or Cancel and
// WaitIdle first); otherwise fill in the job's parameters and call its Start. To stop a run:
// Cancel, then WaitIdle(timeout).
#pragma once

#include "threads/simplethread.h"

#include <functional>
#include <memory>

// Makes a job object of the manager's class (the class reference of the job protocol).
using ThreadClass = std::function<std::unique_ptr<TNESimpleThread>()>;

template <typename Job>
ThreadClass ThreadClassOf()
{
    return [] { return std::unique_ptr<TNESimpleThread>(std::make_unique<Job>()); };
}

// Scheduling priority of a worker. Every worker of the program runs at normal priority, which
// is what a new std::thread gets; the value is kept for the callers' sake.
enum class ThreadPriority { Normal };

class TNESimpleThreadManager {
public:
    explicit TNESimpleThreadManager(ThreadClass threadClass,
                                    ThreadPriority priority = ThreadPriority::Normal);
    TNESimpleThreadManager(const TNESimpleThreadManager &) = delete;
    TNESimpleThreadManager &operator=(const TNESimpleThreadManager &) = delete;
    // Cancels the job, then frees it, which waits for a running Execute to return.
    ~TNESimpleThreadManager();

    // The job object when it is idle, null while it runs. The first call creates the job
    // and starts its worker.
    TNESimpleThread *Acquire();
    // The same, typed; the caller names the class the manager was made with.
    template <typename Job>
    Job *AcquireAs()
    {
        return static_cast<Job *>(Acquire());
    }

    // True when there is no job object or it is idle.
    bool IsIdle() const;
    // Cancel on the job object, if any.
    void Cancel();
    // True at once when idle or when milliseconds is 0; otherwise waits up to milliseconds
    // for the job's IdleEvent and tells whether it was signalled in time.
    bool WaitIdle(int milliseconds);

    // The job object, or null before the first Acquire.
    TNESimpleThread *Thread() const { return thread_.get(); }
    ThreadPriority Priority() const { return priority_; }

private:
    ThreadClass threadClass_;
    ThreadPriority priority_;
    std::unique_ptr<TNESimpleThread> thread_;
};
