// The checked rules: ORBEL_ASSERT stops a checked build at a broken rule with its place and
// condition; the GUI-thread test and the lock's holder test give the answers the checks
// rely on.
#include "base/check.h"
#include "base/checkedmutex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <mutex>
#include <thread>

namespace {

bool onOtherThread(const std::function<bool()> &test)
{
    bool result = false;
    std::thread([&] { result = test(); }).join();
    return result;
}

TEST(Check, FailingAssertPrintsPlaceAndConditionAndAborts)
{
    if (!ORBEL_CHECKS)
        GTEST_SKIP() << "checks are compiled out in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int answer = 41;
    EXPECT_DEATH(ORBEL_ASSERT(answer == 42), "check_test\\.cpp:[0-9]+: check failed: answer == 42");
    ORBEL_ASSERT(answer == 41); // a true condition passes quietly
}

TEST(Check, GuiThreadIsTheApplicationsThread)
{
    // Without an application object no thread is held to be wrong.
    EXPECT_TRUE(IsGuiThreadOrNoApplication());
    EXPECT_TRUE(onOtherThread(IsGuiThreadOrNoApplication));
    int argc = 1;
    char name[] = "check_test";
    char *argv[] = {name, nullptr};
    {
        QCoreApplication app(argc, argv);
        EXPECT_TRUE(IsGuiThreadOrNoApplication());
        EXPECT_FALSE(onOtherThread(IsGuiThreadOrNoApplication));
    }
    EXPECT_TRUE(onOtherThread(IsGuiThreadOrNoApplication));
}

TEST(CheckedMutex, KnowsWhetherThisThreadHoldsIt)
{
    CheckedMutex lock;
    const auto heldThere = [&] { return onOtherThread([&] { return lock.HeldByThisThread(); }); };
    EXPECT_FALSE(lock.HeldByThisThread());
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(lock.HeldByThisThread());
        EXPECT_FALSE(heldThere());
        EXPECT_FALSE(onOtherThread([&] { return lock.try_lock(); }));
    }
    EXPECT_FALSE(lock.HeldByThisThread());
    ASSERT_TRUE(lock.try_lock());
    EXPECT_TRUE(lock.HeldByThisThread());
    lock.unlock();
    EXPECT_FALSE(lock.HeldByThisThread());
}

} // namespace
