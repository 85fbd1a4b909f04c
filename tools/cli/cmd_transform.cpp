// orbel-cli transform SRC DST [--fit WxH | --width W | --zoom Z] [--angle DEG] [--clip] [--flip]
//   [--quality high|fast] [--locus L] [--radius R] [--back RRGGBB] [--jpeg-quality Q]
//   [--png-compression C] [--time] [--repeat N] [--simd scalar|sse2|avx2|avx512]
// Runs the transformer the way the save dialog does: load SRC, transform it by an attribute
// record and the geometry of TransformSize, save DST in the format its extension names with
// the source's camera date, and give DST the source's last-write time. --simd lowers the
// instruction set the engines use (never above what the processor has), so that every variant
// can be timed and compared on one machine.
#include "commands.h"

#include "base/error.h"
#include "files/formats.h"
#include "files/geometry.h"
#include "files/imagehandler.h"
#include "files/meta.h"
#include "files/transformer.h"
#include "imaging/simdlevel.h"
#include "imaging/workers.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

struct TransformOptions {
    QString src, dst;
    TNESizeMode mode = smZoom;
    TNESizeF box = SizeF(1, 1);
    double zoom = 1.0;
    bool sizeGiven = false;
    double angle = 0.0;
    bool clip = false, flip = false;
    TNEImageQuality quality = iqHigh; // as saving
    double locus = 1.0;
    int radius = 3;
    TColor back = 0xFFFFFF;
    int jpegQuality = 90;
    int pngCompression = 7;
    bool time = false;
    int repeat = 1; // transforms of the loaded picture, each into a new destination
    SimdLevel simd = DetectedSimdLevel(); // asked for; the engines cap it at the detected one
};

// A finite number from text; false when the text is not one.
bool toNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool toInteger(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

bool toSimdLevel(const QString &text, SimdLevel &level)
{
    for (SimdLevel candidate :
         {SimdLevel::Scalar, SimdLevel::SSE2, SimdLevel::AVX2, SimdLevel::AVX512})
        if (text == QLatin1String(SimdLevelName(candidate))) {
            level = candidate;
            return true;
        }
    return false;
}

// 0x00BBGGRR from "RRGGBB".
bool toColor(const QString &text, TColor &color)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!hex.match(text).hasMatch())
        return false;
    const uint rgb = text.toUInt(nullptr, 16);
    color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    return true;
}

QString setSize(TransformOptions &o, TNESizeMode mode, TNESizeF box, double zoom)
{
    if (o.sizeGiven)
        return QStringLiteral("give at most one of --fit, --width and --zoom");
    o.sizeGiven = true;
    o.mode = mode;
    o.box = box;
    o.zoom = zoom;
    return QString();
}

// One option with its value; empty text when accepted, else the usage error.
QString parseValue(TransformOptions &o, const QString &option, const QString &value)
{
    double number = 0;
    if (option == "--fit") {
        static const QRegularExpression size(QStringLiteral("^([^xX]+)[xX]([^xX]+)$"));
        const auto m = size.match(value);
        double w = 0, h = 0;
        if (!m.hasMatch() || !toNumber(m.captured(1), w) || !toNumber(m.captured(2), h) || w <= 0 || h <= 0)
            return QStringLiteral("--fit takes a box WxH of two positive numbers");
        return setSize(o, smFitSize, SizeF(w, h), 1.0);
    }
    if (option == "--width") {
        if (!toNumber(value, number) || number <= 0)
            return QStringLiteral("--width takes a positive number");
        return setSize(o, smFitWidth, SizeF(number, 2147483647.0), 1.0);
    }
    if (option == "--zoom") {
        if (!toNumber(value, number) || number <= 0)
            return QStringLiteral("--zoom takes a positive factor");
        return setSize(o, smZoom, SizeF(1, 1), number);
    }
    if (option == "--angle") {
        if (!toNumber(value, o.angle) || !(o.angle > -360 && o.angle < 360))
            return QStringLiteral("--angle takes degrees between -360 and 360 (both excluded)");
        return QString();
    }
    if (option == "--quality") {
        if (value != "high" && value != "fast")
            return QStringLiteral("--quality takes high or fast");
        o.quality = value == "high" ? iqHigh : iqFast;
        return QString();
    }
    if (option == "--locus") {
        // The range the setup dialog lets through.
        if (!toNumber(value, o.locus) || o.locus < 0.1 || o.locus >= 10)
            return QStringLiteral("--locus takes a number from 0.1 up to (not including) 10");
        return QString();
    }
    if (option == "--radius")
        return toInteger(value, 1, 8, o.radius) ? QString() : QStringLiteral("--radius takes an integer from 1 to 8");
    if (option == "--back")
        return toColor(value, o.back) ? QString() : QStringLiteral("--back takes a colour RRGGBB in hexadecimal");
    if (option == "--jpeg-quality")
        return toInteger(value, 1, 100, o.jpegQuality) ? QString()
                                                        : QStringLiteral("--jpeg-quality takes an integer from 1 to 100");
    if (option == "--repeat")
        return toInteger(value, 1, 1000, o.repeat) ? QString() : QStringLiteral("--repeat takes an integer from 1 to 1000");
    if (option == "--simd")
        return toSimdLevel(value, o.simd)
                   ? QString()
                   : QStringLiteral("--simd takes scalar, sse2, avx2 or avx512");
    if (option == "--png-compression")
        return toInteger(value, 0, 9, o.pngCompression)
                   ? QString()
                   : QStringLiteral("--png-compression takes an integer from 0 to 9");
    return QStringLiteral("unknown option \"%1\"").arg(option);
}

// Empty text on success, else the usage error.
QString parseTransform(const QStringList &args, TransformOptions &o)
{
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == "--clip") {
            o.clip = true;
        } else if (arg == "--flip") {
            o.flip = true;
        } else if (arg == "--time") {
            o.time = true;
        } else if (arg.startsWith("--")) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            const QString problem = parseValue(o, arg, args[++i]);
            if (!problem.isEmpty())
                return problem;
        } else {
            files.append(arg);
        }
    }
    if (files.size() != 2)
        return QStringLiteral("transform needs SRC and DST");
    o.src = files[0];
    o.dst = files[1];
    return QString();
}

class Stopwatch {
public:
    double lap()
    {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - start_).count();
        start_ = now;
        return ms;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct Timings {
    double load = 0, transform = 0, save = 0;
    double firstTransform = 0; // with --repeat: the first transform, transform the median
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Loads SRC as a 24-bit picture (the engines' own format) with its dates.
void load(const TransformOptions &o, TNEImageTransformer &transformer, QImage &picture, TNEImageAttr &attr)
{
    if (!QFileInfo(o.src).isFile())
        throw ImageFileError(QStringLiteral("No such file"));
    const TNEImageFormat format = FormatOfFile(o.src);
    if (format != ifBitmap && format != ifJpeg && format != ifPng && format != ifVideo)
        throw ENEUnsupportedFormatErr();
    transformer.LoadImage(o.src, picture);
    if (picture.isNull())
        throw ImageDecodeError(QStringLiteral("No picture could be loaded"));
    EnsurePixelFormat24(picture);
    if (picture.isNull())
        throw std::bad_alloc();
    attr.FileName = QFileInfo(o.src).fileName();
    attr.Format = format;
    attr.FileDate = SearchRecDate(QFileInfo(o.src));
    attr.CameraDate = ReadImageMeta(o.src).CameraDate;
    attr.Angle = o.angle;
    attr.ClipMargin = o.clip;
    attr.FlipClip = o.flip;
}

void transform(const TransformOptions &o, TNEImageTransformer &transformer, const QImage &picture,
               const TNEImageAttr &attr, QImage &target)
{
    TNESizeF box = o.box, rotated;
    TransformSize(attr, o.mode, SizeF(picture.width(), picture.height()), box, rotated, o.zoom);
    transformer.SetQuality(o.quality);
    transformer.SetFilter(o.locus, o.radius);
    transformer.SetBackColor(o.back);
    transformer.Transform(picture, target, attr, box, rotated, 0);
}

void save(const TransformOptions &o, const QImage &target, const TNEImageAttr &attr)
{
    const TNEImageFormat format = FormatOfFile(o.dst);
    if (format != ifBitmap && format != ifJpeg && format != ifPng)
        throw ENEUnsupportedFormatErr();
    if (!QFileInfo(QFileInfo(o.dst).path()).isDir())
        throw ImageFileError(QStringLiteral("No such folder"));
    TNEImageMeta meta = EmptyImageMeta();
    meta.CameraDate = attr.CameraDate;
    ImageHandler().SaveImage(target, format, o.dst, meta, uint8_t(o.jpegQuality), uint8_t(o.pngCompression));
    if (attr.FileDate != 0)
        SetFileDate(SavedFileName(o.dst, format), attr.FileDate); // as the save dialog: a failure is ignored
}

} // namespace

int runTransform(const QStringList &args)
{
    TransformOptions o;
    const QString problem = parseTransform(args, o);
    if (!problem.isEmpty())
        return usageError(problem);
    ForceSimdLevel(o.simd);
    StartEngineThreads(); // while the picture loads, as the viewer does at start
    TNEImageTransformer transformer;
    QImage picture, target;
    TNEImageAttr attr;
    Timings t;
    QString stage = o.src;
    try {
        Stopwatch watch;
        load(o, transformer, picture, attr);
        t.load = watch.lap();
        std::vector<double> transforms;
        for (int i = 0; i < o.repeat; ++i) {
            target = QImage(); // each run makes its destination, as a first one does
            watch.lap();
            transform(o, transformer, picture, attr, target);
            transforms.push_back(watch.lap());
        }
        t.firstTransform = transforms.front();
        t.transform = median(transforms);
        stage = o.dst;
        save(o, target, attr);
        t.save = watch.lap();
    } catch (const Error &e) {
        reportFileError(stage, e.message());
        return 1;
    } catch (const std::bad_alloc &) {
        reportFileError(stage, QStringLiteral("Out of memory"));
        return 1;
    }
    if (o.time)
        std::fprintf(stderr, "simd=%s\n", SimdLevelName(ActiveSimdLevel()));
    if (o.time && o.repeat > 1)
        std::fprintf(stderr, "load_ms=%.3f transform_ms=%.3f save_ms=%.3f first_transform_ms=%.3f\n", t.load,
                     t.transform, t.save, t.firstTransform);
    else if (o.time)
        std::fprintf(stderr, "load_ms=%.3f transform_ms=%.3f save_ms=%.3f\n", t.load, t.transform, t.save);
    return 0;
}
