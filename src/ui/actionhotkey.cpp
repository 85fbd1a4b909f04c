/*
 * Places the "&" hot-key markers in captions and reads them back. AssignHotKey clears the bit of
 * each character it hands out, so captions passed one after another with the same set get
 * different keys, and earlier calls choose first. StripHotKey and HotKeyOf use no set.
 */
#include "ui/actionhotkey.h"

namespace {

// The character's place in the hot-key set: only a-z are folded; -1 beyond code 255.
int hotKeyCode(QChar c)
{
    ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        u = ushort(u - 'a' + 'A');
    return u <= 255 ? int(u) : -1;
}

bool takeIfFree(QChar c, HotKeySet &free)
{
    const int code = hotKeyCode(c);
    if (code < 0 || !free.test(size_t(code)))
        return false;
    free.reset(size_t(code));
    return true;
}

} // namespace

HotKeySet DefaultHotKeys()
{
    HotKeySet set;
    for (char c = '0'; c <= '9'; ++c)
        set.set(size_t(c));
    for (char c = 'A'; c <= 'Z'; ++c)
        set.set(size_t(c));
    return set;
}

QString AssignHotKey(const QString &caption, HotKeySet &free)
{
    // With S already taken, "&Save" loses its marker in the first loop; the second passes over S
    // and marks the next free letter, giving "S&ave". If nothing is free, the text returns
    // unmarked.
    QString text = caption;
    bool assigned = false;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (!assigned && i + 1 < text.size() && takeIfFree(text[i + 1], free)) {
            assigned = true;
            i += 2; // the marker stays
            continue;
        }
        text.remove(i, 1); // the character that followed is examined next
    }
    if (assigned)
        return text;
    for (int j = 0; j < text.size(); ++j)
        if (takeIfFree(text[j], free)) {
            text.insert(j, QLatin1Char('&'));
            break;
        }
    return text;
}

QString StripHotKey(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        text.append(caption[i]);
    }
    return text;
}

QChar HotKeyOf(const QString &caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        // Skips the second half of "&&", which would otherwise count as a marker: "A&&B&c" gives
        // C, not B.
        ++i;
    }
    return QChar();
}
