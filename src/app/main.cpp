// The viewer's entry point: `orbel [PATH...]` opens the first PATH (a folder, or a file whose
// folder becomes the library) in the main window; `orbel --screenshot FILE [--size WxH] [PATH]`
// writes the window once the picture is shown, with or without a display, as a PNG, JPEG or
// BMP file as FILE's extension says.
#include "app/mainform.h"
#include "app/programinfo.h"
#include "app/startarguments.h"
#include "app/viewersettings.h"
#include "base/error.h"
#include "base/startmarks.h"
#include "files/formats.h"
#include "files/imagehandler.h"
#include "files/preload.h"
#include "ui/application.h"
#include "ui/startprep.h"
#include "ui/windowbox.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How long a screenshot waits for the picture before it gives up.
constexpr int ScreenshotLimit = 120000;

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool wantsScreenshot(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strncmp(argv[i], "--screenshot=", 13) == 0)
            return true;
    return false;
}

// --help and --version print and end: they need no display.
bool wantsTextOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char *option : {"--help", "-h", "--help-all", "--version", "-v", "-?"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "orbel: %s\n", qPrintable(message));
}

// Writes the window to fileName in the format its extension names; false (after saying why)
// when that fails.
bool saveWindow(const QImage &picture, const QString &fileName)
{
    try {
        WriteImageFile(picture, FormatOfFile(fileName), fileName, EmptyImageMeta(), 95, 6);
        return true;
    } catch (const Error &error) {
        fail(error.message());
        return false;
    }
}

// Waits in the event loop until the window is settled, then writes it to fileName.
int writeScreenshot(TMainForm &form, const QString &fileName)
{
    int status = 1;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (form.IsSettled()) {
            poll.stop();
            // One more pass of the loop lets the last paint requests through.
            QTimer::singleShot(50, &form, [&] {
                const QImage picture = form.grab().toImage();
                if (saveWindow(picture, fileName)) {
                    status = 0;
                    std::printf("orbel: wrote %s (%dx%d)\n", qPrintable(fileName), picture.width(),
                                picture.height());
                }
                QCoreApplication::exit(status);
            });
        } else if (clock.elapsed() > ScreenshotLimit) {
            poll.stop();
            fail(QStringLiteral("the picture was not shown within %1 seconds").arg(ScreenshotLimit / 1000));
            QCoreApplication::exit(1);
        }
    });
    poll.start(10);
    QCoreApplication::exec();
    return status;
}

// The --size value; false (after saying why) when it is no window size.
bool parseSize(const QString &text, QSize &size)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$")).match(text);
    if (!match.hasMatch()) {
        fail(QStringLiteral("--size takes WIDTHxHEIGHT, for example 1600x1000"));
        return false;
    }
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    if (!IsWindowSize(size)) {
        fail(QStringLiteral("--size takes 1 to %1 pixels on a side").arg(MaxWindowSide));
        return false;
    }
    return true;
}

// The view a stand-in of the first picture is decoded for, before the screen is known: about
// the view of the default window on a common 1920 x 1200 screen. A smaller view shows the
// stand-in reduced, a larger one enlarged, until the picture itself replaces it.
constexpr QSize StandInBox(1400, 900);

// The screenshot's file must name a format the program writes.
bool checkScreenshotName(const QString &fileName)
{
    const TNEImageFormat format = FormatOfFile(fileName);
    if (format == ifBitmap || format == ifJpeg || format == ifPng)
        return true;
    fail(QStringLiteral(
        "--screenshot writes .png, .jpg or .bmp files (the name's extension chooses)"));
    return false;
}

// The screens' areas that windows may take.
QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

int main(int argc, char **argv)
{
    StartMark("main");
    SkipHopelessBusLaunch();
    // Qt takes the first thread that asks for its thread data as the program's main thread:
    // this one, before the preload's thread touches Qt.
    QThread::currentThread();
    // The picture named on the command line decodes from here on, on its own thread, while
    // the program connects to the display and builds its window.
    if (!wantsTextOnly(argc, argv)) {
        HoldQtReadersUntilApplication();
        PreloadImage(TMainForm::FileOfParameter(FirstPathArgument(argc, argv)), StandInBox);
    }
    // A write beyond the file-size limit (ulimit -f) then fails with "File too large" and is
    // reported like any other failed save, instead of ending the program and its window.
    std::signal(SIGXFSZ, SIG_IGN);
    const bool screenshot = wantsScreenshot(argc, argv) || wantsTextOnly(argc, argv);
    if (screenshot && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!screenshot && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        fail(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                            "try orbel --screenshot FILE PATH"));
        return 1;
    }

    const QSize geometrySize = GeometrySizeArgument(argc, argv);
    OrbelApplication app(argc, argv);
    PreloadApplicationReady();
    StartMark("application");
    QCoreApplication::setApplicationName(ProgramTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orbel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Orbel, a fast image viewer.\n"
                       "Opens PATH: a folder, or a picture whose folder becomes the library.\n"
                       "Keeps the window and the settings in $XDG_CONFIG_HOME/orbel/orbel.conf\n"
                       "(neither read nor written with --screenshot).\n"
                       "Qt's own options apply too, such as -geometry WxH+X+Y on X11."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Write the window to FILE (PNG, JPEG or BMP, as its extension says) once "
                       "the picture is shown, then exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("The window's size for --screenshot, at most %1 on a side (default: the "
                       "default window box).")
            .arg(MaxWindowSide),
        QStringLiteral("WxH"));
    parser.addOption(screenshotOption);
    parser.addOption(sizeOption);
    // A shell's "orbel *.jpg" gives many names: the first is opened, the others are ignored.
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QStringLiteral("A folder or a picture to open; further paths are ignored."),
        QStringLiteral("[PATH...]"));
    parser.process(app);

    QSize size = geometrySize;
    if (parser.isSet(sizeOption) && !parseSize(parser.value(sizeOption), size))
        return 2;
    if (parser.isSet(screenshotOption) && !checkScreenshotName(parser.value(screenshotOption)))
        return 2;
    const QStringList paths = parser.positionalArguments().mid(0, 1);

    // A first path the early look at the command line missed (the view drops a preload of
    // any other file).
    if (!paths.isEmpty())
        PreloadImage(TMainForm::FileOfParameter(paths.first()), StandInBox);

    InitDefaultBox();
    // A screenshot shows the program as it starts for everybody: the user's settings are
    // neither read nor written.
    const bool remember = !parser.isSet(screenshotOption);
    ViewerSettings settings;
    if (remember)
        RunGuarded([&] { settings = ReadViewerSettings(*OpenViewerSettings(), screenAreas()); });
    std::unique_ptr<TMainForm> form;
    if (!RunGuarded([&] { form = std::make_unique<TMainForm>(paths, size, nullptr, settings); }))
        return 1;
    StartMark("window built");
    if (settings.maximized && !size.isValid())
        form->showMaximized();
    else
        form->show();
    StartMark("window shown");
    if (!remember)
        return writeScreenshot(*form, parser.value(screenshotOption));
    const int status = QCoreApplication::exec();
    RunGuarded([&] { WriteViewerSettings(*OpenViewerSettings(), form->CurrentSettings()); });
    return status;
}
