// Bitmap effects of the user interface: exact bytes on tiny pictures.
#include "imaging/effects.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A Format_BGR888 picture of one grey level.
QImage greyPicture(int w, int h, int level)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(level, level, level));
    return img;
}

// A picture from grey levels given row by row.
QImage pictureFromRows(int w, int h, const std::vector<int> &levels)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = img.scanLine(y) + 3 * x;
            // Levels are stored row after row, so pixel (x, y) is element y * w + x; the vector
            // must hold at least w * h values.
            p[0] = p[1] = p[2] = uint8_t(levels[size_t(y * w + x)]);
        }
    return img;
}

// Expects every channel of every pixel to equal the grey level of expected.
void expectGrey(const QImage &actual, int w, int h, const std::vector<int> &expected)
{
    // An empty string from the comparison means the pictures are equal; otherwise the text becomes
    // the failure message.
    const std::string diff = testsupport::comparePictures(pictureFromRows(w, h, expected), actual);
    EXPECT_TRUE(diff.empty()) << diff;
}

// Reads byte 2 of the pixel, since Format_BGR888 keeps blue first and red last.
int red(const QImage &img, int x, int y)
{
    return img.constScanLine(y)[3 * x + 2];
}

} // namespace

TEST(Effects, ColourHelpers)
{
    // Red sits in the lowest byte of a colour value: red 1, green 2, blue 3 give 0x030201.
    EXPECT_EQ(RGBToColor(1, 2, 3), 0x030201u);
    EXPECT_EQ(SwapRedBlue(0x00112233u), 0x00332211u);
    EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x00ABCDEFu)), 0x00ABCDEFu);
    EXPECT_EQ(SmoothStep(-0.1), 0.0);
    EXPECT_EQ(SmoothStep(1.1), 1.0);
    EXPECT_DOUBLE_EQ(SmoothStep(0.5), 0.5);
}

TEST(Effects, SmoothWeightsSumToOneQuarter)
{
    // The table's entries add up to 1/4, so using the whole table four times gives a total weight
    // of 1 and keeps the brightness of an even area.
    double sum = 0;
    for (const auto &row : SmoothWeights)
        for (double w : row)
            sum += w;
    EXPECT_NEAR(4 * sum, 1.0, 1e-12);
}

TEST(Effects, PixelAccessOutsideGivesBackgroundAndIgnoresWrites)
{
    QImage img = greyPicture(2, 2, 10);
    const TNEScanAccess a = GetScanAccess(img);
    const uint8_t back[3] = {1, 2, 3};
    // Compares pointers, not bytes: outside the picture the caller's own background pointer comes
    // back, so the background must outlive the use of the result.
    EXPECT_EQ(GetPixelOr(a, -1, 0, back), back);
    EXPECT_EQ(GetPixelOr(a, 2, 0, back), back);
    EXPECT_EQ(GetPixelOr(a, 1, 1, back)[0], 10);
    // x = 2 is one past the last column. In a tightly indexed row this write could spill into
    // other bytes, so the untouched left column is checked as well as the written pixel.
    PutPixelIn(a, 2, 1, 255, 255, 255);
    PutPixelIn(a, 1, 1, 300, 20, -5); // clamped
    expectGrey(img.copy(0, 0, 1, 2), 1, 2, {10, 10});
    EXPECT_EQ(img.pixelColor(1, 1), QColor(255, 20, 0));

    QImage thin = greyPicture(1, 5, 10); // not usable: no access at all
    EXPECT_EQ(GetScanAccess(thin).origin, nullptr);
    EXPECT_EQ(GetPixelOr(GetScanAccess(thin), 0, 0, back), back);
}

TEST(Effects, BlendBitmap)
{
    const QImage src = greyPicture(2, 2, 100);
    // Only an alpha strictly between 0 and 1 blends. At 0 the weighting used further down would
    // turn dst into src (100), yet the picture is expected to keep its 200, as it does for 1 and
    // for values out of range.
    for (double alpha : {0.0, 1.0, -0.5, 1.5}) {
        SCOPED_TRACE(alpha);
        QImage dst = greyPicture(3, 2, 200);
        BlendBitmap(src, dst, alpha);
        expectGrey(dst, 3, 2, {200, 200, 200, 200, 200, 200});
    }
    // 0.25 * 200 + 0.75 * 100 = 125 where both exist; the column outside src stays.
    QImage dst = greyPicture(3, 2, 200);
    // Alpha is the share dst keeps, not the share of src.
    BlendBitmap(src, dst, 0.25);
    expectGrey(dst, 3, 2, {125, 125, 200, 125, 125, 200});
}

TEST(Effects, TintMask)
{
    const QImage src = greyPicture(3, 2, 100);
    const std::vector<int> mask = {255, 0, 128, 255, 0, 128};
    QImage light = pictureFromRows(3, 2, mask);
    // The second picture goes in as the mask and comes out as the result, so a fresh mask is built
    // for each of the two calls. The last argument picks what black mask pixels become: white for
    // false, black for true.
    TintMask(src, light, false);
    // white -> src, black -> white, 128 -> 100 + 155 * (1 - 128/255) = 177.2
    expectGrey(light, 3, 2, {100, 255, 177, 100, 255, 177});

    QImage dark = pictureFromRows(3, 2, mask);
    TintMask(src, dark, true);
    // white -> src, black -> black, 128 -> 100 * 128 / 255 = 50.2
    expectGrey(dark, 3, 2, {100, 0, 50, 100, 0, 50});
}

TEST(Effects, GlyphBlendShadesByLevel)
{
    struct Case {
        int glyph, target, expected;
    };
    // Below 127 the glyph darkens: target * glyph / 127. Above 128 it lightens: target * (255 -
    // glyph) / 127 + 255 * (glyph - 128) / 127. Both 127 and 128 leave the target as it is, so the
    // neutral band is two levels wide.
    const Case cases[] = {
        {127, 77, 77}, {128, 77, 77}, // neutral
        {0, 200, 0},   {255, 20, 255}, // black, white
        {64, 200, 101},                // 64/127 * 200 = 100.79
        {192, 100, 178},               // 63/127 * 100 + 64/127 * 255 = 178.11
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "glyph " << c.glyph << " target " << c.target);
        QImage dst = greyPicture(2, 2, c.target);
        GlyphBlend(greyPicture(2, 2, c.glyph), dst, 0, 0);
        expectGrey(dst, 2, 2, {c.expected, c.expected, c.expected, c.expected});
    }
}

TEST(Effects, GlyphBlendSkipsPixelsOutsideTheTarget)
{
    QImage dst = greyPicture(3, 3, 100);
    // The glyph's top left corner lands at (2, -1), so it spans columns 2 and 3 and rows -1 and 0
    // of a 3 x 3 target.
    GlyphBlend(greyPicture(2, 2, 0), dst, 2, -1); // only (2, 0) is covered
    expectGrey(dst, 3, 3, {100, 100, 0, 100, 100, 100, 100, 100, 100});

    QImage unusable = greyPicture(3, 3, 100);
    GlyphBlend(greyPicture(1, 1, 0), unusable, 0, 0); // a 1 x 1 glyph is not usable
    expectGrey(unusable, 3, 3, std::vector<int>(9, 100));
}

TEST(Effects, DrawRingWithoutThicknessIsSoftFourPixelBand)
{
    // Two rows although only row 0 is read, because a picture one pixel high is not usable and
    // nothing would be drawn.
    QImage img = greyPicture(16, 1 + 1, 0);
    DrawRing(img, 0xFFFFFF, 0, 0, 5, 0);
    // Along row 0 the distance is x: 0 below 3, (x - 5)/2 + 1 up to 5, 1 - (x - 5)/2 after,
    // each squared: x = 3 -> 0, 4 -> 0.25, 5 -> 1, 6 -> 0.25, 7 -> 0.
    const int expected[] = {0, 0, 0, 0, 64, 255, 64, 0, 0};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(red(img, x, 0), expected[x]) << "x = " << x;

    // The bad value is tried first as the radius and then as the thickness; each must leave the
    // picture untouched.
    for (double bad : {-1.0}) {
        QImage untouched = greyPicture(8, 8, 0);
        DrawRing(untouched, 0xFFFFFF, 4, 4, bad, 1);
        DrawRing(untouched, 0xFFFFFF, 4, 4, 2, bad);
        expectGrey(untouched, 8, 8, std::vector<int>(64, 0));
    }
}

TEST(Effects, DrawSmoothLineShallow)
{
    QImage img = greyPicture(5, 3, 255);
    // In each column the two pixels of the line share one full dose of black, so their levels add
    // up to 255 apart from rounding: 38 + 217 at x = 1, 128 + 128 at x = 2. The end points are
    // drawn fully black with no partner.
    DrawSmoothLine(img, 0, 0, 4, 1, 0x000000);
    // Ideal y at x = 1..3: 0.25, 0.5, 0.75; w = (v + SmoothStep(v)) / 2 shares the colour.
    expectGrey(img, 5, 3, {0, 38, 128, 217, 255, //
                           255, 217, 128, 38, 0, //
                           255, 255, 255, 255, 255});
}

TEST(Effects, DrawSmoothLineFallingCoordinateUsesPixelAbove)
{
    QImage img = greyPicture(5, 3, 255);
    // The same line mirrored top to bottom, so rows 0 and 1 of the shallow case swap places.
    DrawSmoothLine(img, 0, 1, 4, 0, 0x000000); // y falls from 1 to 0
    expectGrey(img, 5, 3, {255, 217, 128, 38, 0, //
                           0, 38, 128, 217, 255, //
                           255, 255, 255, 255, 255});
}

TEST(Effects, DrawSmoothLineDiagonalIsThickened)
{
    QImage img = greyPicture(4, 4, 255);
    // The last point (2, 2) gets no side pixels, which is why (3, 2) and (2, 3) stay at 255.
    DrawSmoothLine(img, 0, 0, 2, 2, 0x000000);
    // 0.85 * 255 = 216.75 beside every drawn pixel but the last.
    expectGrey(img, 4, 4, {0, 217, 255, 255, //
                           217, 0, 217, 255, //
                           255, 217, 0, 255, //
                           255, 255, 255, 255});
}

TEST(Effects, DrawSmoothLineNeedsBothEndsInside)
{
    // In each pair one end lies just outside the 4 x 3 picture: x = 4, x = -1 and y = 3. The line
    // is then dropped as a whole, not clipped to the part inside.
    const QPoint ends[][2] = {{{0, 0}, {4, 0}}, {{-1, 0}, {2, 2}}, {{0, 3}, {2, 2}}};
    for (const auto &e : ends) {
        SCOPED_TRACE(testing::Message() << e[0].x() << "," << e[0].y() << " " << e[1].x() << "," << e[1].y());
        QImage img = greyPicture(4, 3, 255);
        DrawSmoothLine(img, e[0].x(), e[0].y(), e[1].x(), e[1].y(), 0);
        expectGrey(img, 4, 3, std::vector<int>(12, 255));
    }
    // Equal ends are a valid line and draw that one pixel, with no division by a zero length
    // getting in the way.
    QImage dot = greyPicture(2, 2, 255);
    DrawSmoothLine(dot, 1, 1, 1, 1, 0);
    expectGrey(dot, 2, 2, {255, 255, 255, 0});
}

TEST(Effects, Reduce2xUniformKeepsColour)
{
    QImage src(8, 8, QImage::Format_BGR888);
    src.fill(QColor(10, 20, 30));
    QImage dst = greyPicture(4, 4, 0);
    // The background equals the picture's colour, so the rim, which mixes background in, must come
    // out the same as the middle. Three different channel values would expose swapped channels.
    Reduce2x(src, dst, RGBToColor(10, 20, 30));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.pixelColor(x, y), QColor(10, 20, 30)) << x << "," << y;
}

TEST(Effects, Reduce2xTintsTheRimTowardsTheBackground)
{
    const QImage src = greyPicture(4, 4, 200);
    QImage dst = greyPicture(2, 2, 0);
    // All four result pixels are corners of the picture, so by symmetry they share one value.
    Reduce2x(src, dst, 0x000000);
    // The corner's 6 x 6 window holds 9 + 6 + 6 + ... weighted pixels of 200 and the rest
    // black: 182.63.
    expectGrey(dst, 2, 2, {183, 183, 183, 183});

    const QImage big = greyPicture(8, 8, 200);
    QImage inner = greyPicture(4, 4, 0);
    Reduce2x(big, inner, 0x000000);
    // Result pixel (1, 1) covers source pixels 2 and 3 each way, and its 6 x 6 window reaches from
    // 0 to 5, inside the 8 x 8 source. For (0, 0) the window starts at -2 and for (3, 2) it runs
    // to column 9, so both take in black.
    EXPECT_EQ(red(inner, 1, 1), 200); // window wholly inside
    EXPECT_LT(red(inner, 0, 0), 200);
    EXPECT_LT(red(inner, 3, 2), 200);
}
