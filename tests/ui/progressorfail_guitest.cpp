// A job that fails under the progress window: its exception reaches the caller of Execute,
// after the window has closed, and is never taken for a finished (or cancelled) run.
#include "onmodal.h"

#include "base/error.h"
#include "threads/threadmanager.h"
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

ORBEL_ERROR_CLASS(ESampleJobErr, Error);

// Reports half its rows, then either fails, finishes, or (hold) waits for a cancel before it
// fails.
class FailingJob : public TNEProgressorThread {
public:
    ~FailingJob() override { StopWorker(); }

    bool fail = true;
    bool holdUntilCancelled = false;
    std::atomic<bool> finished{false};

protected:
    void ExecuteJob() override
    {
        bool abort = false;
        if (Progressor)
            Progressor->SetCancelEnabled(holdUntilCancelled);
        ReportProgress(50, 100, abort);
        while (holdUntilCancelled && !IsCancelled()) {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait_for(guard, std::chrono::milliseconds(2));
        }
        if (fail)
            throw ESampleJobErr(QStringLiteral("Disk full while writing"));
        finished = true;
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
};

TEST(ProgressorFailure, TheJobsExceptionReachesTheCaller)
{
    TNESimpleThreadManager manager(ThreadClassOf<FailingJob>());
    auto *job = manager.AcquireAs<FailingJob>();
    TNEProgressor progressor;
    progressor.SetThread(job);
    QString message;
    try {
        progressor.Execute();
        ADD_FAILURE() << "Execute returned as if the job had finished";
    } catch (const ESampleJobErr &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Disk full while writing"));
    EXPECT_FALSE(progressor.Form()->isVisible());
    EXPECT_FALSE(progressor.Running());
    EXPECT_FALSE(progressor.Cancelled());
    EXPECT_TRUE(manager.WaitIdle(10000));
    EXPECT_FALSE(job->finished);

    // The failure was handed over once: the next run of the same job finishes cleanly.
    job = manager.AcquireAs<FailingJob>();
    ASSERT_NE(job, nullptr);
    job->fail = false;
    EXPECT_NO_THROW(progressor.Execute());
    EXPECT_TRUE(manager.WaitIdle(10000));
    EXPECT_TRUE(job->finished);
    EXPECT_FALSE(progressor.Cancelled());
}

TEST(ProgressorFailure, AJobThatFailsAfterCancelIsOnlyCancelled)
{
    TNESimpleThreadManager manager(ThreadClassOf<FailingJob>());
    auto *job = manager.AcquireAs<FailingJob>();
    job->holdUntilCancelled = true;
    TNEProgressor progressor;
    progressor.SetThread(job);
    OnModal act([&](QWidget *) {
        if (!progressor.CancelButton()->isEnabled())
            return false;
        QTest::mouseClick(progressor.CancelButton(), Qt::LeftButton);
        return true;
    });
    EXPECT_NO_THROW(progressor.Execute());
    EXPECT_TRUE(progressor.Cancelled());
    EXPECT_TRUE(manager.WaitIdle(10000));
    EXPECT_FALSE(job->finished);
}

} // namespace
