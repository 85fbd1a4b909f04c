#include "ui/log.h"

#include "base/datetime.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <cerrno>
#include <cstring>

namespace {

struct LogState {
    QString fileName;
    bool enabled = true;
    int level = 0;
};

LogState &state()
{
    static LogState s;
    return s;
}

// The log file name is fixed when the program loads, as the rest of the program-wide state.
const bool logInitialised = (InitLog(), true);

const char *prefixOf(TNEMessageKind kind)
{
    switch (kind) {
    case mkError: return "Err: ";
    case mkWarning: return "War: ";
    case mkInformation: return "Inf: ";
    }
    return "";
}

bool appendLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Create it anew; the state folder may not exist yet on a fresh account.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    const bool ok = file.write(line) == line.size();
    file.flush();
    return ok;
}

} // namespace

void InitLog()
{
    errno = 0;
    state().fileName = DefaultLogFileName();
    (void)logInitialised;
}

void DoneLog() { state().fileName.clear(); }

QString DefaultLogFileName()
{
    const QString explicitName = qEnvironmentVariable("ORBEL_LOG");
    if (!explicitName.isEmpty())
        return explicitName;
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative values of XDG_STATE_HOME are ignored, as the XDG base directory rules say.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/orbel/orbel.log");
}

QString LogFileName() { return state().fileName; }
void SetLogFileName(const QString &path) { state().fileName = path; }
bool LogEnabled() { return state().enabled; }
void SetLogEnabled(bool enabled) { state().enabled = enabled; }
int LogLevel() { return state().level; }
void SetLogLevel(int level) { state().level = level; }

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString FormatLogLine(TNEMessageKind kind, const QString &text)
{
    QString body = text;
    for (QChar &c : body)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    const QLocale locale = QLocale::system();
    return QString::fromLatin1(prefixOf(kind)) + locale.toString(QDate::currentDate(), QLocale::ShortFormat) +
           u' ' + locale.toString(QTime::currentTime(), LongTimeFormat(locale)) + u' ' + TrimBlanks(body);
}

void WriteLog(TNEMessageKind kind, const QString &text) noexcept
{
    try {
        const LogState &s = state();
        if (!s.enabled || kind > s.level || s.fileName.isEmpty())
            return;
        // Lines end with CR LF, as every log the program has written always did.
        appendLine(s.fileName, (FormatLogLine(kind, text) + QStringLiteral("\r\n")).toLocal8Bit());
    } catch (...) {
        // The log never reports its own failures.
    }
}

QString GetLastApiErrorText()
{
    return SystemErrorText(errno);
}

QString SystemErrorText(int code)
{
    if (code == 0)
        return QString();
    QString s = QStringLiteral("Last system error: (#%1)").arg(code);
    char buffer[64] = {};
    // The GNU variant returns the text (in buffer or a static string) and never fails.
    const char *message = strerror_r(code, buffer, sizeof buffer);
    if (message && *message && std::strlen(message) < sizeof buffer)
        s += u' ' + QString::fromLocal8Bit(message);
    return s;
}
