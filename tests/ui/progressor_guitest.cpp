// The progress window: it runs a job, shows the progress the job reports, closes when the job
// is idle and cancels at once on Cancel.
#include "onmodal.h"

#include "threads/threadmanager.h"
#include "ui/progressbar.h"
#include "ui/progressor.h"
#include "ui/progressorthread.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Reports `rows` rows, then (when `hold` is set) waits until the test releases it or the job
// is cancelled, reporting again while it waits.
class SampleJob : public TNEProgressorThread {
public:
    // Release comes first so that a job still held in its wait loop can leave it. The worker is
    // stopped here, not left to the base class, because ExecuteJob uses lock_ and changed_, which
    // are destroyed as soon as this destructor ends.
    ~SampleJob() override
    {
        Release();
        StopWorker();
    }

    // The flag is set under the lock and never cleared, so a release that comes before the job
    // reaches its wait is not lost: the loop then sees released_ and does not wait at all.
    void Release()
    {
        std::lock_guard<std::mutex> guard(lock_);
        released_ = true;
        changed_.notify_all();
    }

    // The three settings are plain fields and must be set before the job starts. The two results
    // below are atomic because the worker writes them and the test reads them.
    int rows = 4;
    bool hold = false;
    bool enableCancel = false;
    std::atomic<bool> aborted{false};
    std::atomic<bool> finished{false};

protected:
    void ExecuteJob() override
    {
        bool abort = false;
        if (enableCancel && Progressor)
            Progressor->SetCancelEnabled(true);
        // The middle row is included: 4 rows report 0, 1 and 2, and 200 rows end at 100.
        for (int row = 0; row <= rows / 2 && !abort; ++row)
            ReportProgress(row, rows, abort);
        std::unique_lock<std::mutex> guard(lock_);
        // Cancelling does not notify changed_, so the wait is cut into 2 ms slices and each report
        // refreshes abort.
        while (hold && !released_ && !abort) {
            // The job's own checkpoint: it looks at the cancel flag as its rows would.
            changed_.wait_for(guard, std::chrono::milliseconds(2));
            // The lock is given up during the report, so Release never has to wait for the
            // progress window.
            guard.unlock();
            ReportProgress(rows / 2, rows, abort);
            guard.lock();
        }
        // Exactly one of the two flags ends up true, so a test can tell a cancelled run from a
        // completed one.
        aborted = abort;
        finished = !abort;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool released_ = false;
};

TEST(Progressor, LayoutAndStart)
{
    TNEProgressor progressor;
    QDialog *form = progressor.Form();
    EXPECT_EQ(form->size(), QSize(357, 71));
    EXPECT_EQ(progressor.ProgressBar()->size(), QSize(339, 19));
    EXPECT_EQ(progressor.ProgressBar()->mapTo(form, QPoint(0, 0)), QPoint(9, 9));
    EXPECT_EQ(progressor.CancelButton()->geometry(), QRect(357 - 102, 71 - 34, 94, 26));
    // Cancel starts disabled. It is the job that enables it, through SetCancelEnabled, once it
    // runs.
    EXPECT_FALSE(progressor.CancelButton()->isEnabled());
    EXPECT_EQ(progressor.Position(), 0);
    EXPECT_EQ(progressor.Max(), 100);
    progressor.Execute(); // no job: nothing
    EXPECT_FALSE(progressor.Running());
}

TEST(Progressor, ShowsReportedProgressAndClosesWhenTheJobIsIdle)
{
    TNESimpleThreadManager manager(ThreadClassOf<SampleJob>());
    auto *job = manager.AcquireAs<SampleJob>();
    job->rows = 200;
    job->hold = true;
    TNEProgressor progressor;
    progressor.SetThread(job);
    EXPECT_EQ(job->Progressor, &progressor);
    int shownPosition = -1, shownMax = -1;
    OnModal act([&](QWidget *) {
        TNEProgressBar *bar = progressor.ProgressBar();
        // Waits until the window shows the middle row the held job keeps reporting, 100 of 200.
        // Earlier calls may still see smaller positions.
        if (bar->Position() != 100 || bar->Max() != 200)
            return false;
        shownPosition = bar->Position();
        shownMax = bar->Max();
        // The bar is 339 wide, so half is 169.5, which rounds to the even 170.
        EXPECT_EQ(bar->Filled(), 170);
        // The job may end only from here on. Without the hold it could finish, and the window
        // close, before the callback had seen the bar.
        job->Release();
        return true;
    });
    progressor.Execute();
    EXPECT_TRUE(act.done());
    EXPECT_EQ(shownPosition, 100);
    EXPECT_EQ(shownMax, 200);
    EXPECT_FALSE(progressor.Cancelled());
    EXPECT_TRUE(manager.WaitIdle(10000));
    EXPECT_TRUE(job->finished);
    EXPECT_FALSE(progressor.Form()->isVisible());
}

TEST(Progressor, CancelCancelsTheJobAndClosesAtOnce)
{
    TNESimpleThreadManager manager(ThreadClassOf<SampleJob>());
    auto *job = manager.AcquireAs<SampleJob>();
    job->hold = true;
    job->enableCancel = true;
    TNEProgressor progressor;
    progressor.SetThread(job);
    OnModal act([&](QWidget *) {
        // The worker enables the button from its own thread, so the callback has to wait for it. A
        // click on a disabled button would do nothing.
        if (!progressor.CancelButton()->isEnabled())
            return false;
        // Setting another job while running is ignored.
        progressor.SetThread(nullptr);
        EXPECT_EQ(progressor.Thread(), job);
        QTest::mouseClick(progressor.CancelButton(), Qt::LeftButton);
        return true;
    });
    progressor.Execute();
    EXPECT_TRUE(progressor.Cancelled());
    EXPECT_TRUE(job->IsCancelled());
    // On Cancel the window does not wait for the job, which may still be in its last wait. The
    // worker has to be idle before aborted and finished are read.
    EXPECT_TRUE(manager.WaitIdle(10000));
    EXPECT_TRUE(job->aborted);
    EXPECT_FALSE(job->finished);
}

TEST(Progressor, EscIsTheCancelButtonsKey)
{
    TNESimpleThreadManager manager(ThreadClassOf<SampleJob>());
    auto *job = manager.AcquireAs<SampleJob>();
    job->hold = true;
    job->enableCancel = true;
    TNEProgressor progressor;
    progressor.SetThread(job);
    OnModal act([&](QWidget *modal) {
        if (!progressor.CancelButton()->isEnabled())
            return false;
        // The key is sent to the dialog, not to the button, so the dialog itself must lead Esc to
        // Cancel.
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    progressor.Execute();
    EXPECT_TRUE(progressor.Cancelled());
    EXPECT_TRUE(manager.WaitIdle(10000));
}

TEST(Progressor, ReportProgressStoresRowsAndAbortsWhenCancelled)
{
    // The job is never started: its reports are called straight from the test. Being declared
    // first, it also outlives the progressor that points to it.
    SampleJob job;
    TNEProgressor progressor;
    progressor.SetThread(&job);
    bool abort = false;
    job.ReportProgress(7, 40, abort);
    EXPECT_FALSE(abort);
    EXPECT_EQ(progressor.Position(), 7);
    EXPECT_EQ(progressor.Max(), 40);
    job.Cancel();
    job.ProgressCallback()(8, 40, abort);
    EXPECT_TRUE(abort);
    // A report made after the cancel still stores its position. Only the abort flag tells the job
    // to stop.
    EXPECT_EQ(progressor.Position(), 8);
}

} // namespace
