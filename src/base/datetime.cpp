/*
 * Converts between QDateTime, separate calendar parts and a day-count double, and formats dates
 * and times from a pattern that is parsed once. ToDateTime and TryEncodeDateTime subtract the time
 * of day for days before the epoch; DecodeDateTime, which FromDateTime calls, takes the fraction's
 * absolute value to get it back. The TDatePattern constructor has read split the format into
 * parts_, then caches the names those parts need. Both Format overloads go through AppendTo, which
 * walks parts_, or passes the original format to QLocale while compiled_ is false.
 */
#include "base/datetime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
} // namespace

TDateTime ToDateTime(const QDateTime &local)
{
    // An invalid date has no day count, so it leaves here before daysTo is used.
    if (!local.isValid())
        return 0;
    const QDateTime l = local.toLocalTime();
    const double days = double(kEpoch.daysTo(l.date()));
    const double frac = l.time().msecsSinceStartOfDay() / kMsecPerDay;
    // Before the epoch the whole part is negative and the fraction still adds the time of day
    // away from zero: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + frac : days - frac;
}

// A value of 0 is not treated specially: it gives 1899-12-30 00:00, a valid date, so a caller for
// whom 0 means no date must test for it first.
QDateTime FromDateTime(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    return QDateTime(date, time);
}

void DecodeDateTime(TDateTime value, QDate &date, QTime &time)
{
    // Truncation goes towards zero, so the whole part keeps the day and the fraction's size is the
    // time: -1.25 splits into day -1 and 0.25, which is 21600000 ms or 06:00.
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 msec = qint64(std::llround(frac * kMsecPerDay));
    qint64 days = qint64(whole);
    // Rounding to the millisecond can reach a full day, which QTime cannot hold. For example
    // 1.9999999999 rounds to 86400000 ms and becomes day 2 at 00:00.
    if (msec >= qint64(kMsecPerDay)) {
        msec -= qint64(kMsecPerDay);
        days += value < 0 ? -1 : 1;
    }
    date = kEpoch.addDays(days);
    time = QTime::fromMSecsSinceStartOfDay(int(msec));
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime &value)
{
    // Set before the checks, so that every return of false leaves 0 in value.
    value = 0;
    const QDate date(year, month, day);
    // QDate rejects days the month does not have, such as 30 February; the year limits are
    // stricter than QDate's own.
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    // The same sign rule as ToDateTime: 1900-01-01 12:00 is day 2 and gives 2.5, while 1899-12-29
    // 06:00 is day -1 and gives -1.25.
    const double days = double(kEpoch.daysTo(date));
    const double frac = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
    value = days >= 0 ? days + frac : days - frac;
    return true;
}

// Drops each t outside quotes and keeps quoted text with its quotes, so the result is still a
// valid format. Trimming removes the blank left behind: "HH:mm:ss t" becomes "HH:mm:ss".
QString LongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}

// TDatePattern ------------------------------------------------------------------------------

namespace {

// How often c repeats from position i.
qsizetype RunLength(const QString &format, qsizetype i)
{
    // Position i must lie inside format; the character there counts as the first of the run.
    qsizetype n = 1;
    while (i + n < format.size() && format[i + n] == format[i])
        ++n;
    return n;
}

// True when an a or A stands outside quotes: then h counts hours 1 to 12.
bool HasAmPm(const QString &format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

// value (0 to 9999) in at least digits decimal digits.
void AppendNumber(QString &text, int value, int digits)
{
    // Filled from the right, because the division yields the lowest digit first. Four places are
    // enough only while value is at most 9999 and digits at most 4. The do loop runs once even for
    // 0, so 0 prints as "0"; 7 with two digits prints as "07".
    char16_t buffer[4];
    int n = 0;
    do {
        buffer[3 - n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 4);
    while (n < digits)
        buffer[3 - n++] = u'0';
    text.append(reinterpret_cast<const QChar *>(buffer + 4 - n), n);
}

} // namespace

TDatePattern::TDatePattern(const QLocale &locale, const QString &format, Kind kind)
    : locale_(locale), format_(format), kind_(kind)
{
    // AppendNumber writes only the digits 0 to 9, so for other digits compiled_ stays false and
    // QLocale formats every value.
    if (locale.zeroDigit() != QStringLiteral("0"))
        return;
    // A refused pattern can leave parts_ partly filled. That does no harm, because AppendTo tests
    // compiled_ before it reads them.
    compiled_ = read(format);
    // Only the names the pattern shows are looked up.
    for (const Part &part : parts_) {
        switch (part.field) {
        case DayName:
        case LongDayName:
            // QLocale numbers the days from 1 for Monday, as QDate::dayOfWeek does, so entry i
            // holds day i + 1 and AppendTo subtracts 1 again.
            for (int i = 0; i < 7; ++i)
                dayNames_[part.field == DayName ? 0 : 1][i] =
                    locale.dayName(i + 1, part.field == DayName ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case MonthName:
        case LongMonthName:
            for (int i = 0; i < 12; ++i)
                monthNames_[part.field == MonthName ? 0 : 1][i] =
                    locale.monthName(i + 1, part.field == MonthName ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case AmPmUpper:
            amPm_[0][0] = locale.amText().toUpper();
            amPm_[0][1] = locale.pmText().toUpper();
            break;
        case AmPmLower:
            amPm_[1][0] = locale.amText().toLower();
            amPm_[1][1] = locale.pmText().toLower();
            break;
        default: break;
        }
    }
}

bool TDatePattern::read(const QString &format)
{
    // Needed before the first letter is read, since the h usually comes before the marker that
    // decides its meaning, as in "h:mm AP".
    const bool twelveHours = HasAmPm(format);
    // Adjacent literal pieces are merged into one part, so AppendTo adds them in a single step.
    const auto literal = [this](const QString &text) {
        if (!parts_.empty() && parts_.back().field == Literal)
            parts_.back().text += text;
        else
            parts_.push_back({Literal, text});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text; two quotes in a row stand for one, inside quotes too.
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            // Starts after the opening quote. A quote that is never closed takes the rest of the
            // format as text.
            for (++i; i < format.size(); ++i) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        text += u'\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += format[i];
            }
            literal(text);
            continue;
        }
        const qsizetype run = RunLength(format, i);
        // Differs from run only for the two-letter AP and ap, whose letters are not a repetition.
        qsizetype used = run;
        Field field = Literal;
        if (kind_ == Date && c == u'y') {
            if (run == 2 || run == 4)
                field = run == 4 ? Year4 : Year2;
            else
                return false; // other lengths: QLocale's own rules
        } else if (kind_ == Date && (c == u'M' || c == u'd')) {
            if (run > 4)
                return false;
            // Indexed by letter count less one: "MMM" has run 3 and picks MonthName, "d" picks
            // Day.
            static constexpr Field months[] = {Month, Month2, MonthName, LongMonthName};
            static constexpr Field days[] = {Day, Day2, DayName, LongDayName};
            field = (c == u'M' ? months : days)[run - 1];
        } else if (kind_ == Time && (c == u'h' || c == u'H' || c == u'm' || c == u's')) {
            if (run > 2)
                return false;
            // Only the small h follows the twelve-hour rule; H gives 0 to 23 even beside an AP.
            if (c == u'h' && twelveHours)
                field = run == 1 ? Hour12 : Hour12_2;
            else if (c == u'h' || c == u'H')
                field = run == 1 ? Hour : Hour2;
            else if (c == u'm')
                field = run == 1 ? Minute : Minute2;
            else
                field = run == 1 ? Second : Second2;
        } else if (kind_ == Time && (c == u'a' || c == u'A')) {
            // Only "AP" and "ap"; a lone a, mixed case or a time zone (t) or milliseconds
            // (z) are left to QLocale.
            const QChar p = c == u'A' ? u'P' : u'p';
            // The run test refuses "AAP" and the last test refuses "APP", so just one exact pair
            // is accepted.
            if (run != 1 || i + 1 >= format.size() || format[i + 1] != p ||
                (i + 2 < format.size() && format[i + 2] == p))
                return false;
            field = c == u'A' ? AmPmUpper : AmPmLower;
            used = 2;
        } else if (kind_ == Time && (c == u'z' || c == u't')) {
            return false;
        } else {
            // Everything else stands for itself, the other kind's letters too.
            literal(QString(run, c));
            i += run;
            continue;
        }
        parts_.push_back({field, {}});
        i += used;
    }
    return true;
}

QString TDatePattern::Format(const QDate &date) const
{
    QString text;
    AppendTo(text, date);
    return text;
}

QString TDatePattern::Format(const QTime &time) const
{
    QString text;
    AppendTo(text, time);
    return text;
}

void TDatePattern::AppendTo(QString &text, const QDate &date) const
{
    // Years outside 1000 to 9999 go to QLocale as well, so Year4 here always has exactly four
    // digits.
    if (!compiled_ || kind_ != Date || !date.isValid() || date.year() < 1000 || date.year() > 9999) {
        text += locale_.toString(date, format_);
        return;
    }
    for (const Part &part : parts_) {
        switch (part.field) {
        case Literal: text += part.text; break;
        case Day: AppendNumber(text, date.day(), 1); break;
        case Day2: AppendNumber(text, date.day(), 2); break;
        case DayName: text += dayNames_[0][date.dayOfWeek() - 1]; break;
        case LongDayName: text += dayNames_[1][date.dayOfWeek() - 1]; break;
        case Month: AppendNumber(text, date.month(), 1); break;
        case Month2: AppendNumber(text, date.month(), 2); break;
        case MonthName: text += monthNames_[0][date.month() - 1]; break;
        case LongMonthName: text += monthNames_[1][date.month() - 1]; break;
        // The padding matters here: 2005 leaves 5 and must print as "05".
        case Year2: AppendNumber(text, date.year() % 100, 2); break;
        case Year4: AppendNumber(text, date.year(), 4); break;
        default: break;
        }
    }
}

void TDatePattern::AppendTo(QString &text, const QTime &time) const
{
    if (!compiled_ || kind_ != Time || !time.isValid()) {
        text += locale_.toString(time, format_);
        return;
    }
    const int hour = time.hour();
    // Midnight and noon both show as 12, and 13 becomes 1. The am or pm choice below uses the
    // 24-hour value, so 0 is am and 12 is pm.
    const int hour12 = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    for (const Part &part : parts_) {
        switch (part.field) {
        case Literal: text += part.text; break;
        case Hour12: AppendNumber(text, hour12, 1); break;
        case Hour12_2: AppendNumber(text, hour12, 2); break;
        case Hour: AppendNumber(text, hour, 1); break;
        case Hour2: AppendNumber(text, hour, 2); break;
        case Minute: AppendNumber(text, time.minute(), 1); break;
        case Minute2: AppendNumber(text, time.minute(), 2); break;
        case Second: AppendNumber(text, time.second(), 1); break;
        case Second2: AppendNumber(text, time.second(), 2); break;
        case AmPmUpper: text += amPm_[0][hour < 12 ? 0 : 1]; break;
        case AmPmLower: text += amPm_[1][hour < 12 ? 0 : 1]; break;
        default: break;
        }
    }
}
