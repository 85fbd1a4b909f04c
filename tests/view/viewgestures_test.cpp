// The wheel's notches, the drag that pans and the zoom ladder, as data.
#include "view/viewgestures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NotchCase {
    const char *name;
    std::vector<int> deltas;
    std::vector<int> notches; // what each delta completes
};

const NotchCase NotchCases[] = {
    {"plain wheel, one notch per event", {120, 120, -120}, {1, 1, -1}},
    {"high-resolution wheel, eight events a notch",
     {15, 15, 15, 15, 15, 15, 15, 15, 15},
     {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"touchpad, uneven deltas", {-50, -50, -50, -50, -50}, {0, 0, -1, 0, -1}},
    {"a turn back drops the part of a notch", {100, -30, -90}, {0, 0, -1}},
    {"a fast spin completes several notches at once", {360}, {3}},
    {"a fraction left then completed in the same direction", {-90, -90, -60}, {0, -1, -1}},
};

class WheelNotchesTable : public ::testing::TestWithParam<NotchCase> {};

TEST_P(WheelNotchesTable, CountsWholeNotches)
{
    WheelNotches wheel;
    const NotchCase &c = GetParam();
    for (size_t i = 0; i < c.deltas.size(); ++i)
        EXPECT_EQ(wheel.Add(c.deltas[i]), c.notches[i]) << c.name << ", event " << i;
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelNotchesTable, ::testing::ValuesIn(NotchCases));

TEST(WheelNotches, ResetForgetsThePartOfANotch)
{
    WheelNotches wheel;
    EXPECT_EQ(wheel.Add(100), 0);
    wheel.Reset();
    EXPECT_EQ(wheel.Add(100), 0);
    EXPECT_EQ(wheel.Add(20), 1);
}

TEST(DragPan, AMoveBelowTheThresholdStaysAClick)
{
    DragPan pan(4);
    pan.Press(QPoint(100, 100), QPoint(50, 60));
    QPoint scroll;
    EXPECT_FALSE(pan.Move(QPoint(103, 97), scroll));
    EXPECT_FALSE(pan.Release());
}

TEST(DragPan, TheScrollFollowsThePointerOnceItIsADrag)
{
    DragPan pan(4);
    pan.Press(QPoint(100, 100), QPoint(50, 60));
    QPoint scroll;
    ASSERT_TRUE(pan.Move(QPoint(90, 104), scroll));
    EXPECT_EQ(scroll, QPoint(60, 56)); // the picture moves with the pointer: the scroll against it
    // Back within the threshold it is still a drag.
    ASSERT_TRUE(pan.Move(QPoint(101, 100), scroll));
    EXPECT_EQ(scroll, QPoint(49, 60));
    EXPECT_TRUE(pan.Release());
    EXPECT_FALSE(pan.Move(QPoint(0, 0), scroll)); // no button down
}

struct StepCase {
    double zoom;
    int steps;
    double expected;
};

const StepCase StepCases[] = {
    {1.0, 1, 1.25},   {1.0, -1, 0.75}, {1.0, 2, 1.5}, {0.45, 1, 0.5}, {0.45, -1, 0.33},
    {0.502, 1, 0.67}, // a fitted scale next to a rung stands on it
    {3.0, 5, 4.0},    {0.1, -1, 0.1},  {8.0, 1, 4.0}, {8.0, -1, 4.0}, {0.04, -1, 0.1},
};

class ZoomStepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomStepTable, StepsAlongTheLadder)
{
    const StepCase &c = GetParam();
    EXPECT_DOUBLE_EQ(ZoomStep(c.zoom, c.steps), c.expected) << c.zoom << " by " << c.steps;
}

INSTANTIATE_TEST_SUITE_P(Zoom, ZoomStepTable, ::testing::ValuesIn(StepCases));

TEST(ScrollToKeepPoint, ThePointUnderThePointerStays)
{
    // Viewport middle (200, 150), scroll 0: the picture point under the pointer (300, 150) is
    // 300 at zoom 1. At zoom 2 it is 600; the view keeps the middle's point, moved by the
    // scroll: middle point (200 + dx) * 2 - 200 is the new scroll; 600 - that must be 300.
    const QPointF by = ScrollToKeepPoint(QPointF(300, 150), QPointF(200, 150), 1.0, 2.0);
    const double newScroll = (200 + by.x()) * 2 - 200;
    EXPECT_DOUBLE_EQ(600 - newScroll, 300);
    EXPECT_DOUBLE_EQ(by.y(), 0);
    EXPECT_EQ(ScrollToKeepPoint(QPointF(300, 150), QPointF(200, 150), 1.0, 0.0), QPointF());
}

} // namespace
