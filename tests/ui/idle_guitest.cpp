// The application's idle handler: called when the loop runs dry, again after a short pause
// while it asks for more, and not at all while it is content and nothing happens.
#include "guisupport.h"
#include "ui/application.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct IdleHandlerTest : ::testing::Test {
    ~IdleHandlerTest() override { SetIdleHandler({}); }
};

TEST_F(IdleHandlerTest, ContentHandlerRunsOncePerQuietSpell)
{
    int calls = 0;
    SetIdleHandler([&](bool &done) {
        ++calls;
        done = true;
    });
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return calls > 0; }));
    // A quiet loop: only the test's own 5 ms check wakes it, about 20 wakes in 100 ms, each
    // one call; a handler called without waiting would run thousands of times.
    const int before = calls;
    (void)testsupport::runLoopUntil([] { return false; }, 100);
    EXPECT_LT(calls - before, 60);
    EXPECT_GT(calls - before, 0);
}

TEST_F(IdleHandlerTest, HandlerThatWantsMoreIsCalledWithoutEventsButNotBusily)
{
    int calls = 0;
    SetIdleHandler([&](bool &done) {
        ++calls;
        done = calls >= 5;
    });
    // No timer of the test wakes this loop: only the handler's own request can.
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(calls, 5);
}

TEST_F(IdleHandlerTest, DialogPutsItsHandlerInFrontAndRestoresTheProgramsOne)
{
    std::vector<char> order;
    SetIdleHandler([&](bool &) { order.push_back('p'); });
    IdleHandler saved = CurrentIdleHandler();
    SetIdleHandler([&, saved](bool &done) {
        order.push_back('d');
        saved(done);
    });
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return order.size() >= 2; }));
    EXPECT_EQ(order[0], 'd');
    EXPECT_EQ(order[1], 'p');
    SetIdleHandler(saved);
    order.clear();
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return !order.empty(); }));
    EXPECT_EQ(order[0], 'p');
}

} // namespace
