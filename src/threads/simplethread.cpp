#include "threads/simplethread.h"

#include "base/check.h"
#include "threads/synccall.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

TNESimpleThread::TNESimpleThread() = default;

TNESimpleThread::~TNESimpleThread()
{
    StopWorker();
}

bool TNESimpleThread::IsIdle() const
{
    std::lock_guard held(idleLock_);
    return idle_;
}

void TNESimpleThread::SetIdle(bool value)
{
    std::lock_guard held(idleLock_);
    idle_ = value;
}

bool TNESimpleThread::IsCancelled() const
{
    std::lock_guard held(cancelLock_);
    return cancelled_;
}

void TNESimpleThread::Cancel()
{
    {
        std::lock_guard held(cancelLock_);
        cancelled_ = true;
    }
    // Synchronize registers its call before it tests the flag, so either it sees the flag or
    // the call is found here.
    std::shared_ptr<SyncCall> call;
    {
        std::lock_guard held(syncLock_);
        call = pendingCall_;
    }
    if (call)
        call->Abandon();
}

void TNESimpleThread::Start()
{
    ORBEL_ASSERT_GUI_THREAD();
    if (!IsIdle() || !worker_)
        return;
    std::unique_lock held(eventLock_.Mutex);
    idleEvent_.WaitLocked(held); // the worker has reached its wait for work
    SetIdle(false);
    {
        std::lock_guard cancel(cancelLock_);
        cancelled_ = false;
    }
    // Signal GoEvent and wait for AckEvent in one step under the events' lock. AckEvent is
    // reset here rather than by the worker, so a run that ends at once cannot hide it.
    ackEvent_.ResetLocked();
    goEvent_.SetLocked();
    // A waiting worker acknowledges within microseconds. Watching for that without sleeping
    // keeps the worker's wake-up of this thread out of the scheduler: such a wake-up tends to
    // put this thread on the worker's core, where it then keeps the new job from running
    // while it paints (a millisecond or more on two cores).
    held.unlock();
    ackEvent_.Poll(200);
    held.lock();
    ackEvent_.WaitLocked(held);
    goEvent_.ResetLocked();
}

bool TNESimpleThread::waitForWork()
{
    SetIdle(true);
    std::unique_lock held(eventLock_.Mutex);
    idleEvent_.SetLocked();
    goEvent_.WaitLocked(held);
    idleEvent_.ResetLocked();
    // The worker takes the signal, so it cannot pass GoEvent twice for one Start. A request to
    // terminate sets GoEvent after this point and stays until the worker sees it.
    goEvent_.ResetLocked();
    ackEvent_.SetLocked();
    return !terminated_;
}

bool TNESimpleThread::WaitIdleEvent(int milliseconds)
{
    return idleEvent_.WaitFor(milliseconds);
}

bool TNESimpleThread::Synchronize(const std::function<void()> &method)
{
    if (!worker_)
        return false;
    ORBEL_ASSERT(TNEWorkerThread::Executing() == this); // only from inside this job's Execute
    auto call = std::make_shared<SyncCall>(method);
    {
        std::lock_guard held(syncLock_);
        pendingCall_ = call;
        syncChanged_.notify_all();
    }
    struct Forget {
        TNESimpleThread *self;
        ~Forget()
        {
            std::lock_guard held(self->syncLock_);
            self->pendingCall_.reset();
            self->syncChanged_.notify_all();
        }
    } forget{this};
    if (IsCancelled())
        call->Abandon();
    return SyncCall::Run(call);
}

bool TNESimpleThread::IsSynchronizing()
{
    std::shared_ptr<SyncCall> call;
    {
        std::lock_guard held(syncLock_);
        call = pendingCall_;
    }
    return call && call->IsPending();
}

void TNESimpleThread::AttachWorker(std::unique_ptr<TNEWorkerThread> worker)
{
    worker_ = std::move(worker);
}

void TNESimpleThread::StopWorker()
{
    if (!worker_)
        return;
    {
        // A waiting worker wakes and leaves; a busy one finishes Execute, finds GoEvent still
        // signalled at its next wait and leaves.
        std::lock_guard held(eventLock_.Mutex);
        terminated_ = true;
        goEvent_.SetLocked();
    }
    if (onGuiThread() && worker_->Running())
        waitWorkerServing();
    worker_->Join();
    worker_.reset();
}

void TNESimpleThread::waitWorkerServing()
{
    std::unique_lock held(syncLock_);
    while (!workerDone_) {
        std::shared_ptr<SyncCall> call = pendingCall_;
        if (call && call->IsPending()) {
            held.unlock();
            call->Serve();
            held.lock();
            continue;
        }
        syncChanged_.wait(held);
    }
}

void TNESimpleThread::workerFinished()
{
    std::lock_guard held(syncLock_);
    workerDone_ = true;
    syncChanged_.notify_all();
}
