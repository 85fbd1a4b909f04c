// TDateTime: days since 1899-12-30 00:00 in local time, as a double; 0 means "no date".
// The whole part counts days, the fraction is the time of day (for dates before 1899-12-30
// the fraction still counts forwards from midnight, as the value's original convention has it).
#pragma once

#include <QDateTime>
#include <QLocale>

#include <vector>

using TDateTime = double;

// Local date and time -> TDateTime. An invalid QDateTime gives 0.
TDateTime ToDateTime(const QDateTime &local);
// TDateTime -> local date and time, to the millisecond.
QDateTime FromDateTime(TDateTime value);
// The calendar date and the time of day of a TDateTime, to the millisecond, without the
// time-zone lookup a local QDateTime costs (what a list of thousands of dates wants).
void DecodeDateTime(TDateTime value, QDate &date, QTime &time);

// Builds a TDateTime from its parts; false (and value 0) when a part is out of range.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime &value);

// The locale's long time format without its time-zone name: hours, minutes and seconds, as
// the log and the information line show the time.
QString LongTimeFormat(const QLocale &locale = QLocale::system());

// A date or a time pattern of QLocale's format language, read once for formatting many values
// with the same text QLocale::toString gives, at a fraction of its cost (a list of thousands
// of file dates). Patterns it does not read (time zones, milliseconds, unusual letter counts)
// and locales with other digits than 0-9 go to QLocale::toString each time.
class TDatePattern {
public:
    enum Kind { Date, Time };
    TDatePattern(const QLocale &locale, const QString &format, Kind kind);

    QString Format(const QDate &date) const; // for a Date pattern
    QString Format(const QTime &time) const; // for a Time pattern
    void AppendTo(QString &text, const QDate &date) const;
    void AppendTo(QString &text, const QTime &time) const;

private:
    enum Field : quint8 { Literal, Day, Day2, DayName, LongDayName, Month, Month2, MonthName, LongMonthName,
                          Year2, Year4, Hour12, Hour12_2, Hour, Hour2, Minute, Minute2, Second, Second2,
                          AmPmUpper, AmPmLower };
    struct Part {
        Field field;
        QString text; // a literal's text
    };
    bool read(const QString &format);

    QLocale locale_;
    QString format_;
    Kind kind_;
    bool compiled_ = false;
    std::vector<Part> parts_;
    QString dayNames_[2][7];    // short, long; Monday first
    QString monthNames_[2][12]; // short, long
    QString amPm_[2][2];        // upper, lower; am, pm
};
