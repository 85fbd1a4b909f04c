// A prefetch stopped while it loads a large neighbour: the load ends at its next rows, so the
// page key that no longer wants the neighbour goes on at once instead of waiting for the whole
// file to be decoded (and, beyond the stop limit, failing with "Image thread is locked").
#include "view/imageview.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int WaitLimit = 60000; // sanitizer builds are slow; a pass takes far less

// The stop limit of these tests: ample for a load that stops within a few rows, a fraction
// of what the whole load of the large picture takes.
constexpr int StopWait = 150;

// The large neighbour: a smooth colour picture of 12000 x 12000 pixels (a few megabytes of
// JPEG), whose decode takes the better part of a second.
constexpr int LargeSide = 12000;

QString writeLarge(const testsupport::TempDir &dir)
{
    QImage picture(LargeSide, LargeSide, QImage::Format_RGB888);
    for (int y = 0; y < LargeSide; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < LargeSide; ++x) {
            row[3 * x] = uchar(x * 255 / LargeSide);
            row[3 * x + 1] = uchar(y * 255 / LargeSide);
            row[3 * x + 2] = 100;
        }
    }
    const QString path = dir.file(QStringLiteral("large.jpg"));
    EXPECT_TRUE(picture.save(path, "JPG", 90));
    return path;
}

// Tells when a file has been opened, by whatever thread.
class OpenWatch {
public:
    explicit OpenWatch(const QString &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool Opened()
    {
        alignas(inotify_event) char events[4096];
        opened_ = opened_ || ::read(fd_, events, sizeof events) > 0;
        return opened_;
    }

private:
    int fd_;
    bool opened_ = false;
};

TNEImageAttr recordOf(const QString &path)
{
    TNEImageAttr attr;
    attr.FileName = QFileInfo(path).fileName();
    attr.Format = FormatOfFile(path);
    attr.FileSize = QFileInfo(path).size();
    return attr;
}

} // namespace

TEST(PrefetchCancelTest, StopDuringTheLoadOfALargeNeighbourEndsWithinTheStopLimit)
{
    testsupport::TempDir dir;
    const QString large = writeLarge(dir);
    auto view = std::make_unique<TNEImageView>();
    view->resize(200, 150);
    view->show();
    OpenWatch watch(large);
    view->PrefetchImage(dir.path() + QLatin1Char('/'), recordOf(large));
    // The job has opened the file: it is past its checks and into the load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Opened(); }, WaitLimit));
    ASSERT_FALSE(view->PrefetchIdle()) << "the load ended before it could be stopped";
    view->SetThreadStopLimit(StopWait);
    try {
        view->StopThreads();
    } catch (const ENELockedThreadErr &error) {
        ADD_FAILURE() << "the load went on: " << error.message().toStdString();
    }
    EXPECT_TRUE(view->PrefetchIdle());
    view->SetThreadStopLimit(TNEImageView::ThreadStopLimit);
    view->StopThreads();
}
