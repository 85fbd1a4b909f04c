#include "threads/synccall.h"

#include "base/check.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <deque>

namespace {

// Calls posted to the GUI thread and not yet taken there. The posted functor carries nothing
// itself: the GUI thread fetches the calls from here under queueLock(), so everything a worker
// did before posting visibly happens before the GUI thread touches it (also for the thread
// sanitizer, which does not see the synchronisation inside Qt's event queue).
std::mutex &queueLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<std::shared_ptr<SyncCall>> &postedCalls()
{
    static std::deque<std::shared_ptr<SyncCall>> calls;
    return calls;
}

void servePosted()
{
    std::deque<std::shared_ptr<SyncCall>> calls;
    {
        std::lock_guard held(queueLock());
        calls.swap(postedCalls());
    }
    for (const auto &call : calls)
        call->Serve();
}

void post(QCoreApplication *app, const std::shared_ptr<SyncCall> &call)
{
    std::lock_guard held(queueLock());
    postedCalls().push_back(call);
    QMetaObject::invokeMethod(app, [] { servePosted(); }, Qt::QueuedConnection);
}

} // namespace

bool SyncCall::Run(const std::shared_ptr<SyncCall> &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    if (QThread::currentThread() == app->thread())
        call->Serve();
    else if (call->IsPending())
        post(app, call);
    std::exception_ptr error;
    {
        std::unique_lock held(call->mutex_);
        if (!call->waitLocked(held))
            return false;
        // Taken out under the lock: the exception then belongs to this thread alone, whichever
        // thread drops the last reference to the call.
        error = std::move(call->error_);
        call->error_ = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
    return true;
}

bool SyncCall::waitLocked(std::unique_lock<std::mutex> &held)
{
    changed_.wait(held, [this] { return state_ == State::Done || state_ == State::Abandoned; });
    return state_ == State::Done;
}

void SyncCall::Serve()
{
    ORBEL_ASSERT_GUI_THREAD(); // a hand-back runs on the GUI thread
    {
        std::lock_guard held(mutex_);
        if (state_ != State::Pending)
            return;
        state_ = State::Running;
    }
    std::exception_ptr error;
    try {
        method_();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard held(mutex_);
    error_ = std::move(error); // no reference stays behind on this thread
    state_ = State::Done;
    changed_.notify_all();
}

void SyncCall::Abandon()
{
    std::lock_guard held(mutex_);
    if (state_ != State::Pending)
        return;
    state_ = State::Abandoned;
    changed_.notify_all();
}

bool SyncCall::IsPending() const
{
    std::lock_guard held(mutex_);
    return state_ == State::Pending;
}
