// The image view zoomed in (1600 x 1000, offscreen): how much memory it holds and how soon
// the exact picture is on screen. Each case runs in a process of its own (peak resident
// memory is per process); without arguments the program runs every case through itself and
// prints one table.
//
//   zoom QUALITY   6000 x 4000 JPEGs fitted and paged once (the fit-mode peak), then at zoom
//                  4 and paged once at zoom 4 (the zoom peak), the next picture prefetched
//                  after each as the main window does; zoom changes 1 -> 2 -> 4 -> 0.5
//                  to the exact picture on screen; arrow-key steps at zoom 4 to the exposed
//                  strip shown exactly
//   huge           a 12000 x 8000 JPEG at zoom 4, then the next one
//   strip MODE     a 4 x 3000 PNG, then its 2 x 5000 neighbour, fitted (size or width)
//   square MODE    a 20000 x 20000 PNG fitted (fit) or at zoom 4 (zoom)
//
// The pictures are made once in ORBEL_BENCH_ZOOM_FOLDER (default /tmp/orbel-bench-zoom).
#include "files/imagehandler.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

const QSize ViewSize(1600, 1000);

QString benchFolder()
{
    QString folder = qEnvironmentVariable("ORBEL_BENCH_ZOOM_FOLDER", "/tmp/orbel-bench-zoom");
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

// Detail everywhere, different per seed.
QImage detailed(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar((x * 255 / width + seed * 13) & 255);
            row[3 * x + 1] = uchar((y * 255 / height) ^ ((x + y + seed) & 31));
            row[3 * x + 2] = uchar(((x / 7) * (y / 5) + seed) & 255);
        }
    }
    return image;
}

// Large flat areas with a few bands: a small file of a very large picture.
QImage banded(int width, int height)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        const uchar shade = uchar((y / 500) * 37);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = shade;
            row[3 * x + 1] = uchar((x / 500) * 41);
            row[3 * x + 2] = 128;
        }
    }
    return image;
}

void make(const QString &name, const std::function<QImage()> &picture, TNEImageFormat format)
{
    const QString path = benchFolder() + name;
    if (QFileInfo::exists(path))
        return;
    std::fprintf(stderr, "making %s\n", qPrintable(path));
    ImageHandler().SaveImage(picture(), format, path, TNEImageMeta{}, 90, 7); // written whole or not at all
}

void makeFolder()
{
    QDir().mkpath(benchFolder());
    make("photo0.jpg", [] { return detailed(6000, 4000, 0); }, ifJpeg);
    make("photo1.jpg", [] { return detailed(6000, 4000, 1); }, ifJpeg);
    make("photo2.jpg", [] { return detailed(6000, 4000, 2); }, ifJpeg);
    make("photo3.jpg", [] { return detailed(6000, 4000, 7); }, ifJpeg);
    make("huge0.jpg", [] { return detailed(12000, 8000, 3); }, ifJpeg);
    make("huge1.jpg", [] { return detailed(12000, 8000, 4); }, ifJpeg);
    make("strip0.png", [] { return detailed(4, 3000, 5); }, ifPng);
    make("strip1.png", [] { return detailed(2, 5000, 6); }, ifPng);
    make("square.png", [] { return banded(20000, 20000); }, ifPng);
}

TNEImageAttr record(const QString &name)
{
    TNEImageAttr attr;
    attr.FileName = name;
    attr.Format = FormatOfFile(name);
    attr.FileSize = QFileInfo(benchFolder() + name).size();
    return attr;
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct Figures {
    std::vector<double> values;
    double percentile(double p) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return 0;
        return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
    }
};

class Viewer {
public:
    explicit Viewer(TNEImageQuality quality)
    {
        view.resize(ViewSize);
        view.SetQuality(quality);
        view.show();
        QCoreApplication::processEvents();
    }

    // Until the picture is displayed and painted: the exact picture on screen.
    double show(const QString &name, bool newPicture = true)
    {
        if (newPicture)
            view.Overlay()->ResetOverlay(true);
        QElapsedTimer timer;
        timer.start();
        view.ShowImage(benchFolder(), record(name));
        while (view.PendingShows() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        view.viewport()->repaint();
        return elapsedMs(timer);
    }

    // As the main window does once a picture is shown: the neighbour is prefetched.
    void settle(const QString &neighbour = QString())
    {
        if (!neighbour.isEmpty())
            view.PrefetchImage(benchFolder(), record(neighbour));
        while (!(view.TransformIdle() && view.PrefetchIdle() && view.TilesIdle()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    bool exactOnScreen() const
    {
        const PreparedPicture &shown = view.Picture()->Picture();
        return !shown.IsTiled() || shown.MissingIn(view.VisiblePart(), {}).empty();
    }

    TNEImageView view;
};

void zoomCase(TNEImageQuality quality)
{
    Viewer v(quality);
    v.view.SetFitMode(smFitSize);
    v.show("photo0.jpg");
    v.settle("photo1.jpg");
    v.show("photo1.jpg"); // PgDn
    v.settle("photo2.jpg");
    const long fitPeak = peakRssMb();

    v.view.SetFitMode(smZoom);
    v.view.SetZoomFactor(4.0);
    v.show("photo1.jpg");
    v.settle("photo2.jpg");
    v.show("photo2.jpg"); // PgDn at zoom 4
    v.settle("photo3.jpg");
    const long zoomPeak = peakRssMb();

    // Zoom changes on the same picture, the middle kept.
    Figures zoomChanges;
    for (int round = 0; round < 5; ++round)
        for (const double zoom : {1.0, 2.0, 4.0, 0.5}) {
            v.view.SetZoomFactor(zoom);
            const double ms = v.show("photo2.jpg", false);
            if (zoom != 1.0 || round > 0)
                zoomChanges.values.push_back(ms);
            v.settle();
        }

    // Arrow-key steps at zoom 4, a key repeat apart: from the key to the exposed strip exact.
    v.view.SetZoomFactor(4.0);
    v.show("photo2.jpg");
    v.settle();
    Figures steps;
    int missed = 0;
    for (int i = 0; i < 120; ++i) {
        const int key = (i / 30) % 2 == 0 ? Qt::Key_Right : Qt::Key_Down;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&v.view, &press);
        while (!v.exactOnScreen()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (elapsedMs(timer) > 2000) {
                ++missed;
                break;
            }
        }
        // The scroll moved what was on screen and asked for the exposed strip: painted now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        steps.values.push_back(elapsedMs(timer));
        QElapsedTimer repeat;
        repeat.start();
        while (elapsedMs(repeat) < 33)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    const char *name = quality == iqHigh ? "high" : "fast";
    std::printf("zoom-%s fit peak %ld MB, zoom 4 peak (with a page) %ld MB, ratio %.2f\n", name, fitPeak, zoomPeak,
                double(zoomPeak) / fitPeak);
    std::printf("zoom-%s zoom change to the exact picture: median %.1f ms, p95 %.1f ms\n", name,
                zoomChanges.percentile(0.5), zoomChanges.percentile(0.95));
    std::printf("zoom-%s arrow step at zoom 4 to the exact strip: median %.1f ms, p95 %.1f ms (%d over 2 s)\n",
                name, steps.percentile(0.5), steps.percentile(0.95), missed);
}

void hugeCase()
{
    Viewer v(iqHigh);
    v.view.SetFitMode(smZoom);
    v.view.SetZoomFactor(4.0);
    const double first = v.show("huge0.jpg");
    v.settle("huge1.jpg");
    const double page = v.show("huge1.jpg");
    v.settle("huge0.jpg");
    std::printf("huge 12000 x 8000 at zoom 4: first %.0f ms, page %.1f ms, peak %ld MB\n", first, page,
                peakRssMb());
}

void stripCase(const std::string &mode)
{
    Viewer v(iqHigh);
    v.view.SetFitMode(mode == "width" ? smFitWidth : smFitSize);
    v.show("strip0.png");
    v.settle("strip1.png");
    v.show("strip1.png");
    v.settle("strip0.png");
    std::printf("strip fit %s: peak %ld MB\n", mode.c_str(), peakRssMb());
}

void squareCase(const std::string &mode)
{
    Viewer v(iqHigh);
    if (mode == "zoom") {
        v.view.SetFitMode(smZoom);
        v.view.SetZoomFactor(4.0);
    }
    const double ms = v.show("square.png");
    v.settle();
    std::printf("square 20000 x 20000 %s: shown after %.0f ms, peak %ld MB\n", mode.c_str(), ms, peakRssMb());
}

int runAll(const QString &program)
{
    const std::vector<QStringList> cases = {{"zoom", "fast"},   {"zoom", "high"},    {"huge"},
                                            {"strip", "size"},  {"strip", "width"},  {"square", "fit"},
                                            {"square", "zoom"}};
    int failed = 0;
    for (const QStringList &arguments : cases) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::printf("%s: failed\n", qPrintable(arguments.join(' ')));
            ++failed;
        }
        std::fflush(stdout);
    }
    return failed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "";
    const std::string mode = argc > 2 ? argv[2] : "";
    if (which.empty()) {
        makeFolder();
        return runAll(QCoreApplication::applicationFilePath()) == 0 ? 0 : 1;
    }
    makeFolder();
    if (which == "zoom")
        zoomCase(mode == "high" ? iqHigh : iqFast);
    else if (which == "huge")
        hugeCase();
    else if (which == "strip")
        stripCase(mode);
    else if (which == "square")
        squareCase(mode);
    else
        return 2;
    return 0;
}
