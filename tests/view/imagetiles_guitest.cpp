// A picture prepared larger than a few views is kept in tiles: the screen shows exactly the
// pixels of the whole prepared picture (or, where a tile is not ready, the view's background),
// scrolling prepares what it reaches in the background, the prefetch and the previous picture
// hold tiles too, and the view never holds much more than the screen's worth. Runs plain and
// on a screen scaled by 2.
#include "view/imageview.h"

#include "files/transformer.h"
#include "ui/colors.h"
#include "view/imagejobs.h"
#include "view/picturebox.h"

#include "guisupport.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

constexpr int WaitLimit = 60000;

class ImageTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() + "/";
        view = std::make_unique<TNEImageView>();
        view->resize(260, 180);
        view->SetFitMode(smZoom);
        view->SetZoomFactor(4.0);
        ASSERT_TRUE(testsupport::showAndActivate(view.get()));
    }

    TNEImageAttr write(const QString &name, const QImage &picture, double angle = 0, bool clip = false)
    {
        EXPECT_TRUE(picture.save(dir.file(name), "BMP"));
        TNEImageAttr attr;
        attr.FileName = name;
        attr.Format = FormatOfFile(name);
        attr.Angle = angle;
        attr.ClipMargin = clip;
        return attr;
    }

    bool settled() const
    {
        return QTest::qWaitFor(
            [&] {
                return view->PendingShows() == 0 && view->TransformIdle() && view->TilesIdle() &&
                       view->PrefetchIdle();
            },
            WaitLimit);
    }

    void show(const TNEImageAttr &attr)
    {
        view->ShowImage(folder, attr);
        ASSERT_TRUE(settled());
        QCoreApplication::processEvents();
    }

    // The picture the whole-picture path prepares for attr at the view's settings, at area.
    QImage expected(const TNEImageAttr &attr, const QRect &area) const
    {
        const QImage source(dir.file(attr.FileName));
        const qreal ratio = view->PixelRatio();
        const ShownSize size =
            ShownSizeOf(attr, source.size(), view->FitMode(), view->ZoomFactor(),
                        SizeF(view->FullClientWidth() * ratio, view->FullClientHeight() * ratio),
                        view->verticalScrollBar()->sizeHint().width() * ratio);
        TNEImageTransformer transformer;
        transformer.SetBackColor(ViewBackColor);
        transformer.SetQuality(view->Quality());
        transformer.SetFilter(view->LowpassLocus(), view->SamplingRadius());
        QImage part;
        transformer.TransformPart(source.convertToFormat(QImage::Format_BGR888), part, attr, size.clip,
                                  size.rotated, area, 0);
        return part;
    }

    // What the viewport shows of the picture, in device pixels, from the picture's pixel at
    // the viewport's top left.
    QImage onScreen() const
    {
        const QImage grab = testsupport::widgetPicture(view->viewport()).convertToFormat(QImage::Format_BGR888);
        return grab.copy(QRect(QPoint(0, 0), view->VisiblePart().size()));
    }

    // Every pixel on screen is the picture's own or, where a tile is missing, the background.
    std::string wrongPixels(const QImage &want, const QImage &got) const
    {
        if (want.size() != got.size())
            return "sizes differ";
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                const QColor g = got.pixelColor(x, y);
                if (g != want.pixelColor(x, y) && g != QColor(uicolors::ViewBack))
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + g.name().toStdString();
            }
        return "";
    }

    // The view holds about the screen and its margins, not the zoomed picture.
    void expectBounded(const PreparedPicture &prepared) const
    {
        const QRect seen = view->VisiblePart();
        const int reach = 2 * PreparedPicture::Margin + 2 * PreparedPicture::TileSize;
        const qint64 bound = qint64(seen.width() + 2 * reach) * (seen.height() + 2 * reach) * 3;
        EXPECT_TRUE(prepared.IsTiled());
        EXPECT_LE(prepared.Bytes(), bound) << prepared.TileCount() << " tiles";
    }

    testsupport::TempDir dir;
    QString folder;
    std::unique_ptr<TNEImageView> view;
};

struct TileCase {
    const char *name;
    TNEImageQuality quality;
    double angle;
    bool clip;
};

class ImageTilesCases : public ImageTilesTest, public ::testing::WithParamInterface<TileCase> {};

// The picture opens at its centre, exact, with its margins prepared; scrolled to every corner
// (the edges of a turned picture show the background) it is exact there too, and what the
// screen showed before the tiles came was never a wrong pixel.
TEST_P(ImageTilesCases, EveryScreenPixelIsTheWholePicturesPixel)
{
    const TileCase c = GetParam();
    view->SetQuality(c.quality);
    const TNEImageAttr a = write("a.bmp", randomPicture(700, 560, 21), c.angle, c.clip);
    show(a);
    ASSERT_TRUE(view->Picture()->Picture().IsTiled());
    EXPECT_EQ(comparePictures(expected(a, view->VisiblePart()), onScreen()), "");
    QScrollBar *h = view->horizontalScrollBar();
    QScrollBar *v = view->verticalScrollBar();
    for (const QPoint corner : {QPoint(0, 0), QPoint(h->maximum(), 0), QPoint(0, v->maximum()),
                                QPoint(h->maximum(), v->maximum())}) {
        h->setValue(corner.x());
        v->setValue(corner.y());
        const QImage early = onScreen();
        EXPECT_EQ(wrongPixels(expected(a, view->VisiblePart()), early), "") << "before the tiles came";
        ASSERT_TRUE(settled());
        QCoreApplication::processEvents();
        EXPECT_EQ(comparePictures(expected(a, view->VisiblePart()), onScreen()), "")
            << "at " << corner.x() << ", " << corner.y();
        EXPECT_EQ(comparePictures(expected(a, view->VisiblePart()), view->ShownPicture()), "")
            << "what a copy takes is what is seen";
        expectBounded(view->Picture()->Picture());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageTilesCases,
                         ::testing::Values(TileCase{"high_plain", iqHigh, 0, false},
                                           TileCase{"fast_plain", iqFast, 0, false},
                                           TileCase{"high_rotated", iqHigh, 17.5, false},
                                           TileCase{"fast_rotated_clipped", iqFast, -33, true},
                                           TileCase{"high_quarter_turn", iqHigh, 90, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A zoom change keeps the picture point in the middle, and the new zoom is exact on screen
// when it is shown: the tiles seen are prepared before the display.
TEST_F(ImageTilesTest, ZoomChangeIsExactWhenShownAndKeepsTheMiddle)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(900, 700, 22));
    view->SetZoomFactor(3.0);
    show(a);
    QScrollBar *h = view->horizontalScrollBar();
    QScrollBar *v = view->verticalScrollBar();
    h->setValue(h->maximum() / 4);
    v->setValue(v->maximum() / 3);
    ASSERT_TRUE(settled());
    const QPointF middle = (QPointF(view->VisiblePart().center()) + QPointF(0.5, 0.5)) / 3.0;
    view->SetZoomFactor(4.0);
    view->ShowImage(folder, a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PendingShows() == 0 && view->TransformIdle(); }, WaitLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(comparePictures(expected(a, view->VisiblePart()), onScreen()), "") << "exact at once";
    const QPointF after = (QPointF(view->VisiblePart().center()) + QPointF(0.5, 0.5)) / 4.0;
    EXPECT_NEAR(after.x(), middle.x(), 2.0);
    EXPECT_NEAR(after.y(), middle.y(), 2.0);
}

// A strip a few pixels wide fitted to the view's width would be hundreds of views tall: it is
// tiled, exact where seen, and what it holds is bounded by the screen.
TEST_F(ImageTilesTest, NarrowStripFittedToTheWidthIsTiled)
{
    const TNEImageAttr strip = write("strip.bmp", randomPicture(4, 3000, 23));
    view->SetFitMode(smFitWidth);
    show(strip);
    const PreparedPicture &prepared = view->Picture()->Picture();
    ASSERT_TRUE(prepared.IsTiled());
    EXPECT_GT(prepared.Size().height(), 100 * view->VisiblePart().height());
    EXPECT_EQ(comparePictures(expected(strip, view->VisiblePart()), onScreen()), "");
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    EXPECT_EQ(comparePictures(expected(strip, view->VisiblePart()), onScreen()), "") << "at the bottom";
    expectBounded(prepared);
}

// The neighbour prefetched at a high zoom holds the tiles where it will open, and shows at
// once; going back shows the previous picture from its tiles.
TEST_F(ImageTilesTest, PrefetchAndPreviousHoldTilesAndShowAtOnce)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(700, 560, 24));
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 600, 25));
    show(a);
    view->PrefetchImage(folder, b);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view->PrefetchPicture().IsTiled());
    expectBounded(view->PrefetchPicture());
    int rows = 0;
    view->OnProgress = [&rows](int row, int, bool &) { rows += row > 0; };
    view->ShowImage(folder, b);
    EXPECT_EQ(view->PendingShows(), 0) << "shown before ShowImage returned";
    EXPECT_EQ(rows, 0) << "nothing prepared for the display";
    QCoreApplication::processEvents();
    EXPECT_EQ(wrongPixels(expected(b, view->VisiblePart()), onScreen()), "");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view->PreviousPicture().IsTiled());
    expectBounded(view->PreviousPicture());
    view->ShowImage(folder, a);
    EXPECT_EQ(view->PendingShows(), 0) << "the previous picture shown before ShowImage returned";
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    EXPECT_EQ(comparePictures(expected(a, view->VisiblePart()), onScreen()), "");
    view->OnProgress = nullptr;
}

// Below the size that calls for tiles the whole picture is kept, as before.
TEST_F(ImageTilesTest, SmallerPicturesStayWhole)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(300, 200, 26));
    view->SetZoomFactor(2.0);
    show(a);
    EXPECT_FALSE(view->Picture()->Picture().IsTiled());
    EXPECT_EQ(view->Picture()->Bitmap().size(), QSize(600, 400));
}

} // namespace
