// TNEProgressorThread: a job run under a TNEProgressor. Its engines report their rows through
// ReportProgress, which shows them in the progress window and aborts once the job is
// cancelled.
#pragma once

#include "imaging/pixel.h"
#include "threads/simplethread.h"

class TNEProgressor;

class TNEProgressorThread : public TNESimpleThread {
public:
    // Set by TNEProgressor::SetThread while the job is idle; read by the worker.
    TNEProgressor *Progressor = nullptr;

    // Worker thread: stores row and row count in the progressor; abort = the job is cancelled.
    void ReportProgress(int row, int rowCount, bool &abort);
    // ReportProgress as the engines' row callback.
    TNERowProgressEvent ProgressCallback();
};
