// The crop frame's and the zoom scale's geometry as data: zones, drags, fitting, the starting
// frame, the turn, the picture rectangle, the scale's positions.
#include "view/cropgeometry.h"
#include "view/editbars.h"
#include "view/preparedpicture.h"
#include "view/zoomscale.h"

#include <gtest/gtest.h>
#include <ostream>

static std::ostream &operator<<(std::ostream &os, const EdgeRect &r)
{
    return os << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}

TEST(CropZone, BorderStripsSelectTheNearestCornerAndTheInsideMoves)
{
    struct Case {
        int x, y;
        CropZone zone;
    };
    // A 100 x 60 frame: border strips x <= 9, x > 90, y <= 9, y > 50.
    const Case cases[] = {
        {0, 0, czTopLeft},      {9, 29, czTopLeft},      {9, 30, czBottomLeft},  {5, 59, czBottomLeft},
        {90, 0, czTopRight},    {89, 5, czTopRight},      {50, 5, czTopRight},    {49, 9, czTopLeft},
        {91, 30, czBottomRight}, {10, 51, czBottomLeft}, {50, 51, czBottomRight}, {90, 30, czMove}, {10, 10, czMove},
        {89, 50, czMove},       {50, 30, czMove},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CropZoneAt(c.x, c.y, 100, 60), c.zone) << c.x << "," << c.y;
}

TEST(CropDrag, CornersKeepTheMinimumTheAspectAndThePicture)
{
    struct Case {
        const char *name;
        CropZone zone;
        QPoint pointer;
        QPoint scroll;
        EdgeRect expected;
    };
    // A 600 x 400 frame at (100,100) over a 1200 x 800 picture, aspect 1.5.
    const EdgeRect frame{100, 100, 700, 500};
    const Case cases[] = {
        // Past the opposite corner: 24 wide, the height follows the aspect (16).
        {"top-left past bottom-right", czTopLeft, {900, 700}, {0, 0}, {676, 484, 700, 500}},
        {"bottom-right past top-left", czBottomRight, {0, 0}, {0, 0}, {100, 100, 124, 116}},
        // Height too small while wide enough: the dragged horizontal edge sits 24 from the fixed one,
        // then the frame grows to the aspect by its width.
        {"bottom-right flat", czBottomRight, {400, 110}, {0, 0}, {100, 100, 400, 300}},
        // The frame grows, never shrinks, to the aspect: too narrow moves the dragged vertical edge out.
        {"top-right narrow", czTopRight, {300, 0}, {0, 0}, {100, 0, 850, 500}},
        // Beyond the left edge: the left is pinned at 0 and the top recomputed from the aspect.
        {"top-left beyond left", czTopLeft, {-50, 80}, {0, 0}, {0, 33, 700, 500}},
        {"bottom-left beyond left", czBottomLeft, {-50, 560}, {0, 0}, {0, 100, 700, 567}},
        // Beyond the top, right and bottom edges.
        {"top-right beyond top", czTopRight, {760, -30}, {0, 0}, {100, 0, 850, 500}},
        // Pinned at the right, the bottom then passes the picture too and is pinned in turn.
        {"bottom-right beyond right", czBottomRight, {1300, 520}, {0, 0}, {100, 100, 1150, 800}},
        // The picture is measured with the scroll position of the drag's start.
        {"top-left beyond left, scrolled", czTopLeft, {-250, 80}, {200, 0}, {-50, 0, 700, 500}},
    };
    for (const Case &c : cases) {
        const CropDrag drag{c.zone, QPoint(3, 3), 1.5, c.scroll, QSize(1200, 800)};
        EXPECT_EQ(DragCropRect(frame, c.pointer, drag), c.expected) << c.name;
    }
}

TEST(CropDrag, MovingKeepsTheSizeAndStaysInThePicture)
{
    const EdgeRect frame{100, 100, 700, 500};
    const CropDrag drag{czMove, QPoint(300, 200), 1.5, QPoint(0, 0), QSize(1200, 800)};
    EXPECT_EQ(DragCropRect(frame, {500, 350}, drag), (EdgeRect{200, 150, 800, 550}));
    EXPECT_EQ(DragCropRect(frame, {100, 300}, drag), (EdgeRect{0, 100, 600, 500})) << "beyond the left edge";
    EXPECT_EQ(DragCropRect(frame, {1500, 1500}, drag), (EdgeRect{600, 400, 1200, 800})) << "beyond bottom right";
}

TEST(CropFit, MovesThenShrinksToTheAspect)
{
    struct Case {
        const char *name;
        EdgeRect in;
        double aspect;
        QPoint scroll;
        EdgeRect expected;
    };
    const QSize picture(800, 400);
    const Case cases[] = {
        {"inside, right aspect", {100, 50, 300, 150}, 2.0, {0, 0}, {100, 50, 300, 150}},
        {"left of the picture", {-50, 50, 150, 150}, 2.0, {0, 0}, {0, 50, 200, 150}},
        {"right of the picture", {700, 50, 900, 150}, 2.0, {0, 0}, {600, 50, 800, 150}},
        {"too wide and too high", {-100, -100, 1000, 600}, 2.0, {0, 0}, {0, 0, 800, 400}},
        {"too tall for the aspect", {0, 0, 200, 300}, 2.0, {0, 0}, {0, 0, 200, 100}},
        {"too wide for the aspect", {0, 0, 400, 100}, 2.0, {0, 0}, {0, 0, 200, 100}},
        {"portrait frame taller than the picture", {250, -100, 550, 500}, 0.5, {0, 0}, {250, 0, 450, 400}},
        {"scrolled picture", {-120, 20, 80, 120}, 2.0, {100, 0}, {-100, 20, 100, 120}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitCropRect(c.in, c.aspect, c.scroll, picture), c.expected) << c.name;
}

TEST(CropStart, CentredInTheAvailableSpaceAtTheAspect)
{
    // 1200 x 800 at zoom 1 in an 800 x 600 client area: a centred 600 x 400 frame.
    EXPECT_EQ(InitialCropRect(1.5, QSize(800, 600)), (EdgeRect{100, 100, 700, 500}));
    // A portrait picture: the height is the shorter side of the space.
    EXPECT_EQ(InitialCropRect(600.0 / 900, QSize(600, 600)), (EdgeRect{100, 0, 500, 600}));
    // Halves round to even: 601 / 2 - 300 / 2 = 150.5 -> 150.
    EXPECT_EQ(InitialCropRect(2.0, QSize(601, 300)), (EdgeRect{150, 75, 450, 225}));
}

TEST(CropFlip, TurnsAboutTheCentre)
{
    EXPECT_EQ(FlipCropRect({250, 200, 550, 400}), (EdgeRect{300, 150, 500, 450}));
    // Odd differences round to even: (301 - 200) / 2 = 50.5 -> 50.
    EXPECT_EQ(FlipCropRect({0, 0, 301, 200}), (EdgeRect{50, -50, 250, 251}));
}

TEST(CropPicture, EdgesPlusScrollDividedByTheZoom)
{
    const TNERectF r = CropRectToPicture({100, 50, 300, 150}, QPoint(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(r.Left, 50);
    EXPECT_DOUBLE_EQ(r.Top, 25);
    EXPECT_DOUBLE_EQ(r.Right, 150);
    EXPECT_DOUBLE_EQ(r.Bottom, 75);
    const TNERectF s = CropRectToPicture({100, 50, 300, 150}, QPoint(40, 10), 0.5);
    EXPECT_DOUBLE_EQ(s.Left, 280);
    EXPECT_DOUBLE_EQ(s.Bottom, 320);
}

TEST(CropLook, MarksOfEachZone)
{
    const CropBandLook none = CropBandGeometry(100, 60, czNone);
    EXPECT_EQ(none.outer, QRect(0, 0, 100, 60));
    EXPECT_EQ(none.inner, QRect(1, 1, 98, 58));
    EXPECT_TRUE(none.moveMark.isEmpty());
    EXPECT_TRUE(none.corner.isEmpty());
    EXPECT_EQ(CropBandGeometry(100, 60, czMove).moveMark, QRect(2, 2, 96, 56));
    EXPECT_EQ(CropBandGeometry(100, 60, czTopLeft).corner,
              QPolygon({QPoint(2, 2), QPoint(98, 2), QPoint(98, 10), QPoint(10, 10), QPoint(10, 58), QPoint(2, 58)}));
    EXPECT_EQ(CropBandGeometry(100, 60, czBottomRight).corner,
              QPolygon({QPoint(90, 2), QPoint(98, 2), QPoint(98, 58), QPoint(2, 58), QPoint(2, 50), QPoint(90, 50)}));
}

TEST(ZoomScaleGeometry, PositionsAndZoomsOfTheScale)
{
    const int cw = 446; // a zoom bar 500 wide
    const double half = ZoomScaleHalfThumb(cw);
    EXPECT_DOUBLE_EQ(half, 439.0 / 41 / 2);
    EXPECT_EQ(ZoomToX(0, cw, half), 8);   // Round(5.35 + 3)
    EXPECT_EQ(ZoomToX(4, cw, half), 437); // Round(5.35 + 428.29 + 3)
    for (double z : {0.1, 1.0, 2.5, 3.9})
        EXPECT_NEAR(RoundHalfEven(XToZoom(ZoomToX(z, cw, half), cw, half) * 10) / 10.0, z, 1e-12) << z;
    // At or before 3 + halfThumb the zoom is 0 or less.
    EXPECT_LE(XToZoom(8, cw, half), 0.0);
    EXPECT_LE(XToZoom(0, cw, half), 0.0);

    const ZoomScaleLook look = ZoomScaleGeometry(QSize(cw, 28), 1.0, half);
    EXPECT_EQ(look.field, QRect(3, 3, cw - 6, 22));
    ASSERT_EQ(look.ticks.size(), 41u);
    EXPECT_EQ(look.ticks.front(), 8);
    EXPECT_EQ(look.ticks.back(), 437);
    const int x = ZoomToX(1.0, cw, half);
    EXPECT_EQ(look.thumb, QRect(x - 5, 3, 11, 22)); // from x - 5 to x + 5 + 1, from 3 to 28 - 3
    EXPECT_EQ(look.tickTop, 12);
    EXPECT_EQ(look.tickBottom, 16);
}

TEST(ZoomStep, RoundsToATenthHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1.25), 1.3);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(-1.25), -1.3);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1.9999999999999998), 2.0);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.14), 0.1);
}

// Where a picture lies in the view: centred where it is smaller, on a whole screen pixel at a
// fractional scale factor; at the start along an axis where it fills or exceeds the view.
TEST(PicturePlace, CentredWhereSmallerOnAWholeScreenPixel)
{
    struct Case {
        QSize content, client;
        qreal ratio;
        QPoint origin;
    };
    const Case cases[] = {
        {QSize(60, 40), QSize(200, 150), 1.0, QPoint(70, 55)},
        {QSize(200, 150), QSize(200, 150), 1.0, QPoint(0, 0)},
        {QSize(300, 100), QSize(200, 150), 1.0, QPoint(0, 25)},
        {QSize(25, 150), QSize(200, 150), 1.5, QPoint(86, 0)}, // 87 units would start mid-pixel
        {QSize(61, 41), QSize(200, 150), 2.0, QPoint(69, 54)},
        {QSize(10, 10), QSize(11, 11), 1.25, QPoint(0, 0)},
        {QSize(0, 0), QSize(200, 150), 1.0, QPoint(100, 75)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureOrigin(c.content, c.client, c.ratio), c.origin)
            << c.content.width() << "x" << c.content.height() << " in " << c.client.width() << "x"
            << c.client.height() << " at " << c.ratio;
}

// A new picture opens at its centre, or at its top when fitted to the width.
TEST(PicturePlace, OpeningAreaAtTheCentreOrAtTheTop)
{
    const QSize picture(1585, 20000), full(1600, 1000);
    const QRect centred = OpeningArea(picture, 1.0, full, 15, 15);
    EXPECT_EQ(centred.height(), 1000);
    EXPECT_EQ(centred.top(), 10000 - 500);
    const QRect top = OpeningArea(picture, 1.0, full, 15, 15, true);
    EXPECT_EQ(top.top(), 0);
    EXPECT_EQ(top.size(), centred.size());
}
