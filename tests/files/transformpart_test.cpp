// A part of a prepared picture is the same bytes as that place of the whole prepared picture,
// for every engine, instruction set, transform kind and zoom, and for parts at every edge.
#include "files/transformer.h"

#include "imaging/simdlevel.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

TNEImageAttr attrOf(double angle, bool clip, bool flip)
{
    TNEImageAttr attr;
    attr.FileName = QStringLiteral("picture.png");
    attr.Format = ifPng;
    attr.Angle = angle;
    attr.ClipMargin = clip;
    attr.FlipClip = flip;
    return attr;
}

struct Turn {
    double angle;
    bool clip, flip;
};

// Every transform kind: plain, flipped clip without an angle, quarter turns, free angles in
// the bounding box, clipped and clipped with the flip.
const Turn kTurns[] = {{0, false, false}, {0, true, true},     {90, false, false}, {180, true, false},
                       {-90, true, true}, {17.5, false, false}, {17.5, true, false}, {-33, true, true}};

const double kZooms[] = {0.1, 0.37, 1.0, 1.5, 4.0};

// Parts touching each edge and corner, one inside, a whole row band, a single pixel.
std::vector<QRect> partsOf(QSize whole)
{
    const int w = whole.width(), h = whole.height();
    const int pw = std::max(1, w / 3), ph = std::max(1, h / 3);
    return {QRect(0, 0, pw, ph),
            QRect(w - pw, 0, pw, ph),
            QRect(0, h - ph, pw, ph),
            QRect(w - pw, h - ph, pw, ph),
            QRect(w / 4, h / 4, std::max(1, w / 2), std::max(1, h / 2)),
            QRect(0, h / 2, w, std::max(1, h / 5)),
            QRect(w / 2, 0, std::max(1, w / 7), h),
            QRect(w - 1, h - 1, 1, 1)};
}

class TransformPart : public ::testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override { ForceSimdLevel(GetParam()); }
    void TearDown() override { ResetSimdLevel(); }
};

TEST_P(TransformPart, EveryPartEqualsThatPlaceOfTheWholePicture)
{
    const QImage src = randomPicture(37, 23, 7);
    for (const TNEImageQuality quality : {iqHigh, iqFast}) {
        TNEImageTransformer transformer;
        transformer.SetBackColor(0x00F6F3F1);
        transformer.SetQuality(quality);
        transformer.SetFilter(1.0, 3);
        for (const Turn &turn : kTurns) {
            const TNEImageAttr attr = attrOf(turn.angle, turn.clip, turn.flip);
            for (const double zoom : kZooms) {
                TNESizeF clip = SizeF(1000, 1000), rotated;
                TransformSize(attr, smZoom, SizeF(src.width(), src.height()), clip, rotated, zoom);
                QImage whole;
                transformer.Transform(src, whole, attr, clip, rotated, 0);
                ASSERT_EQ(whole.size(), RoundSize(clip));
                for (const QRect &part : partsOf(whole.size())) {
                    QImage piece;
                    transformer.TransformPart(src, piece, attr, clip, rotated, part, 0);
                    const std::string diff = comparePictures(whole.copy(part).convertToFormat(QImage::Format_BGR888),
                                                             piece.convertToFormat(QImage::Format_BGR888));
                    EXPECT_EQ(diff, "") << "quality " << int(quality) << ", angle " << turn.angle << " clip "
                                        << turn.clip << " flip " << turn.flip << ", zoom " << zoom << ", part "
                                        << part.x() << "," << part.y() << " " << part.width() << "x"
                                        << part.height();
                }
            }
        }
    }
}

// A strip a few pixels wide fitted to a wide view becomes very tall: a band of it is prepared
// without the whole, from the first row to the last.
TEST_P(TransformPart, BandsOfAVeryTallPictureMatchTheWhole)
{
    const QImage src = randomPicture(2, 300, 11);
    const TNEImageAttr attr = attrOf(0, false, false);
    for (const TNEImageQuality quality : {iqHigh, iqFast}) {
        TNEImageTransformer transformer;
        transformer.SetQuality(quality);
        TNESizeF clip = SizeF(160, 100), rotated;
        TransformSize(attr, smFitWidth, SizeF(src.width(), src.height()), clip, rotated, 1.0);
        QImage whole;
        transformer.Transform(src, whole, attr, clip, rotated, 0);
        ASSERT_EQ(whole.height(), 24000);
        for (const int top : {0, 1, 11999, 23900}) {
            const QRect band(0, top, whole.width(), 100);
            QImage piece;
            transformer.TransformPart(src, piece, attr, clip, rotated, band, 0);
            EXPECT_EQ(comparePictures(whole.copy(band), piece), "") << "quality " << int(quality) << ", row " << top;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TransformPart,
                         ::testing::Values(SimdLevel::Scalar, SimdLevel::SSE2, SimdLevel::AVX2, SimdLevel::AVX512),
                         [](const auto &info) { return std::string(SimdLevelName(info.param)); });

TEST(TransformPartEdges, APartOutsideThePictureOrEmptyEmptiesTheDestination)
{
    const QImage src = randomPicture(20, 10, 3);
    const TNEImageAttr attr = attrOf(0, false, false);
    TNEImageTransformer transformer;
    const TNESizeF clip = SizeF(40, 20), rotated = SizeF(40, 20);
    for (const QRect &part : {QRect(), QRect(30, 10, 11, 5), QRect(-1, 0, 5, 5), QRect(0, 0, 40, 21)}) {
        QImage piece(5, 5, QImage::Format_BGR888);
        transformer.TransformPart(src, piece, attr, clip, rotated, part, 0);
        EXPECT_TRUE(piece.isNull()) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
}

// A part stopped part way is finished by a second call from the row it reached.
TEST(TransformPartEdges, AStoppedPartIsFinishedFromItsStartRow)
{
    const QImage src = randomPicture(30, 20, 5);
    const TNEImageAttr attr = attrOf(12, false, false);
    TNEImageTransformer transformer;
    transformer.SetQuality(iqHigh);
    TNESizeF clip = SizeF(1000, 1000), rotated;
    TransformSize(attr, smZoom, SizeF(src.width(), src.height()), clip, rotated, 3.0);
    QImage whole;
    transformer.Transform(src, whole, attr, clip, rotated, 0);
    const QRect part(17, 9, 40, 30);
    QImage piece;
    transformer.SetOnProgress([](int row, int, bool &stop) { stop = row >= 12; });
    transformer.TransformPart(src, piece, attr, clip, rotated, part, 0);
    ASSERT_TRUE(transformer.Aborted());
    transformer.SetOnProgress({});
    transformer.TransformPart(src, piece, attr, clip, rotated, part, 12);
    EXPECT_EQ(comparePictures(whole.copy(part), piece), "");
}

} // namespace
