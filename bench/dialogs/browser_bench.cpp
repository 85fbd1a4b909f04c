// The library browser on a folder of 2,000 small JPEGs (800 x 600), offscreen:
//
// - Holding the Down key: key presses posted to the list at the key repeat rate (30 a
//   second), as the window system delivers them. Reports the longest gap between two handled
//   presses (target at most 50 ms: the list never blocks), and the time from the last press
//   (the key released at once) to the preview of the last selection, beside loading and
//   preparing that picture alone (target at most 1.2 x).
//   Both with the folder's files in the page cache, as after a first look at them, and with
//   every file dropped from the cache before each hold and before each lone load, as in a
//   folder nobody has read since the machine started.
// - Opening: from Execute to the dialog shown with its list filled, beside the library's own
//   Open of the folder (target at most 1.5 x).
//
// The folder (ORBEL_BENCH_BROWSER_FOLDER, default /tmp/orbel-bench-browser) is made once.
#include "dialogs/browserdialog.h"
#include "dialogs/browserthread.h"
#include "files/geometry.h"
#include "files/imagehandler.h"
#include "files/transformer.h"
#include "model/imagemodel.h"
#include "ui/application.h"
#include "ui/listview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Files = 2000;
constexpr int Presses = 150;     // five seconds of key repeat
constexpr int RepeatMs = 33;     // 30 a second
constexpr int Width = 800, Height = 600;

QString benchFolder()
{
    QString folder = qEnvironmentVariable("ORBEL_BENCH_BROWSER_FOLDER", "/tmp/orbel-bench-browser");
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QImage makePicture(int seed)
{
    QImage image(Width, Height, QImage::Format_BGR888);
    for (int y = 0; y < Height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < Width; ++x) {
            row[3 * x] = uchar((x + seed * 7) & 255);
            row[3 * x + 1] = uchar((y ^ (x / 3 + seed)) & 255);
            row[3 * x + 2] = uchar(((x / 5) * (y / 7) + seed) & 255);
        }
    }
    return image;
}

void makeFolder(const QString &folder)
{
    if (QFile::exists(folder + ".complete"))
        return;
    QDir().mkpath(folder);
    std::fprintf(stderr, "making %d pictures in %s\n", Files, qPrintable(folder));
    for (int i = 0; i < Files; ++i)
        ImageHandler().SaveImage(makePicture(i), ifJpeg, folder + QStringLiteral("img%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                 TNEImageMeta{}, 85, 7);
    QFile marker(folder + ".complete");
    if (!marker.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "cannot write the marker\n");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Brings a file into the page cache, or drops it from there.
void cacheFile(const QString &path, bool cached)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    if (cached) {
        char buffer[1 << 16];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    } else {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    ::close(fd);
}

void cacheFolder(const TNEImageModel &model, bool cached)
{
    for (int i = 0; i < model.Count(); ++i)
        cacheFile(model.Folder() + model.Item(i)->FileName, cached);
}

// Runs the browser; act runs once the dialog is shown and must close it.
void runBrowser(TNEImageBrowserDlg &browser, const std::function<void()> &act)
{
    QTimer::singleShot(0, browser.Form(), act);
    browser.Execute();
}

// Records when the list receives each key press of a hold, and the release.
class PressClock : public QObject {
public:
    explicit PressClock(const QElapsedTimer &clock) : clock_(clock) {}
    std::vector<double> times;
    std::function<void()> released;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            times.push_back(msSince(clock_));
        else if (event->type() == QEvent::KeyRelease && released)
            released();
        return false;
    }

private:
    const QElapsedTimer &clock_;
};

// Loading and preparing one picture alone, as the preview job does it, with a progress
// callback that could stop it. first is the first of three runs in a row, which finds the
// picture as the browser does, once; repeated is their median, which also has the file's
// bytes, the decoder and the engine's helper threads warm from the run before.
struct AloneTimes {
    double first = 0;
    double repeated = 0;
};

AloneTimes alone(const QString &path, qreal ratio, bool cached)
{
    TNEImageTransformer transformer;
    transformer.SetBackColor(TNEImageBrowserThread::PreviewBackColor);
    transformer.SetQuality(iqFast);
    bool stop = false;
    transformer.SetOnProgress([&stop](int, int, bool &abort) { abort = abort || stop; });
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        cacheFile(path, cached);
        QElapsedTimer clock;
        clock.start();
        QImage loaded, preview;
        transformer.LoadImage(path, loaded);
        const double side = TNEImageBrowserThread::PreviewBox * ratio;
        TNESizeF box = SizeF(side, side), rotated;
        TransformSize(EmptyImageAttr(), smFitSize, SizeF(loaded.width(), loaded.height()), box, rotated, 1);
        transformer.Transform(loaded, preview, EmptyImageAttr(), box, rotated, 0);
        runs.push_back(msSince(clock));
    }
    return {runs.front(), median(runs)};
}

// Holds the Down key: one long hold, then short ones, each released at once after its last
// repeat; after each release the time to the preview of the last selection, and the same
// picture loaded and prepared alone.
void holdDownKey(TNEImageModel &model, bool cached)
{
    model.SetCurrent(0);
    cacheFolder(model, cached);
    constexpr int Holds = 25, ShortHold = 10;
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QElapsedTimer clock;
    clock.start();
    PressClock presses(clock);
    double longest = 0, releasedAt = 0;
    int handled = 0;
    std::vector<double> toPreview, single, repeated;
    QString lastName;
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    int sent = 0, hold = 0;
    std::function<void()> startHold = [&] {
        presses.times.clear();
        sent = 0;
        releasedAt = 0;
        repeat.start(RepeatMs);
    };
    QObject::connect(&browser, &TNEImageBrowserDlg::previewShown, [&](const QString &name) {
        if (releasedAt == 0 || name != lastName)
            return;
        toPreview.push_back(msSince(clock) - releasedAt);
        releasedAt = 0;
        for (size_t i = 1; i < presses.times.size(); ++i)
            longest = std::max(longest, presses.times[i] - presses.times[i - 1]);
        handled += int(presses.times.size());
        const AloneTimes times = alone(model.Folder() + lastName, browser.Form()->devicePixelRatioF(), cached);
        single.push_back(times.first);
        repeated.push_back(times.repeated);
        if (++hold == Holds) {
            browser.Form()->reject();
        } else {
            if (!cached)
                cacheFolder(model, false);
            QTimer::singleShot(RepeatMs, browser.Form(), startHold);
        }
    });
    runBrowser(browser, [&] {
        TNEListView *list = browser.ListView();
        list->installEventFilter(&presses);
        presses.released = [&, list] {
            releasedAt = msSince(clock);
            lastName = list->currentItem()->text(0);
        };
        QObject::connect(&repeat, &QTimer::timeout, list, [&, list] {
            QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(),
                                                            sent > 0));
            if (++sent == (hold == 0 ? Presses : ShortHold)) {
                repeat.stop();
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
            }
        });
        startHold();
    });
    const double release = median(toPreview), prepare = median(single);
    std::printf("files %s the page cache\n", cached ? "in" : "dropped from");
    std::printf("held Down key: %d presses in %d holds, longest gap %.1f ms (target <= 50)\n", handled, Holds,
                longest);
    std::printf("release to last preview: median %.1f ms (worst %.1f); load + prepare alone %.1f ms; ratio %.2f "
                "(target <= 1.2)\n",
                release, *std::max_element(toPreview.begin(), toPreview.end()), prepare, release / prepare);
    std::printf("  (against the median of three runs in a row, %.1f ms: ratio %.2f)\n", median(repeated),
                release / median(repeated));
}

void openBrowser(TNEImageModel &model)
{
    std::vector<double> opens, browsers;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString folder = model.Folder(); // Open clears the library first
        model.Open(folder);
        opens.push_back(msSince(clock));
        TNEImageBrowserDlg browser;
        browser.SetModel(&model);
        clock.restart();
        double shown = 0;
        runBrowser(browser, [&] {
            shown = msSince(clock);
            browser.Form()->reject();
        });
        browsers.push_back(shown);
    }
    const double open = median(opens), browse = median(browsers);
    std::printf("open: library %.1f ms, browser %.1f ms; ratio %.2f (target <= 1.5)\n", open, browse, browse / open);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OrbelApplication app(argc, argv);
    const QString folder = benchFolder();
    makeFolder(folder);
    TNEImageModel model;
    model.Open(folder);
    model.SetCurrent(0);
    std::printf("browser on %d pictures of %d x %d in %s\n", model.Count(), Width, Height, qPrintable(folder));
    openBrowser(model);
    holdDownKey(model, true);
    holdDownKey(model, false);
    return 0;
}
