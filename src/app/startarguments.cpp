#include "app/startarguments.h"

#include <QRegularExpression>

#include <cstring>

namespace {

// Whether argument is the option name (given with one dash or two, as Qt takes its own).
bool isOption(const char *argument, const char *name)
{
    if (argument[0] != '-')
        return false;
    const char *rest = argument[1] == '-' ? argument + 2 : argument + 1;
    return std::strcmp(rest, name) == 0;
}

// Whether the argument is an option whose value is the next argument: ours, and Qt's own
// (which the application object takes away later).
bool takesValue(const char *argument)
{
    for (const char *name : {"screenshot", "size", "geometry", "qwindowgeometry", "qwindowicon",
                             "qwindowtitle", "platform", "platformpluginpath", "platformtheme",
                             "plugin", "session", "style", "stylesheet", "display", "name", "title"})
        if (isOption(argument, name))
            return true;
    return false;
}

} // namespace

bool IsWindowSize(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxWindowSide &&
           size.height() <= MaxWindowSide;
}

QString FirstPathArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (takesValue(argv[i]))
            ++i;
        else if (argv[i][0] != '-')
            return QString::fromLocal8Bit(argv[i]);
    }
    return QString();
}

QSize GeometrySizeArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (!isOption(argv[i], "geometry") && !isOption(argv[i], "qwindowgeometry")) {
            if (takesValue(argv[i]))
                ++i;
            continue;
        }
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})([+-]\\d+[+-]\\d+)?$"))
                .match(QString::fromLocal8Bit(argv[i + 1]));
        if (!match.hasMatch())
            return {};
        const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
        return IsWindowSize(size) ? size : QSize();
    }
    return {};
}
