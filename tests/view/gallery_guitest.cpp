// Pictures of the view's own controls for a person to look at: zoom mode with the edit bars and
// a crop frame, and the first frame of a clip in fit mode with its play control, normal and
// hovered. Written beside the test executable as viewgallery.png, or viewgallery@2x.png on a
// screen scaled by 2 (the same test runs once more with QT_SCALE_FACTOR=2). Checks that the
// frame and the play control are drawn at the screen's resolution.
#include "fakeview.h"
#include "ui/actionbutton.h"
#include "view/cropband.h"
#include "view/editbars.h"
#include "view/videoplayer.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picture with something to see: a gradient sky, a sun and hills, at the screen's resolution.
QImage landscape(int w, int h, qreal ratio)
{
    QImage picture(qRound(w * ratio), qRound(h * ratio), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(QRect(0, 0, w, h), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 220, 80));
    painter.drawEllipse(QPointF(w * 0.7, h * 0.3), h * 0.1, h * 0.1);
    painter.setBrush(QColor(60, 120, 60));
    painter.drawEllipse(QPointF(w * 0.25, h * 1.1), w * 0.5, h * 0.5);
    painter.setBrush(QColor(40, 90, 50));
    painter.drawEllipse(QPointF(w * 0.85, h * 1.2), w * 0.45, h * 0.55);
    painter.end();
    return picture.convertToFormat(QImage::Format_BGR888);
}

// A synthetic pointer move without buttons at p of the widget (the offscreen platform has no
// pointer to hover with).
void hoverAt(QWidget *widget, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

struct Shot {
    QString title;
    QImage picture;
};

QImage compose(const std::vector<Shot> &shots, qreal ratio)
{
    const int gap = 12, titleHeight = 20;
    int w = 0, h = gap;
    for (const Shot &shot : shots) {
        const QSize s = shot.picture.deviceIndependentSize().toSize();
        w = std::max(w, s.width() + 2 * gap);
        h += titleHeight + s.height() + gap;
    }
    QImage canvas(qRound(w * ratio), qRound(h * ratio), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    int y = gap;
    for (const Shot &shot : shots) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(gap, y, w - 2 * gap, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, shot.title);
        y += titleHeight;
        painter.drawImage(QPoint(gap, y), shot.picture);
        y += shot.picture.deviceIndependentSize().toSize().height() + gap;
    }
    return canvas;
}

// The colour of the pixel of a grab at a device pixel.
QColor px(const QImage &grab, int x, int y)
{
    return grab.pixelColor(x, y);
}

TEST(ViewGallery, ZoomModeWithCropFrameAndClipWithPlayControl)
{
    std::vector<Shot> shots;
    qreal ratio = 1;

    // Zoom mode: the edit bars around the view, a picture larger than the view, the crop frame
    // with its top-left corner under the pointer.
    {
        QWidget outline;
        outline.resize(28 + 480, 28 + 320);
        FakeView view(QSize(480, 320), &outline);
        view.move(28, 28);
        TNEEditBars bars(view.overlay, &outline);
        TNEActionLock lock;
        bars.SetLock(&lock);
        bars.ZoomBar()->resize(480, bars.ZoomBar()->height());
        bars.ToolBar()->resize(bars.ToolBar()->width(), 320);
        outline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
        bars.show();
        ratio = view.devicePixelRatioF();
        view.showPicture(landscape(720, 480, ratio), smZoom, FakeView::attrOf(ifJpeg), QPoint(120, 80));
        bars.ZoomBar()->SetZoom(1.5);
        QTest::mouseClick(bars.ToolBar()->Bar()->Buttons()[0], Qt::LeftButton); // crop
        TNECropBand *band = view.overlay->CropBand();
        ASSERT_TRUE(band);
        hoverAt(band, QPoint(4, 4));
        ASSERT_EQ(band->Zone(), czTopLeft);
        QApplication::processEvents();
        const QImage grab = outline.grab().toImage();
        shots.push_back({"Zoom mode, crop frame (corner under the pointer), zoom 1.5", grab});

        // The frame's outer line is one unit of text colour, then one unit of panel colour,
        // each exactly ratio device pixels: drawn at the screen's resolution, not scaled up.
        const QPoint corner = band->mapTo(&outline, QPoint(0, 0));
        const int x0 = qRound(corner.x() * ratio), y = qRound((corner.y() + band->height() / 2) * ratio);
        const int r = qRound(ratio);
        for (int i = 0; i < r; ++i) {
            EXPECT_EQ(px(grab, x0 + i, y), QColor(57, 62, 68)) << "outer line, device pixel " << i;
            EXPECT_EQ(px(grab, x0 + r + i, y), QColor(208, 216, 224)) << "inner line, device pixel " << i;
        }
        EXPECT_EQ(px(grab, x0 + 2 * r, y), QColor(208, 216, 224)) << "the corner's L";
    }

    // A clip in fit mode: the play control over the picture's top-left corner, then hovered.
    {
        FakeView view(QSize(360, 240));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.showPicture(landscape(360, 240, ratio), smFitSize, FakeView::attrOf(ifVideo), QPoint(0, 0));
        TNEVideoPlayer *player = view.overlay->VideoPlayer();
        ASSERT_TRUE(player);
        QEvent leave(QEvent::Leave); // wherever the offscreen pointer happens to be
        QApplication::sendEvent(player, &leave);
        QApplication::processEvents();
        const QImage normal = view.grab().toImage();
        shots.push_back({"Clip in fit mode, play control", normal});
        // The control's pixels are its image's, one to one.
        const QImage &image = player->NormalImage();
        ASSERT_EQ(image.size(), QSize(qRound(101 * ratio), qRound(62 * ratio)));
        for (QPoint p : {QPoint(0, 0), QPoint(60, 60), QPoint(120, 61), QPoint(150, 30)})
            if (image.rect().contains(p)) {
                EXPECT_EQ(px(normal, qRound(8 * ratio) + p.x(), qRound(8 * ratio) + p.y()), image.pixelColor(p))
                    << p.x() << "," << p.y();
            }
        QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), player->mapToGlobal(QPointF(50, 30)));
        QApplication::sendEvent(player, &enter);
        QApplication::processEvents();
        shots.push_back({"Clip in fit mode, play control under the pointer", view.grab().toImage()});
    }

    const QString name = ratio >= 2 ? "viewgallery@2x.png" : "viewgallery.png";
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    ASSERT_TRUE(compose(shots, ratio).save(path)) << path.toStdString();
}

} // namespace
