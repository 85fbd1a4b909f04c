// orbel-cli list FOLDER [--sort N] [--meta]: the image library of FOLDER, one tab-separated
// line per image in library order: index, file name, file date, size in bytes, attribute
// letters, format code, angle, camera date ("-" when none). A folder that cannot be read is an
// error (exit status 1); a file left out of the library is told on standard error.
#include "commands.h"

#include "model/attributes.h"
#include "model/imagemodel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct ListOptions {
    QString folder;
    int sortOrder = DefaultSortOrder;
    bool meta = false;
};

// Empty text on success, else the usage error.
QString parseList(const QStringList &args, ListOptions &options)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == "--meta") {
            options.meta = true;
        } else if (arg == "--sort") {
            bool ok = false;
            options.sortOrder = i + 1 < args.size() ? args[++i].toInt(&ok) : -1;
            if (!ok || options.sortOrder < 0 || options.sortOrder > 7)
                return QStringLiteral("--sort takes a sort order from 0 to 7");
        } else if (arg.startsWith("--") || !options.folder.isEmpty()) {
            return QStringLiteral("unexpected argument \"%1\"").arg(arg);
        } else {
            options.folder = arg;
        }
    }
    return options.folder.isEmpty() ? QStringLiteral("list needs a FOLDER") : QString();
}

// "YYYY-MM-DD HH:MM:SS" of a date; the same text as formatting FromDateTime(date), without a
// time-zone look-up per line (a listing prints tens of thousands of them).
std::string dateText(TDateTime date)
{
    if (!(date >= 0 && date < 2958466.0)) // before 1899-12-30 or beyond 9999: the general way
        return FromDateTime(date).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    long long days = static_cast<long long>(date);
    long long msec = std::llround((date - double(days)) * 86400000.0);
    if (msec >= 86400000) {
        msec -= 86400000;
        ++days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const long long z = days - 25569 + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const long long seconds = msec / 1000;
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return text;
}

void printRecord(std::string &out, int index, const TNEImageAttr &attr)
{
    out += std::to_string(index);
    out += '\t';
    out += attr.FileName.toStdString();
    out += '\t';
    out += dateText(attr.FileDate);
    out += '\t';
    out += std::to_string(attr.FileSize);
    out += '\t';
    out += AttributeLetters(attr.Attributes).toStdString();
    out += '\t';
    out += std::to_string(int(attr.Format));
    out += '\t';
    out += QString::number(attr.Angle).toStdString();
    out += '\t';
    out += attr.CameraDate != 0 ? dateText(attr.CameraDate) : std::string("-");
    out += '\n';
}

} // namespace

int runList(const QStringList &args)
{
    ListOptions options;
    const QString problem = parseList(args, options);
    if (!problem.isEmpty())
        return usageError(problem);
    const QFileInfo info(options.folder);
    if (!info.isDir()) {
        reportFileError(options.folder, QStringLiteral("not a folder"));
        return 1;
    }
    QString folder = options.folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    TNEImageModel model;
    model.SetScanReport([](const QString &line) { std::fprintf(stderr, "orbel-cli: %s\n", qPrintable(line)); });
    model.SetSortOrder(TNESortOrder(options.sortOrder));
    model.Open(folder);
    if (!model.ScanError().isEmpty()) {
        reportFileError(options.folder, model.ScanError());
        return 1;
    }
    if (!options.meta)
        model.SuspendMeta(true);
    std::string out;
    for (int i = 0; i < model.Count(); ++i) {
        TNEImageAttr attr;
        model.GetAttr(i, attr); // a file whose metadata cannot be read is listed without it
        printRecord(out, i, attr);
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
