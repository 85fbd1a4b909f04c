// The progress the view's preparation reports to the main window: what the idle handler sees,
// the stop the user asks for reaching the worker, and reports from a worker thread.
#include "app/viewprogress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ViewProgress, ReportsRowsUntilTheEndIsPolledOnce)
{
    ViewProgress progress;
    EXPECT_FALSE(progress.Take().active);
    progress.Start();
    bool stop = false;
    progress.Report(3, 10, stop);
    EXPECT_FALSE(stop);
    ViewProgress::Poll poll = progress.Take();
    EXPECT_TRUE(poll.active);
    EXPECT_FALSE(poll.ended);
    EXPECT_EQ(poll.position, 3);
    EXPECT_EQ(poll.max, 10);
    EXPECT_TRUE(progress.Active());

    stop = true; // the view's end of a preparation
    progress.Report(0, 0, stop);
    poll = progress.Take();
    EXPECT_TRUE(poll.ended);
    EXPECT_EQ(poll.position, 0);
    EXPECT_FALSE(progress.Active());
    EXPECT_FALSE(progress.Take().active); // the end is seen once
}

TEST(ViewProgress, StopReachesTheWorkerAtItsNextRowUntilTheNextStart)
{
    ViewProgress progress;
    progress.Start();
    progress.RequestStop();
    bool stop = false;
    progress.Report(5, 10, stop);
    EXPECT_TRUE(stop);
    progress.Start();
    stop = false;
    progress.Report(1, 10, stop);
    EXPECT_FALSE(stop);
}

// A worker reports rows while the GUI thread polls; the stop it asks for ends the worker.
TEST(ViewProgress, WorkerSeesTheStopWhileTheGuiThreadPolls)
{
    ViewProgress progress;
    progress.Start();
    std::atomic<int> rows{0};
    std::thread worker([&] {
        bool stop = false;
        for (int row = 1; !stop; ++row) {
            progress.Report(row, 1 << 30, stop);
            rows.store(row);
        }
    });
    while (rows.load() < 100) {
        const ViewProgress::Poll poll = progress.Take();
        EXPECT_TRUE(poll.active);
        EXPECT_LE(poll.position, rows.load() + 1);
        if (!poll.active)
            break;
    }
    progress.RequestStop();
    worker.join();
    EXPECT_TRUE(progress.Take().ended);
}
