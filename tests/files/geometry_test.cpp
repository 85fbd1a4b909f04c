// Display geometry: transform kinds, TransformSize, rotated extents and rounding.
#include "files/geometry.h"

#include <gtest/gtest.h>

namespace {

TNEImageAttr attrOf(double angle, bool clip, bool flip)
{
    TNEImageAttr a;
    a.Angle = angle;
    a.ClipMargin = clip;
    a.FlipClip = flip;
    return a;
}

TEST(TransformKind, ByAngleAndClipFlags)
{
    // At angle 0 one flag alone does nothing; the two together give tkFlipClip, and -0.0 counts as
    // 0. In the rotated rows flip matters only along with clip: 90 degrees with flip alone is a
    // plain tkRotate.
    const struct {
        double angle;
        bool clip, flip;
        TNETransformKind kind;
    } cases[] = {
        {0, false, false, tkNone},   {0, true, false, tkNone},          {0, false, true, tkNone},
        {0, true, true, tkFlipClip}, {-0.0, true, true, tkFlipClip},    {90, false, false, tkRotate},
        {90, false, true, tkRotate}, {17.5, true, false, tkRotateClip}, {-17.5, true, true, tkRotateFlipClip},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransformKind(attrOf(c.angle, c.clip, c.flip)), c.kind)
            << c.angle << " " << c.clip << " " << c.flip;
}

void expectSize(const TNESizeF &actual, double w, double h, const char *what)
{
    EXPECT_NEAR(actual.Width, w, 1e-9) << what;
    EXPECT_NEAR(actual.Height, h, 1e-9) << what;
}

TEST(TransformSize, WorkedExampleQuarterTurnFitted)
{
    TNESizeF box{800, 600}, rotated;
    // Turned by 90 degrees the source is 3000 x 4000; the scale is the smaller of 800 / 3000 and
    // 600 / 4000 = 0.15, which gives 450 x 600.
    TransformSize(attrOf(90, false, false), smFitSize, {4000, 3000}, box, rotated, 1.0);
    expectSize(box, 450, 600, "box");
    expectSize(rotated, 450, 600, "rotated");

    box = {800, 600};
    TransformSize(attrOf(90, true, true), smFitSize, {4000, 3000}, box, rotated, 1.0);
    expectSize(box, 450, 600, "clip box");
    expectSize(rotated, 450, 600, "clip rotated");
}

TEST(TransformSize, ModesAndDegenerateInputs)
{
    const TNEImageAttr none = attrOf(0, false, false);
    // A source side of zero or less gives empty sizes; an empty box gives the source size, even
    // with zoom 2. Fitting takes the smaller ratio: 40 x 30 in 800 x 800 grows by 800 / 40 = 20,
    // not by 800 / 30. In the flip clip row the box becomes 300 x 400 and the source has to cover
    // it, so it grows by 400 / 300 to 1600 / 3 x 400.
    const struct {
        const char *what;
        TNEImageAttr attr;
        TNESizeMode mode;
        TNESizeF source, box;
        double zoom;
        TNESizeF wantBox, wantRotated;
    } cases[] = {
        {"zero width source", none, smFitSize, {0, 300}, {800, 600}, 1, {0, 0}, {0, 0}},
        {"negative height source", none, smZoom, {10, -1}, {800, 600}, 2, {0, 0}, {0, 0}},
        {"empty box zoom", none, smZoom, {400, 300}, {0, 0}, 2, {400, 300}, {400, 300}},
        {"empty box fit", none, smFitSize, {400, 300}, {0, 0}, 1, {400, 300}, {400, 300}},
        {"empty box width", none, smFitWidth, {400, 300}, {0, 600}, 1, {400, 300}, {400, 300}},
        {"zoom 1", none, smZoom, {400, 300}, {1, 1}, 1, {400, 300}, {400, 300}},
        {"zoom half", none, smZoom, {400, 300}, {1, 1}, 0.5, {200, 150}, {200, 150}},
        {"fit enlarges", none, smFitSize, {40, 30}, {800, 800}, 1, {800, 600}, {800, 600}},
        {"fit wide box", none, smFitSize, {400, 300}, {1000, 300}, 1, {400, 300}, {400, 300}},
        {"fit equal ratio", none, smFitSize, {400, 300}, {800, 600}, 1, {800, 600}, {800, 600}},
        {"fit width", none, smFitWidth, {400, 300}, {200, 2147483647}, 1, {200, 150}, {200, 150}},
        {"flip clip swaps", attrOf(0, true, true), smZoom, {400, 300}, {1, 1}, 1, {300, 400}, {1600.0 / 3, 400}},
        {"unknown mode", none, TNESizeMode(9), {400, 300}, {10, 10}, 1, {400, 300}, {400, 300}},
    };
    for (const auto &c : cases) {
        // box is both limit and result, so each row works on a copy; the -1 in rotated would show
        // an output that was left unset.
        TNESizeF box = c.box, rotated{-1, -1};
        TransformSize(c.attr, c.mode, c.source, box, rotated, c.zoom);
        expectSize(box, c.wantBox.Width, c.wantBox.Height, c.what);
        expectSize(rotated, c.wantRotated.Width, c.wantRotated.Height, c.what);
    }
}

TEST(TransformSize, RotationWithClipCoversTheBox)
{
    // A rotated, clipped picture: the box keeps the source's shape, and the rotated picture
    // scaled to "rotated" covers the box turned back by the angle.
    TNESizeF box{1000, 1000}, rotated;
    const TNEImageAttr attr = attrOf(30, true, false);
    TransformSize(attr, smFitSize, {400, 300}, box, rotated, 1);
    expectSize(box, 1000, 750, "box");
    // About 1241 x 1150: 1000 * cos 30 + 750 * sin 30 wide and 1000 * sin 30 + 750 * cos 30 high.
    const TNESizeF need = RotatedExtent(box, 30);
    // rotated is the bounding box of the source scaled so that it covers need.
    TNESizeF scaled{400, 300};
    ScaleToCover(box, scaled, 30);
    // The height decides: covering need takes a scale of at least 1149.5 / 300 = 3.83, against
    // 1241 / 400 = 3.10 for the width. The 1e-9 absorbs rounding on a side that only just reaches.
    EXPECT_GE(scaled.Width + 1e-9, need.Width);
    EXPECT_GE(scaled.Height + 1e-9, need.Height);
    const TNESizeF bound = RotatedExtent(scaled, 30);
    expectSize(rotated, bound.Width, bound.Height, "rotated");
    EXPECT_GT(rotated.Width, box.Width);
}

TEST(RotatedExtent, KnownAngles)
{
    const struct {
        double angle, w, h;
    } cases[] = {{0, 400, 300}, {90, 300, 400}, {-90, 300, 400}, {180, 400, 300}, {360, 400, 300}};
    for (const auto &c : cases)
        expectSize(RotatedExtent({400, 300}, c.angle), c.w, c.h, "angle");
    const TNESizeF d = RotatedExtent({100, 100}, 45);
    expectSize(d, 100 * std::sqrt(2.0), 100 * std::sqrt(2.0), "45 degrees");
}

TEST(Rounding, HalvesToEven)
{
    EXPECT_EQ(RoundSize({2.5, 3.5}), QSize(2, 4));
    EXPECT_EQ(RoundSize({-0.5, 0.49}), QSize(0, 0));
    // The edges are rounded, not the size: 0.5 to 0, 1.5 to 2, 10.5 to 10 and 11.5 to 12, so width
    // and height are both 10.
    EXPECT_EQ(RoundRect(RectF(0.5, 1.5, 10.5, 11.5)), QRect(QPoint(0, 2), QSize(10, 10)));
    // Converting a NaN or a double beyond the range of int is undefined in C++, so both need a
    // fixed answer.
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(SetBitmapSize, KeepsPixelsWhenNothingChanges)
{
    QImage img(4, 3, QImage::Format_BGR888);
    img.fill(QColor(10, 20, 30));
    // The size 4.4 x 2.6 rounds to the 4 x 3 the image already has. constBits does not detach, so
    // an equal pointer afterwards means the pixel buffer was kept.
    const uchar *before = img.constBits();
    SetBitmapSize(SizeF(4.4, 2.6), img);
    EXPECT_EQ(img.constBits(), before);
    EXPECT_EQ(img.pixelColor(3, 2), QColor(10, 20, 30));

    SetBitmapSize(SizeF(5, 3), img);
    EXPECT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.format(), QImage::Format_BGR888);

    QImage empty;
    SetBitmapSize(SizeF(2, 2), empty);
    EXPECT_EQ(empty.format(), QImage::Format_BGR888);
    // The width 0.4 rounds to 0, and a size with an empty side leaves a null image.
    SetBitmapSize(SizeF(0.4, 2), empty);
    EXPECT_TRUE(empty.isNull());
}

} // namespace
