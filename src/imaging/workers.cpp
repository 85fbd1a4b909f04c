#include "imaging/workers.h"

#include "imaging/bitmapmemory.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int MaxThreads = 16;

std::atomic<int> threadOverride{0};

int defaultThreadCount()
{
    if (const char *env = std::getenv("ORBEL_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0)
            return std::min(n, MaxThreads);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw), 1, MaxThreads);
}

// One long-lived helper thread that runs one job at a time.
class Helper {
public:
    Helper() : thread_([this] { loop(); }) { thread_.detach(); }

    // Hands the job over when the helper is idle; false when it is busy.
    bool tryRun(std::function<void()> job)
    {
        bool expected = false;
        if (!busy_.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(job);
        }
        cv_.notify_one();
        return true;
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return static_cast<bool>(job_); });
                job = std::move(job_);
                job_ = nullptr;
            }
            job();
            busy_.store(false, std::memory_order_release);
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> job_;
    std::atomic<bool> busy_{false};
    std::thread thread_;
};

// The helpers live until the program ends (detached threads waiting for work).
class HelperPool {
public:
    static HelperPool &instance()
    {
        static HelperPool *pool = new HelperPool;
        return *pool;
    }

    // Starts job(index) on up to `count` idle helpers (index 1, 2, ...); returns how many.
    int start(int count, const std::function<void(int)> &job)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (static_cast<int>(helpers_.size()) < std::min(count, MaxThreads - 1))
            helpers_.push_back(std::make_unique<Helper>());
        int started = 0;
        for (auto &helper : helpers_) {
            if (started == count)
                break;
            const int index = started + 1;
            if (helper->tryRun([job, index] { job(index); }))
                ++started;
        }
        return started;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

// The shared state of one RunRows call. Row r, when a helper computes it, goes to slot
// r % slotCount; a slot is reused only after its previous row has been committed, which the
// claim rule (row < committed + slotCount) guarantees.
class Pipeline {
public:
    Pipeline(const TNERowTask &task, int slotCount)
        : task_(task), slotCount_(slotCount), rowBytes_(std::size_t(task.dst.width) * BytesPerPixel),
          slotStride_((rowBytes_ + 63) / 64 * 64), slotMemory_(slotStride_ * std::size_t(slotCount)),
          ready_(std::make_unique<std::atomic<int>[]>(std::size_t(slotCount)))
    {
        for (int i = 0; i < slotCount; ++i)
            ready_[i].store(-1, std::memory_order_relaxed);
        next_.store(task.firstRow, std::memory_order_relaxed);
        committed_.store(task.firstRow, std::memory_order_relaxed);
    }

    void helperLoop(int thread, const std::shared_ptr<std::atomic<int>> &pending)
    {
        for (;;) {
            const int row = claim(true);
            if (row < 0)
                break;
            task_.compute(row, slot(row), thread);
            ready_[row % slotCount_].store(row, std::memory_order_release);
            ready_[row % slotCount_].notify_all();
        }
        // The pipeline may be gone as soon as the count drops: only the shared counter is
        // touched from here on.
        pending->fetch_sub(1, std::memory_order_acq_rel);
        pending->notify_all();
    }

    bool mainLoop()
    {
        for (int row = task_.firstRow; row < task_.endRow;) {
            std::atomic<int> &ready = ready_[row % slotCount_];
            int held = ready.load(std::memory_order_acquire);
            if (held == row) {
                std::memcpy(task_.dst.row(row), slot(row), rowBytes_);
            } else {
                const int claimed = claim(false);
                if (claimed == row) {
                    task_.compute(row, task_.dst.row(row), 0);
                } else if (claimed >= 0) {
                    task_.compute(claimed, slot(claimed), 0);
                    ready_[claimed % slotCount_].store(claimed, std::memory_order_release);
                    continue;
                } else {
                    ready.wait(held, std::memory_order_acquire); // a helper has the row
                    continue;
                }
            }
            ++row;
            committed_.store(row, std::memory_order_release);
            committed_.notify_all();
            if (!task_.afterRow(row - 1))
                return false;
        }
        return true;
    }

    void startHelpers(int count)
    {
        pending_->store(count, std::memory_order_relaxed);
        auto pending = pending_;
        const int started =
            HelperPool::instance().start(count, [this, pending](int t) { helperLoop(t, pending); });
        pending_->fetch_sub(count - started, std::memory_order_acq_rel);
    }

    // Stops the helpers' claims and waits until none of them touches the state any more.
    void finish()
    {
        stop_.store(true, std::memory_order_release);
        committed_.fetch_add(slotCount_, std::memory_order_acq_rel);
        committed_.notify_all();
        for (int left = pending_->load(std::memory_order_acquire); left != 0;
             left = pending_->load(std::memory_order_acquire))
            pending_->wait(left, std::memory_order_acquire);
    }

private:
    uint8_t *slot(int row) const { return slotMemory_.data() + slotStride_ * std::size_t(row % slotCount_); }

    // The next row nobody computes yet, -1 when none is left. A row may be claimed only while
    // its slot is free; a helper waits for that, the calling thread (which frees slotCount)
    // gets -2 instead.
    int claim(bool wait)
    {
        for (;;) {
            if (stop_.load(std::memory_order_acquire))
                return -1;
            int next = next_.load(std::memory_order_relaxed);
            if (next >= task_.endRow)
                return -1;
            const int committed = committed_.load(std::memory_order_acquire);
            if (next >= committed + slotCount_) {
                if (!wait)
                    return -2;
                committed_.wait(committed, std::memory_order_acquire);
                continue;
            }
            if (next_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
                return next;
        }
    }

    const TNERowTask &task_;
    const int slotCount_;
    const std::size_t rowBytes_;
    const std::size_t slotStride_;
    TNELargeArray<uint8_t> slotMemory_;
    std::unique_ptr<std::atomic<int>[]> ready_;
    std::atomic<int> next_{0};
    std::atomic<int> committed_{0};
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> stop_{false};
};

bool runSingle(const TNERowTask &task)
{
    for (int row = task.firstRow; row < task.endRow; ++row) {
        task.compute(row, task.dst.row(row), 0);
        if (!task.afterRow(row))
            return false;
    }
    return true;
}

} // namespace

int EngineThreadCount()
{
    const int forced = threadOverride.load(std::memory_order_relaxed);
    if (forced > 0)
        return std::min(forced, MaxThreads);
    static const int count = defaultThreadCount();
    return count;
}

void SetEngineThreadCount(int threads)
{
    threadOverride.store(std::max(threads, 0), std::memory_order_relaxed);
}

bool RunRows(const TNERowTask &task, int threads)
{
    const int rows = task.endRow - task.firstRow;
    threads = std::clamp(std::min(threads, rows), 1, MaxThreads);
    if (threads == 1)
        return runSingle(task);
    Pipeline pipeline(task, std::min(rows, 8 * threads));
    pipeline.startHelpers(threads - 1);
    bool done = false;
    try {
        done = pipeline.mainLoop();
    } catch (...) {
        pipeline.finish();
        throw;
    }
    pipeline.finish();
    return done;
}
