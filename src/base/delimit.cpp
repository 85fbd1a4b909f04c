// Delimited lists. NextItem keeps the 1-based positions of its original definition: 0 stands
// before the start, and a returned position stands on the ";" that ended the item.
#include "base/delimit.h"

namespace {

// Neither ";" nor "=" is kept. Therefore a list can be split at each ";" before unescaping, and an
// "=" in escaped text always begins an escape.
bool keptAsIs(char16_t unit)
{
    return unit == u'+' || unit == u'/' || (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'a' && unit <= u'z');
}

// One hex digit from a code unit's low byte; anything else counts as 0.
int hexDigit(QChar c)
{
    // The high byte is ignored, so U+0141 has the low byte 0x41 and counts as A, which is 10.
    const int b = c.unicode() & 0xFF;
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'A' && b <= 'F')
        return b - 'A' + 10;
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    return 0;
}

} // namespace

QString EscapeItem(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Works on UTF-16 units: ";" becomes "=003B", and a character outside the basic plane becomes
    // two escapes.
    for (QChar c : text) {
        if (keptAsIs(c.unicode()))
            result += c;
        else
            result += QLatin1Char('=') + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString UnescapeItem(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != QLatin1Char('=')) {
            result += text[i];
            continue;
        }
        if (n - i - 1 < 4)
            break; // an unterminated escape is dropped with the rest
        int value = 0;
        for (int k = 1; k <= 4; ++k)
            value = (value << 4) | hexDigit(text[i + k]);
        result += QChar(static_cast<char16_t>(value));
        // Skips the four digits; the loop's own step passes the "=".
        i += 4;
    }
    return result;
}

void AppendItem(QString &list, const QString &item)
{
    list += EscapeItem(item);
    list += NEDelimiter;
}

QString JoinItems(const QStringList &items)
{
    QString list;
    for (const QString &item : items)
        AppendItem(list, item);
    return list;
}

QString NextItem(int &position, const QString &list)
{
    if (position < 0)
        return QString();
    const int length = static_cast<int>(list.size());
    auto at = [&](int p) { return list[p - 1]; }; // 1-based
    // A position inside an item is first moved to that item's end. In "a;b;" the calls go from 0
    // to 2 with "a", then to 4 with "b".
    if (position > 0) {
        while (position < length && at(position) != NEDelimiter)
            ++position;
    }
    ++position; // over the ";"
    // The last unit of a list is its closing ";", so no item with text can start there.
    if (position >= length)
        return QString();
    const int start = position;
    while (position <= length && at(position) != NEDelimiter)
        ++position;
    return UnescapeItem(list.mid(start - 1, position - start));
}

int ItemPosition(const QString &item, const QString &list)
{
    int position = 0;
    // Holds the position as it was before the latest NextItem call, which is what the caller needs
    // to read the item again: for "b" in "a;b;" that is 2.
    int before = position;
    for (QString current = NextItem(position, list); !current.isEmpty(); current = NextItem(position, list)) {
        if (current == item)
            return before;
        before = position;
    }
    return -1; // NextItem returns nothing from a negative position
}

QString ItemAt(int index, const QString &list)
{
    if (index < 0)
        return QString();
    // Counts delimiters instead of calling NextItem, so an empty item does not end the search:
    // index 2 in "a;;b;" starts at 3 and gives "b".
    qsizetype start = 0;
    for (int k = 0; k < index; ++k) {
        const qsizetype delimiter = list.indexOf(NEDelimiter, start);
        if (delimiter < 0)
            return QString();
        start = delimiter + 1;
    }
    if (start >= list.size() - 1)
        return QString();
    qsizetype end = list.indexOf(NEDelimiter, start);
    if (end < 0)
        end = list.size();
    return UnescapeItem(list.mid(start, end - start));
}
