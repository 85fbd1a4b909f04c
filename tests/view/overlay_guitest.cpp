// The overlay over a stand-in view: the crop frame's start, drags with real mouse input, the
// turn, the reset, the frame across a re-display, the play control's place and the click.
#include "fakeview.h"
#include "view/cropband.h"
#include "view/imageoverlay.h"
#include "view/videoplayer.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records the overlay's events.
struct OverlayEvents {
    std::vector<bool> crop, orientation;
    int bounds = 0;
    void Bounds(QObject *) { ++bounds; }
    void Crop(QObject *, bool active) { crop.push_back(active); }
    void Orientation(QObject *, bool flipped) { orientation.push_back(flipped); }
    void hook(TNEImageOverlay *overlay)
    {
        overlay->OnBoundsChange = NotifyEvent(this, &OverlayEvents::Bounds);
        overlay->OnCropChange = ActiveEvent(this, &OverlayEvents::Crop);
        overlay->OnOrientationChange = ActiveEvent(this, &OverlayEvents::Orientation);
    }
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        events.hook(view.overlay);
    }
    // A 1200 x 800 picture at zoom 1 scrolled to the given position.
    void showLandscape(QPoint scroll = QPoint(0, 0))
    {
        view.showPicture(view.plainPicture(1200, 800), smZoom, FakeView::attrOf(ifJpeg), scroll);
    }
    TNECropBand *band() const { return view.overlay->CropBand(); }
    // Presses the left button at a point of the frame, moves to a point of the view, releases.
    void drag(QPoint inFrame, QPoint to)
    {
        QTest::mousePress(band(), Qt::LeftButton, {}, inFrame);
        QTest::mouseMove(band(), band()->mapFromParent(to));
        QTest::mouseRelease(band(), Qt::LeftButton, {}, band()->mapFromParent(to));
    }

    FakeView view;
    OverlayEvents events;
};

TEST_F(OverlayTest, CroppingStartsWithACentredFrameAtThePicturesAspect)
{
    showLandscape(QPoint(200, 100)); // centred in the 800 x 600 client area
    EXPECT_EQ(view.overlay->geometry(), QRect(-200, -100, 1200, 800));
    EXPECT_EQ(events.bounds, 1);
    view.overlay->SetCropActive(true);
    ASSERT_TRUE(band());
    EXPECT_EQ(band()->parentWidget(), &view) << "the frame is the overlay's sibling";
    EXPECT_EQ(band()->geometry(), QRect(100, 100, 600, 400));
    EXPECT_TRUE(band()->isVisible());
    EXPECT_EQ(events.crop, std::vector<bool>{true});
    // In the loaded picture's pixels (on a scaled screen the picture has that many more).
    const double ratio = view.devicePixelRatioF();
    const TNERectF r = view.overlay->CropRectInPicture();
    EXPECT_DOUBLE_EQ(r.Left, 300 * ratio);
    EXPECT_DOUBLE_EQ(r.Top, 200 * ratio);
    EXPECT_DOUBLE_EQ(r.Right, 900 * ratio);
    EXPECT_DOUBLE_EQ(r.Bottom, 600 * ratio);

    view.overlay->SetCropActive(true); // unchanged: nothing happens
    EXPECT_EQ(events.crop.size(), 1u);
    view.overlay->SetCropActive(false);
    EXPECT_FALSE(band());
    EXPECT_EQ(events.crop, (std::vector<bool>{true, false}));
    const TNERectF none = view.overlay->CropRectInPicture();
    EXPECT_EQ(none.Right, 0);
    EXPECT_EQ(none.Bottom, 0);
}

TEST_F(OverlayTest, PortraitPictureNarrowerThanTheView)
{
    view.showPicture(view.plainPicture(600, 900), smZoom, FakeView::attrOf(ifJpeg), QPoint(0, 150));
    view.overlay->SetCropActive(true);
    EXPECT_EQ(band()->geometry(), QRect(100, 0, 400, 600));
}

TEST_F(OverlayTest, CropRectInPictureDividesByTheZoom)
{
    view.showPicture(view.plainPicture(2400, 1600), smZoom, FakeView::attrOf(ifJpeg), QPoint(0, 0), 2.0);
    view.overlay->SetCropActive(true);
    band()->SetEdges({100, 50, 300, 150});
    const TNERectF r = view.overlay->CropRectInPicture();
    EXPECT_DOUBLE_EQ(r.Left, 50 * view.devicePixelRatioF());
    EXPECT_DOUBLE_EQ(r.Top, 25 * view.devicePixelRatioF());
    EXPECT_DOUBLE_EQ(r.Right, 150 * view.devicePixelRatioF());
    EXPECT_DOUBLE_EQ(r.Bottom, 75 * view.devicePixelRatioF());
    EXPECT_DOUBLE_EQ(view.overlay->QueryZoom(), 2.0 / view.devicePixelRatioF());
}

TEST_F(OverlayTest, DraggingWithTheMouse)
{
    struct Case {
        const char *name;
        QPoint inFrame; // where the button goes down, in the frame
        QPoint to;      // where it is released, in the view
        QRect expected;
    };
    const Case cases[] = {
        // The top-left corner towards the bottom right stops at 24 wide; the height follows the aspect.
        {"corner past the opposite one", {3, 3}, {900, 700}, QRect(676, 484, 24, 16)},
        // The inside beyond the picture's left edge: left 0, size unchanged.
        {"move beyond the left edge", {300, 200}, {100, 300}, QRect(0, 100, 600, 400)},
        // The top-left corner beyond the left edge: left pinned at 0, the top from the aspect.
        {"corner beyond the left edge", {3, 3}, {-50, 80}, QRect(0, 33, 700, 467)},
    };
    showLandscape();
    for (const Case &c : cases) {
        view.overlay->SetCropActive(true);
        ASSERT_EQ(band()->geometry(), QRect(100, 100, 600, 400)) << c.name;
        drag(c.inFrame, c.to);
        EXPECT_EQ(band()->geometry(), c.expected) << c.name;
        EXPECT_FALSE(band()->Dragging()) << c.name;
        view.overlay->SetCropActive(false);
    }
}

TEST_F(OverlayTest, DragKeepsTheFlippedAspect)
{
    showLandscape();
    view.overlay->SetCropActive(true);
    view.overlay->SetFlipOrientation(true);
    const QRect flipped = band()->geometry();
    drag(QPoint(flipped.width() - 3, flipped.height() - 3), flipped.bottomRight() + QPoint(41, 0));
    EXPECT_DOUBLE_EQ(band()->Aspect(), 800.0 / 1200);
    EXPECT_NEAR(double(band()->width()) / band()->height(), 800.0 / 1200, 0.01);
}

TEST_F(OverlayTest, WithoutAViewAPressDragsNothing)
{
    showLandscape();
    view.overlay->SetCropActive(true);
    view.overlay->SetHost(nullptr);
    drag(QPoint(300, 200), QPoint(100, 300));
    EXPECT_EQ(band()->geometry(), QRect(100, 100, 600, 400));
    view.overlay->SetHost(&view);
}

TEST_F(OverlayTest, FlippingTurnsTheFrameAboutItsCentreAndIntoThePicture)
{
    showLandscape();
    view.overlay->SetCropActive(true);
    band()->SetEdges({250, 200, 550, 400});
    view.overlay->SetFlipOrientation(true);
    EXPECT_EQ(band()->geometry(), QRect(300, 150, 200, 300));
    EXPECT_EQ(events.orientation, std::vector<bool>{true});
    view.overlay->SetFlipOrientation(true); // unchanged
    EXPECT_EQ(events.orientation.size(), 1u);

    // Near the edge: turned, then moved and shrunk into the 1200 x 800 picture.
    view.overlay->SetFlipOrientation(false);
    band()->SetEdges({0, 0, 1200, 800});
    view.overlay->SetFlipOrientation(true);
    EXPECT_EQ(band()->geometry(), QRect(200, 0, 533, 800));
}

TEST_F(OverlayTest, FlipNeedsAFrameAndResetRemovesBoth)
{
    showLandscape();
    view.overlay->SetFlipOrientation(true);
    EXPECT_FALSE(view.overlay->FlipOrientation()) << "no frame, no flip";
    EXPECT_TRUE(events.orientation.empty());

    view.overlay->SetCropActive(true);
    view.overlay->SetFlipOrientation(true);
    view.overlay->ResetOverlay(false);
    EXPECT_FALSE(view.overlay->ResetFlag());
    EXPECT_TRUE(view.overlay->CropActive());
    view.overlay->ResetOverlay(true);
    EXPECT_TRUE(view.overlay->ResetFlag());
    EXPECT_FALSE(view.overlay->FlipOrientation());
    EXPECT_FALSE(view.overlay->CropActive());
    EXPECT_FALSE(band());
    EXPECT_EQ(events.orientation, (std::vector<bool>{true, false}));
    EXPECT_EQ(events.crop, (std::vector<bool>{true, false}));
}

TEST_F(OverlayTest, FrameKeepsItsScreenPlaceAcrossADisplay)
{
    showLandscape();
    view.overlay->SetCropActive(true);
    band()->SetEdges({300, 200, 450, 300});
    // The view scrolls by (100, 50) while displaying: the frame moved with the picture, and is
    // put back where it was on the screen.
    showLandscape(QPoint(100, 50));
    EXPECT_EQ(band()->geometry(), QRect(300, 200, 150, 100));
    // A smaller picture: the frame is pulled into it.
    view.showPicture(view.plainPicture(300, 200), smZoom, FakeView::attrOf(ifJpeg), QPoint(0, 0));
    EXPECT_EQ(band()->geometry(), QRect(150, 100, 150, 100));
}

// The file could not be read this time: no picture, so no frame (one fitted into nothing would
// stay empty with cropping still on, and leave nothing to save).
TEST_F(OverlayTest, EmptyPictureEndsCropping)
{
    showLandscape();
    view.overlay->SetCropActive(true);
    view.overlay->SetFlipOrientation(true);
    view.showPicture(QImage(), smZoom, FakeView::attrOf(ifJpeg), QPoint(0, 0));
    EXPECT_FALSE(view.overlay->CropActive());
    EXPECT_FALSE(view.overlay->FlipOrientation());
    EXPECT_FALSE(band());
    EXPECT_EQ(events.crop, (std::vector<bool>{true, false}));
}

TEST_F(OverlayTest, PlayControlForAClipInAFitMode)
{
    struct Case {
        TNESizeMode mode;
        TNEImageFormat format;
        bool player;
    };
    const Case cases[] = {
        {smFitSize, ifVideo, true}, {smFitWidth, ifVideo, true}, {smZoom, ifVideo, false},
        {smFitSize, ifJpeg, false}, {smFitSize, ifVideo, true},
    };
    for (const Case &c : cases) {
        view.showPicture(view.plainPicture(640, 480), c.mode, FakeView::attrOf(c.format), QPoint(0, 30));
        ASSERT_EQ(view.overlay->HasVideoPlayer(), c.player) << int(c.mode) << " " << int(c.format);
        if (!c.player)
            continue;
        TNEVideoPlayer *player = view.overlay->VideoPlayer();
        EXPECT_EQ(player->parentWidget(), &view);
        EXPECT_EQ(player->geometry(), QRect(8, 8 - 30, 101, 62)) << "8 in from the picture's corner";
        EXPECT_TRUE(player->isVisible());
        EXPECT_EQ(player->Attr().Format, ifVideo);
    }
}

TEST_F(OverlayTest, ClickOnThePictureIsTheViewsClick)
{
    showLandscape();
    QTest::mouseClick(view.overlay, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(view.clicks, 1);
    QTest::mouseClick(view.overlay, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(view.clicks, 1);
    view.overlay->SetCropActive(true);
    QTest::mouseClick(band(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(view.clicks, 1) << "a press on the frame is no click on the picture";
}

TEST_F(OverlayTest, ReparentingTakesFrameAndPlayControlAlong)
{
    view.showPicture(view.plainPicture(640, 480), smFitSize, FakeView::attrOf(ifVideo), QPoint(0, 0));
    view.overlay->SetCropActive(true);
    FakeView other;
    other.show();
    view.overlay->setParent(&other);
    EXPECT_EQ(band()->parentWidget(), &other);
    EXPECT_EQ(view.overlay->VideoPlayer()->parentWidget(), &other);
    EXPECT_TRUE(band()->isVisible());
    EXPECT_TRUE(view.overlay->isVisible());
    view.overlay->setParent(&view);
    EXPECT_EQ(band()->parentWidget(), &view);
}

} // namespace
