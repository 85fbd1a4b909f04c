// The play control: its two images made from the mask and the picture beneath, at the
// screen's resolution; its hint; hovering; a press raising the overlay's OnPlay.
#include "fakeview.h"
#include "view/videoplayer.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor Panel(160, 176, 192);
const QColor Frame(113, 124, 136);

// c1 * a + c2 * (1 - a) per channel.
QColor mix(QColor c1, QColor c2, double a)
{
    const auto ch = [&](int x, int y) { return qRound(x * a + y * (1 - a)); };
    return QColor(ch(c1.red(), c2.red()), ch(c1.green(), c2.green()), ch(c1.blue(), c2.blue()));
}

// The pixel under a point in toolkit units of an image with a device pixel ratio.
QColor at(const QImage &image, QPoint p)
{
    const qreal r = image.devicePixelRatio();
    return image.pixelColor(qRound(p.x() * r), qRound(p.y() * r));
}

void expectNear(QColor actual, QColor expected, const char *what)
{
    EXPECT_NEAR(actual.red(), expected.red(), 1) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 1) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << what;
}

// Points of the control: the panel where the mask is white, the frame, the icon's middle.
const QPoint PanelPoint(96, 5), FramePoint(0, 30), IconPoint(31, 31);

class PlayControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.overlay->OnPlay = NotifyEvent(this, &PlayControlTest::Played);
    }
    void Played(QObject *sender)
    {
        ++played;
        playSender = sender;
    }
    TNEVideoPlayer *showClip(const QImage &picture)
    {
        view.showPicture(picture, smFitSize, FakeView::attrOf(ifVideo), QPoint(0, 0));
        return view.overlay->VideoPlayer();
    }

    FakeView view;
    int played = 0;
    QObject *playSender = nullptr;
};

TEST(PlayMask, IconAndWordBlackOnWhiteAtEveryScale)
{
    for (qreal ratio : {1.0, 2.0}) {
        const QImage &mask = PlayMask(ratio);
        EXPECT_EQ(mask.size(), QSize(qRound(101 * ratio), qRound(62 * ratio)));
        EXPECT_EQ(mask.devicePixelRatio(), ratio);
        EXPECT_EQ(mask.format(), QImage::Format_BGR888);
        EXPECT_LT(at(mask, IconPoint).red(), 20) << "the triangle's middle";
        EXPECT_LT(at(mask, QPoint(31, 31 - 19)).red(), 60) << "on the ring";
        EXPECT_GT(at(mask, QPoint(31, 31 - 14)).red(), 230) << "between ring and triangle";
        EXPECT_EQ(at(mask, PanelPoint), QColor(Qt::white));
        EXPECT_EQ(at(mask, QPoint(62, 2)), QColor(Qt::white)) << "right of the icon's square";
        // The word: some dark pixels right of the icon.
        int dark = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = qRound(64 * ratio); x < mask.width(); ++x)
                dark += qGray(mask.pixel(x, y)) < 100;
        EXPECT_GT(dark, 20 * ratio * ratio);
    }
    EXPECT_EQ(&PlayMask(1.0), &PlayMask(1.0)) << "made once";
}

TEST_F(PlayControlTest, ImagesBlendPanelAndIconOverThePicture)
{
    const QColor back(200, 40, 90);
    TNEVideoPlayer *player = showClip(view.plainPicture(640, 480, back));
    ASSERT_TRUE(player);
    const qreal ratio = player->devicePixelRatioF();
    EXPECT_EQ(player->NormalImage().size(), QSize(qRound(101 * ratio), qRound(62 * ratio)))
        << "made at the screen's resolution";
    EXPECT_EQ(player->NormalImage().devicePixelRatio(), ratio);
    // Hovered: 40 % panel over the picture, then the mask multiplied in (solid black icon).
    expectNear(at(player->HoverImage(), PanelPoint), mix(Panel, back, 0.4), "hover panel");
    expectNear(at(player->HoverImage(), FramePoint), mix(Frame, back, 0.4), "hover frame");
    expectNear(at(player->HoverImage(), IconPoint), QColor(0, 0, 0), "hover icon");
    // Normal: the mask first, then all of it at 30 % over the picture.
    expectNear(at(player->NormalImage(), PanelPoint), mix(Panel, back, 0.3), "normal panel");
    expectNear(at(player->NormalImage(), IconPoint), mix(Qt::black, back, 0.3), "normal icon");
}

TEST_F(PlayControlTest, BackgroundIsThePictureBeneathTheControl)
{
    // A picture whose pixels under the control differ from the rest: only (8, 8)-(109, 70) counts.
    QImage picture = view.plainPicture(640, 480, QColor(0, 0, 0));
    const qreal r = picture.devicePixelRatio();
    for (int y = qRound(8 * r); y < qRound(70 * r); ++y)
        for (int x = qRound(8 * r); x < qRound(109 * r); ++x)
            picture.setPixelColor(x, y, QColor(250, 250, 250));
    TNEVideoPlayer *player = showClip(picture);
    expectNear(at(player->NormalImage(), PanelPoint), mix(Panel, QColor(250, 250, 250), 0.3), "panel");
    expectNear(at(player->NormalImage(), QPoint(100, 61)), mix(Frame, QColor(250, 250, 250), 0.3), "last pixel");
}

TEST_F(PlayControlTest, EmptyPictureStillShowsPanelAndIcon)
{
    TNEVideoPlayer *player = showClip(QImage());
    ASSERT_TRUE(player);
    expectNear(at(player->NormalImage(), PanelPoint), mix(Panel, Qt::black, 0.3), "panel over black");
    expectNear(at(player->HoverImage(), PanelPoint), mix(Panel, Qt::black, 0.4), "hover panel over black");
    expectNear(at(player->HoverImage(), IconPoint), QColor(0, 0, 0), "icon");
}

TEST_F(PlayControlTest, HintNamesTheShortcut)
{
    TNEVideoPlayer *player = showClip(view.plainPicture(640, 480));
    EXPECT_EQ(player->toolTip(), QStringLiteral("Play video clip (F9)"));
}

TEST_F(PlayControlTest, HoveringChangesOnlyTheLook)
{
    TNEVideoPlayer *player = showClip(view.plainPicture(640, 480, QColor(30, 200, 60)));
    const QRect place = player->geometry();
    QEvent leave(QEvent::Leave); // wherever the offscreen pointer happens to be
    QApplication::sendEvent(player, &leave);
    ASSERT_FALSE(player->Hover());
    const QPoint p(qRound(PanelPoint.x() * player->devicePixelRatioF()), qRound(PanelPoint.y() * player->devicePixelRatioF()));
    EXPECT_EQ(player->grab().toImage().pixelColor(p), at(player->NormalImage(), PanelPoint));
    QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), player->mapToGlobal(QPointF(50, 30)));
    QApplication::sendEvent(player, &enter);
    EXPECT_TRUE(player->Hover());
    EXPECT_EQ(player->grab().toImage().pixelColor(p), at(player->HoverImage(), PanelPoint));
    EXPECT_EQ(player->geometry(), place);
    QApplication::sendEvent(player, &leave);
    EXPECT_FALSE(player->Hover());
}

TEST_F(PlayControlTest, PressRaisesOnPlayNotTheViewsClick)
{
    TNEVideoPlayer *player = showClip(view.plainPicture(640, 480));
    QTest::mouseClick(player, Qt::RightButton);
    EXPECT_EQ(played, 0);
    QTest::mousePress(player, Qt::LeftButton);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(playSender, player);
    QTest::mouseRelease(player, Qt::LeftButton);
    EXPECT_EQ(view.clicks, 0);
}

} // namespace
