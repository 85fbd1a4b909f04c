// The progress bar: fill rounding, ignored values, the seven shades and the painted rows.
#include "guisupport.h"
#include "ui/progressbar.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Exact halves go to the even neighbour: 1/680 of 340 is 0.5 and gives 0, 3/680 is 1.5 and gives
// 2, and half of 341 is 170.5 and gives 170. A position beyond the maximum, such as 3/2, fills the
// whole width and no more.
TEST(ProgressBar, FilledWidthIsRoundedAndBounded)
{
    const struct {
        int position, max, width, filled;
    } cases[] = {
        {50, 100, 340, 170}, {1, 1000, 340, 0}, {1, 2, 341, 170}, {3, 2, 341, 341}, {0, 100, 340, 0},
        {2, 1000, 340, 1},   {100, 100, 340, 340}, {999, 1000, 340, 340}, {1, 680, 340, 0}, {3, 680, 340, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << "/" << c.max << " of " << c.width);
        EXPECT_EQ(TNEProgressBar::ComputeFilled(c.position, c.max, c.width), c.filled);
    }
}

TEST(ProgressBar, PositionAndMaxFollowTheControl)
{
    TNEProgressBar bar;
    bar.resize(340, 19);
    bar.show(); // a hidden widget gets its resize events when shown
    EXPECT_EQ(bar.Max(), 100);
    bar.SetPosition(50);
    EXPECT_EQ(bar.Filled(), 170);
    // Both values are out of range and must be ignored, leaving maximum, position and filled width
    // as they were.
    bar.SetMax(0);
    bar.SetPosition(-1);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(bar.Filled(), 170);
    bar.SetMax(1000);
    // The filled width follows a new maximum without another SetPosition: 50/1000 of 340 is 17.
    // The resize below doubles it to 34 in the same way.
    EXPECT_EQ(bar.Filled(), 17);
    bar.resize(680, 19);
    EXPECT_EQ(bar.Filled(), 34);
}

TEST(ProgressBar, ShadesOfTheBaseColour)
{
    // Index k holds shade k - 3, so index 3 is the base colour. Each channel has its own step, a
    // quarter of its distance to the nearer of 0 and 255, rounded: 46 gives 11.5, so 12; 211 gives
    // 44 / 4 = 11; 49 gives 12.25, so 12.
    const auto shades = TNEProgressBar::ComputeShades(QColor(46, 211, 49));
    const QColor expected[7] = {{10, 178, 13}, {22, 189, 25}, {34, 200, 37}, {46, 211, 49},
                                {58, 222, 61}, {70, 233, 73}, {82, 244, 85}};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k - 3);
        EXPECT_EQ(shades[k], expected[k]) << shades[k].name().toStdString();
    }
    TNEProgressBar bar;
    EXPECT_EQ(bar.Color(), QColor(46, 211, 49));
    EXPECT_EQ(bar.BackColor(), QColor(208, 216, 224));
    bar.SetColor(QColor(0, 255, 128)); // 128: min(128, 127) / 4 = 31.75 -> 32
    // Red 0 and green 255 already lie at an end of the range, so their step is 0 and only blue
    // moves: 128 + 3 * 32 = 224.
    EXPECT_EQ(bar.Shade(3), QColor(0, 255, 224));
    EXPECT_EQ(bar.Shade(-1), QColor(0, 255, 96));
}

TEST(ProgressBar, PaintsShadedRowsEdgeAndBackground)
{
    TNEProgressBar bar;
    bar.resize(20, 19);
    bar.SetPosition(50); // filled 10
    const QImage image = testsupport::widgetPicture(&bar);
    const int h = 19;
    // Columns 0 to 9 are filled. Column 9 is the edge and has shade -3 in every row tested. Left
    // of it the top rows go 3, 2, 1, the middle is 0, and the last three rows go -1, -2, -3.
    // Background starts at column 10.
    const struct {
        int x, y, shade; // shade 9: background
    } cases[] = {
        {9, 0, -3},  {9, 10, -3}, {9, h - 1, -3}, {0, 0, 3},  {8, 1, 2},  {4, 2, 1},  {0, 3, 0},
        {8, h - 4, 0}, {0, h - 3, -1}, {3, h - 2, -2}, {0, h - 1, -3}, {10, 0, 9}, {19, 10, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << "," << c.y << ")");
        const QColor want = c.shade == 9 ? bar.BackColor() : bar.Shade(c.shade);
        EXPECT_EQ(QColor(image.pixel(c.x, c.y)), want);
    }
}

TEST(ProgressBar, EmptyBarIsAllBackground)
{
    // The position is left at its start value, so not even the dark edge column may appear at x =
    // 0.
    TNEProgressBar bar;
    bar.resize(20, 10);
    const QImage image = testsupport::widgetPicture(&bar);
    for (int x : {0, 10, 19})
        EXPECT_EQ(QColor(image.pixel(x, 5)), bar.BackColor());
}

} // namespace
