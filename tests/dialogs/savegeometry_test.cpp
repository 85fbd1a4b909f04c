// The sizes of a saved picture: the proposed width, the height that goes with a width, and the
// part of the loaded bitmap a crop frame covers.
#include "dialogs/savegeometry.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

TNEImageAttr Turned(double angle, bool clipMargin = false, bool flipClip = false)
{
    TNEImageAttr attr;
    attr.FileName = "a.jpg";
    attr.Format = ifJpeg;
    attr.Angle = angle;
    attr.ClipMargin = clipMargin;
    attr.FlipClip = flipClip;
    return attr;
}

} // namespace

TEST(SaveSizes, TheProposedWidthAndTheCoupledHeightFollowTheTurn)
{
    const QSize bitmap(800, 600);
    EXPECT_EQ(NaturalWidth(Turned(0), bitmap, {}, 800), 800);
    EXPECT_EQ(CoupledHeight(Turned(0), bitmap, {}, 800), 600);
    EXPECT_EQ(CoupledHeight(Turned(0), bitmap, {}, 400), 300);
    EXPECT_EQ(NaturalWidth(Turned(90), bitmap, {}, 800), 600);
    EXPECT_EQ(CoupledHeight(Turned(90), bitmap, {}, 600), 800);
    EXPECT_EQ(NaturalWidth(Turned(-90), bitmap, {}, 800), 600);
    // Rounded half to even: 3 x 0.75 = 2.25 -> 2, 6 x 0.75 = 4.5 -> 4, 10 x 0.75 = 7.5 -> 8.
    EXPECT_EQ(CoupledHeight(Turned(0), bitmap, {}, 3), 2);
    EXPECT_EQ(CoupledHeight(Turned(0), bitmap, {}, 6), 4);
    EXPECT_EQ(CoupledHeight(Turned(0), bitmap, {}, 10), 8);
    // A rotation widens the bounding box; with clipped margins the picture keeps its aspect.
    EXPECT_EQ(NaturalWidth(Turned(30), bitmap, {}, 800), 800);
    EXPECT_EQ(CoupledHeight(Turned(30), bitmap, {}, 800),
              741); // 800 x (0.5*800+0.866*600)/(0.866*800+0.5*600)
    EXPECT_EQ(CoupledHeight(Turned(30, true), bitmap, {}, 800), 600);
    EXPECT_EQ(CoupledHeight(Turned(30, true, true), bitmap, {}, 600), 800);
    EXPECT_EQ(CoupledHeight(Turned(0), QSize(), {}, 800), 0);
    // Truncated, not rounded: 333 x 500 fitted into 500 is 333.0, 3 x 5 into 500 is 300.
    EXPECT_EQ(NaturalWidth(Turned(0), QSize(2, 3), {}, 500), 333);
}

TEST(SaveSizes, WithTheCropFrameTheFramesOwnOrientationCountsNotTheImagesTurn)
{
    const QSize bitmap(800, 600);
    const TNEImageAttr turned = Turned(90, true, true);
    EXPECT_EQ(NaturalWidth(turned, bitmap, {true, false}, 800), 800);
    EXPECT_EQ(CoupledHeight(turned, bitmap, {true, false}, 400), 300);
    EXPECT_EQ(NaturalWidth(turned, bitmap, {true, true}, 800), 600);
    EXPECT_EQ(CoupledHeight(turned, bitmap, {true, true}, 600), 800);
    const TNEImageAttr natural = NaturalAttr(Turned(30, true, true), {true, false});
    EXPECT_EQ(natural.Angle, 0);
    EXPECT_FALSE(natural.ClipMargin);
    EXPECT_FALSE(natural.FlipClip);
}

TEST(CropCutRect, TheFrameIsTurnedBackIntoTheBitmapAndCoveredAtItsAspect)
{
    struct Case {
        const char *name;
        TNEImageAttr attr;
        TNERectF crop;
        TNESizeF shown;
        QRect expected;
    };
    const QSize bitmap(800, 600);
    const Case cases[] = {
        // Unturned: the frame itself (it has the bitmap's aspect).
        {"plain", Turned(0), RectF(100, 50, 500, 350), SizeF(800, 600), QRect(100, 50, 400, 300)},
        // A quarter turn clockwise: the shown picture is 600 x 800; its top-left 300 x 400
        // comes from the bitmap's bottom-left 400 x 300.
        {"quarter", Turned(90), RectF(0, 0, 300, 400), SizeF(600, 800), QRect(0, 300, 400, 300)},
        // A half turn: the shown top-left quarter is the bitmap's bottom-right one.
        {"half", Turned(180), RectF(0, 0, 400, 300), SizeF(800, 600), QRect(400, 300, 400, 300)},
        // Clipped pictures are shown enlarged to fill their clip box (by 1.5327 at 30 degrees,
        // by 4/3 for the upright clip of a 4:3 picture); the frame is taken back to the bitmap's
        // pixels: a centred frame of 0.4 of the shown width covers 0.4 of the bitmap.
        {"clipped", Turned(30, true), RectF(240, 180, 560, 420), SizeF(800, 600),
         QRect(240, 180, 320, 240)},
        // A quarter of the shown picture at its top: 225 x 300 bitmap pixels, covered at 4:3.
        {"flip clip", Turned(0, true, true), RectF(30, 0, 330, 400), SizeF(600, 800),
         QRect(110, 0, 400, 300)},
        // Rounded half to even: 100.5 -> 100, 50.5 -> 50, 300.5 -> 300, 200.5 -> 200.
        {"halves", Turned(0), RectF(100.5, 50.5, 300.5, 200.5), SizeF(800, 600),
         QRect(100, 50, 200, 150)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CropCutRect(c.attr, bitmap, c.crop, c.shown), c.expected) << c.name;
    // Turned by 30 degrees around the centre: a centred frame stays centred and grows to cover.
    const QRect r = CropCutRect(Turned(30), bitmap, RectF(300, 225, 500, 375), SizeF(800, 600));
    EXPECT_EQ(r.center(), QRect(0, 0, 800, 600).center());
    // The 200 x 150 frame's bounding box turned back is 248.2 x 229.9, covered at 4:3 by 306.5 x 229.9.
    EXPECT_EQ(r.size(), QSize(306, 230));
}

TEST(CutBitmap, CopiesThePartInsideAndLeavesTheRestBlack)
{
    QImage bitmap(4, 3, QImage::Format_BGR888);
    bitmap.fill(QColor(200, 100, 50));
    const QImage cut = CutBitmap(bitmap, QRect(2, -1, 4, 3));
    ASSERT_EQ(cut.size(), QSize(4, 3));
    EXPECT_EQ(cut.format(), QImage::Format_BGR888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x < 2 && y >= 1;
            EXPECT_EQ(cut.pixelColor(x, y), inside ? QColor(200, 100, 50) : QColor(Qt::black))
                << x << "," << y;
        }
    EXPECT_EQ(CutBitmap(bitmap, QRect(10, 10, 2, 2)).pixelColor(1, 1), QColor(Qt::black));
}
