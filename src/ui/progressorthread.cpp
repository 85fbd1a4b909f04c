#include "ui/progressorthread.h"

#include "ui/progressor.h"

#include <utility>

void TNEProgressorThread::ReportProgress(int row, int rowCount, bool &abort)
{
    if (Progressor) {
        Progressor->SetPosition(row);
        Progressor->SetMax(rowCount);
    }
    if (IsCancelled())
        abort = true;
}

TNERowProgressEvent TNEProgressorThread::ProgressCallback()
{
    return [this](int row, int rowCount, bool &abort) { ReportProgress(row, rowCount, abort); };
}

std::exception_ptr TNEProgressorThread::TakeFailure()
{
    std::lock_guard<std::mutex> guard(failureLock_);
    return std::exchange(failure_, nullptr);
}

void TNEProgressorThread::Execute()
{
    std::exception_ptr failure;
    try {
        ExecuteJob();
    } catch (...) {
        failure = std::current_exception();
    }
    // Stored before the worker reports the job idle, so the window finds it when it sees
    // the job idle.
    std::lock_guard<std::mutex> guard(failureLock_);
    failure_ = failure;
}
