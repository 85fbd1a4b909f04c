// The viewer's entry point: `orbel [PATH]` opens PATH (a folder, or a file whose folder becomes
// the library) in the main window; `orbel --screenshot FILE [--size WxH] [PATH]` writes the
// window as a PNG once the picture is shown, with or without a display.
#include "app/mainform.h"
#include "app/programinfo.h"
#include "files/preload.h"
#include "ui/application.h"
#include "ui/windowbox.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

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
                if (picture.save(fileName, "PNG")) {
                    status = 0;
                    std::printf("orbel: wrote %s (%dx%d)\n", qPrintable(fileName), picture.width(), picture.height());
                } else {
                    fail(QStringLiteral("cannot write \"%1\"").arg(fileName));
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

} // namespace

int main(int argc, char **argv)
{
    const bool screenshot = wantsScreenshot(argc, argv) || wantsTextOnly(argc, argv);
    if (screenshot && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!screenshot && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        fail(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                            "try orbel --screenshot FILE PATH"));
        return 1;
    }

    OrbelApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orbel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orbel, a fast image viewer.\n"
                                                    "Opens PATH: a folder, or a picture whose folder becomes the library."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Write the window to FILE (PNG) once the picture is shown, then exit."),
                                              QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("The window's size for --screenshot (default: the default window box)."),
                                        QStringLiteral("WxH"));
    parser.addOption(screenshotOption);
    parser.addOption(sizeOption);
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("A folder or a picture to open."),
                                 QStringLiteral("[PATH]"));
    parser.process(app);

    QSize size;
    if (parser.isSet(sizeOption)) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(sizeOption));
        if (!match.hasMatch()) {
            fail(QStringLiteral("--size takes WIDTHxHEIGHT, for example 1600x1000"));
            return 2;
        }
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    if (parser.positionalArguments().size() > 1) {
        fail(QStringLiteral("give one folder or picture"));
        return 2;
    }

    // The picture named on the command line decodes while the window is being built.
    if (!parser.positionalArguments().isEmpty())
        PreloadImage(TMainForm::FileOfParameter(parser.positionalArguments().first()));

    InitDefaultBox();
    std::unique_ptr<TMainForm> form;
    if (!RunGuarded([&] { form = std::make_unique<TMainForm>(parser.positionalArguments(), size); }))
        return 1;
    form->show();
    if (parser.isSet(screenshotOption))
        return writeScreenshot(*form, parser.value(screenshotOption));
    return QCoreApplication::exec();
}
