// One call that a worker hands to the GUI thread and waits for (Synchronize). The call can be
// abandoned while the GUI thread has not started it yet: a cancelled job must not sit blocked
// in a hand-back while the GUI thread waits for that job to become idle.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class SyncCall {
public:
    explicit SyncCall(std::function<void()> method) : method_(std::move(method)) {}
    SyncCall(const SyncCall &) = delete;
    SyncCall &operator=(const SyncCall &) = delete;

    // Worker: posts the call to the GUI thread and waits until it has run (true) or has been
    // abandoned (false). An exception raised by the method is raised again here. Without an
    // application object there is no GUI thread to run it on: abandoned at once.
    static bool Run(const std::shared_ptr<SyncCall> &call);

    // GUI thread: runs the method unless the call was abandoned or is already taken.
    void Serve();
    // Any thread: abandons the call if the GUI thread has not started it; once started, the
    // worker waits for its end as usual.
    void Abandon();
    // Whether the call still waits for the GUI thread.
    bool IsPending() const;

private:
    enum class State { Pending, Running, Done, Abandoned };

    // Worker, with mutex_ held: waits for the end or the abandonment.
    bool waitLocked(std::unique_lock<std::mutex> &held);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Pending;
    std::function<void()> method_;
    std::exception_ptr error_;
};
