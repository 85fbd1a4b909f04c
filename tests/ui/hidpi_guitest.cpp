// Owner-drawn controls on a scaled screen: run with QT_SCALE_FACTOR=2 (set for this test in
// CMakeLists.txt). Text and lines are drawn at the screen's resolution, not drawn at 1x and
// pixel-doubled; glyphs, 16-pixel pictures, are stretched but stand where they stand at 1x.
#include "actionrecorder.h"
#include "guisupport.h"

#include "imaging/effects.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/baseframe.h"
#include "ui/colors.h"
#include "ui/windowbox.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// True when every 2x2 block at even coordinates has one colour: a 1x picture doubled.
bool madeOfDoubledPixels(const QImage &picture)
{
    for (int y = 0; y + 1 < picture.height(); y += 2)
        for (int x = 0; x + 1 < picture.width(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            if (picture.pixel(x + 1, y) != p || picture.pixel(x, y + 1) != p || picture.pixel(x + 1, y + 1) != p)
                return false;
        }
    return true;
}

struct ScaledView {
    QWidget window;
    TNEActionLock lock;
    TNEActionController controller;
    ActionRecorder rec;
    TNEActionView *view = nullptr;

    ScaledView()
    {
        controller.SetActionLock(&lock);
        controller.AddAction(32, "Open...", true, "", 0, rec.A());
        controller.AddAction(33, "Save...", true, "", 0, rec.B());
        view = new TNEActionView(&window);
        controller.AttachView(view);
        window.resize(300, 200);
    }
};

} // namespace

TEST(ScaledScreen, ActionButtonIsDrawnAtTheScreensResolution)
{
    ScaledView f;
    ASSERT_TRUE(testsupport::showAndActivate(&f.window));
    ASSERT_EQ(f.window.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    TNEActionButton *button = f.view->Buttons()[0];
    button->SetHot(true); // the hot frame and fill, the glyph and the caption
    const QImage picture = testsupport::widgetPicture(button);
    ASSERT_EQ(picture.size(), button->size() * 2);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("hidpi-button.png");
    picture.save(path);
    EXPECT_FALSE(madeOfDoubledPixels(picture)) << "drawn at 1x and doubled: " << path.toStdString();

    // The glyph stands at (5,5) as at 1x, drawn from its large drawing: the 32-pixel picture
    // shaded onto the hot fill, not the 16-pixel one stretched.
    QImage half;
    LoadGlyphHalf(32, half, true);
    const QImage large = LargeGlyphOf(half);
    ASSERT_EQ(large.size(), QSize(32, 32));
    QImage expected(32, 32, QImage::Format_BGR888);
    expected.fill(uicolors::HotFill);
    GlyphBlend(large, expected, 0, 0);
    QImage glyph2x = picture.copy(10, 10, 32, 32);
    glyph2x.setDevicePixelRatio(1);
    EXPECT_EQ(glyph2x.convertToFormat(QImage::Format_BGR888), expected) << path.toStdString();
    QImage single(button->size(), QImage::Format_RGB32);
    {
        QPainter painter(&single);
        button->paintTo(painter);
    }
    EXPECT_NE(glyph2x.convertToFormat(QImage::Format_BGR888),
              single.copy(5, 5, 16, 16).scaled(32, 32).convertToFormat(QImage::Format_BGR888));
    EXPECT_EQ(picture.pixelColor(0, 0), uicolors::Line); // the hot frame
    EXPECT_EQ(picture.pixelColor(4, 4), uicolors::HotFill);
}

// The default window box is in the screen's own units: on a screen scaled by 2 the offscreen
// screen of 800 x 600 device pixels is 400 x 300, and a window made from the box fits in it.
TEST(ScaledScreen, TheDefaultWindowBoxFitsTheScreen)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    InitDefaultBox();
    const QRect box(DefaultBoxLeft, DefaultBoxTop, DefaultBoxWidth, DefaultBoxHeight);
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(box)) << DefaultBoxWidth << " x " << DefaultBoxHeight;
    TNEBaseFrame frame;
    PlaceForm(frame.Form(), nullptr);
    EXPECT_TRUE(available.contains(frame.Form()->frameGeometry()));
}
