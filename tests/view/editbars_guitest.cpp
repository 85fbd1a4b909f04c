// The edit bars over a stand-in view: where the bars are made, showing and hiding them, the crop
// and flip commands with their enabled and checked rules, the zoom bar's buttons and scale,
// and everything under the shared action lock.
#include "fakeview.h"
#include "ui/actionbutton.h"
#include "view/editbars.h"
#include "view/zoomscale.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts with the bars shown beside a fake view, with a lock and two counters attached.
// Clicks go to the real buttons and scale; the results are read from the view's overlay for the
// crop frame and from the zoom bar for the zoom, while enabled and checked states come from the
// tool bar's controller. The lock is handed over during construction, before anything can be
// clicked. A picture has to be shown before the crop command is enabled, and cropping has to be on
// before flip is.
class EditBarsTest : public ::testing::Test {
protected:
    EditBarsTest() : view(QSize(800, 600), &outline), bars(view.overlay, &outline)
    {
        outline.resize(900, 700);
        view.move(EditBarsSide, EditBarsSide);
        bars.SetLock(&lock);
        bars.OnVisibleChanged = NotifyEvent(this, &EditBarsTest::VisibleChanged);
        bars.ZoomBar()->OnChange = NotifyEvent(this, &EditBarsTest::ZoomChanged);
        bars.ZoomBar()->resize(500, bars.ZoomBar()->height());
    }
    // The bars are shown only once the outline is exposed, so every test begins with both bars
    // visible and the visibility counter already raised. Tests therefore compare it with a saved
    // value.
    void SetUp() override
    {
        outline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
        bars.show();
    }
    void VisibleChanged(QObject *) { ++visibleChanges; }
    void ZoomChanged(QObject *) { ++zoomChanges; }

    TNEEditToolBar *toolBar() const { return bars.ToolBar(); }
    TNEEditZoomBar *zoomBar() const { return bars.ZoomBar(); }
    // The tool bar's buttons are found by position: crop first, flip second. Changing that order
    // in the bar means changing these two helpers.
    TNEActionButton *cropButton() const { return toolBar()->Bar()->Buttons()[0]; }
    TNEActionButton *flipButton() const { return toolBar()->Bar()->Buttons()[1]; }
    bool enabled(NotifyEvent command) const { return toolBar()->Controller()->IsActionEnabled(command); }
    bool checked(NotifyEvent command) const { return toolBar()->Controller()->IsActionChecked(command); }
    NotifyEvent crop() const { return toolBar()->CropCommand(); }
    NotifyEvent flip() const { return toolBar()->FlipCommand(); }
    void showPicture(int w, int h) { view.showPicture(view.plainPicture(w, h), smZoom, FakeView::attrOf(ifJpeg), {}); }
    void press(TNEToolStripButton *button, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // The outline is declared before the view and the bars, which get it as parent, and so is
    // destroyed after them. In the other order its destructor would try to delete child widgets
    // that are members here.
    QWidget outline;
    FakeView view;
    TNEEditBars bars;
    TNEActionLock lock;
    int visibleChanges = 0;
    int zoomChanges = 0;
};

TEST_F(EditBarsTest, BarsBesideTheSquareFollowItsVisibility)
{
    EXPECT_EQ(bars.size(), QSize(28, 28));
    ASSERT_TRUE(toolBar());
    ASSERT_TRUE(zoomBar());
    EXPECT_EQ(toolBar()->parentWidget(), &outline);
    EXPECT_EQ(toolBar()->pos(), QPoint(0, 28));
    EXPECT_EQ(toolBar()->innerWidth(), 28);
    EXPECT_EQ(toolBar()->sides(), int(osRight));
    EXPECT_EQ(zoomBar()->pos(), QPoint(28, 0));
    EXPECT_EQ(zoomBar()->contentsRect().height(), 28);
    // Showing may report more than one change, so just a minimum is checked; hiding must then add
    // exactly one.
    EXPECT_GE(visibleChanges, 1);
    EXPECT_TRUE(toolBar()->isVisible());
    EXPECT_TRUE(zoomBar()->isVisible());
    const int changes = visibleChanges;
    bars.hide();
    EXPECT_EQ(visibleChanges, changes + 1);
    EXPECT_FALSE(toolBar()->isVisible());
    EXPECT_FALSE(zoomBar()->isVisible());
}

// The buttons are 26 wide with a pixel around them, so each end takes 27 and the scale gets the
// remaining cw - 54. For a contents width of 500 the scale is 446 wide, plus starts at 473, and
// half the thumb is (446 - 7) / 41 / 2, about 5.35.
TEST_F(EditBarsTest, ZoomBarLayout)
{
    const int cw = zoomBar()->contentsRect().width();
    EXPECT_EQ(zoomBar()->MinusButton()->geometry(), QRect(1, 1, 26, 26));
    EXPECT_EQ(zoomBar()->Scale()->geometry(), QRect(27, 0, cw - 54, 28));
    EXPECT_EQ(zoomBar()->PlusButton()->pos(), QPoint(cw - 27, 1));
    EXPECT_DOUBLE_EQ(zoomBar()->Scale()->HalfThumb(), (cw - 54 - 7) / 41.0 / 2);
}

// Each side is tried at 23 with the other large, so a check of one side or of the area alone would
// fail.
TEST_F(EditBarsTest, CropNeedsAPictureOfAtLeast24By24)
{
    struct Case {
        int w, h;
        bool enabled;
    };
    for (const Case &c : {Case{23, 100, false}, Case{100, 23, false}, Case{24, 24, true}, Case{0, 0, false},
                          Case{640, 480, true}}) {
        showPicture(c.w, c.h);
        EXPECT_EQ(enabled(crop()), c.enabled) << c.w << " x " << c.h;
        // The button has to follow the new picture by itself, as no command runs between showing
        // the picture and this check.
        EXPECT_EQ(cropButton()->isEnabled(), c.enabled) << c.w << " x " << c.h;
    }
}

TEST_F(EditBarsTest, CropAndFlipButtonsDriveTheFrame)
{
    showPicture(1200, 800);
    EXPECT_FALSE(enabled(flip())) << "no frame, no flip";
    QTest::mouseClick(cropButton(), Qt::LeftButton);
    EXPECT_TRUE(view.overlay->CropActive());
    EXPECT_TRUE(checked(crop()));
    EXPECT_TRUE(enabled(flip()));
    QTest::mouseClick(flipButton(), Qt::LeftButton);
    EXPECT_TRUE(view.overlay->FlipOrientation());
    EXPECT_TRUE(checked(flip()));
    EXPECT_FALSE(lock.IsLocked()) << "released after the command";

    // Switching the crop frame off also clears the flip, so no flipped state remains without a
    // frame.
    QTest::mouseClick(cropButton(), Qt::LeftButton);
    EXPECT_FALSE(view.overlay->CropActive());
    EXPECT_FALSE(view.overlay->FlipOrientation());
    EXPECT_FALSE(checked(crop()));
    EXPECT_FALSE(checked(flip()));
    EXPECT_FALSE(enabled(flip()));
}

// A flipped frame has the picture's sides swapped. In a wide picture it takes the full height h
// and is h * h / w wide: 100 * 100 / 800 = 12.5 and 600 * 600 / 800 = 450. For the last picture it
// would be 40 * 40 / 1000 = 1.6.
TEST_F(EditBarsTest, FlipOnlyWhenAFlippedFrameFits)
{
    // 800 x 100: a flipped frame would be 100 high and 12.5 wide.
    showPicture(800, 100);
    QTest::mouseClick(cropButton(), Qt::LeftButton);
    ASSERT_TRUE(view.overlay->CropActive());
    EXPECT_FALSE(enabled(flip()));
    // 800 x 600: 450 wide.
    showPicture(800, 600);
    EXPECT_TRUE(enabled(flip()));
    QTest::mouseClick(flipButton(), Qt::LeftButton);
    ASSERT_TRUE(view.overlay->FlipOrientation());
    // The picture becomes too flat for a flipped frame: the frame turns back.
    showPicture(1000, 40);
    EXPECT_FALSE(enabled(flip()));
    EXPECT_FALSE(view.overlay->FlipOrientation());
    EXPECT_FALSE(checked(flip()));
}

// Hiding ends the crop as a whole: frame, flip and band go together, and the commands lose their
// checked state with them.
TEST_F(EditBarsTest, HidingTheBarsRemovesAFlippedFrame)
{
    showPicture(1200, 800);
    QTest::mouseClick(cropButton(), Qt::LeftButton);
    QTest::mouseClick(flipButton(), Qt::LeftButton);
    ASSERT_TRUE(view.overlay->FlipOrientation());
    bars.hide();
    EXPECT_FALSE(view.overlay->FlipOrientation());
    EXPECT_FALSE(view.overlay->CropActive());
    EXPECT_FALSE(view.overlay->CropBand());
    EXPECT_FALSE(checked(crop()));
    EXPECT_FALSE(checked(flip()));
}

TEST_F(EditBarsTest, HeldLockDropsEveryCommandAndClick)
{
    showPicture(1200, 800);
    lock.Lock(true);
    QTest::mouseClick(cropButton(), Qt::LeftButton);
    EXPECT_FALSE(view.overlay->CropActive());
    press(zoomBar()->PlusButton());
    QTest::mouseClick(zoomBar()->Scale(), Qt::LeftButton, {}, QPoint(zoomBar()->Scale()->ZoomToX(3.0), 14));
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 1.0);
    EXPECT_EQ(zoomChanges, 0);
    lock.Lock(false);
    // This is the same click as before. That it works now shows that the lock stopped the first
    // one, not a missed position.
    QTest::mouseClick(zoomBar()->Scale(), Qt::LeftButton, {}, QPoint(zoomBar()->Scale()->ZoomToX(3.0), 14));
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 3.0);
    EXPECT_FALSE(lock.IsLocked());
}

// Ten presses lead from 1.0 to 2.0 and twenty more to 4.0, with one change reported per press: 30
// in all.
TEST_F(EditBarsTest, PlusAndMinusStepByATenthWithoutDrift)
{
    press(zoomBar()->PlusButton(), 10);
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 2.0);
    EXPECT_EQ(zoomChanges, 10);
    // Up to the end of the scale: 4.0 is reached and plus is disabled.
    press(zoomBar()->PlusButton(), 20);
    // This comparison is exact. A tenth has no exact binary form, so a running sum could end just
    // beside 4.0 and leave plus enabled.
    EXPECT_EQ(zoomBar()->Zoom(), 4.0);
    EXPECT_FALSE(zoomBar()->PlusButton()->Active());
    press(zoomBar()->PlusButton());
    EXPECT_EQ(zoomChanges, 30) << "a disabled button does nothing";

    zoomBar()->SetZoom(0.2);
    EXPECT_TRUE(zoomBar()->MinusButton()->Active());
    EXPECT_TRUE(zoomBar()->PlusButton()->Active());
    press(zoomBar()->MinusButton());
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 0.1);
    EXPECT_FALSE(zoomBar()->MinusButton()->Active());
    press(zoomBar()->MinusButton());
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 0.1);
}

// The scale runs from 0.1 to 4.0, both included. A value outside is dropped, not moved to the
// nearest end: 4.01 leaves the zoom at 1.0 and reports no change.
TEST_F(EditBarsTest, SetZoomIgnoresValuesOutsideTheScale)
{
    for (double x : {0.0, 0.09, 4.01, -1.0}) {
        zoomBar()->SetZoom(x);
        EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 1.0) << x;
    }
    EXPECT_EQ(zoomChanges, 0);
    zoomBar()->SetZoom(4.0);
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 4.0);
}

TEST_F(EditBarsTest, ClickOnTheScaleSetsTheZoomUnderThePointer)
{
    TNEZoomScale *scale = zoomBar()->Scale();
    for (double z : {0.1, 0.7, 2.5, 4.0}) {
        QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(scale->ZoomToX(z), 14));
        // A whole pixel comes back as the very zoom it was made from, so the scale must round to
        // its steps; a plain conversion would be off by a fraction.
        EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), z);
    }
    const int changes = zoomChanges;
    // At the left end the zoom is 0 or less: ignored. The right button does nothing.
    QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(3, 14));
    QTest::mouseClick(scale, Qt::RightButton, {}, QPoint(scale->ZoomToX(1.0), 14));
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 4.0);
    EXPECT_EQ(zoomChanges, changes);
}

TEST_F(EditBarsTest, DraggingTheThumbFollowsThePointerToEitherEnd)
{
    TNEZoomScale *scale = zoomBar()->Scale();
    QTest::mousePress(scale, Qt::LeftButton, {}, QPoint(scale->ZoomToX(1.0), 14));
    QTest::mouseMove(scale, QPoint(scale->ZoomToX(1.6), 14));
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 1.6);
    // The pointer also moves down from 14 to 20 here, which must not matter: only x counts.
    QTest::mouseMove(scale, QPoint(scale->ZoomToX(2.5), 20));
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 2.5);
    // A drag beyond an end stops at the end value, unlike a click at the far left, which is
    // ignored.
    QTest::mouseMove(scale, QPoint(scale->width() + 40, 14)); // past the right end
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 4.0);
    QTest::mouseMove(scale, QPoint(-40, 14)); // past the left end
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 0.1);
    // The release ends the drag; otherwise the next move would still change the zoom.
    QTest::mouseRelease(scale, Qt::LeftButton, {}, QPoint(-40, 14));
    const int changes = zoomChanges;
    // Moving without a button held changes nothing; nor does a drag while the lock is held.
    QTest::mouseMove(scale, QPoint(scale->ZoomToX(3.0), 14));
    EXPECT_EQ(zoomChanges, changes);
    lock.Lock(true);
    QTest::mousePress(scale, Qt::LeftButton, {}, QPoint(scale->ZoomToX(1.0), 14));
    QTest::mouseMove(scale, QPoint(scale->ZoomToX(2.0), 14));
    QTest::mouseRelease(scale, Qt::LeftButton, {}, QPoint(scale->ZoomToX(2.0), 14));
    lock.Lock(false);
    EXPECT_DOUBLE_EQ(zoomBar()->Zoom(), 0.1);
}

// Here the calls come in the other order. Built without a parent, the object has no bars yet and
// must keep the lock; setParent makes them, and the lock then has to reach the controller, the
// zoom bar and its buttons.
TEST_F(EditBarsTest, LockGivenBeforeTheBarsAreMade)
{
    TNEEditBars late(view.overlay);
    late.SetLock(&lock);
    ASSERT_FALSE(late.ToolBar());
    late.setParent(&outline);
    ASSERT_TRUE(late.ToolBar());
    EXPECT_EQ(late.ToolBar()->Controller()->ActionLock(), &lock);
    EXPECT_EQ(late.ZoomBar()->Lock(), &lock);
    EXPECT_EQ(late.ZoomBar()->PlusButton()->ActionLock(), &lock);
}

} // namespace
