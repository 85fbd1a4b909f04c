// The proposed name of a saved picture: the counter it carries or gets, and the folder entries
// that take a name (any entry that begins with it, compared literally).
#include "dialogs/versionedname.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(VersionedName, CountsOnFromTheNamesCounterPastEveryEntryThatBeginsWithIt)
{
    struct Case {
        const char *fileName;
        QStringList entries;
        const char *expected;
    };
    const Case cases[] = {
        {"photo.jpg", {}, "photo_v001"},
        {"photo.jpg", {"photo_v001.png"}, "photo_v002"},
        {"photo.jpg", {"photo_v001.png", "photo_v002", "photo_v003-old.bmp"}, "photo_v004"},
        {"photo.jpg",
         {"photo.jpg", "photo_v1.jpg", "photo_v01.jpg"},
         "photo_v001"}, // begins-with, not equals
        {"photo_v007.jpg", {}, "photo_v008"},
        {"img_V9.png", {}, "img_V010"},
        {"photo_v0999", {}, "photo_v1000"},
        {"photo_vacation.jpg", {}, "photo_vacation_v001"},
        {"photo_v12a.jpg", {}, "photo_v12a_v001"},
        {"photo_v.jpg", {}, "photo_v_v001"},
        {"photo_x12.jpg", {}, "photo_x12_v001"},
        {".profile", {}, ".profile_v001"},
        {".profile", {".profile_v001"}, ".profile_v002"},
        {"a.b.c.jpg", {}, "a.b.c_v001"},
        {"/home/u/Pictures/photo.jpg", {}, "photo_v001"},
        // The counter must be a 32-bit value: one beyond is no counter, the largest leaves no room.
        {"x_v2147483648.jpg", {}, "x_v2147483648_v001"},
        {"x_v2147483647.jpg", {}, "x_v2147483647_v001"},
        {"x_v2147483646.jpg", {}, "x_v2147483647"},
        {"x_v2147483646.jpg", {"x_v2147483647.jpg"}, "x_v2147483646_v001"},
        // Names are compared as they are: another case is another name, patterns are text.
        {"photo.jpg", {"PHOTO_V001.jpg", "Photo_v001.jpg"}, "photo_v001"},
        {"img_V9.png", {"img_v010.png"}, "img_V010"},
        {"a*.jpg", {"ab_v001.jpg", "a_v001.jpg"}, "a*_v001"},
        {"a*.jpg", {"a*_v001.jpg"}, "a*_v002"},
        {"[x].jpg", {"x_v001.jpg"}, "[x]_v001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionedName(QString::fromUtf8(c.fileName), c.entries),
                  QString::fromUtf8(c.expected))
            << c.fileName << " with " << c.entries.join(u',').toStdString();
}

TEST(VersionedName, EveryKindOfEntryOfTheFolderTakesANameHiddenOnesAndFoldersToo)
{
    const testsupport::TempDir dir;
    const QString folder = dir.path() + u'/';
    EXPECT_EQ(VersionedNameIn("photo.jpg", folder), QStringLiteral("photo_v001"));
    dir.write("photo_v001.png", "x");
    ASSERT_TRUE(QDir(folder).mkdir("photo_v002"));
    ASSERT_TRUE(QFile::link(folder + "nowhere", folder + "photo_v003-dangling"));
    dir.write(".profile_v001", "x");
    EXPECT_EQ(VersionedNameIn("photo.jpg", folder), QStringLiteral("photo_v004"));
    EXPECT_EQ(VersionedNameIn(".profile", folder), QStringLiteral(".profile_v002"));
    EXPECT_EQ(VersionedNameIn("photo.jpg", folder + "missing/"), QStringLiteral("photo_v001"));
}
