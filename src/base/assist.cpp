/*
 * Encodes, splits and formats short texts, and cuts paths by plain string work without asking the
 * file system. The path functions agree that a folder ends with its delimiter, so ExtractFilePath
 * and ExtractFileName split a path into two parts that join back to the original.
 */
#include "base/assist.h"

#include <QLocale>
#include <QStringView>

namespace {

// The characters a name may not hold, and with "%" the ones the file-name encoding replaces.
constexpr QStringView kInvalidNameChars = u"/:<>?\\|";

bool isEncoded(QChar c)
{
    return c.unicode() < 32 || c == QLatin1Char('%') || kInvalidNameChars.contains(c);
}

} // namespace

QString EncodeFileNameText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // The encoded characters all lie below 128, so two digits hold the whole code: ":" becomes
        // "%3A".
        if (isEncoded(c))
            result += QLatin1Char('%') + QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

bool IsValidNameText(const QString &text)
{
    for (QChar c : text) {
        if (kInvalidNameChars.contains(c))
            return false;
    }
    return true;
}

void SplitAt(QChar delimiter, QString &text, QString &head)
{
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        head = text;
        text.clear();
        return;
    }
    // Repeated calls walk a list: "a/b" gives head "a" and leaves "b", and the next call gives "b"
    // and leaves nothing.
    head = text.left(at);
    text = text.mid(at + 1);
}

QString FormatThousands(qint64 value, const QString &separator)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = QString::number(magnitude);
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // For 1234567 the separator goes in before digits 1 and 4, where 6 and 3 digits remain.
        // Testing i > 0 keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + result : result;
}

QString FormatThousands(qint64 value)
{
    return FormatThousands(value, QLocale::system().groupSeparator());
}

int CompareFloat(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

bool IsDriveRoot(const QString &path)
{
    return path == QLatin1String("/");
}

QString IncludeTrailingDelimiter(const QString &path)
{
    return path.endsWith(NEPathDelimiter) ? path : path + NEPathDelimiter;
}

QString ExcludeTrailingDelimiter(const QString &path)
{
    // Takes off one delimiter only: "a//" becomes "a/".
    if (path.size() > 1 && path.endsWith(NEPathDelimiter))
        return path.left(path.size() - 1);
    return path;
}

QString ExtractFilePath(const QString &path)
{
    // Without a delimiter lastIndexOf gives -1, so the length is 0 and the result empty.
    return path.left(path.lastIndexOf(NEPathDelimiter) + 1);
}

QString ExtractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(NEPathDelimiter) + 1);
}

QString ExtractFileExt(const QString &path)
{
    // Searching the name alone keeps a dot in a folder out: "/a.b/c" has no extension.
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}
