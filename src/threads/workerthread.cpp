#include "threads/simplethread.h"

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
    try {
        Thread->Execute();
    } catch (...) {
        CurrentException = std::current_exception();
        handleException();
        CurrentException = nullptr;
    }
}
