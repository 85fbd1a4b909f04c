// orbel-cli COMMAND ARGS...: Orbel's engine, codecs and library from the command line.
#include "commands.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {

const char *kUsage =
    "usage: orbel-cli COMMAND ARGS...\n"
    "commands:\n"
    "  transform SRC DST [--fit WxH | --width W | --zoom Z] [--angle DEG] [--clip] [--flip]\n"
    "            [--quality high|fast] [--locus L] [--radius R] [--back RRGGBB]\n"
    "            [--jpeg-quality Q] [--png-compression C] [--time] [--repeat N]\n"
    "            [--simd scalar|sse2|avx2|avx512]\n"
    "  info FILE...\n"
    "  list FOLDER [--sort N] [--meta]\n";

} // namespace

void reportFileError(const QString &file, const QString &message)
{
    std::fprintf(stderr, "orbel-cli: %s: %s\n", qPrintable(file), qPrintable(message));
}

int usageError(const QString &message)
{
    if (!message.isEmpty())
        std::fprintf(stderr, "orbel-cli: %s\n", qPrintable(message));
    std::fputs(kUsage, stderr);
    return 2;
}

int main(int argc, char **argv)
{
    // A write beyond the file-size limit (ulimit -f) then fails with "File too large" and is
    // reported as a failed write, instead of the signal ending the command without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Pictures, codecs and the library need no windowing system: a core application object
    // starts in a fraction of the time a GUI one takes.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usageError(QString());
    const QString command = args.takeFirst();
    if (command == "transform")
        return runTransform(args);
    if (command == "info")
        return runInfo(args);
    if (command == "list")
        return runList(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
