// The job protocol. A TNESimpleThread is a job object: the GUI thread fills in its parameters
// while it is idle, starts it, may cancel it, and learns that it finished by seeing it idle
// again. Behind each job stands one long-lived TNEWorkerThread that waits for work, runs the
// job's Execute and goes back to waiting. Subclasses add parameters and override Execute.
//
// Start handshake (three manual-reset events sharing one lock): IdleEvent is signalled while
// the worker waits for work; GoEvent releases it into a run (or into termination); AckEvent
// tells Start that the worker has taken the run, so Start never returns before the worker
// has left its wait, and a run is never taken twice.
#pragma once

#include "base/object.h"
#include "threads/manualevent.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TNESimpleThread;
class SyncCall;

// The operating-system thread that serves one job object, reused for every run.
class TNEWorkerThread {
public:
    explicit TNEWorkerThread(TNESimpleThread *thread) : Thread(thread) {}
    TNEWorkerThread(const TNEWorkerThread &) = delete;
    TNEWorkerThread &operator=(const TNEWorkerThread &) = delete;
    // Joins the thread if it still runs (the owner terminates it first).
    ~TNEWorkerThread();

    // Starts the thread (the worker is created suspended, then linked, then resumed).
    void Resume();
    // Blocks until the thread has ended.
    void Join();
    // The thread has been started and not yet joined.
    bool Running() const { return thread_.joinable(); }

    // The job whose Execute runs on the calling thread, or null.
    static const TNESimpleThread *Executing();

    // The job this worker serves; null makes the thread return at once.
    TNESimpleThread *const Thread;
    // The exception being handled after a failed Execute; null otherwise. Worker thread only.
    std::exception_ptr CurrentException;

private:
    void execute();
    // Runs one job; an exception never ends the worker.
    void runJob();
    // What the worker does with an exception from Execute: nothing, so the job just becomes
    // idle again. Jobs that must report failures catch them themselves.
    void handleException() {}

    std::thread thread_;
};

class TNESimpleThread : public Object {
public:
    TNESimpleThread();
    // Stops the worker (see StopWorker). A subclass whose Execute uses its own members must
    // call StopWorker in its own destructor, before those members go.
    ~TNESimpleThread() override;

    // Any thread.
    bool IsIdle() const;
    void SetIdle(bool value);
    // Called by Execute at its checkpoints (and by progress callbacks).
    bool IsCancelled() const;
    // Any thread; does not wait. Also abandons a hand-back to the GUI thread that has not
    // started yet, so a job blocked in Synchronize returns at once.
    void Cancel();

    // GUI thread: runs the job once. Returns at once without effect when it is not idle.
    void Start();

    // From inside Execute: runs method on the GUI thread and waits for it. Does nothing when
    // there is no worker, and gives up (returning false) when the job is cancelled before the
    // GUI thread has started the call. An exception of method is raised again here.
    bool Synchronize(const std::function<void()> &method);

    // True while a Synchronize call waits for the GUI thread to start it.
    bool IsSynchronizing();

    // Asks the worker to end and waits for it (serving its hand-backs meanwhile when called on
    // the GUI thread); a running Execute is waited for without limit. Idempotent.
    void StopWorker();

    // Set by the manager, before the worker runs.
    void AttachWorker(std::unique_ptr<TNEWorkerThread> worker);
    TNEWorkerThread *Worker() const { return worker_.get(); }

    // Waits up to milliseconds for IdleEvent; true when it was signalled in time.
    bool WaitIdleEvent(int milliseconds);

protected:
    // The job's work, on the worker thread.
    virtual void Execute() = 0;

private:
    friend class TNEWorkerThread;

    // Worker side of one pass: idle, wait for GoEvent, take the run. False on termination.
    bool waitForWork();
    // GUI-thread side of StopWorker: waits for the end while running hand-backs.
    void waitWorkerServing();
    // Worker: its loop has ended.
    void workerFinished();

    mutable std::mutex idleLock_;
    bool idle_ = true;
    mutable std::mutex cancelLock_;
    bool cancelled_ = false;

    EventLock eventLock_;
    ManualEvent idleEvent_{eventLock_};
    ManualEvent goEvent_{eventLock_};
    ManualEvent ackEvent_{eventLock_};
    bool terminated_ = false; // guarded by eventLock_

    // The hand-back in progress; guarded by syncLock_, whose condition variable also tells
    // StopWorker about new hand-backs and the worker's end.
    std::mutex syncLock_;
    std::condition_variable syncChanged_;
    std::shared_ptr<SyncCall> pendingCall_;
    bool workerDone_ = false;

    std::unique_ptr<TNEWorkerThread> worker_;
};
