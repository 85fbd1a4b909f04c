// orbel-cli info FILE...: one tab-separated line per file: path, format code, width, height,
// camera date (YYYY-MM-DD HH:MM:SS or "-") and rotation in degrees, as the program loads the
// file. When loading fails: path, format code, "error" and the message. Exit status 1 when
// any file failed.
// With ORBEL_TIME=1 in the environment, the time each load took is printed on standard
// error as "load_ms<TAB>path<TAB>wall milliseconds<TAB>processor milliseconds of this thread"
// (for the decoding benchmarks).
#include "commands.h"

#include "base/error.h"
#include "files/formats.h"
#include "files/imagehandler.h"
#include "files/meta.h"

#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string dateText(TDateTime date)
{
    if (date == 0)
        return "-";
    return FromDateTime(date).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QImage timedLoad(const QString &path, bool timed)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    QImage bitmap;
    ImageHandler().LoadImage(path, bitmap);
    if (timed)
        std::fprintf(stderr, "load_ms\t%s\t%.3f\t%.3f\n", qPrintable(path), double(clock.nsecsElapsed()) / 1e6,
                     threadCpuMs() - cpuStart);
    return bitmap;
}

// Prints the line of one file; false when it could not be loaded.
bool printInfo(const QString &path, bool timed)
{
    const TNEImageFormat format = FormatOfFile(path);
    const std::string head = path.toStdString() + '\t' + std::to_string(int(format)) + '\t';
    try {
        const QImage bitmap = timedLoad(path, timed);
        const TNEImageMeta meta = ReadImageMeta(path);
        std::printf("%s%d\t%d\t%s\t%d\n", head.c_str(), bitmap.width(), bitmap.height(),
                    dateText(meta.CameraDate).c_str(), int(meta.Rotation));
        return true;
    } catch (const Error &e) {
        std::printf("%serror\t%s\n", head.c_str(), qPrintable(e.message()));
    } catch (const std::bad_alloc &) {
        std::printf("%serror\tOut of memory\n", head.c_str());
    }
    return false;
}

} // namespace

int runInfo(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("info needs at least one FILE"));
    const bool timed = qEnvironmentVariable("ORBEL_TIME") == QLatin1String("1");
    bool allLoaded = true;
    for (const QString &path : args)
        allLoaded = printInfo(path, timed) && allLoaded;
    std::fflush(stdout);
    return allLoaded ? 0 : 1;
}
