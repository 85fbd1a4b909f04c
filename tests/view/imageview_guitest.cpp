// The image view on the offscreen platform: where a shown picture comes from (previous image,
// prefetch, the loaded picture, the file), the resumed prefetch, the viewport centre kept
// across zoom changes and quarter turns, requests that overtake each other, failed loads,
// stopping the jobs, and the view's input. Every picture a test expects is made by a second,
// cold view of the same size, so the checks hold at any screen scale factor (the suite runs
// once more with QT_SCALE_FACTOR=2).
#include "view/imageview.h"

#include "files/preload.h"
#include "view/cropband.h"
#include "view/picturebox.h"

#include "guisupport.h"
#include "modalanswer.h"
#include "testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

constexpr int WaitLimit = 60000; // sanitizer builds are slow; a pass takes far less

QImage plain(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(color);
    return image;
}

// What the view reports through OnProgress: rows from the worker, ends on the GUI thread.
// A hook may stop or hold the worker.
class ProgressLog {
public:
    void attach(TNEImageView &view)
    {
        view.OnProgress = [this](int row, int rowCount, bool &stop) { record(row, rowCount, stop); };
    }
    int ends()
    {
        std::lock_guard held(mutex_);
        return ends_;
    }
    std::vector<int> rows()
    {
        std::lock_guard held(mutex_);
        return rows_;
    }
    void clear()
    {
        std::lock_guard held(mutex_);
        rows_.clear();
        ends_ = 0;
    }
    std::function<void(int row, bool &stop)> hook; // set while the worker is idle

private:
    void record(int row, int rowCount, bool &stop)
    {
        {
            std::lock_guard held(mutex_);
            if (row == 0 && rowCount == 0 && stop) {
                ++ends_;
                return;
            }
            rows_.push_back(row);
        }
        if (hook)
            hook(row, stop);
    }

    std::mutex mutex_;
    std::vector<int> rows_;
    int ends_ = 0;
};

// A gate a worker waits at until the test opens it.
class Gate {
public:
    void wait()
    {
        std::unique_lock held(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(held, [this] { return open_; });
    }
    bool reached()
    {
        std::lock_guard held(mutex_);
        return reached_;
    }
    void open()
    {
        std::lock_guard held(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() + "/";
        view = makeView(smFitSize);
        log.attach(*view);
    }

    void TearDown() override
    {
        log.hook = nullptr;
        view.reset();
    }

    std::unique_ptr<TNEImageView> makeView(TNESizeMode mode, double zoom = 1.0) const
    {
        auto v = std::make_unique<TNEImageView>();
        v->resize(ViewSize);
        v->SetFitMode(mode);
        v->SetZoomFactor(zoom);
        v->show();
        return v;
    }

    // Writes the picture as a BMP file and gives its record.
    TNEImageAttr write(const QString &name, const QImage &picture, double angle = 0) const
    {
        EXPECT_TRUE(picture.save(dir.file(name), "BMP"));
        return record(name, angle);
    }

    TNEImageAttr record(const QString &name, double angle = 0) const
    {
        TNEImageAttr attr;
        attr.FileName = name;
        attr.Format = FormatOfFile(name);
        attr.FileSize = QFileInfo(dir.file(name)).size();
        attr.Angle = angle;
        return attr;
    }

    static bool displayed(TNEImageView &v)
    {
        return QTest::qWaitFor([&] { return v.PendingShows() == 0 && v.TransformIdle(); }, WaitLimit);
    }

    void show(const TNEImageAttr &attr)
    {
        view->ShowImage(folder, attr);
        ASSERT_TRUE(displayed(*view));
        QCoreApplication::processEvents(); // Qt lays out the scroll bars
    }

    void prefetch(const TNEImageAttr &attr)
    {
        view->PrefetchImage(folder, attr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->PrefetchIdle(); }, WaitLimit));
    }

    // The picture a fresh view of the same size and settings shows for attr.
    QImage cold(const TNEImageAttr &attr) const
    {
        auto v = makeView(view->FitMode(), view->ZoomFactor());
        v->resize(view->size());
        v->SetQuality(view->Quality());
        v->ShowImage(folder, attr);
        EXPECT_TRUE(displayed(*v));
        return v->Picture()->Bitmap();
    }

    QImage shown() const { return view->Picture()->Bitmap(); }
    // The shown picture's size, also when it is kept in tiles.
    QSize shownSize() const { return view->Picture()->PictureSize(); }
    QPoint scroll() const { return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()}; }

    static constexpr QSize ViewSize{200, 150};
    testsupport::TempDir dir;
    QString folder;
    std::unique_ptr<TNEImageView> view;
    ProgressLog log;
};

// ---- Where a shown picture comes from ------------------------------------------------------

TEST_F(ImageViewTest, PreviousImageIsShownAtOnceWithoutTheTransformer)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(640, 480, 1));
    const TNEImageAttr b = write("b.bmp", randomPicture(480, 640, 2));
    show(a);
    const QImage pictureA = shown();
    show(b);
    log.clear();
    view->ShowImage(folder, a); // Previous
    EXPECT_EQ(view->PendingShows(), 0) << "displayed before ShowImage returned";
    EXPECT_TRUE(log.rows().empty()) << "the transformer ran";
    EXPECT_EQ(log.ends(), 2) << "the transform's stop and the end of the show";
    EXPECT_EQ(comparePictures(pictureA, shown()), "");
    EXPECT_EQ(shown().constBits(), pictureA.constBits()) << "the cached picture is shared, not copied";
    // And forth again: B is now the previous image.
    view->ShowImage(folder, b);
    EXPECT_EQ(view->PendingShows(), 0);
    EXPECT_EQ(comparePictures(cold(b), shown()), "");
}

// A picture that is not held is read by the transform job: ShowImage returns before the file
// is read, and a newer request (a page key pressed meanwhile) overtakes the one still loading.
TEST_F(ImageViewTest, PictureIsReadOffTheGuiThreadAndANewerRequestOvertakesIt)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(640, 480, 31));
    const TNEImageAttr b = write("b.bmp", randomPicture(480, 640, 32));
    const TNEImageAttr c = write("c.bmp", randomPicture(640, 400, 33));
    show(a);
    view->ShowImage(folder, b);
    EXPECT_TRUE(view->SourceOf(folder, b).isNull()) << "read on the GUI thread";
    EXPECT_EQ(view->PendingShows(), 1);
    EXPECT_FALSE(view->ReadSource(folder, b).isNull()) << "a save reads the file itself meanwhile";
    view->ShowImage(folder, c);
    ASSERT_TRUE(displayed(*view));
    EXPECT_EQ(view->Attr().FileName, c.FileName);
    EXPECT_EQ(comparePictures(cold(c), shown()), "");
    EXPECT_FALSE(view->SourceOf(folder, c).isNull());
    EXPECT_TRUE(view->PreviousResult().isNull()) << "what was on screen belonged to no request";
}

// Paging quicker than pictures load: a show of the picture the prefetch is preparing waits for
// that prefetch instead of reading the file again; a later request ends the wait.
TEST_F(ImageViewTest, ShowWaitsForThePrefetchPreparingItsPicture)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(640, 480, 34));
    const TNEImageAttr b = write("b.bmp", randomPicture(480, 640, 35));
    const TNEImageAttr c = write("c.bmp", randomPicture(640, 400, 36));
    show(a);
    Gate gate;
    view->OnPrefetchProgress = [&](int, int, bool &) { gate.wait(); };
    view->PrefetchImage(folder, b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, WaitLimit));
    log.clear();
    view->ShowImage(folder, b);
    EXPECT_TRUE(view->AwaitsPrefetch());
    EXPECT_TRUE(view->TransformIdle()) << "read a second time";
    gate.open();
    ASSERT_TRUE(displayed(*view));
    EXPECT_FALSE(view->AwaitsPrefetch());
    EXPECT_TRUE(log.rows().empty()) << "prepared a second time";
    EXPECT_EQ(view->Attr().FileName, b.FileName);
    EXPECT_EQ(comparePictures(cold(b), shown()), "");

    Gate second;
    view->OnPrefetchProgress = [&](int, int, bool &) { second.wait(); };
    view->PrefetchImage(folder, c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.reached(); }, WaitLimit));
    view->ShowImage(folder, c);
    ASSERT_TRUE(view->AwaitsPrefetch());
    second.open();
    view->ShowImage(folder, a); // before the prefetch's end is handled
    EXPECT_FALSE(view->AwaitsPrefetch());
    ASSERT_TRUE(displayed(*view));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Attr().FileName, a.FileName) << "the wait's late end showed c";
    EXPECT_EQ(comparePictures(cold(a), shown()), "");
    view->OnPrefetchProgress = nullptr;
}

TEST_F(ImageViewTest, ShownImagePreparedAgainFromItsLoadedPicture)
{
    view->SetFitMode(smZoom);
    const TNEImageAttr a = write("a.bmp", randomPicture(200, 150, 3));
    show(a);
    ASSERT_TRUE(QFile::remove(dir.file("a.bmp"))); // a read of the file would now fail
    view->SetZoomFactor(2.0);
    log.clear();
    show(a);
    EXPECT_FALSE(log.rows().empty()) << "prepared again by the transform job";
    EXPECT_EQ(shown().size(), QSize(400, 300));
    EXPECT_EQ(view->Loaded().size(), QSize(200, 150));
}

TEST_F(ImageViewTest, FinishedPrefetchIsShownAtOnceAndShared)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(640, 480, 4));
    const TNEImageAttr b = write("b.bmp", randomPicture(600, 400, 5));
    const QImage expected = cold(b);
    show(a);
    prefetch(b);
    ASSERT_EQ(view->PrefetchRow(), view->PrefetchResult().height());
    ASSERT_TRUE(QFile::remove(dir.file("b.bmp")));
    log.clear();
    view->ShowImage(folder, b);
    EXPECT_EQ(view->PendingShows(), 0) << "displayed before ShowImage returned";
    EXPECT_TRUE(log.rows().empty());
    EXPECT_EQ(comparePictures(expected, shown()), "");
    EXPECT_EQ(shown().constBits(), view->PrefetchResult().constBits()) << "copies share their pixels";
}

// The prefetch is stopped after a given row; showing its image then computes only the rest,
// and the result is the picture of one whole pass.
struct ResumeCase {
    const char *name;
    TNEImageQuality quality;
    double angle;
    int stopRow;
};

class ResumeTest : public ImageViewTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, HalfDonePrefetchIsCompletedFromItsFirstUnfinishedRow)
{
    const ResumeCase c = GetParam();
    view->SetQuality(c.quality);
    const TNEImageAttr a = write("a.bmp", plain(300, 200, Qt::gray));
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 480, 6), c.angle);
    const QImage expected = cold(b);
    show(a);
    view->OnPrefetchProgress = [&](int row, int, bool &stop) { stop = stop || row == c.stopRow; };
    prefetch(b);
    ASSERT_EQ(view->PrefetchRow(), c.stopRow);
    log.clear();
    view->ShowImage(folder, b);
    ASSERT_TRUE(displayed(*view));
    const std::vector<int> rows = log.rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], 0) << "the engine's call before its first row";
    EXPECT_EQ(rows[1], c.stopRow + 1) << "the first row computed is the first one the prefetch left";
    EXPECT_EQ(rows.size(), size_t(expected.height() - c.stopRow + 1));
    EXPECT_EQ(comparePictures(expected, shown()), "");
}

INSTANTIATE_TEST_SUITE_P(Qualities, ResumeTest,
                         ::testing::Values(ResumeCase{"fast_scale", iqFast, 0, 1}, ResumeCase{"high_scale", iqHigh, 0, 70},
                                           ResumeCase{"fast_rotate", iqFast, 30, 100},
                                           ResumeCase{"high_rotate", iqHigh, -90, 33}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImageViewTest, PrefetchThatIsNotUsable)
{
    const TNEImageAttr a = write("a.bmp", plain(300, 200, Qt::gray));
    show(a);
    // A missing file leaves nothing.
    prefetch(record("missing.bmp"));
    EXPECT_EQ(view->PrefetchRow(), -1);
    EXPECT_TRUE(view->PrefetchResult().isNull());

    // Prepared for another view size: prepared again, nothing reused.
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 480, 7));
    prefetch(b);
    ASSERT_GT(view->PrefetchRow(), 0);
    view->resize(ViewSize + QSize(40, 20));
    log.clear();
    show(b);
    EXPECT_EQ(log.rows().size(), size_t(shown().height() + 1)) << "every row computed";
    EXPECT_EQ(comparePictures(cold(b), shown()), "");
}

TEST_F(ImageViewTest, PrefetchOfACopyLeavesTheFileToBeRead)
{
    // Zoom 1.0 in device pixels: the transformer copies the picture without reporting rows.
    view->SetFitMode(smZoom);
    const TNEImageAttr a = write("a.bmp", plain(100, 80, Qt::gray));
    const TNEImageAttr b = write("b.bmp", plain(100, 80, Qt::blue));
    show(a);
    prefetch(b);
    EXPECT_EQ(view->PrefetchRow(), -1);
    ASSERT_TRUE(QFile::remove(dir.file("b.bmp")));
    show(b);
    EXPECT_TRUE(shown().isNull()) << "the unused prefetch must not be shown; the file is gone";
}

// ---- The stand-in of a picture being prepared -----------------------------------------------

// A stand-in (a reduced decode of the file) shows where the picture will be until the
// picture itself is displayed, and is never taken for it: not what a save or the browser
// reads, not kept as the previous picture, not shown again from a cache, not prefetched.
TEST_F(ImageViewTest, StandInIsShownButNeverTakenForThePicture)
{
    const QImage pictureA = randomPicture(640, 480, 21);
    const TNEImageAttr a = write("a.bmp", pictureA);
    const TNEImageAttr b = write("b.bmp", randomPicture(480, 640, 22));
    const QImage exactA = cold(a);
    const QImage frame = plain(160, 120, Qt::red).convertToFormat(QImage::Format_RGB32);

    view->ShowStandIn(a, frame, pictureA.size());
    EXPECT_TRUE(view->Picture()->HasStandIn());
    EXPECT_EQ(view->Picture()->size(), PictureBox::LogicalSize(exactA.size(), view->PixelRatio()));
    EXPECT_EQ(testsupport::widgetPicture(view->Picture()).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(shown().isNull());
    EXPECT_TRUE(view->Loaded().isNull());
    QImage copy = plain(1, 1, Qt::blue);
    view->CopyLoaded(&copy);
    EXPECT_TRUE(copy.isNull()) << "a save starts from the loaded picture";
    EXPECT_TRUE(view->SourceOf(folder, a).isNull());

    // Another picture comes first: the stand-in goes and is not the previous picture.
    show(b);
    EXPECT_FALSE(view->Picture()->HasStandIn());
    EXPECT_TRUE(view->PreviousResult().isNull());
    prefetch(a);
    EXPECT_EQ(comparePictures(exactA, view->PrefetchResult()), "");
    ASSERT_TRUE(QFile::remove(dir.file("a.bmp"))); // only a cache can show it now
    show(a);
    EXPECT_EQ(comparePictures(exactA, shown()), "");
}

// The picture replaces its stand-in, and the stand-in does not become the previous picture.
TEST_F(ImageViewTest, PictureReplacesItsStandIn)
{
    const QImage pictureA = randomPicture(640, 480, 23);
    const TNEImageAttr a = write("a.bmp", pictureA);
    const TNEImageAttr b = write("b.bmp", randomPicture(480, 640, 24));
    const QImage exactA = cold(a);
    view->ShowStandIn(a, plain(160, 120, Qt::red), pictureA.size());
    show(a);
    EXPECT_FALSE(view->Picture()->HasStandIn());
    EXPECT_EQ(comparePictures(exactA, shown()), "");
    EXPECT_TRUE(view->PreviousResult().isNull()) << "nothing was on screen before A";
    show(b);
    EXPECT_EQ(comparePictures(exactA, view->PreviousResult()), "");
    // A stand-in comes only while nothing is shown.
    view->ShowStandIn(a, plain(160, 120, Qt::red), pictureA.size());
    EXPECT_FALSE(view->Picture()->HasStandIn());
}

// ---- Two files whose names differ only in case ---------------------------------------------

enum class CaseTrap { Loaded, Previous, Prefetch };

class CaseTrapTest : public ImageViewTest, public ::testing::WithParamInterface<CaseTrap> {};

TEST_P(CaseTrapTest, NeverShowsTheOtherFilesPicture)
{
    const TNEImageAttr lower = write("pic.bmp", plain(320, 240, Qt::red));
    const TNEImageAttr upper = write("PIC.bmp", plain(320, 240, Qt::blue));
    const TNEImageAttr other = write("other.bmp", plain(320, 240, Qt::green));
    ASSERT_TRUE(SameImageAttr(lower, upper)) << "the records differ only in the name's case";
    switch (GetParam()) {
    case CaseTrap::Loaded:
        show(lower);
        break;
    case CaseTrap::Previous:
        show(lower);
        show(other);
        break;
    case CaseTrap::Prefetch:
        show(other);
        prefetch(lower);
        break;
    }
    show(upper);
    const QImage picture = shown();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Caches, CaseTrapTest,
                         ::testing::Values(CaseTrap::Loaded, CaseTrap::Previous, CaseTrap::Prefetch));

TEST_F(ImageViewTest, ForgetFileExactPathWins)
{
    const TNEImageAttr lower = write("pic.bmp", plain(320, 240, Qt::red));
    const TNEImageAttr upper = write("PIC.bmp", plain(320, 240, Qt::blue));
    show(lower);
    show(upper); // lower is the previous image
    EXPECT_FALSE(view->ForgetFile(folder + "pic.bmp")) << "only the previous image is that file";
    EXPECT_TRUE(view->PreviousResult().isNull());
    EXPECT_FALSE(view->Loaded().isNull());

    show(lower); // upper is previous again; lower shown
    // No cache is "Pic.bmp" exactly: both that may be it (on a case-blind file system) go.
    EXPECT_TRUE(view->ForgetFile(folder + "Pic.bmp"));
    EXPECT_TRUE(view->Loaded().isNull());
    EXPECT_TRUE(view->PreviousResult().isNull());
}

// ---- Requests, failures, stops ------------------------------------------------------------

TEST_F(ImageViewTest, SecondRequestBeforeADisplayClearsThePicture)
{
    view->SetFitMode(smZoom);
    const TNEImageAttr a = write("a.bmp", randomPicture(900, 700, 8));
    const TNEImageAttr b = write("b.bmp", randomPicture(800, 600, 9));
    const TNEImageAttr c = write("c.bmp", randomPicture(700, 500, 10));
    show(a);
    const QPoint centred = scroll();
    ASSERT_NE(centred, QPoint(0, 0)) << "a large picture is centred";
    const QRect place = view->Picture()->geometry();
    view->ShowImage(folder, b);
    EXPECT_FALSE(shown().isNull()) << "one request: the picture stays until the new one comes";
    view->ShowImage(folder, c); // b was never displayed
    EXPECT_EQ(view->PendingShows(), 2);
    EXPECT_TRUE(shown().isNull());
    // The blank keeps the picture's place and the scroll position, so that a display of the
    // same image keeps its centre (the main window resets the overlay for another image).
    EXPECT_EQ(view->Picture()->geometry(), place);
    EXPECT_EQ(scroll(), centred);
    view->Overlay()->ResetOverlay(true);
    ASSERT_TRUE(displayed(*view));
    EXPECT_EQ(comparePictures(cold(c), shown()), "");
    EXPECT_TRUE(view->PreviousResult().isNull()) << "nothing was on screen before c";
}

// The image shown again before the first request was displayed (a quick double click on the
// zoom bar's plus, two quick quarter turns): the picture point in the middle of the viewport
// and the crop frame come through as they do after a single request.
struct OvertakenCase {
    const char *name;
    double zoom1, zoom2; // the zoom factors of the two requests
    double angle1, angle2; // and the angles
};

class OvertakenShowTest : public ImageViewTest,
                          public ::testing::WithParamInterface<OvertakenCase> {};

TEST_P(OvertakenShowTest, KeepsTheCentreAndTheCropFrame)
{
    const OvertakenCase c = GetParam();
    const qreal r = view->PixelRatio();
    view->SetFitMode(smZoom);
    TNEImageAttr a = write("a.bmp", randomPicture(1600, 1200, 23));
    show(a);
    view->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Up);
    view->Overlay()->SetCropActive(true);
    TNECropBand *band = view->Overlay()->CropBand();
    ASSERT_NE(band, nullptr);
    const QRect frame = band->geometry();
    const TNERectF inPicture = view->Overlay()->CropRectInPicture();
    // The viewport's middle in pixels of the unturned picture, from its centre.
    const auto centre = [&](double zoom, double angle) {
        const QSize client = view->viewport()->size();
        const QSize picture = shownSize();
        const QPointF p((scroll().x() + client.width() / 2.0) * r - picture.width() / 2.0,
                        (scroll().y() + client.height() / 2.0) * r - picture.height() / 2.0);
        const double t = -angle * std::numbers::pi / 180;
        return QPointF(p.x() * std::cos(t) - p.y() * std::sin(t),
                       p.x() * std::sin(t) + p.y() * std::cos(t)) /
               zoom;
    };
    const QPointF before = centre(1.0, 0);
    ASSERT_GT(QLineF(before, QPointF()).length(), 50) << "scrolled away from the centre";

    view->SetZoomFactor(c.zoom1);
    a.Angle = c.angle1;
    view->ShowImage(folder, a);
    view->SetZoomFactor(c.zoom2);
    a.Angle = c.angle2;
    view->ShowImage(folder, a);
    ASSERT_EQ(view->PendingShows(), 2) << "the first request was overtaken";
    ASSERT_TRUE(displayed(*view));
    QCoreApplication::processEvents();

    const QPointF after = centre(c.zoom2, c.angle2);
    EXPECT_NEAR(after.x(), before.x(), 1.5);
    EXPECT_NEAR(after.y(), before.y(), 1.5);
    ASSERT_TRUE(view->Overlay()->CropActive());
    ASSERT_EQ(view->Overlay()->CropBand(), band) << "the same frame";
    EXPECT_GE(band->width(), MinCropSide);
    EXPECT_GE(band->height(), MinCropSide);
    if (c.zoom2 == 1.0 && c.angle2 == 0) {
        // The same picture as before: the frame lies on the same picture rectangle.
        EXPECT_EQ(band->geometry(), frame);
        const TNERectF now = view->Overlay()->CropRectInPicture();
        EXPECT_DOUBLE_EQ(now.Left, inPicture.Left);
        EXPECT_DOUBLE_EQ(now.Top, inPicture.Top);
        EXPECT_DOUBLE_EQ(now.Right, inPicture.Right);
        EXPECT_DOUBLE_EQ(now.Bottom, inPicture.Bottom);
    } else {
        // As after one request: the frame keeps its place on the screen.
        EXPECT_EQ(band->size(), frame.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, OvertakenShowTest,
                         ::testing::Values(OvertakenCase{"same", 1.0, 1.0, 0, 0},
                                           OvertakenCase{"zoom_in_twice", 1.25, 1.5, 0, 0},
                                           OvertakenCase{"two_quarter_turns", 1.0, 1.0, 90, 180}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImageViewTest, FailedLoadShowsAnEmptyPictureWithoutAMessage)
{
    const TNEImageAttr good = write("good.bmp", plain(320, 240, Qt::red));
    dir.write("bad.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a jpeg at all"));
    // A clip whose frame cannot be captured: the loader leaves the bitmap it is given alone.
    dir.write("clip.avi", QByteArray("RIFF\x10\0\0\0AVI LIST garbage", 24));
    for (const TNEImageAttr &broken : {record("bad.jpg"), record("clip.avi"), record("missing.png")}) {
        SCOPED_TRACE(broken.FileName.toStdString());
        show(good);
        log.clear();
        view->ShowImage(folder, broken);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->PendingShows() == 0; }, WaitLimit));
        EXPECT_TRUE(shown().isNull());
        EXPECT_TRUE(view->Loaded().isNull());
        EXPECT_EQ(log.ends(), 2) << "the transform's stop and the end of preparing";
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox *>(w) && w->isVisible()) << "no message";
    }
}

TEST_F(ImageViewTest, BrokenClipPrefetchedShowsNothingOfThePreviousPicture)
{
    const TNEImageAttr good = write("good.bmp", plain(320, 240, Qt::red));
    dir.write("clip.avi", QByteArray("RIFF\x10\0\0\0AVI LIST garbage", 24));
    const TNEImageAttr clip = record("clip.avi");
    show(good);
    prefetch(clip);
    EXPECT_EQ(view->PrefetchRow(), -1);
    show(clip);
    EXPECT_TRUE(shown().isNull());
}

TEST_F(ImageViewTest, TransformStoppedInItsFirstCallHandsNothingBack)
{
    const TNEImageAttr a = write("a.bmp", plain(320, 240, Qt::red));
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 480, 11));
    show(a);
    const QImage before = shown();
    log.hook = [](int, bool &stop) { stop = true; };
    log.clear();
    view->ShowImage(folder, b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->TransformIdle(); }, WaitLimit));
    QCoreApplication::processEvents();
    log.hook = nullptr;
    EXPECT_EQ(log.rows(), std::vector<int>{0});
    EXPECT_EQ(view->PendingShows(), 1) << "never displayed";
    EXPECT_EQ(shown().constBits(), before.constBits()) << "the old picture stays";
    const int ends = log.ends();
    view->StopThreads();
    EXPECT_EQ(log.ends(), ends + 1) << "the stop reports the end";
}

// The view was resized while its first picture was prepared: the display finds the picture
// too small and asks for a refresh. The transform job is still waiting for its hand-back to
// finish then, so the new request must come after it, not inside it.
TEST_F(ImageViewTest, RefreshAskedDuringTheHandBackRunsAfterIt)
{
    const TNEImageAttr a = write("a.bmp", randomPicture(640, 480, 22));
    Gate gate;
    log.hook = [&](int, bool &) { gate.wait(); };
    struct Refresher : QObject {
        TNEImageView *view;
        QString folder;
        TNEImageAttr attr;
        int refreshes = 0;
        QString error;
        void refresh(QObject *)
        {
            ++refreshes;
            try {
                view->ShowImage(folder, attr);
            } catch (const Error &e) {
                error = e.message();
            }
        }
    } refresher;
    refresher.view = view.get();
    refresher.folder = folder;
    refresher.attr = a;
    view->OnNeedsRefresh = NotifyEvent(&refresher, &Refresher::refresh);
    view->SetThreadStopLimit(1000);
    view->ShowImage(folder, a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, WaitLimit));
    view->resize(ViewSize + QSize(50, 40));
    QCoreApplication::processEvents();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresher.refreshes > 0 && displayed(*view); }, WaitLimit));
    EXPECT_EQ(refresher.error.toStdString(), "");
    EXPECT_EQ(refresher.refreshes, 1);
    EXPECT_EQ(view->Picture()->width(), view->width()) << "prepared for the new size";
}

struct LockedCase {
    const char *name;
    bool prefetch;
    const char *message;
};

class LockedThreadTest : public ImageViewTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedThreadTest, JobThatDoesNotStopRaisesAfterTheLimit)
{
    const LockedCase c = GetParam();
    const TNEImageAttr a = write("a.bmp", plain(300, 200, Qt::gray));
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 480, 12));
    Gate gate;
    const auto hold = [&](int, bool &) { gate.wait(); };
    if (c.prefetch) {
        show(a);
        view->OnPrefetchProgress = [&](int row, int count, bool &stop) { hold(row, stop), (void)count; };
        view->PrefetchImage(folder, b);
    } else {
        log.hook = hold;
        view->ShowImage(folder, b);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, WaitLimit));
    view->SetThreadStopLimit(50);
    try {
        view->ShowImage(folder, a);
        ADD_FAILURE() << "no error";
    } catch (const ENELockedThreadErr &error) {
        EXPECT_EQ(error.message(), c.message);
    }
    gate.open();
    view->SetThreadStopLimit(TNEImageView::ThreadStopLimit);
    view->StopThreads();
}

INSTANTIATE_TEST_SUITE_P(Jobs, LockedThreadTest,
                         ::testing::Values(LockedCase{"transform", false, "Image thread is locked (T)"},
                                           LockedCase{"prefetch", true, "Image thread is locked (P)"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Stop on a clip: the picture goes, and its play control with it (the main window's F9 plays
// only while there is one).
TEST_F(ImageViewTest, StopAndClearRemovesThePlayControl)
{
    TNEImageAttr clip = write("clip.bmp", randomPicture(320, 240, 25));
    clip.Format = ifVideo; // the first frame of a clip, as far as the overlay can tell
    show(clip);
    ASSERT_TRUE(view->Overlay()->HasVideoPlayer());
    view->StopAndClear();
    EXPECT_TRUE(shown().isNull());
    EXPECT_FALSE(view->Overlay()->HasVideoPlayer());

    // Likewise when a second request blanks the clip before the first one was displayed.
    show(clip);
    ASSERT_TRUE(view->Overlay()->HasVideoPlayer());
    const TNEImageAttr other = write("other.bmp", randomPicture(640, 480, 26));
    view->ShowImage(folder, other);
    view->ShowImage(folder, other);
    EXPECT_FALSE(view->Overlay()->HasVideoPlayer());
    ASSERT_TRUE(displayed(*view));
}

// A preparation that raises (here the progress handler, as an engine out of memory would): the
// end of preparing is reported, the error is shown like a failing command's, and the view
// goes on.
TEST_F(ImageViewTest, PreparationThatRaisesEndsAndIsReported)
{
    const TNEImageAttr a = write("a.bmp", plain(320, 240, Qt::red));
    const TNEImageAttr b = write("b.bmp", randomPicture(640, 480, 27));
    show(a);
    log.hook = [](int row, bool &) {
        if (row == 0)
            throw Error(QStringLiteral("Not enough memory for the picture"));
    };
    log.clear();
    ModalAnswer answer(QMessageBox::Ok);
    view->ShowImage(folder, b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.seen(); }, WaitLimit)) << "no message";
    log.hook = nullptr;
    EXPECT_EQ(answer.text(), "Not enough memory for the picture");
    EXPECT_EQ(answer.icon(), QMessageBox::Critical);
    EXPECT_TRUE(view->TransformIdle());
    EXPECT_EQ(log.ends(), 2) << "the stop before the show and the end of the failed preparation";
    show(b);
    EXPECT_EQ(comparePictures(cold(b), shown()), "");
}

// A file rewritten after its picture was read (same size, another time and other pixels):
// whichever cache holds the old picture, showing the file shows the new one.
enum class Kept { Loaded, Previous, Prefetch, Preload };

class RewrittenFileTest : public ImageViewTest, public ::testing::WithParamInterface<Kept> {};

TEST_P(RewrittenFileTest, ShowsTheNewPixels)
{
    const TNEImageAttr pic = write("pic.bmp", plain(320, 240, Qt::red));
    const TNEImageAttr other = write("other.bmp", plain(320, 240, Qt::green));
    switch (GetParam()) {
    case Kept::Loaded: show(pic); break;
    case Kept::Previous:
        show(pic);
        show(other);
        break;
    case Kept::Prefetch:
        show(other);
        prefetch(pic);
        ASSERT_EQ(view->PrefetchRow(), view->PrefetchResult().height()) << "a finished prefetch";
        break;
    case Kept::Preload:
        PreloadImage(folder + "pic.bmp");
        ASSERT_TRUE(QTest::qWaitFor([] { return PreloadEnded(); }, WaitLimit));
        break;
    }
    const qint64 bytes = QFileInfo(dir.file("pic.bmp")).size();
    write("pic.bmp", plain(320, 240, Qt::blue));
    QFile file(dir.file("pic.bmp"));
    ASSERT_EQ(file.size(), bytes) << "only the time and the pixels tell";
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    show(pic);
    const QImage picture = shown();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::blue));
    EXPECT_EQ(view->Loaded().pixelColor(0, 0), QColor(Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Caches, RewrittenFileTest,
                         ::testing::Values(Kept::Loaded, Kept::Previous, Kept::Prefetch,
                                           Kept::Preload));

// ---- The viewport's centre -----------------------------------------------------------------

// In zoom mode, scrolled away from the centre with the arrow keys: a new zoom and then a
// quarter turn keep the picture point that was in the middle of the viewport there.
TEST_F(ImageViewTest, CentreKeptAcrossZoomAndQuarterTurns)
{
    view->SetFitMode(smZoom);
    const qreal r = view->PixelRatio();
    TNEImageAttr a = write("a.bmp", randomPicture(1600, 1200, 13));
    show(a);
    // The picture pixel (device pixels / zoom) in the middle of the viewport.
    const auto centreInPicture = [&](double zoom) {
        const QSize client = view->viewport()->size();
        EXPECT_EQ(client, view->ClientSize());
        return QPointF((scroll().x() + client.width() / 2.0) * r / zoom,
                       (scroll().y() + client.height() / 2.0) * r / zoom);
    };
    EXPECT_NEAR(centreInPicture(1).x(), 800, r);
    EXPECT_NEAR(centreInPicture(1).y(), 600, r);

    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view.get(), Qt::Key_Left);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(view.get(), Qt::Key_Up);
    const QPointF point = centreInPicture(1);
    EXPECT_NEAR(point.x(), 800 - 4 * 45 * r, r);
    EXPECT_NEAR(point.y(), 600 - 2 * 45 * r, r);

    view->SetZoomFactor(2.0);
    show(a);
    EXPECT_NEAR(centreInPicture(2).x(), point.x(), 1.0);
    EXPECT_NEAR(centreInPicture(2).y(), point.y(), 1.0);

    // A quarter turn clockwise: picture point (x, y) of the 1600 x 1200 picture lies at
    // (1200 - y, x) of the turned one.
    a.Angle = 90;
    show(a);
    EXPECT_EQ(shownSize(), QSize(2400, 3200));
    EXPECT_NEAR(centreInPicture(2).x(), 1200 - point.y(), 1.0);
    EXPECT_NEAR(centreInPicture(2).y(), point.x(), 1.0);

    // Another image, after the overlay's reset (the main window resets it when the current
    // image changes), is centred.
    const TNEImageAttr b = write("b.bmp", randomPicture(1000, 800, 14));
    view->Overlay()->ResetOverlay(true);
    show(b);
    EXPECT_NEAR(centreInPicture(2).x(), 500, 1.0);
    EXPECT_NEAR(centreInPicture(2).y(), 400, 1.0);
}

// A picture smaller than the view lies in its middle, also after a resize, with the overlay
// (where clicks and the crop frame go) over it; a tall picture fitted to the width opens at
// its top.
TEST_F(ImageViewTest, SmallerPictureIsCentredAndFitWidthOpensAtTheTop)
{
    view->SetFitMode(smZoom);
    const TNEImageAttr small = write("small.bmp", randomPicture(60, 40, 31));
    show(small);
    const auto offCentre = [&] {
        const QPointF picture = QRectF(view->Picture()->geometry()).center();
        const QPointF middle = QRectF(view->viewport()->rect()).center();
        return QLineF(picture, middle).length();
    };
    EXPECT_LE(offCentre(), 2.0);
    view->resize(300, 220);
    QCoreApplication::processEvents();
    EXPECT_LE(offCentre(), 2.0) << "stays in the middle when the view is resized";
    EXPECT_EQ(view->Overlay()->geometry(), view->Picture()->geometry()) << "clicks find the picture";

    view->SetFitMode(smFitWidth);
    const TNEImageAttr tall = write("tall2.bmp", randomPicture(100, 900, 32));
    view->Overlay()->ResetOverlay(true);
    show(tall);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "opens at its top";
}

TEST_F(ImageViewTest, FitWidthLeavesRoomForTheVerticalScrollBar)
{
    view->SetFitMode(smFitWidth);
    const qreal r = view->PixelRatio();
    const int bar = view->verticalScrollBar()->sizeHint().width();
    const TNEImageAttr tall = write("tall.bmp", randomPicture(300, 900, 15));
    const TNEImageAttr wide = write("wide.bmp", randomPicture(900, 300, 16));
    show(tall);
    EXPECT_EQ(shown().width(), qRound((view->FullClientWidth() - bar) * r));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "no horizontal scrolling";
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    show(wide);
    EXPECT_EQ(shown().width(), qRound(view->FullClientWidth() * r));
}

// Fit Width on a tall picture, scrolled to its middle: a wider view prepares the picture at
// another scale, and the picture row in the middle of the viewport stays there.
TEST_F(ImageViewTest, FitWidthKeepsTheMiddleRowWhenTheViewIsResized)
{
    view->SetFitMode(smFitWidth);
    const qreal r = view->PixelRatio();
    const TNEImageAttr tall = write("tall.bmp", randomPicture(300, 1800, 24));
    show(tall);
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2 + 37);
    // The picture row (of the loaded picture) in the middle of the viewport.
    const auto middleRow = [&] {
        const double scale = shown().width() / 300.0;
        return (bar->value() + view->viewport()->height() / 2.0) * r / scale;
    };
    const double before = middleRow();
    view->resize(ViewSize + QSize(100, 0));
    show(tall); // as the view's refresh asks
    ASSERT_GT(shown().width(), qRound((ViewSize.width() + 50) * r))
        << "prepared for the wider view";
    EXPECT_NEAR(middleRow(), before, 2.0);
    // Narrower again: the wider picture brings a horizontal bar until the new one is shown.
    view->resize(ViewSize);
    show(tall);
    EXPECT_NEAR(middleRow(), before, 2.0);
}

// ---- Screen pixels -------------------------------------------------------------------------

TEST_F(ImageViewTest, PicturesArePreparedInScreenPixels)
{
    const qreal r = view->PixelRatio();
    const QImage source = randomPicture(100, 60, 17);
    const TNEImageAttr a = write("a.bmp", source);
    view->SetFitMode(smZoom);
    show(a);
    // Zoom 1.0: one picture pixel per screen pixel, the picture unscaled.
    EXPECT_EQ(shown().size(), QSize(100, 60));
    EXPECT_EQ(view->Picture()->size(), PictureBox::LogicalSize(QSize(100, 60), r));
    const QImage grabbed = view->Picture()->grab().toImage().convertToFormat(QImage::Format_BGR888);
    EXPECT_EQ(grabbed.size(), QSize(100, 60)) << "grabbed at the screen's resolution";
    EXPECT_EQ(comparePictures(source, grabbed.copy(0, 0, 100, 60)), "") << "drawn without scaling";
    EXPECT_DOUBLE_EQ(view->OverlayQuery().Zoom, 1.0 / r);
    // Fitted: the picture fills the viewport at the screen's resolution.
    view->SetFitMode(smFitSize);
    const TNEImageAttr b = write("b.bmp", randomPicture(1600, 1200, 18));
    show(b);
    EXPECT_EQ(shown().size(), QSize(qRound(ViewSize.width() * r), qRound(ViewSize.height() * r)));
    EXPECT_EQ(view->Picture()->size(), ViewSize);
}

// ---- Settings, resizing, input -------------------------------------------------------------

TEST_F(ImageViewTest, ZoomFactorBelowOrAtZeroBecomesOne)
{
    for (double bad : {0.0, -1.0}) {
        view->SetZoomFactor(2.5);
        view->SetZoomFactor(bad);
        EXPECT_EQ(view->ZoomFactor(), 1.0);
    }
}

TEST_F(ImageViewTest, LiveResizeDecidesWhetherAResizeAsksForARefresh)
{
    int refreshes = 0;
    struct Counter : QObject {
        int *count;
        void hit(QObject *) { ++*count; }
    } counter;
    counter.count = &refreshes;
    view->OnNeedsRefresh = NotifyEvent(&counter, &Counter::hit);
    show(write("a.bmp", randomPicture(640, 480, 19)));
    ASSERT_EQ(refreshes, 0);
    view->SetLiveResize(false);
    view->resize(ViewSize + QSize(60, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 0);
    view->SetLiveResize(true);
    EXPECT_EQ(refreshes, 1);
    view->resize(ViewSize + QSize(20, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
    // Zoom mode never asks.
    view->SetFitMode(smZoom);
    view->resize(ViewSize + QSize(60, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ImageViewTest, KeysScrollAndClickFocusIsReported)
{
    struct Counter : QObject {
        int clicks = 0, focus = 0;
        void click(QObject *) { ++clicks; }
        void focused(QObject *) { ++focus; }
    } counter;
    view->OnClick = NotifyEvent(&counter, &Counter::click);
    view->OnFocusChange = NotifyEvent(&counter, &Counter::focused);
    view->SetFitMode(smZoom);
    show(write("a.bmp", randomPicture(1000, 800, 20)));
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    EXPECT_GE(counter.focus, 1);
    const QPoint start = scroll();
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(scroll(), start + QPoint(45, 90));
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(scroll(), start + QPoint(0, 90));

    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(counter.clicks, 2);
    // A click on the picture arrives through the overlay.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(counter.clicks, 3);
    view->OnFocusChange = NotifyEvent();
}

// The crop frame is a child of the client area: it scrolls with the picture, so its place in
// the picture stays, and a drag moves it.
TEST_F(ImageViewTest, CropFrameStaysOnItsPicturePointWhileScrollingAndDrags)
{
    view->SetFitMode(smZoom);
    show(write("a.bmp", randomPicture(1200, 900, 21)));
    view->Overlay()->SetCropActive(true);
    TNECropBand *band = view->Overlay()->CropBand();
    ASSERT_NE(band, nullptr);
    const TNERectF before = view->Overlay()->CropRectInPicture();
    const QRect geometry = band->geometry();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(band->geometry(), geometry.translated(45, 0));
    const TNERectF after = view->Overlay()->CropRectInPicture();
    EXPECT_DOUBLE_EQ(after.Left, before.Left);
    EXPECT_DOUBLE_EQ(after.Top, before.Top);

    const QPoint inside = band->rect().center();
    QTest::mousePress(band, Qt::LeftButton, {}, inside);
    QTest::mouseMove(band, inside + QPoint(-10, -6));
    QTest::mouseRelease(band, Qt::LeftButton, {}, inside + QPoint(-10, -6));
    EXPECT_EQ(band->geometry().topLeft(), geometry.translated(45, 0).topLeft() + QPoint(-10, -6));
}

} // namespace
