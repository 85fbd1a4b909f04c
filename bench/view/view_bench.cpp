// Pages the real image view (1600 x 1000, offscreen) through twenty 24-megapixel JPEGs,
// forwards then backwards, as the main window does: once a picture is displayed the view
// prefetches the neighbour in the paging direction. Reports, per quality, the time from
// ShowImage to the picture displayed for a finished prefetch, the previous image and a cold
// show (caches dropped), beside LoadImage + Transform of the same file alone, and the peak
// resident memory. The folder (ORBEL_BENCH_VIEW_FOLDER, default /tmp/orbel-bench-view) is
// made once.
#include "files/imagehandler.h"
#include "files/transformer.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr int Files = 20;
constexpr int PictureWidth = 6000, PictureHeight = 4000;
const QSize ViewSize(1600, 1000);

QString benchFolder()
{
    QString folder = qEnvironmentVariable("ORBEL_BENCH_VIEW_FOLDER", "/tmp/orbel-bench-view");
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString fileName(int i)
{
    return QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
}

// A picture with detail everywhere (gradients and a moving pattern), different per file.
QImage makePicture(int seed)
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_BGR888);
    for (int y = 0; y < PictureHeight; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < PictureWidth; ++x) {
            row[3 * x] = uchar((x * 255 / PictureWidth + seed * 13) & 255);
            row[3 * x + 1] = uchar((y * 255 / PictureHeight) ^ ((x + y + seed) & 31));
            row[3 * x + 2] = uchar(((x / 7) * (y / 5) + seed) & 255);
        }
    }
    return image;
}

void makeFolder(const QString &folder)
{
    if (QFileInfo::exists(folder + ".complete"))
        return;
    QDir().mkpath(folder);
    std::fprintf(stderr, "making %d pictures in %s\n", Files, qPrintable(folder));
    for (int i = 0; i < Files; ++i)
        ImageHandler().SaveImage(makePicture(i), ifJpeg, folder + fileName(i), TNEImageMeta{}, 90, 7);
    QFile marker(folder + ".complete");
    marker.open(QIODevice::WriteOnly);
}

TNEImageAttr record(const QString &folder, int i)
{
    TNEImageAttr attr;
    attr.FileName = fileName(i);
    attr.Format = ifJpeg;
    attr.FileSize = QFileInfo(folder + attr.FileName).size();
    return attr;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds from ShowImage until the picture is displayed.
double showMs(TNEImageView &view, const QString &folder, const TNEImageAttr &attr)
{
    QElapsedTimer timer;
    timer.start();
    view.ShowImage(folder, attr);
    while (view.PendingShows() != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = elapsedMs(timer);
    while (!view.TransformIdle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return ms;
}

void prefetch(TNEImageView &view, const QString &folder, const TNEImageAttr &attr)
{
    view.PrefetchImage(folder, attr);
    while (!view.PrefetchIdle())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// LoadImage and the transform of the same file alone, as the view would prepare it.
double aloneMs(const QString &folder, const TNEImageAttr &attr, TNEImageQuality quality, qreal ratio)
{
    QElapsedTimer timer;
    timer.start();
    QImage loaded, result;
    ImageHandler().LoadImage(folder + attr.FileName, loaded);
    TNESizeF box = SizeF(ViewSize.width() * ratio, ViewSize.height() * ratio), rotated;
    TransformSize(attr, smFitSize, SizeF(loaded.width(), loaded.height()), box, rotated, 1.0);
    TNEImageTransformer transformer;
    transformer.SetQuality(quality);
    transformer.Transform(loaded, result, attr, box, rotated, 0);
    return elapsedMs(timer);
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double percentile(double p) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return 0;
        const size_t i = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
        return v[i];
    }
};

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(const QString &folder, TNEImageQuality quality, const char *name)
{
    TNEImageView view;
    view.resize(ViewSize);
    view.SetQuality(quality);
    view.show();
    QCoreApplication::processEvents();
    std::map<std::string, Figures> figures;
    // Forwards: the first show is cold, every later one finds its finished prefetch.
    for (int i = 0; i < Files; ++i) {
        const double ms = showMs(view, folder, record(folder, i));
        figures[i == 0 ? "cold" : "prefetched"].add(ms);
        if (i + 1 < Files)
            prefetch(view, folder, record(folder, i + 1));
    }
    // Backwards: the first step goes to the previous image, the others to prefetches.
    for (int i = Files - 2; i >= 0; --i) {
        const double ms = showMs(view, folder, record(folder, i));
        figures[i == Files - 2 ? "previous" : "prefetched"].add(ms);
        if (i > 0)
            prefetch(view, folder, record(folder, i - 1));
    }
    // Previous image again and again: back and forth between two pictures.
    for (int k = 0; k < 10; ++k)
        figures["previous"].add(showMs(view, folder, record(folder, k % 2 == 0 ? 1 : 0)));
    const long rss = peakRssMb();
    // Cold shows with every cache dropped, beside the same work done alone.
    Figures alone;
    for (int i = 0; i < 6; ++i) {
        view.StopThreads();
        view.Overlay()->ResetOverlay(true);
        figures["cold"].add(showMs(view, folder, record(folder, i)));
        alone.add(aloneMs(folder, record(folder, i), quality, view.PixelRatio()));
    }
    std::printf("%-5s %-11s %3s %9s %9s\n", name, "case", "n", "median", "p95");
    for (const auto &[key, f] : figures)
        std::printf("%-5s %-11s %3zu %9.1f %9.1f\n", name, key.c_str(), f.values.size(), f.percentile(0.5),
                    f.percentile(0.95));
    std::printf("%-5s %-11s %3zu %9.1f %9.1f\n", name, "alone", alone.values.size(), alone.percentile(0.5),
                alone.percentile(0.95));
    std::printf("%-5s peak RSS while paging: %ld MB\n\n", name, rss);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = benchFolder();
    makeFolder(folder);
    const bool highOnly = argc > 1 && std::string(argv[1]) == "high";
    const bool fastOnly = argc > 1 && std::string(argv[1]) == "fast";
    if (!highOnly)
        run(folder, iqFast, "fast");
    if (!fastOnly)
        run(folder, iqHigh, "high");
    return 0;
}
