#include "ui/progressorthread.h"

#include "ui/progressor.h"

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
