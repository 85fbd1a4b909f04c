// TDateTime: days since 1899-12-30 00:00 in local time, as a double; 0 means "no date".
// The whole part counts days, the fraction is the time of day (for dates before 1899-12-30
// the fraction still counts forwards from midnight, as the value's original convention has it).
#pragma once

#include <QDateTime>
#include <QLocale>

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
