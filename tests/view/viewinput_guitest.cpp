// The image view's wheel, drag and paging keys: the wheel pages in the fit modes once per
// notch however finely it reports, Ctrl+wheel asks for zoom steps around the pointer, the
// wheel scrolls where there is something to scroll, Left, Right and Shift+Space page where
// nothing scrolls sideways, and a left-button drag pans a zoomed picture without clicking.
#include "view/imageview.h"

#include "testsupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

using testsupport::randomPicture;

namespace {

constexpr int WaitLimit = 60000;

// What the view asked of its window.
struct Requests : QObject {
    std::vector<int> pages, zooms;
    std::vector<QPoint> zoomPoints;
    int clicks = 0;
    void page(QObject *, int steps, QPoint) { pages.push_back(steps); }
    void zoom(QObject *, int steps, QPoint at)
    {
        zooms.push_back(steps);
        zoomPoints.push_back(at);
    }
    void click(QObject *) { ++clicks; }
};

class ViewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(200, 150);
        view.show();
        view.OnPage = ViewStepEvent(&requests, &Requests::page);
        view.OnZoomStep = ViewStepEvent(&requests, &Requests::zoom);
        view.OnClick = NotifyEvent(&requests, &Requests::click);
    }

    void show(TNESizeMode mode, QSize size)
    {
        view.SetFitMode(mode);
        const QString name = QStringLiteral("a.bmp");
        ASSERT_TRUE(randomPicture(size.width(), size.height(), 5).save(dir.file(name), "BMP"));
        TNEImageAttr attr;
        attr.FileName = name;
        attr.Format = FormatOfFile(name);
        view.ShowImage(dir.path() + "/", attr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.PendingShows() == 0 && view.TransformIdle(); }, WaitLimit));
        QCoreApplication::processEvents(); // Qt lays out the scroll bars
    }

    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               QPoint at = QPoint(50, 40))
    {
        QWidget *viewport = view.viewport();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    QPoint scroll() const
    {
        return {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
    }

    testsupport::TempDir dir;
    TNEImageView view;
    Requests requests;
};

TEST_F(ViewInputTest, WheelPagesOncePerNotchInAFitMode)
{
    show(smFitSize, QSize(300, 200));
    for (int i = 0; i < 6; ++i)
        wheel(-40); // a touchpad's small deltas: two notches towards the user
    EXPECT_EQ(requests.pages, (std::vector<int>{1, 1}));
    wheel(120); // away from the user: back
    EXPECT_EQ(requests.pages, (std::vector<int>{1, 1, -1}));
    EXPECT_TRUE(requests.zooms.empty());
}

TEST_F(ViewInputTest, CtrlWheelAsksForZoomStepsAtThePointer)
{
    show(smFitSize, QSize(300, 200));
    wheel(60, Qt::ControlModifier, QPoint(30, 20));
    EXPECT_TRUE(requests.zooms.empty());
    wheel(60, Qt::ControlModifier, QPoint(30, 20));
    wheel(-120, Qt::ControlModifier, QPoint(70, 60));
    EXPECT_EQ(requests.zooms, (std::vector<int>{1, -1}));
    EXPECT_EQ(requests.zoomPoints, (std::vector<QPoint>{QPoint(30, 20), QPoint(70, 60)}));
    EXPECT_TRUE(requests.pages.empty());
}

TEST_F(ViewInputTest, WheelScrollsWhereThereIsSomethingToScroll)
{
    for (const TNESizeMode mode : {smZoom, smFitWidth}) {
        SCOPED_TRACE(int(mode));
        show(mode, QSize(400, 1200)); // taller than the view in both modes
        ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
        const int before = view.verticalScrollBar()->value();
        wheel(-120);
        EXPECT_GT(view.verticalScrollBar()->value(), before);
        EXPECT_TRUE(requests.pages.empty());
    }
}

TEST_F(ViewInputTest, ArrowsAndShiftSpacePageWhereNothingScrollsSideways)
{
    show(smFitSize, QSize(300, 200));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(requests.pages, (std::vector<int>{1, -1, -1}));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(requests.clicks, 1); // Space still clicks

    requests.pages.clear();
    show(smZoom, QSize(1000, 800));
    const QPoint start = scroll();
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(scroll(), start + QPoint(TNEImageView::ScrollStep, 0));
    EXPECT_TRUE(requests.pages.empty());
}

TEST_F(ViewInputTest, DragPansAZoomedPictureAndIsNoClick)
{
    show(smZoom, QSize(1000, 800));
    QWidget *overlay = view.Overlay();
    const QPoint from(100, 80);
    const QPoint start = scroll();
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, from + QPoint(-40, -30));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, from + QPoint(-40, -30));
    EXPECT_EQ(scroll(), start + QPoint(40, 30));
    EXPECT_EQ(requests.clicks, 0);

    // A click without movement still clicks.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, from);
    EXPECT_EQ(requests.clicks, 1);
}

TEST_F(ViewInputTest, ADragInAFitModeStaysAClick)
{
    show(smFitSize, QSize(300, 200));
    QWidget *overlay = view.Overlay();
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(overlay, QPoint(90, 60));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_EQ(requests.clicks, 1);
}

} // namespace
