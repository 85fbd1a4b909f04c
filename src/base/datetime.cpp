#include "base/datetime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
} // namespace

TDateTime ToDateTime(const QDateTime &local)
{
    if (!local.isValid())
        return 0;
    const QDateTime l = local.toLocalTime();
    const double days = double(kEpoch.daysTo(l.date()));
    const double frac = l.time().msecsSinceStartOfDay() / kMsecPerDay;
    // Before the epoch the whole part is negative and the fraction still adds the time of day
    // away from zero: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromDateTime(TDateTime value)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    return QDateTime(date, time);
}

void DecodeDateTime(TDateTime value, QDate &date, QTime &time)
{
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 msec = qint64(std::llround(frac * kMsecPerDay));
    qint64 days = qint64(whole);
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
    value = 0;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    const double days = double(kEpoch.daysTo(date));
    const double frac = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
    value = days >= 0 ? days + frac : days - frac;
    return true;
}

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
