// Hand-backs to the GUI thread: Synchronize runs on the thread of the application object,
// passes exceptions back, and never holds up a cancelled job.
#include "testjobs.h"

#include "threads/threadmanager.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr int kLongWait = 60000; // only reached when the protocol is broken

// The GUI thread of these tests is the main thread, with a QCoreApplication.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "synchronize";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class SynchronizeTest : public ::testing::Test {
protected:
    TNESimpleThreadManager manager{ThreadClassOf<FunctionJob>()};

    FunctionJob *acquire() { return manager.AcquireAs<FunctionJob>(); }
    // The GUI thread serves events until the job is idle.
    void serveUntilIdle()
    {
        while (!manager.IsIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ASSERT_TRUE(manager.WaitIdle(kLongWait));
    }
    // The GUI thread waits (without serving events) until the job waits in Synchronize.
    static void awaitSynchronizing(FunctionJob *job)
    {
        while (!job->IsSynchronizing())
            std::this_thread::yield();
    }
};

TEST_F(SynchronizeTest, RunsTheCallOnTheGuiThreadAndWaitsForIt)
{
    FunctionJob *job = acquire();
    QThread *ranOn = nullptr;
    int handedBack = 0;
    bool result = false;
    job->Body = [&](FunctionJob &self) {
        int value = 41;
        result = self.Synchronize([&] {
            ranOn = QThread::currentThread();
            handedBack = ++value;
        });
        EXPECT_EQ(value, 42); // the call has finished when Synchronize returns
    };
    job->Start();
    serveUntilIdle();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(handedBack, 42);
}

TEST_F(SynchronizeTest, ExceptionOfTheCallReachesTheJob)
{
    FunctionJob *job = acquire();
    std::string caught;
    job->Body = [&](FunctionJob &self) {
        try {
            self.Synchronize([] { throw std::runtime_error("from the GUI thread"); });
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
    };
    job->Start();
    serveUntilIdle();
    EXPECT_EQ(caught, "from the GUI thread");
}

TEST_F(SynchronizeTest, CancelReleasesAJobBlockedInSynchronize)
{
    // The GUI thread cancels and waits without serving events while the job waits for the
    // GUI thread: the hand-back is abandoned, and the wait ends long before its limit.
    FunctionJob *job = acquire();
    std::atomic<int> calls{0};
    std::atomic<int> abandoned{0};
    job->Body = [&](FunctionJob &self) {
        if (!self.Synchronize([&] { ++calls; }))
            ++abandoned;
    };
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(acquire(), job);
        job->Start();
        awaitSynchronizing(job);
        manager.Cancel();
        ASSERT_TRUE(manager.WaitIdle(10000));
    }
    // Serving the abandoned posts afterwards runs none of them.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(abandoned, kRounds);
}

TEST_F(SynchronizeTest, CancelRacingTheStartOfSynchronize)
{
    // Cancel lands anywhere around the job's entry into Synchronize: before it registers its
    // call, between registering and posting, or while it waits. Each way the job returns.
    FunctionJob *job = acquire();
    Gate gate;
    job->Body = [&](FunctionJob &self) {
        gate.Pass();
        self.Synchronize([] {});
    };
    job->Start();
    gate.AwaitArrivals(1);
    gate.Open();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_EQ(acquire(), job);
            job->Start();
        }
        for (int spin = 0; spin < round % 20; ++spin)
            std::this_thread::yield();
        manager.Cancel();
        ASSERT_TRUE(manager.WaitIdle(10000));
    }
    QCoreApplication::processEvents();
}

TEST_F(SynchronizeTest, CancelDuringTheCallLetsItFinish)
{
    FunctionJob *job = acquire();
    bool finished = false;
    bool result = false;
    job->Body = [&](FunctionJob &self) {
        result = self.Synchronize([&] {
            manager.Cancel(); // already started: runs to its end
            finished = true;
        });
    };
    job->Start();
    serveUntilIdle();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(result);
}

TEST_F(SynchronizeTest, CancelledJobSkipsLaterHandBacks)
{
    FunctionJob *job = acquire();
    Gate gate;
    bool called = false;
    bool result = true;
    job->Body = [&](FunctionJob &self) {
        gate.Pass();
        result = self.Synchronize([&] { called = true; });
    };
    job->Start();
    gate.AwaitArrivals(1);
    manager.Cancel();
    gate.Open();
    ASSERT_TRUE(manager.WaitIdle(kLongWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    EXPECT_FALSE(called);
}

TEST(SynchronizeTeardown, StoppingTheWorkerServesItsHandBack)
{
    // Stopping a job directly (no cancel) waits for Execute, and meanwhile runs the call the
    // job waits on, so the GUI thread and the job do not wait for each other.
    auto job = std::make_unique<FunctionJob>();
    auto worker = std::make_unique<TNEWorkerThread>(job.get());
    TNEWorkerThread *started = worker.get();
    job->AttachWorker(std::move(worker));
    started->Resume();
    bool called = false;
    job->Body = [&](FunctionJob &self) { self.Synchronize([&] { called = true; }); };
    job->Start();
    while (!job->IsSynchronizing())
        std::this_thread::yield();
    job->StopWorker();
    EXPECT_TRUE(called);
    EXPECT_EQ(job->Worker(), nullptr);
}

} // namespace
