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

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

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

    // Makes sure `count` helpers exist.
    void reserve(int count)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        grow(count);
    }

    // Starts job(index) on up to `count` idle helpers (index 1, 2, ...); returns how many.
    int start(int count, const std::function<void(int)> &job)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        grow(count);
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
    void grow(int count)
    {
        while (static_cast<int>(helpers_.size()) < std::min(count, MaxThreads - 1))
            helpers_.push_back(std::make_unique<Helper>());
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

// Blocks until `ready()` holds, spinning briefly first: most waits here are shorter than
// putting a thread to sleep and waking it. `word` is the atomic whose change can make
// `ready()` true; `sleepers` counts threads asleep on it, so a writer wakes them only when
// someone sleeps (see wakeSleepers).
template <typename Ready>
void waitFor(std::atomic<int> &word, std::atomic<int> &sleepers, Ready ready)
{
    for (int spin = 0; spin < 4000; ++spin) {
        if (ready())
            return;
        cpuRelax();
    }
    for (;;) {
        const int seen = word.load(std::memory_order_seq_cst);
        sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (ready()) {
            sleepers.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        word.wait(seen, std::memory_order_seq_cst);
        sleepers.fetch_sub(1, std::memory_order_relaxed);
        if (ready())
            return;
    }
}

// Wakes the threads asleep in waitFor on `word` after a seq_cst store to it: either a
// sleeper registered before the store and is woken here, or it registered after and sees
// the new value before sleeping.
void wakeSleepers(std::atomic<int> &word, std::atomic<int> &sleepers)
{
    if (sleepers.load(std::memory_order_seq_cst) != 0)
        word.notify_all();
}

// The shared state of one RunRows call. Threads claim runs of consecutive rows (long ones
// first, shorter towards the end so all threads finish together); a row a helper computes
// goes to ring slot row % slotRows. A run may be claimed only while its slots are free,
// that is while it ends at most slotRows past the first row not yet committed. The calling
// thread commits rows in order: from a slot, or computed straight into the destination
// when the run it claims starts at the row it needs next.
class Pipeline {
public:
    Pipeline(const RowTask &task, int threads)
        : task_(task), threads_(threads), direct_(!task.afterRow), rowBytes_(std::size_t(task.dst.width) * BytesPerPixel),
          slotStride_((rowBytes_ + 63) / 64 * 64), slotRows_(direct_ ? 0 : ringRows(task, threads, slotStride_)),
          slotMemory_(slotStride_ * std::size_t(slotRows_)), ready_(std::make_unique<Flag[]>(std::size_t(slotRows_)))
    {
        for (int i = 0; i < slotRows_; ++i)
            ready_[i].row.store(-1, std::memory_order_relaxed);
        next_.value.store(task.firstRow, std::memory_order_relaxed);
        committed_.value.store(task.firstRow, std::memory_order_relaxed);
    }

    void helperLoop(int thread, const std::shared_ptr<std::atomic<int>> &pending)
    {
        int count = 0;
        for (int first = claim(true, count); first >= 0; first = claim(true, count)) {
            for (int row = first; row < first + count; ++row) {
                if (direct_) { // every claimed row must be done: nobody else will
                    task_.compute(row, task_.dst.row(row), thread);
                    continue;
                }
                if (stop_.value.load(std::memory_order_acquire))
                    break;
                task_.compute(row, slot(row), thread);
                ready_[row % slotRows_].row.store(row, std::memory_order_seq_cst);
                wakeSleepers(ready_[row % slotRows_].row, mainSleeping_.value);
            }
        }
        // The pipeline may be gone as soon as the count drops: only the shared counter is
        // touched from here on.
        pending->fetch_sub(1, std::memory_order_acq_rel);
        pending->notify_all();
    }

    bool mainLoop()
    {
        int count = 0;
        if (direct_) {
            for (int first = claim(false, count); first >= 0; first = claim(false, count))
                for (int row = first; row < first + count; ++row)
                    task_.compute(row, task_.dst.row(row), 0);
            return true;
        }
        for (int row = task_.firstRow; row < task_.endRow;) {
            std::atomic<int> &ready = ready_[row % slotRows_].row;
            if (ready.load(std::memory_order_acquire) == row) {
                std::memcpy(task_.dst.row(row), slot(row), rowBytes_);
                if (!commit(row++))
                    return false;
                continue;
            }
            const int first = claim(false, count);
            if (first == row) {
                for (; row < first + count; ++row) {
                    task_.compute(row, task_.dst.row(row), 0);
                    if (!commit(row))
                        return false;
                }
            } else if (first >= 0) {
                for (int r = first; r < first + count; ++r) {
                    task_.compute(r, slot(r), 0);
                    ready_[r % slotRows_].row.store(r, std::memory_order_release);
                }
            } else {
                // A helper has the row.
                waitFor(ready, mainSleeping_.value, [&] { return ready.load(std::memory_order_acquire) == row; });
            }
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
        stop_.value.store(true, std::memory_order_seq_cst);
        committed_.value.fetch_add(slotRows_, std::memory_order_seq_cst);
        wakeSleepers(committed_.value, helpersSleeping_.value);
        for (int left = pending_->load(std::memory_order_acquire); left != 0;
             left = pending_->load(std::memory_order_acquire))
            pending_->wait(left, std::memory_order_acquire);
    }

private:
    struct alignas(64) Flag {
        std::atomic<int> row{-1};
    };
    template <typename T> struct alignas(64) Padded {
        std::atomic<T> value{};
    };

    // The ring holds a quarter megabyte of rows per helper, at least 8 rows per thread and
    // never more rows than the task has.
    static int ringRows(const RowTask &task, int threads, std::size_t stride)
    {
        const std::size_t budget = std::size_t(256) << 10;
        const long long byBudget = static_cast<long long>(budget * std::size_t(threads - 1) / stride);
        const long long rows = std::max<long long>(byBudget, 8LL * threads);
        return static_cast<int>(std::min<long long>(rows, task.endRow - task.firstRow));
    }

    // count rounded up to whole row groups.
    int wholeGroups(int count) const { return (count + group_ - 1) / group_ * group_; }

    uint8_t *slot(int row) const { return slotMemory_.data() + slotStride_ * std::size_t(row % slotRows_); }

    // The row just committed is in dst: tells the helpers its slot is free and runs the
    // callback.
    bool commit(int row)
    {
        committed_.value.store(row + 1, std::memory_order_seq_cst);
        wakeSleepers(committed_.value, helpersSleeping_.value);
        return task_.afterRow(row);
    }

    // The first row of a run of `count` rows nobody computes yet, -1 when none is left. A run
    // may be claimed only while its slots are free; a helper waits for that, the calling
    // thread (which frees them) gets -2 instead.
    int claim(bool wait, int &count)
    {
        for (;;) {
            if (stop_.value.load(std::memory_order_acquire))
                return -1;
            int next = next_.value.load(std::memory_order_relaxed);
            if (next >= task_.endRow)
                return -1;
            const int committed = committed_.value.load(std::memory_order_acquire);
            const int room = direct_ ? task_.endRow - next : committed + slotRows_ - next;
            if (room <= 0) {
                if (!wait)
                    return -2;
                waitFor(committed_.value, helpersSleeping_.value, [&] {
                    return stop_.value.load(std::memory_order_acquire)
                        || committed_.value.load(std::memory_order_acquire) != committed;
                });
                continue;
            }
            // Guided: an eighth of what is left per thread, at most half the ring, in whole
            // row groups where the free slots allow.
            const int left = task_.endRow - next;
            count = std::clamp(left / (8 * threads_), 1, direct_ ? left : std::max(slotRows_ / 2, 1));
            count = std::min(wholeGroups(count), left);
            if (count > room)
                count = room >= group_ ? room / group_ * group_ : room;
            if (next_.value.compare_exchange_weak(next, next + count, std::memory_order_acq_rel))
                return next;
        }
    }

    const RowTask &task_;
    const int threads_;
    const int group_ = std::max(task_.rowGroup, 1);
    const bool direct_; // no callbacks: every thread writes its rows straight into dst
    const std::size_t rowBytes_;
    const std::size_t slotStride_;
    const int slotRows_;
    ScratchArray<uint8_t> slotMemory_;
    std::unique_ptr<Flag[]> ready_;
    Padded<int> next_;
    Padded<int> committed_;
    Padded<int> mainSleeping_;
    Padded<int> helpersSleeping_;
    Padded<bool> stop_;
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

bool runSingle(const RowTask &task)
{
    for (int row = task.firstRow; row < task.endRow; ++row) {
        task.compute(row, task.dst.row(row), 0);
        if (task.afterRow && !task.afterRow(row))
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

void StartEngineThreads()
{
    const int threads = EngineThreadCount();
    HelperPool::instance().reserve(threads - 1);
    if (threads > 1)
        PrepareScratch(std::size_t(256) << 10, 2); // a call's ring and its engine's scratch
}

bool RunRows(const RowTask &task, int threads)
{
    const int rows = task.endRow - task.firstRow;
    threads = std::clamp(std::min(threads, rows), 1, MaxThreads);
    if (threads == 1)
        return runSingle(task);
    Pipeline pipeline(task, threads);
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
