/*
 * Drives a job's thread: execute alternates waitForWork and runJob until termination is requested,
 * then workerFinished wakes a StopWorker that is serving hand-backs.
 */
#include "threads/simplethread.h"

namespace {

// Kept per thread, so Synchronize can check that its caller is inside this job's Execute.
thread_local const TNESimpleThread *executingJob = nullptr;

} // namespace

const TNESimpleThread *TNEWorkerThread::Executing()
{
    return executingJob;
}

TNEWorkerThread::~TNEWorkerThread()
{
    Join();
}

void TNEWorkerThread::Resume()
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { execute(); });
}

void TNEWorkerThread::Join()
{
    // A thread cannot join itself, so a call from the worker returns without waiting.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TNEWorkerThread::execute()
{
    if (Thread == nullptr)
        return;
    while (Thread->waitForWork())
        runJob();
    Thread->workerFinished();
}

void TNEWorkerThread::runJob()
{
    executingJob = Thread;
    try {
        Thread->Execute();
        executingJob = nullptr;
    } catch (...) {
        executingJob = nullptr;
        CurrentException = std::current_exception();
        handleException();
        CurrentException = nullptr;
    }
}
