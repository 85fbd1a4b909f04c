// The program-wide helpers: exceptions, bound methods, dates.
#include "base/datetime.h"
#include "base/error.h"
#include "base/method.h"

#include <gtest/gtest.h>

namespace {

// Creates an exception class that is thrown without arguments. className() returns the identifier
// exactly as spelled here, so renaming the class also changes the text of report().
ORBEL_FIXED_ERROR(ETestFixedErr, "Fixed text");

// Both methods have the same signature and share one total, so only the result tells which member
// and which object a bound method really called.
struct Counter {
    int total = 0;
    int add(int n) { return total += n; }
    int twice(int n) { return total += 2 * n; }
};

int plainAdd(int n) { return n + 100; }

TEST(Error, CarriesClassNameAndMessage)
{
    try {
        throw ETestFixedErr();
    } catch (const Error &e) {
        EXPECT_STREQ(e.className(), "ETestFixedErr");
        EXPECT_EQ(e.message(), "Fixed text");
        EXPECT_EQ(e.report(), "ETestFixedErr: Fixed text");
        EXPECT_STREQ(e.what(), "Fixed text");
    }
}

TEST(Method, EqualOnlyForSameObjectAndMember)
{
    Counter a, b;
    using M = Method<int(int)>;
    // Two separately built methods for the same object and member must compare equal, since
    // listeners are unsubscribed with a freshly built method, as the container tests do.
    const M aAdd(&a, &Counter::add), aAdd2(&a, &Counter::add), aTwice(&a, &Counter::twice), bAdd(&b, &Counter::add);
    EXPECT_TRUE(aAdd == aAdd2);
    EXPECT_FALSE(aAdd == aTwice);
    EXPECT_FALSE(aAdd == bAdd);
    EXPECT_FALSE(aAdd == M());
    EXPECT_TRUE(M() == M());
    EXPECT_EQ(aAdd(3), 3);
    // Continues from the total of 3 left by the call before: 3 + 2 * 3 = 9, which proves that both
    // methods act on the same object.
    EXPECT_EQ(aTwice(3), 9);
    EXPECT_EQ(a.total, 9);
    EXPECT_EQ(M(&plainAdd)(1), 101);
    EXPECT_TRUE(M(&plainAdd) == M(&plainAdd));
    EXPECT_FALSE(M().assigned());
}

TEST(DateTime, RoundTripsAndKnownValues)
{
    // Values count days from 30 December 1899, with the time of day as the fraction. Before that
    // day the whole part is negative but the fraction still runs forward: 29 December at 06:00 is
    // -1.25, not -0.75.
    struct Case {
        QDateTime local;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {QDateTime(QDate(2000, 1, 1), QTime(6, 0)), 36526.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(ToDateTime(c.local), c.value) << c.local.toString().toStdString();
        // Exact comparison works because quarter and half days have exact binary values.
        EXPECT_EQ(FromDateTime(c.value), c.local) << c.value;
    }
    // An invalid date gives 0.0, the same value as midnight of the starting day, so callers cannot
    // tell the two apart from the number.
    EXPECT_EQ(ToDateTime(QDateTime()), 0.0);
    TDateTime v;
    EXPECT_TRUE(TryEncodeDateTime(2000, 1, 1, 6, 0, 0, 0, v));
    EXPECT_DOUBLE_EQ(v, 36526.25);
    EXPECT_FALSE(TryEncodeDateTime(2001, 2, 29, 0, 0, 0, 0, v));
    // A refused date also resets the output: v still held 36526.25 from the successful call. The
    // year 2001 has no 29 February.
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(TryEncodeDateTime(2001, 1, 1, 24, 0, 0, 0, v));
}

// A pattern read once gives what QLocale itself gives, in locales with day and month names,
// twelve-hour clocks, quoted text and other digits, for the locale's own formats and for
// patterns that use every field.
TEST(DatePattern, FormatsAsTheLocaleDoes)
{
    const char *const locales[] = {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ko_KR", "zh_CN",
                                   "ru_RU", "es_MX", "ar_EG", "hi_IN", "fa_IR", "bg_BG", "sq_AL"};
    const QString datePatterns[] = {"dddd, d MMMM yyyy", "ddd dd.MM.yy", "'Day' d 'of' M, ''yy",
                                    "yyyy-MM-dd 'h:m'", "dd.MM.yyyy hh:mm AP", "d/M/y"};
    const QString timePatterns[] = {"h:mm:ss AP", "hh:mm ap", "H.m.s 'o''clock'", "HH:mm:ss d", "h:mm:ss t",
                                    "h:mm A"};
    // Covers a leap day, four-digit extremes and the year 45, where padding of short years shows.
    const QDate dates[] = {QDate(2009, 11, 9), QDate(1999, 1, 31), QDate(2024, 2, 29), QDate(2000, 12, 3),
                           QDate(1899, 12, 30), QDate(9999, 12, 31), QDate(45, 6, 7)};
    const QTime times[] = {QTime(0, 0, 0), QTime(0, 5, 9), QTime(9, 7, 3), QTime(12, 0, 0), QTime(12, 30, 45),
                           QTime(13, 5, 59), QTime(23, 59, 59)};
    for (const char *name : locales) {
        const QLocale locale(QString::fromLatin1(name));
        QStringList dateFormats{locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)};
        QStringList timeFormats{LongTimeFormat(locale), locale.timeFormat(QLocale::ShortFormat)};
        for (const QString &pattern : datePatterns)
            dateFormats << pattern;
        for (const QString &pattern : timePatterns)
            timeFormats << pattern;
        for (const QString &format : dateFormats) {
            // One pattern object is reused for many dates, so formatting must not leave anything
            // behind in it. Some date patterns contain time fields and some time patterns day
            // fields; these must come out as QLocale writes them.
            const TDatePattern pattern(locale, format, TDatePattern::Date);
            for (const QDate &date : dates)
                EXPECT_EQ(pattern.Format(date).toStdString(), locale.toString(date, format).toStdString())
                    << name << " " << qPrintable(format);
        }
        for (const QString &format : timeFormats) {
            const TDatePattern pattern(locale, format, TDatePattern::Time);
            for (const QTime &time : times)
                EXPECT_EQ(pattern.Format(time).toStdString(), locale.toString(time, format).toStdString())
                    << name << " " << qPrintable(format);
        }
    }
}

} // namespace
