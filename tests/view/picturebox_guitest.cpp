// The shown picture on the screen, pixel by pixel: the picture where it lies, the view's
// background everywhere else. Runs plain, at scale 2 and at scale 1.5, where the picture box
// (whole toolkit units) ends part way into a screen pixel that the picture does not cover.
#include "view/imageview.h"

#include "ui/colors.h"
#include "view/picturebox.h"

#include "guisupport.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct PaintCase {
    const char *name;
    QSize picture; // of the file; fitted into the view
};

class PictureBoxPaintTest : public ::testing::TestWithParam<PaintCase> {};

// The first pixel that is not the expected colour (within tolerance), as text; empty when all are.
std::string firstWrongPixel(const QImage &grab, const QRect &pictureArea, QColor picture)
{
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QColor want = pictureArea.contains(x, y) ? picture : uicolors::ViewBack;
            const QColor got = grab.pixelColor(x, y);
            if (std::abs(got.red() - want.red()) > 2 || std::abs(got.green() - want.green()) > 2 ||
                std::abs(got.blue() - want.blue()) > 2)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       got.name().toStdString() + ", not " + want.name().toStdString();
        }
    return "";
}

TEST_P(PictureBoxPaintTest, PictureAndBackgroundCoverEveryScreenPixel)
{
    const PaintCase c = GetParam();
    testsupport::TempDir dir;
    QImage source(c.picture, QImage::Format_BGR888);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(dir.file("pic.bmp"), "BMP"));
    TNEImageAttr attr;
    attr.FileName = "pic.bmp";
    attr.Format = FormatOfFile(attr.FileName);

    TNEImageView view;
    view.resize(200, 150);
    view.SetFitMode(smFitSize);
    ASSERT_TRUE(testsupport::showAndActivate(&view));
    view.ShowImage(dir.path() + "/", attr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.PendingShows() == 0 && view.TransformIdle(); }, 60000));
    QCoreApplication::processEvents();

    const QSize shown = view.Picture()->Bitmap().size();
    ASSERT_FALSE(shown.isEmpty());
    const QImage grab = testsupport::widgetPicture(view.viewport());
    const qreal r = view.PixelRatio();
    ASSERT_EQ(grab.size(), (QSizeF(view.viewport()->size()) * r).toSize());
    // Centred in the viewport where it is smaller, on a whole screen pixel.
    const QPoint at = (QPointF(view.Picture()->pos()) * r).toPoint();
    EXPECT_NE(at, QPoint(0, 0)) << "a picture smaller than the view is centred";
    EXPECT_EQ(firstWrongPixel(grab, QRect(at, shown), Qt::red), "")
        << "picture " << shown.width() << " x " << shown.height() << " at scale " << r;
}

// At scale 1.5 in a 200 x 150 view: the wide picture is 300 x 50 screen pixels in a box of
// 34 units (51 pixels), the tall one 38 pixels wide in a box of 26 units (39 pixels).
INSTANTIATE_TEST_SUITE_P(Pictures, PictureBoxPaintTest,
                         ::testing::Values(PaintCase{"wide", QSize(600, 100)},
                                           PaintCase{"tall", QSize(100, 600)}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
