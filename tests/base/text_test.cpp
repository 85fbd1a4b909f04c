// Delimited lists with their escape, the file-name encoding, number formatting and the path
// helpers, TrueCasePath among them.
#include "base/assist.h"
#include "base/delimit.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

namespace {

// ---------------------------------------------------------------- delimited lists

TEST(Delimit, EscapeRoundTrips)
{
    struct Case {
        QString text;
        QString escaped;
    };
    // ASCII letters, digits, "+" and "/" stay; other characters become "=" and four upper-case hex
    // digits of the UTF-16 unit, so a space (0x20) gives "=0020". Escaping ";" keeps it from
    // ending an item, and escaping "=" keeps the way back unambiguous.
    const Case cases[] = {
        {"", ""},
        {"avi", "avi"},
        {"a b", "a=0020b"},
        {";", "=003B"},
        {"=", "=003D"},
        {QString::fromUtf8("é"), "=00E9"},
        {"+/09AZaz", "+/09AZaz"},
        {QString::fromUtf8("\xE2\x82\xAC"), "=20AC"}, // euro sign
        {QString(QChar(0xFF2B)), "=FF2B"},         // fullwidth K: a letter, but above 255
        {"a.b-c_d", "a=002Eb=002Dc=005Fd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EscapeItem(c.text), c.escaped);
        EXPECT_EQ(UnescapeItem(c.escaped), c.text);
    }
}

TEST(Delimit, UnescapeOddInput)
{
    struct Case {
        const char *text;
        const char *plain;
    };
    // An escape takes exactly four characters. In "=00G1b" these are 0, 0, G and 1; G counts as 0,
    // which gives 0001, and b follows as plain text. The expected literal is split because "\x01b"
    // would be read as one hex escape.
    const Case cases[] = {
        {"a=00", "a"},          // incomplete escape dropped with the rest
        {"=0041=0042", "AB"},
        {"x=", "x"},
        {"=004a", "J"},         // lower-case hex digits
        {"=00G1b", "\x01" "b"}, // a non-digit counts as 0
        {"=0041=00", "A"},
        {"plain", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnescapeItem(QString::fromLatin1(c.text)), QString::fromLatin1(c.plain));
    }
}

TEST(Delimit, AppendAndJoin)
{
    // The ";" ends an item and does not separate two, so no items give an empty text and one item
    // already carries its ";".
    EXPECT_EQ(JoinItems({}), "");
    EXPECT_EQ(JoinItems({";"}), "=003B;");
    EXPECT_EQ(JoinItems({"avi", "a b"}), "avi;a=0020b;");
    QString list;
    AppendItem(list, "x");
    // An empty item adds just its ";", which makes two in a row.
    AppendItem(list, "");
    EXPECT_EQ(list, "x;;");
}

QStringList readAll(const QString &list)
{
    QStringList items;
    int position = 0;
    // NextItem moves position on by itself. It returns an empty text both at the end and for an
    // empty item, so this loop cannot tell them apart and stops at either.
    for (QString item = NextItem(position, list); !item.isEmpty(); item = NextItem(position, list))
        items << item;
    return items;
}

TEST(Delimit, NextItemLoops)
{
    struct Case {
        QString list;
        QStringList items;
    };
    // The joined case shows that items come back unescaped: ";" is stored as "=003B" and so does
    // not cut the list.
    const Case cases[] = {
        {"", {}},
        {"avi;bmp;", {"avi", "bmp"}},
        {"a;b;c;", {"a", "b", "c"}},
        {JoinItems({"x y", ";", "=="}), {"x y", ";", "=="}},
        {"a;;b;", {"a"}},      // an empty item ends the loop
        {"avi;bmp", {"avi", "bmp"}}, // unterminated last item of two characters or more
        {"avi;b", {"avi"}},    // ...but not of one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        EXPECT_EQ(readAll(c.list), c.items);
    }
    // Reading starts from position 0, and the same variable is passed on from call to call.
    int position = 0;
    const QString list = "avi;bmp;";
    EXPECT_EQ(NextItem(position, list), "avi");
    EXPECT_EQ(position, 4); // on the ";" after avi (1-based)
    EXPECT_EQ(NextItem(position, list), "bmp");
    EXPECT_EQ(NextItem(position, list), "");
    // Asking again after the end must stay harmless and return nothing.
    EXPECT_EQ(NextItem(position, list), "");
    position = -1;
    EXPECT_EQ(NextItem(position, list), "");
}

TEST(Delimit, ItemPosition)
{
    // Gives "avi;bmp;a=0020b;BMP;". A position is that of the ";" before the item, counted from 1,
    // or 0 for the first item. The escaped item fills places 9 to 15, so BMP has position 16.
    const QString list = JoinItems({"avi", "bmp", "a b", "BMP"});
    struct Case {
        QString item;
        int position;
    };
    const Case cases[] = {{"avi", 0}, {"bmp", 4}, {"a b", 8}, {"BMP", 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        int position = ItemPosition(c.item, list);
        EXPECT_EQ(position, c.position);
        // The position is meant to be handed to NextItem, which then returns the item itself.
        EXPECT_EQ(NextItem(position, list), c.item);
    }
    // "Avi" is absent because the comparison is case-sensitive. The position returned for an
    // absent item is not fixed here, only that nothing can be read from it.
    for (const QString &absent : {QString("png"), QString("Avi"), QString()}) {
        SCOPED_TRACE(absent.toStdString());
        int position = ItemPosition(absent, list);
        EXPECT_EQ(NextItem(position, list), "");
    }
    // Absent behind an empty item: still nothing from the returned position.
    int position = ItemPosition("b", "a;;b;");
    EXPECT_EQ(NextItem(position, "a;;b;"), "");
}

TEST(Delimit, ItemAt)
{
    const QString list = JoinItems({"avi", "a;b", "c"});
    struct Case {
        QString list;
        int index;
        QString item;
    };
    // Unlike the NextItem loop, ItemAt counts an empty item and goes past it: index 2 of "a;;b;"
    // is "b". Indexes outside the list give an empty text, and an unterminated last item of one
    // character is again not found.
    const Case cases[] = {
        {list, 0, "avi"}, {list, 1, "a;b"}, {list, 2, "c"}, {list, 3, ""}, {list, -1, ""},
        {"", 0, ""},      {"a;;b;", 1, ""}, {"a;;b;", 2, "b"}, {"avi;bmp", 1, "bmp"}, {"avi;b", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.list + " @" + QString::number(c.index)).toStdString());
        EXPECT_EQ(ItemAt(c.index, c.list), c.item);
    }
}

// ---------------------------------------------------------------- text and numbers

TEST(Text, FileNameEncodingAndValidity)
{
    struct Case {
        QString text;
        QString encoded;
        bool valid;
    };
    // A character is encoded as "%" and two hex digits. "%" is encoded too, so encoding twice
    // changes the text again: "a%3Ab" becomes "a%253Ab". The tab shows that the two functions
    // cover different sets: it is encoded, though the validity check accepts it.
    const Case cases[] = {
        {"a:b", "a%3Ab", false},
        {"a%3Ab", "a%253Ab", true},
        {"x/y\\z", "x%2Fy%5Cz", false},
        {"<>?|", "%3C%3E%3F%7C", false},
        {"tab\there", "tab%09here", true},
        {"*\"", "*\"", true}, // kept
        {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), true},
        {"", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EncodeFileNameText(c.text), c.encoded);
        EXPECT_EQ(IsValidNameText(c.text), c.valid);
        // Whatever the input, the encoded text has to pass the validity check.
        EXPECT_TRUE(IsValidNameText(EncodeFileNameText(c.text)));
    }
}

TEST(Text, SplitAt)
{
    struct Case {
        QString text;
        QString head, rest;
    };
    // The first separator counts, so later ones stay in the rest. Without a separator the whole
    // text goes to the head, which makes "abc" and "abc=" look the same afterwards.
    const Case cases[] = {
        {"a=b=c", "a", "b=c"}, {"=b", "", "b"}, {"a=", "a", ""}, {"abc", "abc", ""}, {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // SplitAt shortens its text argument to the rest, so it works on a copy of the constant
        // case.
        QString text = c.text;
        // Filled beforehand to show that the head is overwritten, even with an empty text as for
        // "=b".
        QString head = "old";
        SplitAt(QLatin1Char('='), text, head);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(Text, FormatThousands)
{
    struct Case {
        qint64 value;
        const char *text;
    };
    // Six digits check that no separator follows the minus sign or starts the number. The smallest
    // qint64 has no positive counterpart, so it cannot be formatted by simply negating it.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {1234567, "1,234,567"},
        {-999999, "-999,999"},
        {100000, "100,000"},
        {std::numeric_limits<qint64>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatThousands(c.value, ","), c.text);
    }
    EXPECT_EQ(FormatThousands(1234567, QString(QChar(0x00A0))), QString("1\u00A0234\u00A0567"));
    // The default separator depends on the machine's locale, so the expected text is computed and
    // not written out.
    EXPECT_EQ(FormatThousands(1234567), FormatThousands(1234567, QLocale::system().groupSeparator()));
}

TEST(Text, CompareFloat)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        int result;
    };
    // A NaN on either side gives 0, the same result as for equal values, and so do the two signed
    // zeros.
    const Case cases[] = {{1, 2, -1}, {2, 1, 1}, {1.5, 1.5, 0}, {-0.0, 0.0, 0}, {nan, 1, 0}, {1, nan, 0}, {nan, nan, 0},
                          {-INFINITY, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(CompareFloat(c.a, c.b), c.result);
    }
}

// ---------------------------------------------------------------- paths

TEST(Path, Helpers)
{
    // Only "/" counts as a root here; drive letters do not.
    EXPECT_TRUE(IsDriveRoot("/"));
    for (const char *p : {"", "//", "/home", "/home/", "C:", "C:\\"})
        EXPECT_FALSE(IsDriveRoot(QString::fromLatin1(p))) << p;
    EXPECT_EQ(IncludeTrailingDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingDelimiter("/a/"), "/a/");
    EXPECT_EQ(IncludeTrailingDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingDelimiter("/a/"), "/a");
    // The root keeps its delimiter, as removing it would leave an empty path.
    EXPECT_EQ(ExcludeTrailingDelimiter("/"), "/");
    EXPECT_EQ(ExtractFilePath("/a/b.jpg"), "/a/");
    EXPECT_EQ(ExtractFilePath("b.jpg"), "");
    EXPECT_EQ(ExtractFileName("/a/b.jpg"), "b.jpg");
    // The extension starts at the last dot of the file name, keeps that dot and its case, and
    // ignores dots in folder names.
    EXPECT_EQ(ExtractFileExt("/a.d/b.tar.JPG"), ".JPG");
    EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
}

class TrueCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends with a slash so that names can be appended directly.
        root = dir.path() + "/";
        // Needs a case-sensitive file system, since "Both" and "both" must exist side by side. A
        // failed assertion here keeps the test body from running.
        for (const char *folder : {"Windows/System32", "Both", "both", "x*y", "xay", "Mixed.JPG"})
            ASSERT_TRUE(QDir().mkpath(root + folder));
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // The folders must exist by now, because Photo.JPG goes into one.
        for (const char *file : {"Windows/System32/Photo.JPG", "q?.txt", "qa.txt", "[ab].txt", "a.txt", "Data"})
            ASSERT_TRUE(QFile(root + file).open(QIODevice::WriteOnly));
    }
    testsupport::TempDir dir;
    QString root;
};

TEST_F(TrueCase, RestoresTheSpellingOnDisk)
{
    struct Case {
        const char *path;
        const char *expected;
    };
    // A trailing slash asks for a folder, which is why "data/" stays while "data" finds the file.
    // "?", "*" and "[" match only themselves: "QB.TXT" must not find "q?.txt". For "BOTH/" both
    // folders match, and "Both" wins because "B" sorts before "b".
    const Case cases[] = {
        {"windows/system32/", "Windows/System32/"},
        {"WINDOWS/SYSTEM32/photo.jpg", "Windows/System32/Photo.JPG"},
        {"windows/nothere/x.jpg", "Windows/nothere/x.jpg"}, // missing components stay
        {"windows/./system32/../system32", "Windows/./System32/../System32"},
        {"both/", "both/"},   // exists as written
        {"BOTH/", "Both/"},   // two matches: the smallest name
        {"X*Y/", "x*y/"},     // names are data
        {"XAY", "xay"},
        {"Q?.TXT", "q?.txt"},
        {"QB.TXT", "QB.TXT"},
        {"[AB].TXT", "[ab].txt"},
        {"A.TXT", "a.txt"},
        {"data/", "data/"},   // a file does not match a folder component
        {"data", "Data"},
        {"mixed.jpg", "Mixed.JPG"}, // a folder as the last component
        {"windows//system32", "Windows//System32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The root is part of both sides, so its own spelling has to come through unchanged as
        // well.
        EXPECT_EQ(TrueCasePath(root + c.path), root + c.expected);
    }
    // With no component to look up, the path comes back as it is.
    EXPECT_EQ(TrueCasePath("/"), "/");
    EXPECT_EQ(TrueCasePath(""), "");
}

} // namespace
