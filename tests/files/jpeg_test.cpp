// JPEG decoding of every colour space and coding mode, encoding, damaged and hostile files.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/imagehandler.h"
#include "files/jpegcodec.h"

#include <gtest/gtest.h>

using namespace codecfixtures;

namespace {

// The result comes back by value and errors pass through as exceptions, which the tests on damaged
// and oversized files rely on. No cancel check is given here.
QImage decode(const QByteArray &jpeg)
{
    return DecodeJpeg(jpeg.constData(), jpeg.size());
}

// A smooth picture: JPEG keeps it within a few levels.
QImage gradient(int width, int height)
{
    // The format is the one a colour decode returns, so source and result can be compared
    // directly. The divisor is the width, not width - 1, so the last column stays just below full
    // red: for width 64 it is 63 * 255 / 64 = 251.
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return picture;
}

} // namespace

TEST(JpegCodec, ColourDecodesToBgrCloseToTheSource)
{
    // With 48 rows the bottom one has green 47 * 255 / 48 = 249, while blue is 128 throughout.
    const QImage source = gradient(64, 48);
    const QImage back = decode(JpegOf(source, JpegKind::Baseline, 95));
    ASSERT_EQ(back.format(), QImage::Format_BGR888);
    ASSERT_EQ(back.size(), source.size());
    EXPECT_LE(testsupport::diffPictures(source, back).maxDelta, 6);
    // Byte order: blue first. The right edge is red, the bottom edge green.
    const uchar *px = back.constScanLine(0) + 63 * 3;
    // The source has red 251 here, and with the allowed error of 6 it is still at least 245.
    // Swapped channels would put the constant 128 in this place.
    EXPECT_GT(px[2], 240);
    EXPECT_NEAR(px[0], 128, 6);
}

// Progressive scans and restart markers reorganise the same coefficients, so every coding
// mode decodes to exactly the same pixels as the baseline file.
TEST(JpegCodec, CodingModesDecodeIdentically)
{
    // Neither 45 nor 37 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly filled and their cropping is tested too.
    const QImage source = testsupport::randomPicture(45, 37, 11);
    // The reference is a decoded file, not the source: JPEG loses detail, so only two decodes of
    // the same coefficients can be asked to match exactly.
    const QImage baseline = decode(JpegOf(source, JpegKind::Baseline));
    for (JpegKind kind : {JpegKind::Progressive, JpegKind::RestartMarkers}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(testsupport::comparePictures(baseline, decode(JpegOf(source, kind))), "");
    }
    // This kind is measured against the source with a wide tolerance, as its samples are not those
    // of the baseline file and an exact match cannot be expected.
    const QImage rgb = decode(JpegOf(source, JpegKind::Rgb));
    EXPECT_EQ(rgb.format(), QImage::Format_BGR888);
    EXPECT_LT(testsupport::diffPictures(source, rgb).maxDelta, 64);
}

TEST(JpegCodec, GreyStaysGrey)
{
    QImage grey(20, 10, QImage::Format_Grayscale8);
    // A flat area has no detail to lose, only the rounding of its level, so a difference of 1 is
    // all that is allowed.
    grey.fill(100);
    const QImage back = decode(EncodeJpeg(grey, 90));
    ASSERT_EQ(back.format(), QImage::Format_Grayscale8);
    EXPECT_LE(testsupport::diffPictures(grey, back).maxDelta, 1);
}

// CMYK in all three storage forms becomes the same BGR colour.
TEST(JpegCodec, CmykAndYcckBecomeBgr)
{
    const struct {
        const char *name;
        uint8_t c, m, y, k;
        // Each channel is what ink and black leave over, (255 - ink) * (255 - k) / 255. For
        // half-black that is 255 * 127 / 255 = 127 in all three.
        QRgb expected;
    } colours[] = {
        {"cyan", 255, 0, 0, 0, qRgb(0, 255, 255)},
        {"half-black", 0, 0, 0, 128, qRgb(127, 127, 127)},
        {"red", 0, 255, 255, 0, qRgb(255, 0, 0)},
        {"white", 0, 0, 0, 0, qRgb(255, 255, 255)},
    };
    const struct {
        const char *name;
        // YCCK appears only together with the Adobe flag, because it is the Adobe marker that
        // tells a decoder about that transform.
        bool adobe, ycck;
    } forms[] = {{"plain", false, false}, {"adobe-inverted", true, false}, {"ycck", true, true}};
    for (const auto &colour : colours) {
        for (const auto &form : forms) {
            SCOPED_TRACE(std::string(colour.name) + " " + form.name);
            const QImage back = decode(CmykJpeg(16, 16, colour.c, colour.m, colour.y, colour.k, form.adobe, form.ycck));
            ASSERT_EQ(back.format(), QImage::Format_BGR888);
            // The picture has one colour all over, so a single pixel inside it is enough.
            const QRgb got = back.pixel(7, 7);
            EXPECT_NEAR(qRed(got), qRed(colour.expected), 3);
            EXPECT_NEAR(qGreen(got), qGreen(colour.expected), 3);
            EXPECT_NEAR(qBlue(got), qBlue(colour.expected), 3);
        }
    }
}

TEST(JpegCodec, QualityIsAppliedAndTablesAreOptimised)
{
    const QImage source = testsupport::randomPicture(96, 64, 3);
    const QByteArray low = EncodeJpeg(source, 10);
    const QByteArray high = EncodeJpeg(source, 95);
    // Both files come from the same pixels, so the gap in size can only come from the quality
    // setting.
    EXPECT_LT(low.size(), high.size() / 2);
    // Out-of-range qualities are clamped, not refused.
    EXPECT_EQ(EncodeJpeg(source, 0), EncodeJpeg(source, 1));
    // Equal bytes show that 300 is treated exactly as 100, the upper end of the range, just as 0
    // is treated as 1.
    EXPECT_EQ(EncodeJpeg(source, 300), EncodeJpeg(source, 100));
    // Optimised Huffman tables make the file smaller than libjpeg's standard tables do.
    EXPECT_LT(high.size(), JpegOf(source, JpegKind::Baseline, 95).size());
    // The stream starts with a single start-of-image marker.
    EXPECT_TRUE(high.startsWith("\xFF\xD8\xFF"));
    // The check above ends at the third byte, FF, which could also begin a second FF D8. Bytes 2
    // and 3 are therefore looked at as a pair.
    EXPECT_NE(high.mid(2, 2), QByteArray("\xFF\xD8", 2));
}

TEST(JpegCodec, EncodesAnyFormatAsColour)
{
    QImage argb(8, 8, QImage::Format_ARGB32);
    argb.fill(qRgb(200, 10, 10));
    const QImage back = decode(EncodeJpeg(argb, 90));
    EXPECT_EQ(back.format(), QImage::Format_BGR888);
    EXPECT_NEAR(qRed(back.pixel(3, 3)), 200, 4);
    // A null picture has nothing to encode and must raise, not return an empty file.
    EXPECT_THROW(EncodeJpeg(QImage(), 90), ImageEncodeError);
}

// Damaged and hostile files give an error that says what is wrong, never a picture.
TEST(JpegCodec, DamagedFilesRaiseClearErrors)
{
    const QByteArray good = JpegOf(testsupport::randomPicture(64, 64, 9), JpegKind::Baseline);
    const QByteArray progressive = JpegOf(testsupport::randomPicture(64, 64, 9), JpegKind::Progressive);
    // The cuts are measured from the start-of-scan marker: 40 bytes past it keeps the scan header
    // and a little coded data, 10 bytes before it ends among the header segments.
    const qsizetype sos = good.indexOf(QByteArray("\xFF\xDA", 2));
    const struct {
        const char *name;
        QByteArray bytes;
        // An empty text asks only for an error with the common prefix, since every string contains
        // the empty one.
        const char *message;
    } cases[] = {
        {"zero-byte", QByteArray(), "Empty file"},
        {"truncated-after-sos", good.left(sos + 40), "Premature end of JPEG file"},
        {"truncated-in-header", good.left(sos - 10), ""},
        {"truncated-progressive", progressive.left(progressive.size() / 2), "Premature end of JPEG file"},
        {"png-named-jpg", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Not a JPEG file"},
        {"soi-only", QByteArray("\xFF\xD8", 2), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW would show only the type of the error, and here its text is checked as
        // well.
        try {
            decode(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ImageDecodeError &e) {
            EXPECT_TRUE(e.message().startsWith("JPEG: ")) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
    }
}

TEST(JpegCodec, DeclaredSizeBeyondTheLimitsIsRefusedBeforeDecoding)
{
    // The area limit lies between 65500 x 6106 = 399,943,000 pixels, accepted below, and 65500 x
    // 6107 = 400,008,500, refused here. The last entry is tiny in area and fails on its side
    // alone.
    const struct {
        uint16_t w, h;
    } sizes[] = {{65535, 65535}, {20001, 20000}, {65500, 6107}, {65501, 1}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        EXPECT_THROW(decode(JpegDeclaring(s.w, s.h)), ImageTooLargeError);
    }
    // Within the limits (libjpeg's own is 65500 on a side) the header passes; the scan of an
    // 8 x 8 picture then runs out.
    EXPECT_THROW(decode(JpegDeclaring(65500, 6106)), ImageDecodeError);
}

// ---- The reduced stand-in -------------------------------------------------------------------

struct StandInScaleCase {
    const char *name;
    QSize picture;
    QSize box;
    // The picture is reduced to 1/denominator on each side; 1 means no reduction, which is also
    // the answer without a box.
    int denominator;
};

class StandInScaleTest : public ::testing::TestWithParam<StandInScaleCase> {};

// The smallest DCT scale whose picture still covers the box, upright or turned a quarter.
TEST_P(StandInScaleTest, SmallestScaleThatCoversTheBox)
{
    const StandInScaleCase c = GetParam();
    // What has to be covered is the picture as fitted into the box, not the whole box. 6000 x 4000
    // fits into 1600 x 1000 as 1500 x 1000, exactly a quarter, so 4 is enough although 1500 is
    // less than 1600.
    EXPECT_EQ(StandInScaleDenominator(c.picture, c.box), c.denominator);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandInScaleTest,
    ::testing::Values(StandInScaleCase{"photo24mpInAWideView", {6000, 4000}, {1600, 1000}, 4},
                      StandInScaleCase{"photo24mpInASmallView", {6000, 4000}, {700, 450}, 8},
                      StandInScaleCase{
                          "portraitTurnedNeedsItsLongSide", {4000, 6000}, {1600, 1000}, 4},
                      StandInScaleCase{"photo12mpNeedsHalf", {4000, 3000}, {1400, 900}, 2},
                      StandInScaleCase{"exactlyAQuarter", {4000, 2000}, {1000, 500}, 4},
                      StandInScaleCase{"justOverAQuarter", {4000, 2000}, {1001, 501}, 2},
                      StandInScaleCase{"photo2mpIsNotReduced", {1732, 1155}, {1400, 900}, 1},
                      StandInScaleCase{"noBox", {6000, 4000}, {0, 0}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JpegCodec, StandInIsAReducedPictureInTheScreensFormat)
{
    const QImage source = gradient(256, 128);
    const QByteArray jpeg = JpegOf(source, JpegKind::Baseline, 95);
    // An eighth would be 32 x 16, too small for this box; a quarter, 64 x 32, is the first that
    // covers it.
    const JpegStandIn standIn = DecodeJpegStandIn(jpeg.constData(), jpeg.size(), QSize(60, 30));
    EXPECT_EQ(standIn.FullSize, QSize(256, 128));
    ASSERT_EQ(standIn.Frame.format(), QImage::Format_RGB32);
    ASSERT_EQ(standIn.Frame.size(), QSize(64, 32)); // a quarter
    // The reference is made by a different scaler from the picture before compression, so the
    // tolerance is wider than for a full decode.
    const QImage reduced = source.scaled(64, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(testsupport::diffPictures(reduced, standIn.Frame).maxDelta, 12);
}

TEST(JpegCodec, StandInOnlyWhereAReductionCovers)
{
    const QByteArray jpeg = JpegOf(gradient(256, 128), JpegKind::Baseline, 95);
    // Half the size, 128 x 64, does not cover this box. The frame then stays null, but the full
    // size is still reported.
    const JpegStandIn large = DecodeJpegStandIn(jpeg.constData(), jpeg.size(), QSize(200, 100));
    EXPECT_TRUE(large.Frame.isNull());
    EXPECT_EQ(large.FullSize, QSize(256, 128));
    EXPECT_TRUE(DecodeJpegStandIn(jpeg.constData(), jpeg.size(), QSize()).Frame.isNull());
    QImage grey(256, 128, QImage::Format_Grayscale8);
    grey.fill(100);
    const QByteArray greyJpeg = EncodeJpeg(grey, 90);
    // An eighth gives exactly 32 x 16, so a box met to the pixel counts as covered. The grey file
    // must still come out as RGB32.
    const QImage frame =
        DecodeJpegStandIn(greyJpeg.constData(), greyJpeg.size(), QSize(32, 16)).Frame;
    ASSERT_EQ(frame.format(), QImage::Format_RGB32);
    EXPECT_EQ(frame.size(), QSize(32, 16));
    EXPECT_NEAR(qRed(frame.pixel(10, 10)), 100, 2);
}

TEST(JpegCodec, StandInOfADamagedFileRaises)
{
    QByteArray jpeg = JpegOf(gradient(256, 128), JpegKind::Baseline, 95);
    jpeg.truncate(jpeg.size() / 2);
    // The box is one that gets a quarter-size frame from the whole file, so the error comes from
    // the missing data and not from a refusal to reduce.
    EXPECT_THROW(DecodeJpegStandIn(jpeg.constData(), jpeg.size(), QSize(60, 30)), ImageDecodeError);
}
