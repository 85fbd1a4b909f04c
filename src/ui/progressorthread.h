// TNEProgressorThread: a job run under a TNEProgressor. Its engines report their rows through
// ReportProgress, which shows them in the progress window and aborts once the job is
// cancelled. A run that fails keeps its exception for the window, which raises it again on
// the caller's thread: a failed job never looks finished.
#pragma once

#include "imaging/pixel.h"
#include "threads/simplethread.h"

#include <exception>
#include <mutex>

class TNEProgressor;

class TNEProgressorThread : public TNESimpleThread {
public:
    // Set by TNEProgressor::SetThread while the job is idle; read by the worker.
    TNEProgressor *Progressor = nullptr;

    // Worker thread: stores row and row count in the progressor; abort = the job is cancelled.
    void ReportProgress(int row, int rowCount, bool &abort);
    // ReportProgress as the engines' row callback.
    TNERowProgressEvent ProgressCallback();

    // The exception that ended the last run (null when it ran to its end), handed over once.
    // Read it while the job is idle.
    std::exception_ptr TakeFailure();

protected:
    // The job's work, on the worker thread: what Execute is for other jobs.
    virtual void ExecuteJob() = 0;

private:
    // Runs ExecuteJob and keeps its exception, which the worker would otherwise swallow.
    void Execute() final;

    std::mutex failureLock_;
    std::exception_ptr failure_;
};
