/*
 * Loads the viewer's remembered state from QSettings and stores it back under the same keys.
 * ReadViewerSettings starts from the defaults in ViewerSettings and passes each stored value
 * through a small reader that checks it alone, so one bad entry does not cost the others.
 * WriteViewerSettings leaves an empty geometry or folder unwritten. The key names and the words
 * for the choices must stay the same in both directions, or stored values fall back to defaults.
 */
#include "app/viewersettings.h"

#include "dialogs/setupdialog.h"
#include "ui/currencyedit.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace {

// The ranges the setup dialog accepts.
constexpr int MaxRadius = int(TNESetupDlg::MaxRadius);
// The dialog's limit counts fractions of a whole; converting to double before dividing keeps the
// fractional part.
constexpr double LocusLimit = double(TNESetupDlg::LocusLimit) / TNECurrencyEdit::UnitsPerWhole;
// How much of a window's top must lie on a screen for the user to reach it and drag it back.
constexpr int GripWidth = 100;
// Also the height of the strip that reachable() tests, so the strip's full height must lie on one
// screen.
constexpr int GripHeight = 30;
// The window's least side, as the window itself keeps it.
constexpr int LeastSide = 400;

// A missing key and text that is no number both leave ok false. The fallback itself is not held to
// the range, which readGeometry uses to mark bad values.
int readInt(const QSettings &settings, const QString &key, int fallback, int least, int most)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= least && value <= most ? value : fallback;
}

// The upper limit is excluded here, unlike in readInt: a value equal to LocusLimit gives the
// fallback.
double readLocus(const QSettings &settings, double fallback)
{
    bool ok = false;
    const double value = settings.value(QStringLiteral("view/lowpassLocus")).toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0 && value < LocusLimit ? value : fallback;
}

// Which of two names the value is: 0 for the first, 1 for the second, fallback otherwise.
int readChoice(const QSettings &settings, const QString &key, const char *first, const char *second,
               int fallback)
{
    // The match is exact and case-sensitive: "True" is not "true" and gives the fallback.
    const QString value = settings.value(key).toString();
    if (value == QLatin1String(first))
        return 0;
    if (value == QLatin1String(second))
        return 1;
    return fallback;
}

// A window the user can see and reach: enough of its top on one of the screens to drag it by.
bool reachable(const QRect &window, const QList<QRect> &screens)
{
    // On a 1920 by 1080 screen at the origin, an 800 wide window at x 1850 shows 70 pixels of its
    // top and fails; at x 1800 it shows 120 and passes. Parts seen on two screens are not added
    // together.
    const QRect top(window.left(), window.top(), window.width(), GripHeight);
    for (const QRect &screen : screens) {
        const QRect seen = top & screen;
        if (seen.width() >= GripWidth && seen.height() >= GripHeight)
            return true;
    }
    return false;
}

QRect readGeometry(const QSettings &settings, const QList<QRect> &screens)
{
    // A missing or bad x or y becomes 1048576, a place off the screens, so reachable() turns the
    // window down. The same bound on position and size keeps their sums well within int.
    constexpr int far = 1 << 20;
    const int x = readInt(settings, QStringLiteral("window/x"), far, -far, far);
    const int y = readInt(settings, QStringLiteral("window/y"), far, -far, far);
    // A side below LeastSide reads as 0, which rejects the whole geometry below instead of being
    // enlarged.
    const int w = readInt(settings, QStringLiteral("window/width"), 0, LeastSide, far);
    const int h = readInt(settings, QStringLiteral("window/height"), 0, LeastSide, far);
    const QRect window(x, y, w, h);
    if (w == 0 || h == 0 || !reachable(window, screens))
        return {};
    return window;
}

QString readFolder(const QSettings &settings)
{
    QString folder = settings.value(QStringLiteral("save/folder")).toString();
    // The folder may have been removed since it was saved, so it is looked up on disk at each
    // read.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return {};
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

ViewerSettings ReadViewerSettings(QSettings &settings, const QList<QRect> &screens)
{
    ViewerSettings values;
    // After an access or format error nothing from the file is used, not even the entries that
    // could be parsed.
    if (settings.status() != QSettings::NoError)
        return values;
    values.geometry = readGeometry(settings, screens);
    values.maximized =
        readChoice(settings, QStringLiteral("window/maximized"), "false", "true", 0) == 1;
    // The first name and the fallback 0 both lead to smFitSize, so an unknown word ends in the
    // default mode.
    values.fitMode =
        readChoice(settings, QStringLiteral("view/fitMode"), "fit size", "fit width", 0) == 1
            ? smFitWidth
            : smFitSize;
    values.quality = readChoice(settings, QStringLiteral("view/quality"), "fast", "high", 0) == 1
                         ? iqHigh
                         : iqFast;
    values.lowpassLocus = readLocus(settings, values.lowpassLocus);
    values.samplingRadius = readInt(settings, QStringLiteral("view/samplingRadius"),
                                    values.samplingRadius, 0, MaxRadius);
    values.saveFolder = readFolder(settings);
    return values;
}

void WriteViewerSettings(QSettings &settings, const ViewerSettings &values)
{
    // An empty geometry leaves the place stored earlier in the file.
    if (!values.geometry.isEmpty()) {
        settings.setValue(QStringLiteral("window/x"), values.geometry.x());
        settings.setValue(QStringLiteral("window/y"), values.geometry.y());
        settings.setValue(QStringLiteral("window/width"), values.geometry.width());
        settings.setValue(QStringLiteral("window/height"), values.geometry.height());
    }
    settings.setValue(QStringLiteral("window/maximized"), values.maximized ? "true" : "false");
    settings.setValue(QStringLiteral("view/fitMode"),
                      values.fitMode == smFitWidth ? "fit width" : "fit size");
    settings.setValue(QStringLiteral("view/quality"), values.quality == iqHigh ? "high" : "fast");
    settings.setValue(QStringLiteral("view/lowpassLocus"), values.lowpassLocus);
    settings.setValue(QStringLiteral("view/samplingRadius"), values.samplingRadius);
    if (!values.saveFolder.isEmpty())
        settings.setValue(QStringLiteral("save/folder"), values.saveFolder);
    // Writes the file now instead of when the object goes or the event loop gets to it.
    settings.sync();
}

std::unique_ptr<QSettings> OpenViewerSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/orbel/orbel.conf"),
                                       QSettings::IniFormat);
}
