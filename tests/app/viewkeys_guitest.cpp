// The main window's keys and wheel on the picture: "+" and "-" step the zoom (from a fit mode
// into zoom mode at the shown scale), "1" shows one picture pixel per screen pixel, "0" goes
// back to Fit Size, and the wheel pages in a fit mode and zooms with Ctrl.
#include "guisupport.h"
#include "app/mainform.h"
#include "model/imagemodel.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "view/editbars.h"
#include "view/imageview.h"
#include "view/viewgestures.h"

#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends keys and wheel turns to a main window showing three pictures and checks the fit mode, the
// zoom factor and the current index that result. SetUp leaves each test with a settled window, the
// first picture in Fit Size and the focus on the view. The key and wheel helpers wait for the
// window to settle, so checks can follow at once. Expected zoom factors are worked out with
// ZoomStep from the scale shown before the first step, since that scale depends on the space the
// layout leaves.
struct ViewKeysTest : ::testing::Test {
    void SetUp() override
    {
        // At 1600 x 1000 the pictures exceed the 900 x 700 window, so fitting shrinks them and
        // showing them at scale 1 leaves something to scroll.
        for (int i = 0; i < 3; ++i) {
            QImage picture(1600, 1000, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(
                picture.save(dir.path() + QStringLiteral("/%1.png").arg(QChar(u'a' + i)), "PNG"));
        }
        form = std::make_unique<TMainForm>(QStringList{dir.path()}, QSize(900, 700));
        ASSERT_TRUE(testsupport::showAndActivate(form.get()));
        ASSERT_TRUE(settle());
        form->ImageView()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ImageView()->hasFocus(); }));
    }
    bool settle()
    {
        return testsupport::runLoopUntil([&] { return form->IsSettled(); }, 20000);
    }
    // Needs a focused widget, which SetUp provides by waiting until the view has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        ASSERT_TRUE(settle());
    }
    // A delta of 120 is one notch of a usual wheel, positive when turned away from the user. The
    // event goes straight to the middle of the viewport, so the real pointer's place does not
    // matter.
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = form->ImageView()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        ASSERT_TRUE(settle());
    }
    TNEImageView *view() const { return form->ImageView(); }

    // Stands before the form so that the window is destroyed before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ViewKeysTest, PlusEntersZoomModeOneStepAboveTheFittedScale)
{
    const double fitted = view()->ShownScale();
    ASSERT_LT(fitted, 1.0); // a large picture fitted into the window
    key(Qt::Key_Plus);
    EXPECT_EQ(view()->FitMode(), smZoom);
    EXPECT_TRUE(form->ZoomActive());
    EXPECT_TRUE(form->EditBars()->isVisible());
    EXPECT_DOUBLE_EQ(view()->ZoomFactor(), ZoomStep(fitted, 1));
    EXPECT_DOUBLE_EQ(form->EditBars()->ZoomBar()->Zoom(), ZoomStep(fitted, 1));
    EXPECT_NEAR(view()->ShownScale(), ZoomStep(fitted, 1), 0.01);
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    // The expectation follows the keys: one step up from the fitted scale, then two down from that
    // result. The fitted scale need not lie on a step itself, so it is not assumed to be passed
    // again on the way down.
    EXPECT_DOUBLE_EQ(view()->ZoomFactor(), ZoomStep(ZoomStep(fitted, 1), -2));
}

TEST_F(ViewKeysTest, MinusFromAFitModeZoomsOut)
{
    const double fitted = view()->ShownScale();
    key(Qt::Key_Minus);
    EXPECT_EQ(view()->FitMode(), smZoom);
    // Only the direction is checked here; the exact steps are covered by the test above.
    EXPECT_LT(view()->ZoomFactor(), fitted);
}

TEST_F(ViewKeysTest, OneShowsOnePicturePixelPerScreenPixelAndZeroFitsAgain)
{
    key(Qt::Key_1);
    EXPECT_EQ(view()->FitMode(), smZoom);
    EXPECT_DOUBLE_EQ(view()->ZoomFactor(), 1.0);
    EXPECT_NEAR(view()->ShownScale(), 1.0, 1e-9);
    key(Qt::Key_0);
    EXPECT_EQ(view()->FitMode(), smFitSize);
    EXPECT_FALSE(form->EditBars()->isVisible());
    EXPECT_FALSE(form->ZoomActive());
}

TEST_F(ViewKeysTest, KeysOfAMenuButtonAreNotThePictures)
{
    // Moves the focus from the picture to a menu button, so the plus key below reaches the button
    // and the fit mode must stay.
    ASSERT_TRUE(form->MenuView()->FocusEnabledButton({}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view()->FitMode(), smFitSize);
}

TEST_F(ViewKeysTest, MenuHintsTellThePicturesKeys)
{
    const struct {
        const char *caption;
        const char *hint;
    } rows[] = {
        {"Next", "Next image (PgDown, Right, Space, wheel down)"},
        {"Previous", "Previous image (PgUp, Left, Shift+Space, wheel up)"},
        {"Fit Size", "Fit image size (F11, 0)"},
        {"Zoom", "Zoom image (F2, 1; +, - and Ctrl+wheel zoom by steps)"},
        {"Open...", "Open image (Ctrl+Ins)"},
    };
    for (const auto &row : rows) {
        bool found = false;
        // Button texts may carry an ampersand marking the shortcut letter, which is removed before
        // comparing captions.
        for (TNEActionButton *button : form->MenuView()->Buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String(row.caption)) {
                found = true;
                EXPECT_EQ(button->toolTip().toStdString(), row.hint);
            }
        // Without this a caption missing from the menu would pass unnoticed, as its hint would not
        // be compared.
        EXPECT_TRUE(found) << row.caption;
    }
}

TEST_F(ViewKeysTest, WheelPagesAndCtrlWheelZooms)
{
    ASSERT_EQ(form->Model()->CurrentIndex(), 0);
    wheel(-120);
    EXPECT_EQ(form->Model()->CurrentIndex(), 1);
    wheel(120);
    EXPECT_EQ(form->Model()->CurrentIndex(), 0);
    const double fitted = view()->ShownScale();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view()->FitMode(), smZoom);
    EXPECT_DOUBLE_EQ(view()->ZoomFactor(), ZoomStep(fitted, 1));
    wheel(120, Qt::ControlModifier);
    // Counted from the fitted scale: two single notches must land where one double step does.
    EXPECT_DOUBLE_EQ(view()->ZoomFactor(), ZoomStep(fitted, 2));
    // The index is unchanged, so the wheel with Ctrl did not page as well.
    EXPECT_EQ(form->Model()->CurrentIndex(), 0);
}

TEST_F(ViewKeysTest, CtrlWheelKeepsThePicturePointUnderThePointer)
{
    // Scale 1 makes the picture larger than the viewport both ways, so both scroll bars have room
    // to move.
    key(Qt::Key_1);
    QWidget *viewport = view()->viewport();
    // A quarter of the way in, not the centre, because zooming about the centre would otherwise
    // pass too.
    const QPoint at(viewport->width() / 4, viewport->height() / 4);
    // Gives the picture point under the pointer: pointer plus scroll offset, divided by the zoom.
    // With the pointer at 200 and the scroll at 300, scale 1 gives 500; at 1.25 the scroll must
    // become 425, as (200 + 425) / 1.25 is 500 again.
    const auto pictureAt = [&] {
        return (QPointF(at) + QPointF(view()->horizontalScrollBar()->value(),
                                      view()->verticalScrollBar()->value())) /
               view()->ZoomFactor();
    };
    const QPointF before = pictureAt();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    ASSERT_TRUE(settle());
    ASSERT_DOUBLE_EQ(view()->ZoomFactor(), 1.25);
    const QPointF after = pictureAt();
    // Scroll bars hold whole numbers, so the point cannot be kept exactly; one scroll unit is 0.8
    // picture pixels at 1.25.
    EXPECT_NEAR(after.x(), before.x(), 2.0);
    EXPECT_NEAR(after.y(), before.y(), 2.0);
}

} // namespace
