// The job protocol without a GUI thread: acquiring, starting, cancelling, waiting, failures
// and teardown.
#include "testjobs.h"

#include "threads/threadmanager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr int kLongWait = 60000; // only reached when the protocol is broken

class ThreadManagerTest : public ::testing::Test {
protected:
    TNESimpleThreadManager manager{ThreadClassOf<FunctionJob>()};

    FunctionJob *acquire() { return manager.AcquireAs<FunctionJob>(); }
    // Runs body once and waits for the end.
    void runToEnd(FunctionJob *job, std::function<void(FunctionJob &)> body)
    {
        job->Body = std::move(body);
        job->Start();
        ASSERT_TRUE(manager.WaitIdle(kLongWait));
    }
};

TEST_F(ThreadManagerTest, AcquireReturnsNullWhileRunningAndTheSameJobAfterwards)
{
    EXPECT_TRUE(manager.IsIdle());
    EXPECT_EQ(manager.Thread(), nullptr);
    FunctionJob *job = acquire();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->Worker(), nullptr);
    EXPECT_TRUE(job->IsIdle());

    Gate gate;
    job->Body = [&](FunctionJob &) { gate.Pass(); };
    job->Start();
    EXPECT_FALSE(job->IsIdle());
    EXPECT_FALSE(manager.IsIdle());
    EXPECT_EQ(acquire(), nullptr);
    gate.Open();
    ASSERT_TRUE(manager.WaitIdle(kLongWait));
    EXPECT_EQ(acquire(), job);
    EXPECT_EQ(job->Runs, 1);
}

TEST_F(ThreadManagerTest, StartOnRunningJobDoesNothing)
{
    FunctionJob *job = acquire();
    Gate gate;
    job->Body = [&](FunctionJob &) { gate.Pass(); };
    job->Start();
    job->Start(); // must neither block nor queue a second run
    gate.Open();
    ASSERT_TRUE(manager.WaitIdle(kLongWait));
    EXPECT_EQ(job->Runs, 1);
}

TEST_F(ThreadManagerTest, EveryStartRunsExactlyOnce)
{
    // Short runs back to back: a run must never be taken twice from one GoEvent, and Start
    // must never miss the worker's acknowledgement.
    FunctionJob *job = acquire();
    std::atomic<int> work{0};
    job->Body = [&](FunctionJob &) { ++work; };
    constexpr int kRuns = 2000;
    for (int i = 0; i < kRuns; ++i) {
        ASSERT_EQ(acquire(), job) << "run " << i;
        job->Start();
        ASSERT_TRUE(manager.WaitIdle(kLongWait)) << "run " << i;
    }
    EXPECT_EQ(job->Runs, kRuns);
    EXPECT_EQ(work, kRuns);
}

TEST_F(ThreadManagerTest, CancelIsSeenByTheRunAndClearedByTheNextStart)
{
    FunctionJob *job = acquire();
    Gate gate;
    bool seen = false;
    job->Body = [&](FunctionJob &self) {
        gate.Pass();
        seen = self.IsCancelled();
    };
    job->Start();
    gate.AwaitArrivals(1);
    manager.Cancel();
    gate.Open();
    ASSERT_TRUE(manager.WaitIdle(kLongWait));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(job->IsCancelled()); // stays set until the next Start

    runToEnd(job, [&](FunctionJob &self) { seen = self.IsCancelled(); });
    EXPECT_FALSE(seen);
}

TEST_F(ThreadManagerTest, WaitIdleZeroIsTrueWhileRunningAndALimitedWaitFails)
{
    FunctionJob *job = acquire();
    EXPECT_TRUE(manager.WaitIdle(10)); // idle: at once
    Gate gate;
    job->Body = [&](FunctionJob &) { gate.Pass(); };
    job->Start();
    EXPECT_TRUE(manager.WaitIdle(0));
    gate.AwaitArrivals(1);
    EXPECT_FALSE(manager.WaitIdle(20)); // the job is held at the gate
    gate.Open();
    EXPECT_TRUE(manager.WaitIdle(kLongWait));
}

TEST_F(ThreadManagerTest, ExceptionInExecuteLeavesTheWorkerReady)
{
    FunctionJob *job = acquire();
    TNEWorkerThread *worker = job->Worker();
    runToEnd(job, [](FunctionJob &) { throw std::runtime_error("job failed"); });
    EXPECT_TRUE(job->IsIdle());
    EXPECT_EQ(worker->CurrentException, nullptr);
    EXPECT_EQ(acquire(), job);

    bool ran = false;
    runToEnd(job, [&](FunctionJob &) { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(job->Worker(), worker);
    EXPECT_EQ(job->Runs, 2);
}

TEST(ThreadManagerTeardown, NeverAcquiredManagerDestroysQuietly)
{
    auto manager = std::make_unique<TNESimpleThreadManager>(ThreadClassOf<FunctionJob>());
    manager->Cancel();
    EXPECT_TRUE(manager->WaitIdle(kLongWait));
    manager.reset();
    SUCCEED();
}

TEST(ThreadManagerTeardown, WaitingWorkerEnds)
{
    auto manager = std::make_unique<TNESimpleThreadManager>(ThreadClassOf<FunctionJob>());
    FunctionJob *job = manager->AcquireAs<FunctionJob>();
    ASSERT_NE(job, nullptr);
    int runs = 0;
    job->Body = [&](FunctionJob &) { ++runs; };
    // Destroying a job that never ran wakes its waiting worker, which leaves without a run.
    manager.reset();
    EXPECT_EQ(runs, 0);
}

TEST(ThreadManagerTeardown, RunningJobIsCancelledAndWaitedFor)
{
    auto manager = std::make_unique<TNESimpleThreadManager>(ThreadClassOf<FunctionJob>());
    FunctionJob *job = manager->AcquireAs<FunctionJob>();
    Gate gate;
    std::atomic<bool> finished{false};
    job->Body = [&](FunctionJob &self) {
        gate.Pass();
        while (!self.IsCancelled())
            std::this_thread::yield();
        finished = true;
    };
    job->Start();
    gate.Open();
    gate.AwaitArrivals(1);
    manager.reset(); // cancels, then waits for Execute to return
    EXPECT_TRUE(finished);
}

TEST(SimpleThread, WithoutWorkerStartAndSynchronizeDoNothing)
{
    FunctionJob job;
    bool called = false;
    job.Start();
    EXPECT_TRUE(job.IsIdle());
    EXPECT_FALSE(job.Synchronize([&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(job.Runs, 0);
}

} // namespace
