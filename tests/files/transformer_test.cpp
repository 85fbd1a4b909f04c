/*
 * Compares what TNEImageTransformer leaves in a destination with what the sizers and rotaters give
 * when called directly. Most tests take a seeded random picture, an attribute record from attrOf
 * and a pair of sizes, run Transform, then look at the pixels, the progress calls and the Busy and
 * Aborted flags. The path tests get their sizes from TransformSize and cover the choice of engine;
 * the later ones cover the plain copy, resuming, aborting, an empty source and an exception.
 * Transform can be called again on the same object, and Aborted then tells about the latest run
 * that had a source.
 */
#include "files/transformer.h"

#include "imaging/quickrotater.h"
#include "imaging/quicksizer.h"
#include "imaging/resampler.h"
#include "imaging/rotater.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <stdexcept>
#include <string>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

TNEImageAttr attrOf(double angle, bool clip = false, bool flip = false)
{
    TNEImageAttr attr;
    attr.FileName = QStringLiteral("picture.jpg");
    attr.Format = ifJpeg;
    attr.Angle = angle;
    attr.ClipMargin = clip;
    attr.FlipClip = flip;
    return attr;
}

// The geometry the save dialog would use: the picture fitted into a box.
struct Geometry {
    // The clip size, once rounded, is the size of the destination, while the rotated size goes to
    // the rotaters unrounded. The two must come from the same TransformSize call to match.
    TNESizeF clip, rotated;
};

Geometry fitInto(const TNEImageAttr &attr, const QImage &src, double w, double h)
{
    Geometry g;
    g.clip = SizeF(w, h);
    // The clip argument works both ways: it holds the box on entry and the size of the resulting
    // picture on return. The rotated size is output only.
    TransformSize(attr, smFitSize, SizeF(src.width(), src.height()), g.clip, g.rotated, 1.0);
    return g;
}

// What the transformer must produce, from the engine called directly on a destination of
// the rounded clip size.
QImage expectedFromEngine(const QImage &srcIn, const TNEImageAttr &attr, const Geometry &g, TNEImageQuality quality,
                          double locus, int radius, TColor back)
{
    // The engines get a local picture, so the caller's const source stays out of their reach.
    QImage src = srcIn;
    const QSize size = RoundSize(g.clip);
    QImage dst(size, QImage::Format_BGR888);
    // A new QImage has undefined pixels. Black is also what the transformer starts a new
    // destination with, so both sides begin alike.
    dst.fill(Qt::black);
    // The transform kind decides here, not the angle: a flipped clip can need a rotater even at
    // angle 0. The filter values reach the high quality engines only, and the back colour the
    // rotaters only.
    if (TransformKind(attr) == tkNone) {
        if (quality == iqHigh) {
            TNEImageSizer sizer;
            sizer.SetLowpassLocus(locus);
            sizer.SetSamplingRadius(radius);
            sizer.Resize(src, dst, 0);
        } else {
            TNEQuickSizer().Resize(src, dst, 0);
        }
    } else if (quality == iqHigh) {
        TNEImageRotater rotater;
        rotater.SetAngle(attr.Angle);
        rotater.SetBackColor(back);
        rotater.SetFilter(locus, radius);
        rotater.Rotate(src, dst, g.rotated.Width, g.rotated.Height, 0);
    } else {
        TNEQuickRotater rotater;
        rotater.SetAngle(attr.Angle);
        rotater.SetBackColor(back);
        rotater.Rotate(src, dst, g.rotated.Width, g.rotated.Height, 0);
    }
    return dst;
}

struct PathCase {
    const char *name;
    double angle;
    bool clip, flip;
    TNEImageQuality quality;
    double boxWidth, boxHeight;
};

// Both qualities appear for reduction, enlargement, quarter turn, free angle and flipped clip, so
// that each of the four engines is reached. The names end up in the test names and must stay
// distinct once their spaces have become underscores.
const PathCase kPaths[] = {
    {"fast reduction", 0, false, false, iqFast, 50, 50},
    {"high reduction", 0, false, false, iqHigh, 50, 50},
    {"fast enlargement", 0, true, false, iqFast, 300, 300}, // a clip without flip changes nothing
    {"high enlargement", 0, false, false, iqHigh, 300, 300},
    {"fast quarter turn", 90, false, false, iqFast, 200, 200},
    {"high quarter turn", 90, false, false, iqHigh, 200, 200},
    {"fast rotation with clip", 17.5, true, false, iqFast, 120, 120},
    {"high rotation with clip", -17.5, true, false, iqHigh, 120, 120},
    {"fast rotation with flipped clip", 30, true, true, iqFast, 120, 120},
    {"high flipped clip without angle", 0, true, true, iqHigh, 120, 120},
    {"fast flipped clip without angle", 0, true, true, iqFast, 120, 120},
};

class TransformerPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TransformerPaths, EqualsTheEngineCalledDirectlyAndReportsEveryRow)
{
    const PathCase &c = GetParam();
    const QImage src = randomPicture(97, 61, 3);
    const TNEImageAttr attr = attrOf(c.angle, c.clip, c.flip);
    const Geometry g = fitInto(attr, src, c.boxWidth, c.boxHeight);
    // Locus 2.5 and radius 4 differ from the defaults of 1.0 and 3, so a setting that was not
    // passed on would show in the high quality cases. The three bytes of the back colour differ
    // from each other, which would reveal swapped channels.
    const QImage expected = expectedFromEngine(src, attr, g, c.quality, 2.5, 4, 0x336699);

    TNEImageTransformer transformer;
    transformer.SetQuality(c.quality);
    transformer.SetFilter(2.5, 4);
    transformer.SetBackColor(0x336699);
    std::vector<int> rows;
    bool busy = true;
    transformer.SetOnProgress([&](int row, int rowCount, bool &) {
        EXPECT_EQ(rowCount, expected.height());
        rows.push_back(row);
        // One call that finds the transformer not busy turns this false for good.
        busy &= transformer.Busy();
    });
    QImage dst(7, 7, QImage::Format_RGB32); // another size and format
    transformer.Transform(src, dst, attr, g.clip, g.rotated, 0);
    EXPECT_EQ(comparePictures(expected, dst), "");
    // There is a call for each row and a final one with row equal to the row count, so a height of
    // 30 gives 31 calls, numbered 0 to 30.
    ASSERT_EQ(int(rows.size()), expected.height() + 1);
    for (int i = 0; i < int(rows.size()); ++i)
        EXPECT_EQ(rows[size_t(i)], i);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(transformer.Busy());
    EXPECT_FALSE(transformer.Aborted());
}

// Test names may hold only letters, digits and underscores, so every other character is replaced.
// The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, TransformerPaths, ::testing::ValuesIn(kPaths), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(Transformer, DefaultsAreFastWhiteAndTheFilterPreferences)
{
    TNEImageTransformer transformer;
    // The tests below that set no quality count on this default, such as the one that compares
    // with TNEQuickSizer.
    EXPECT_EQ(transformer.Quality(), iqFast);
    EXPECT_EQ(transformer.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(transformer.LowpassLocus(), 1.0);
    EXPECT_EQ(transformer.SamplingRadius(), 3);
    EXPECT_FALSE(transformer.Aborted());
    EXPECT_FALSE(transformer.Busy());
}

TEST(Transformer, SourceOfTheClipSizeIsCopiedWithoutCallback)
{
    // The engine paths give BGR888, so a source in RGB32 shows that the picture was copied and not
    // run through a sizer at equal size.
    const QImage src = randomPicture(40, 30, 1).convertToFormat(QImage::Format_RGB32);
    for (TNEImageQuality quality : {iqHigh, iqFast}) {
        TNEImageTransformer transformer;
        transformer.SetQuality(quality);
        int calls = 0;
        transformer.SetOnProgress([&](int, int, bool &) { ++calls; });
        QImage dst = randomPicture(5, 5, 2);
        transformer.Transform(src, dst, attrOf(0, true, false), SizeF(40, 30), SizeF(40, 30), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(dst.format(), QImage::Format_RGB32); // the copy takes the format over
        EXPECT_TRUE(dst == src);
        EXPECT_FALSE(transformer.Busy());
    }
}

// A difference of one pixel in one direction is enough to leave the copy path: 40 by 30 becomes 41
// by 30, and the 30 rows report 31 calls.
TEST(Transformer, OnePixelWiderRunsTheSizer)
{
    const QImage src = randomPicture(40, 30, 1);
    TNEImageTransformer transformer;
    int calls = 0;
    transformer.SetOnProgress([&](int, int, bool &) { ++calls; });
    QImage dst;
    transformer.Transform(src, dst, attrOf(0), SizeF(41, 30), SizeF(41, 30), 0);
    EXPECT_EQ(dst.size(), QSize(41, 30));
    EXPECT_EQ(dst.format(), QImage::Format_BGR888);
    EXPECT_EQ(calls, 31);
    QImage expected(41, 30, QImage::Format_BGR888);
    TNEQuickSizer().Resize(src, expected, 0);
    EXPECT_EQ(comparePictures(expected, dst), "");
}

TEST(Transformer, StartRowFinishesADestinationOfTheSameSize)
{
    const QImage src = randomPicture(80, 60, 4);
    const TNEImageAttr attr = attrOf(-17.5, true);
    const Geometry g = fitInto(attr, src, 100, 100);
    TNEImageTransformer whole;
    QImage expected;
    whole.Transform(src, expected, attr, g.clip, g.rotated, 0);

    // The first rows come from a run stopped early, the rest from a resumed one.
    TNEImageTransformer transformer;
    // The call for row 20 comes before that row is computed, so the stopped run leaves rows 0 to
    // 19 finished.
    transformer.SetOnProgress([](int row, int, bool &abort) { abort = row == 20; });
    QImage dst;
    transformer.Transform(src, dst, attr, g.clip, g.rotated, 0);
    EXPECT_TRUE(transformer.Aborted());
    // With the old callback still set, the resumed run would stop again at once, since it begins
    // at row 20.
    transformer.SetOnProgress(nullptr);
    // The destination must come back with its size unchanged. If it were made anew, rows 0 to 19
    // would be black and the comparison would fail.
    transformer.Transform(src, dst, attr, g.clip, g.rotated, 20);
    EXPECT_FALSE(transformer.Aborted());
    EXPECT_EQ(comparePictures(expected, dst), "");
}

TEST(Transformer, AbortInTheFirstCallLeavesTheDestinationSizedButUncomputed)
{
    const QImage src = randomPicture(80, 60, 4);
    for (TNEImageQuality quality : {iqHigh, iqFast}) {
        // Angle 0 goes to a sizer and 33 to a rotater, so with both qualities each engine has to
        // honour the abort.
        for (double angle : {0.0, 33.0}) {
            SCOPED_TRACE(angle);
            TNEImageTransformer transformer;
            transformer.SetQuality(quality);
            std::vector<int> rows;
            transformer.SetOnProgress([&](int row, int, bool &abort) {
                rows.push_back(row);
                abort = true;
            });
            QImage dst;
            transformer.Transform(src, dst, attrOf(angle), SizeF(50, 40), SizeF(50, 40), 0);
            // Exactly one call: after the abort there is no closing call with the row count.
            EXPECT_EQ(rows, std::vector<int>{0});
            EXPECT_TRUE(transformer.Aborted());
            EXPECT_FALSE(transformer.Busy());
            ASSERT_EQ(dst.size(), QSize(50, 40));
            QImage black(50, 40, QImage::Format_BGR888);
            black.fill(Qt::black); // a new destination starts black
            EXPECT_EQ(comparePictures(black, dst), "");
        }
    }
}

TEST(Transformer, EmptySourceLeavesDestinationAndStateAlone)
{
    TNEImageTransformer transformer;
    // This first run is aborted on purpose. Aborted is then true, and a reset by the later call
    // with the empty source would be noticed.
    transformer.SetOnProgress([](int, int, bool &abort) { abort = true; });
    QImage dst = randomPicture(20, 10, 5);
    transformer.Transform(randomPicture(30, 30, 1), dst, attrOf(0), SizeF(15, 15), SizeF(15, 15), 0);
    ASSERT_TRUE(transformer.Aborted());
    const QImage before = dst.copy();
    int calls = 0;
    transformer.SetOnProgress([&](int, int, bool &) { ++calls; });
    // The clip size of 30 by 30 differs from the 15 by 15 destination, so resizing before the
    // check for an empty source would show too.
    transformer.Transform(QImage(), dst, attrOf(45), SizeF(30, 30), SizeF(30, 30), 0);
    EXPECT_TRUE(dst == before);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(transformer.Aborted()); // unchanged
    EXPECT_FALSE(transformer.Busy());
}

TEST(Transformer, OtherQualitySizesTheDestinationOnly)
{
    const QImage src = randomPicture(30, 20, 1);
    for (double angle : {0.0, 45.0}) {
        TNEImageTransformer transformer;
        // A value that is neither iqFast nor iqHigh selects no engine, yet the destination is
        // still prepared.
        transformer.SetQuality(static_cast<TNEImageQuality>(7));
        int calls = 0;
        transformer.SetOnProgress([&](int, int, bool &) { ++calls; });
        QImage dst(3, 3, QImage::Format_RGB32);
        // 12.5 goes to the even 12 and 9.5 to the even 10. Rounding halves up would give 13 by 10,
        // so it is the width that tells the two rules apart.
        transformer.Transform(src, dst, attrOf(angle), SizeF(12.5, 9.5), SizeF(12.5, 9.5), 0);
        EXPECT_EQ(dst.size(), QSize(12, 10)); // rounded halves to even
        EXPECT_EQ(dst.format(), QImage::Format_BGR888);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(transformer.Busy());
    }
}

TEST(Transformer, ForwarderPassesAbortOnAndRemembersIt)
{
    const QImage src = randomPicture(60, 40, 1);
    TNEImageTransformer transformer;
    QImage dst;
    // Without a callback nothing stops the engine.
    transformer.Transform(src, dst, attrOf(10), SizeF(30, 20), SizeF(30, 20), 0);
    EXPECT_FALSE(transformer.Aborted());
    int last = -1;
    transformer.SetOnProgress([&](int row, int, bool &abort) {
        last = row;
        abort = row == 7;
    });
    transformer.Transform(src, dst, attrOf(10), SizeF(30, 20), SizeF(30, 20), 0);
    // No call follows the one that asked to stop, otherwise last would be higher than 7.
    EXPECT_EQ(last, 7);
    EXPECT_TRUE(transformer.Aborted());
    // This callback never writes the abort flag, so the run reaches the closing call with row 20
    // only if the flag comes in as false and the earlier abort is forgotten.
    transformer.SetOnProgress([&](int row, int, bool &) { last = row; });
    transformer.Transform(src, dst, attrOf(10), SizeF(30, 20), SizeF(30, 20), 0);
    EXPECT_EQ(last, 20);
    EXPECT_FALSE(transformer.Aborted());
}

TEST(Transformer, ExceptionFromTheCallbackClearsBusy)
{
    const QImage src = randomPicture(60, 40, 1);
    TNEImageTransformer transformer;
    transformer.SetOnProgress([](int row, int, bool &) {
        if (row == 3)
            throw std::runtime_error("stop");
    });
    QImage dst;
    // The exception has to pass through Transform to the caller, and the busy state must be
    // cleared on that way out as well.
    EXPECT_THROW(transformer.Transform(src, dst, attrOf(0), SizeF(30, 20), SizeF(30, 20), 0), std::runtime_error);
    EXPECT_FALSE(transformer.Busy());
}

TEST(Transformer, SourceIsNotChanged)
{
    const QImage src = randomPicture(30, 20, 1).convertToFormat(QImage::Format_RGB32);
    // A deep copy is needed: a plain assignment would share the pixels, and a write in place could
    // change both and go unnoticed.
    const QImage before = src.copy();
    for (TNEImageQuality quality : {iqHigh, iqFast}) {
        TNEImageTransformer transformer;
        transformer.SetQuality(quality);
        QImage dst;
        transformer.Transform(src, dst, attrOf(20, true), SizeF(25, 25), SizeF(40, 40), 0);
        EXPECT_EQ(src.format(), QImage::Format_RGB32);
        EXPECT_TRUE(src == before);
    }
}

} // namespace
