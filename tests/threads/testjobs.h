// Jobs and a gate for the job protocol's tests.
#pragma once

#include "threads/simplethread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// A latch the test opens to let a blocked job go on; also tells when a job has arrived.
class Gate {
public:
    void Open()
    {
        std::lock_guard held(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Pass()
    {
        std::unique_lock held(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(held, [this] { return open_; });
    }
    // Waits until count jobs have arrived at the gate.
    void AwaitArrivals(int count)
    {
        std::unique_lock held(mutex_);
        changed_.wait(held, [&] { return arrived_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
};

// A job whose work is a function the test sets while the job is idle.
class FunctionJob : public TNESimpleThread {
public:
    ~FunctionJob() override { StopWorker(); }

    std::function<void(FunctionJob &)> Body;
    std::atomic<int> Runs{0};

protected:
    void Execute() override
    {
        ++Runs;
        if (Body)
            Body(*this);
    }
};
