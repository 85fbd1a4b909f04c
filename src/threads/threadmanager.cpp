#include "threads/threadmanager.h"

#include "base/check.h"

TNESimpleThreadManager::TNESimpleThreadManager(ThreadClass threadClass, ThreadPriority priority)
    : threadClass_(std::move(threadClass)), priority_(priority)
{
}

TNESimpleThreadManager::~TNESimpleThreadManager()
{
    ORBEL_ASSERT_GUI_THREAD(); // every call on a manager comes from the GUI thread
    if (!thread_)
        return;
    thread_->Cancel();
    // Stop the worker while the whole job object still exists: Execute may use the members
    // of the subclass.
    std::unique_ptr<TNESimpleThread> job = std::move(thread_);
    job->StopWorker();
}

TNESimpleThread *TNESimpleThreadManager::Acquire()
{
    ORBEL_ASSERT_GUI_THREAD(); // every call on a manager comes from the GUI thread
    if (!thread_) {
        std::unique_ptr<TNESimpleThread> job = threadClass_();
        auto worker = std::make_unique<TNEWorkerThread>(job.get());
        TNEWorkerThread *started = worker.get();
        job->AttachWorker(std::move(worker));
        thread_ = std::move(job);
        started->Resume();
    }
    return thread_->IsIdle() ? thread_.get() : nullptr;
}

bool TNESimpleThreadManager::IsIdle() const
{
    ORBEL_ASSERT_GUI_THREAD(); // every call on a manager comes from the GUI thread
    return !thread_ || thread_->IsIdle();
}

void TNESimpleThreadManager::Cancel()
{
    ORBEL_ASSERT_GUI_THREAD(); // every call on a manager comes from the GUI thread
    if (thread_)
        thread_->Cancel();
}

bool TNESimpleThreadManager::WaitIdle(int milliseconds)
{
    ORBEL_ASSERT_GUI_THREAD(); // every call on a manager comes from the GUI thread
    if (IsIdle() || milliseconds == 0)
        return true;
    return thread_->WaitIdleEvent(milliseconds);
}
