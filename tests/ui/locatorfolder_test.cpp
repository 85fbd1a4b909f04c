// The locator's plain work: path parsing, mask matching, folder reading on a real tree, the
// order of entries, file name checks and the mount points behind "Drives...".
#include "testsupport.h"

#include "base/datetime.h"
#include "model/attributes.h"
#include "ui/locatorfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tree with hidden entries, pattern characters in names and names differing only in case.
class LocatorTree : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test gets its own tree and may
    // add, lock or delete entries without disturbing the others. The tree needs a file system that
    // tells case apart, because x.jpg and X.JPG have to exist side by side.
    void SetUp() override
    {
        QDir base(tmp.path());
        // The folder "zz.jpg" looks like a picture by name, and ".git" is hidden. They show
        // whether a scan goes by the kind of the entry instead of its extension, and which folders
        // it leaves out.
        for (const char *folder :
             {"Pictures", "Pictures/sub", "Pictures/.git", "Pictures/a*b", "Pictures/zz.jpg"})
            ASSERT_TRUE(base.mkpath(folder));
        // Each file gets three bytes, the size that EntriesCarryAttributesSizeAndTime expects. The
        // neighbours "q?.jpg" and "qa.jpg" matter as a pair: the first is a real name, yet read as
        // a mask it matches both.
        for (const char *file : {"x.jpg", "X.JPG", ".dot.jpg", "q?.jpg", "qa.jpg", "[1].jpg",
                                 "1.jpg", "note.txt", "noext", "x*y.png"})
            tmp.write(QStringLiteral("Pictures/") + file, QByteArray(3, 'x'));
    }

    // Ends in "/", so callers can append a bare name and get a full path.
    QString pictures() const { return tmp.path() + QStringLiteral("/Pictures/"); }

    testsupport::TempDir tmp;
};

// Sorting makes the result independent of the order in which the folder was read. The sort is
// case-sensitive, so capitals come before "[" and "[" before small letters; a literal list
// compared with this result must be in that order or be sorted the same way.
QStringList names(const std::vector<LocatorEntry> &entries)
{
    QStringList list;
    for (const LocatorEntry &e : entries)
        list << e.Name;
    list.sort();
    return list;
}

TEST_F(LocatorTree, ParsesPathsIntoRootFolderAndMask)
{
    const QString t = tmp.path(); // absolute, without "/" at the end
    // The leading "/" is reported in Root, so Folder begins after it and ends with "/". A
    // temporary folder "/tmp/t" gives "tmp/t/" here.
    const QString below = t.mid(1) + QStringLiteral("/");
    struct Case {
        QString text;
        QString currentDir;
        QString folder;
        QString mask;
        // Empty by default, so a case names a file only when the text points at an existing one.
        QString name = QString();
    };
    // What exists on disk decides how the last part is read. "q?.jpg" is a file in the tree, so it
    // becomes Name and the mask falls back to "*.*"; "q*.jpg" is no file, so it stays a mask. For
    // "/" the whole path is in Root and Folder is empty. Absolute texts use "/" as the current
    // folder, which keeps that argument from hiding a wrong result.
    const Case cases[] = {
        {t + "/Pictures/*.jpg", "/", below + "Pictures/", "*.jpg"},
        {t + "/Pictures", "/", below + "Pictures/", "*.*"}, // an existing folder
        {t + "/Pictures/", "/", below + "Pictures/", "*.*"},
        {"  " + t + "/Pictures/*.png ; " + t + "/other", "/", below + "Pictures/",
         "*.png"}, // a;b keeps a
        {t + "/Pictures/sub/../x.jpg", "/", below + "Pictures/", "*.*", "x.jpg"},
        {t + "/Pictures/x.jpg", "/", below + "Pictures/", "*.*", "x.jpg"}, // an existing file
        {t + "/Pictures/q?.jpg", "/", below + "Pictures/", "*.*", "q?.jpg"}, // ... not a mask
        {t + "/Pictures/q*.jpg", "/", below + "Pictures/", "q*.jpg"}, // no such file: a mask
        {t + "/missing/*.jpg", "/", below + "missing/", "*.jpg"},
        {t + "/Pictures/[1].jpg", "/", below + "Pictures/", "*.*", "[1].jpg"},
        {t + "/Pictures/[1]*", "/", below + "Pictures/", "[1]*"},
        {"/", t, "", "*.*"},
        {"", t + "/Pictures", below + "Pictures/", "*.*"}, // the current folder
        {"Pictures", t, below + "Pictures/", "*.*"}, // relative to the current folder
        {"Pictures/*.jpg", t, below + "Pictures/", "*.jpg"},
        {";", t, below, "*.*"},
        {t + "/Pictures;*.jpg", "/", below + "Pictures/", "*.*"}, // a folder typed before a ";"
        {"Pictures;x", t, below + "Pictures/", "*.*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LocatorPath path = ParseLocatorPath(c.text, c.currentDir);
        EXPECT_EQ(path.Root, QStringLiteral("/"));
        EXPECT_EQ(path.Folder, c.folder);
        EXPECT_EQ(path.Mask, c.mask);
        EXPECT_EQ(path.Name, c.name);
    }
}

// Folders whose names hold what typed text treats specially: ";", "*", "?", "[" and blanks.
class LocatorOddNames : public ::testing::Test {
protected:
    // mkpath creates the parents too, so one call per name makes "odd", the oddly named folder and
    // its subfolder "in ;[x]". The files come afterwards, inside folders that already exist.
    void SetUp() override
    {
        for (const QString &name : {trip, odd})
            ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("odd/") + name + "/in ;[x]"));
        tmp.write(QStringLiteral("odd/") + trip + QStringLiteral("/in;side [1]?.jpg"), "x");
        tmp.write(QStringLiteral("odd/") + odd + QStringLiteral("/f;[1] *?.jpg"), "x");
        tmp.write(QStringLiteral("odd/") + odd + QStringLiteral("/note.txt"), "x");
    }

    // No plain "trip" exists next to this folder. Text cut too early at the ";" therefore ends up
    // as the mask "trip" instead of opening a folder, and the cases can tell the two apart.
    const QString trip = QStringLiteral("trip;paris");
    const QString odd = QStringLiteral("a b;*?[x]");
    testsupport::TempDir tmp;
};

TEST_F(LocatorOddNames, TypedTextFindsWholeNamesBeforeReadingMasks)
{
    // Unlike in the LocatorTree tests, this path already ends in "/", so names are appended
    // directly. It also serves as the current folder for the relative cases.
    const QString t = tmp.path() + QStringLiteral("/odd/");
    const QString below = t.mid(1);
    struct Case {
        QString text;
        QString currentDir;
        QString folder;
        QString mask;
        QString name = QString();
    };
    const Case cases[] = {
        {t + trip, "/", below + trip + "/", "*.*"},
        {t + trip + "/", "/", below + trip + "/", "*.*"},
        {t + trip + "/*.jpg", "/", below + trip + "/", "*.jpg"},
        {t + trip + "/*.jpg ;*.png", "/", below + trip + "/", "*.jpg"}, // the mask ends at ";"
        {trip, t, below + trip + "/", "*.*"}, // relative to the folder on screen
        {odd, t, below + odd + "/", "*.*"},
        {t + odd + "/*.txt", "/", below + odd + "/", "*.txt"},
        {t + odd + "/in ;[x]", "/", below + odd + "/in ;[x]/", "*.*"},
        {t + trip + "/in;side [1]?.jpg", "/", below + trip + "/", "*.*", "in;side [1]?.jpg"},
        {"../" + trip + "/in;side [1]?.jpg", t + odd, below + trip + "/", "*.*",
         "in;side [1]?.jpg"},
        {"  x ; y", t, below, "x"},
        // No such folder: the text before the first ";" counts, as for "a;b".
        {t + "trip;rome/*.jpg", "/", below, "trip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LocatorPath path = ParseLocatorPath(c.text, c.currentDir);
        EXPECT_EQ(path.Root, QStringLiteral("/"));
        EXPECT_EQ(path.Folder, c.folder);
        EXPECT_EQ(path.Mask, c.mask);
        EXPECT_EQ(path.Name, c.name);
    }
}

// LocatorFolderPath gets folder and mask separately, so nothing in the folder text is split off as
// a mask or a file, and Name stays empty. An empty mask turns into "*.*", a relative folder is
// joined to the current one, and a missing "/" at the end is added.
TEST_F(LocatorOddNames, FoldersHandedOverAreTakenAsTheyAre)
{
    const QString t = tmp.path() + QStringLiteral("/odd/");
    const QString below = t.mid(1);
    struct Case {
        QString folder;
        QString mask;
        QString currentDir;
        QString expectedFolder;
        QString expectedMask;
    };
    const Case cases[] = {
        {t + trip, "*.*", "/", below + trip + "/", "*.*"},
        {t + odd + "/", "*.jpg", "/", below + odd + "/", "*.jpg"},
        {t + odd + "/in ;[x]/", "", "/", below + odd + "/in ;[x]/", "*.*"},
        {trip, "*.png", t, below + trip + "/", "*.png"},
        {"", "*.*", t + trip, below + trip + "/", "*.*"}, // none: the current folder
        {"/", "*.jpg", t, "", "*.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const LocatorPath path = LocatorFolderPath(c.folder, c.mask, c.currentDir);
        EXPECT_EQ(path.Root, QStringLiteral("/"));
        EXPECT_EQ(path.Folder, c.expectedFolder);
        EXPECT_EQ(path.Mask, c.expectedMask);
        EXPECT_EQ(path.Name, QString());
    }
}

// The folder path must not be treated as a pattern, even where it contains "*", "?" or "[x]". The
// "*.jpg" scan drops note.txt but still lists the subfolder. In the expected lists "in ;[x]"
// precedes "in;side [1]?.jpg" because a blank sorts before ";".
TEST_F(LocatorOddNames, FolderScansTakeNamesLiterally)
{
    const QString t = tmp.path() + QStringLiteral("/odd/");
    EXPECT_EQ(names(ReadLocatorFolder(t, QStringLiteral("*.*"))), (QStringList{odd, trip}));
    EXPECT_EQ(names(ReadLocatorFolder(t + odd + "/", QStringLiteral("*.jpg"))),
              (QStringList{"f;[1] *?.jpg", "in ;[x]"}));
    EXPECT_EQ(names(ReadLocatorFolder(t + trip + "/", QStringLiteral("*.*"))),
              (QStringList{"in ;[x]", "in;side [1]?.jpg"}));
}

TEST(LocatorMask, StarAndQuestionMarkAreTheOnlyWildcards)
{
    struct Case {
        const char *mask;
        const char *name;
        bool matches;
    };
    // Brackets stand for themselves, so "[ab].jpg" does not match "a.jpg". For "*ab*cd" against
    // "xabxxcd" the first star takes "x" and the second "xx". With "*a" the star has to stretch to
    // the last "a": "bba" matches, "bab" leaves a "b" over. "*.*" matches names without a dot as
    // well, and "?" needs exactly one character, so "a?" refuses "a".
    const Case cases[] = {
        {"*.jpg", "a.jpg", true},
        {"*.jpg", "A.JPG", true},
        {"*.jpg", "a.jpg.png", false},
        {"*.jpg", "a.jpeg", false},
        {"?.jpg", "a.jpg", true},
        {"?.jpg", "ab.jpg", false},
        {"[1].jpg", "[1].jpg", true},
        {"[1].jpg", "1.jpg", false},
        {"[ab].jpg", "a.jpg", false},
        {"q?.jpg", "q?.jpg", true},
        {"q?.jpg", "qa.jpg", true},
        {"*ab*cd", "xabxxcd", true},
        {"*a", "bba", true},
        {"*a", "bab", false},
        {"*.*", "noext", true},
        {"*", ".hidden", true},
        {"a*", "a", true},
        {"a?", "a", false},
        {"x*y.png", "x*y.png", true},
        {"x*y.png", "xzzy.png", true},
        {"", "a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.matches)
            << c.mask << " vs " << c.name;
}

TEST_F(LocatorTree, ReadsFoldersAndMatchingFilesWithNamesAsData)
{
    struct Case {
        const char *mask;
        QStringList files;
    };
    // The same three folders are expected for each mask, including "[1].jpg", which matches none
    // of them.
    const QStringList folders{"a*b", "sub", "zz.jpg"};
    const Case cases[] = {
        {"*.jpg", {".dot.jpg", "1.jpg", "X.JPG", "[1].jpg", "q?.jpg", "qa.jpg", "x.jpg"}},
        {"[1].jpg", {"[1].jpg"}},
        {"q?.jpg", {"q?.jpg", "qa.jpg"}},
        {"x*y.png", {"x*y.png"}},
        {"*.*",
         {".dot.jpg", "1.jpg", "X.JPG", "[1].jpg", "note.txt", "noext", "q?.jpg", "qa.jpg",
          "x*y.png", "x.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        const std::vector<LocatorEntry> entries =
            ReadLocatorFolder(pictures(), QString::fromUtf8(c.mask));
        std::vector<LocatorEntry> dirs, files;
        // Split by kind and not by name, so the folder "zz.jpg" must land among the folders even
        // under "*.jpg".
        for (const LocatorEntry &e : entries)
            (e.IsFolder() ? dirs : files).push_back(e);
        EXPECT_EQ(names(dirs), folders); // never ".git" (nor "." and ".."), whatever the mask
        // Put in the same order as the result of names(), so the lists in the cases may be written
        // in any order.
        QStringList expected = c.files;
        expected.sort();
        EXPECT_EQ(names(files), expected);
    }
}

TEST_F(LocatorTree, EntriesCarryAttributesSizeAndTime)
{
    const std::vector<LocatorEntry> entries = ReadLocatorFolder(pictures(), QStringLiteral("*.*"));
    // The name has to be present in entries, because the iterator is dereferenced without a
    // comparison with end(). The entry is returned as a copy.
    auto find = [&](const QString &name) {
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const LocatorEntry &e) { return e.Name == name; });
    };
    EXPECT_EQ(AttributeLetters(find("sub").Attributes), QStringLiteral("D"));
    EXPECT_EQ(find("sub").Size, 0); // folders show no size
    EXPECT_EQ(EntrySizeText(find("sub")), QStringLiteral("0"));
    // The leading dot alone makes a file hidden; a plain file carries no other letter here.
    EXPECT_EQ(AttributeLetters(find(".dot.jpg").Attributes), QStringLiteral("H"));
    EXPECT_EQ(find("x.jpg").Size, 3);
    EXPECT_GT(find("x.jpg").Time, 40000.0); // a date of this century
}

TEST_F(LocatorTree, NamesThatCannotBeOpenedAgainAreLeftOut)
{
    // The byte 0xff never occurs in valid UTF-8, so a QString cannot carry it and give back the
    // same file name. The path is therefore built as raw bytes and opened with the system call.
    // The escape ends at the "." because that is no hexadecimal digit; a letter from a to f in its
    // place would be read as part of it.
    const QByteArray bad = QFile::encodeName(pictures()) + "bad\xff.jpg";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The list is taken before the file is removed, and the checks come after that, so a failed
    // check leaves no stray file behind.
    const QStringList listed = names(ReadLocatorFolder(pictures(), QStringLiteral("*.jpg")));
    ::unlink(bad.constData()); // the temporary folder cannot name it either
    // Guards against an empty list, with which the loop below would pass without checking
    // anything.
    EXPECT_TRUE(listed.contains(QStringLiteral("x.jpg")));
    for (const QString &name : listed)
        EXPECT_FALSE(name.startsWith(QStringLiteral("bad"))) << name.toStdString();
}

TEST_F(LocatorTree, UnreadableOrMissingFolderGivesNothing)
{
    // The superuser could read the locked folder, so the test runs again as an unprivileged user
    // and an empty text counts as success.
    if (testsupport::runningAsSuperuser()) { // permissions do not stop the superuser
        EXPECT_EQ(testsupport::runCurrentTestAsNobody(), "");
        return;
    }
    EXPECT_TRUE(ReadLocatorFolder(tmp.path() + "/missing/", QStringLiteral("*.*")).empty());
    const QByteArray locked = QFile::encodeName(pictures() + "sub");
    // With a file inside, an empty result can only come from the refused read and not from an
    // empty folder.
    tmp.write(QStringLiteral("Pictures/sub/in.jpg"), "x");
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    // The result is kept and the mode restored before the check, so the folder is accessible again
    // when the temporary tree is cleared away.
    const bool empty = ReadLocatorFolder(pictures() + "sub/", QStringLiteral("*.*")).empty();
    ::chmod(locked.constData(), 0755);
    EXPECT_TRUE(empty);
}

// Takes time before size, while LocatorEntry is filled in the order name, attributes, size, time.
// Both are numbers, so swapped arguments would compile unnoticed.
LocatorEntry file(const char *name, double time, qint64 size, int32_t attributes = 0)
{
    return {QString::fromUtf8(name), attributes, size, time};
}

LocatorEntry folder(const char *name, double time)
{
    return {QString::fromUtf8(name), faDirectory, 0, time};
}

// Entries that compare as equal keep their input order, since the sort is stable.
// NamesDifferingOnlyInCaseHaveOneOrder relies on this to expose ties that CompareLocatorEntries
// leaves open.
QStringList sorted(std::vector<LocatorEntry> entries, int key)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [key](const LocatorEntry &a, const LocatorEntry &b) {
                         return CompareLocatorEntries(a, b, key) < 0;
                     });
    QStringList list;
    for (const LocatorEntry &e : entries)
        list << e.Name;
    return list;
}

TEST(LocatorOrder, FoldersFirstAscendingAndFilesByTheKey)
{
    // The folder times run against their names: by time "Zeta" (1) would precede "alpha" (9).
    // Finding "alpha" first under each key shows that folders ignore the key. The files c and d
    // share time and size, which creates the ties.
    const std::vector<LocatorEntry> entries{
        file("b.jpg", 3, 10),
        folder("Zeta", 1),
        file("A.jpg", 1, 30),
        folder("alpha", 9),
        file("c.jpg", 2, 20, faReadOnly),
        file("d.jpg", 2, 20),
    };
    struct Case {
        int key;
        QStringList order;
    };
    // Odd keys sort ascending and the even key below each one descending: 1 and 0 by name, 3 and 2
    // by time, 5 and 4 by size, 7 and 6 by attributes. Descending reverses only the key itself.
    // Under key 2 the times run 3, 2, 2, 1, yet c still precedes d.
    const Case cases[] = {
        {1, {"alpha", "Zeta", "A.jpg", "b.jpg", "c.jpg", "d.jpg"}}, // name, ignoring case
        {0, {"alpha", "Zeta", "d.jpg", "c.jpg", "b.jpg", "A.jpg"}}, // folders stay ascending
        {3, {"alpha", "Zeta", "A.jpg", "c.jpg", "d.jpg", "b.jpg"}}, // time; ties by name
        {2, {"alpha", "Zeta", "b.jpg", "c.jpg", "d.jpg", "A.jpg"}}, // the tie keeps ascending names
        {5, {"alpha", "Zeta", "b.jpg", "c.jpg", "d.jpg", "A.jpg"}}, // size
        {4, {"alpha", "Zeta", "A.jpg", "c.jpg", "d.jpg", "b.jpg"}},
        {7, {"alpha", "Zeta", "A.jpg", "b.jpg", "d.jpg", "c.jpg"}}, // attributes: "" before "R"
        {6, {"alpha", "Zeta", "c.jpg", "A.jpg", "b.jpg", "d.jpg"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(entries, c.key), c.order) << "key " << c.key;
}

TEST(LocatorOrder, NamesDifferingOnlyInCaseHaveOneOrder)
{
    // The same two entries in opposite input order. If the comparison returned 0 for them, the
    // stable sort would keep both orders and the lists would differ.
    const std::vector<LocatorEntry> a{file("a.jpg", 1, 1), file("A.jpg", 1, 1)};
    const std::vector<LocatorEntry> b{file("A.jpg", 1, 1), file("a.jpg", 1, 1)};
    for (int key = 0; key < 8; ++key)
        EXPECT_EQ(sorted(a, key), sorted(b, key)) << "key " << key;
    // Equal ignoring case, they are told apart by time and size first.
    EXPECT_EQ(sorted({file("a.jpg", 2, 1), file("A.jpg", 1, 1)}, 1),
              (QStringList{"A.jpg", "a.jpg"}));
}

TEST(LocatorNames, AcceptableFileNames)
{
    const QString extensions = QStringLiteral("jpg;png;");
    struct Case {
        const char *name;
        bool ok;
    };
    // Something must stand before the dot of the extension: ".jpg" fails, while "..jpg" passes
    // because a dot remains in front. "a." is refused although the accepted list ends in ";", so
    // the empty piece after it does not count as an extension.
    const Case cases[] = {
        {"a.jpg", true},    {"A.JPG", true},     {" a.png", true},  {"a.txt", false},
        {"a", false},       {".jpg", false},     {".JPG", false},   {"..jpg", true},
        {"a.", false},      {"a:b.jpg", false},  {"a?.jpg", false}, {"a|b.jpg", false},
        {"a<b.jpg", false}, {"a\\b.jpg", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAcceptableFileName(QString::fromUtf8(c.name), extensions), c.ok) << c.name;
    EXPECT_FALSE(
        IsAcceptableFileName(QStringLiteral("a.jpg"), QString())); // nothing accepted for saving
    EXPECT_TRUE(
        HasAcceptedExtension(QStringLiteral("a.txt"), QString())); // every file listed as accepted
    EXPECT_TRUE(HasAcceptedExtension(QStringLiteral("IMG.JPG"), extensions));
    // Without a dot the whole text is a name, even if it equals an accepted extension.
    EXPECT_FALSE(HasAcceptedExtension(QStringLiteral("jpg"), extensions));
}

TEST(LocatorTexts, TimeShowsTheTimeOfDayOnlyWhenThereIsOne)
{
    // The expected texts are built from the same system locale, so the test does not depend on the
    // regional settings of the machine.
    const QLocale locale = QLocale::system();
    TDateTime midnight = 0, afternoon = 0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 0, 0, 0, 0, midnight));
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, afternoon));
    const QString date = locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    EXPECT_EQ(EntryTimeText(midnight), date);
    EXPECT_EQ(EntryTimeText(afternoon),
              date + " " + locale.toString(QTime(14, 7, 9), LongTimeFormat(locale)));
    // Zero stands for no time at all and gives an empty text, not a date.
    EXPECT_EQ(EntryTimeText(0), QString());
}

TEST(LocatorMounts, RealFileSystemsWithRootFirst)
{
    // Laid out like the Linux mount table: device, mount point, type, options and two numbers. A
    // blank inside a path is written as the octal escape \040, with the backslash doubled for C++.
    // Root comes fifth and the disk appears twice on purpose.
    const QByteArray mounts = "proc /proc proc rw 0 0\n"
                              "sysfs /sys sysfs rw 0 0\n"
                              "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
                              "tmpfs /run tmpfs rw 0 0\n"
                              "/dev/sda1 / ext4 rw 0 0\n"
                              "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                              "server:/export /mnt/nfs nfs4 rw 0 0\n"
                              "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
                              "overlay /var/lib/x overlay rw 0 0\n";
    const std::vector<MountPoint> points = RealMountPoints(mounts);
    QStringList texts;
    for (const MountPoint &m : points)
        texts << MountPointText(m);
    // The proc, sysfs, tmpfs and cgroup2 lines are gone, the repeated disk is listed once, its
    // escape is a blank again, and root has moved to the front. The overlay entry shows its path
    // without a device.
    EXPECT_EQ(texts, (QStringList{"/ /dev/sda1", "/media/u/My Disk /dev/sdb1",
                                  "/mnt/nfs server:/export", "/var/lib/x"}));
    // Even an empty table yields the root folder. The assertion has to come first, because front()
    // on an empty vector is undefined.
    ASSERT_FALSE(RealMountPoints(QByteArray()).empty());
    EXPECT_EQ(RealMountPoints(QByteArray()).front().Path, QStringLiteral("/"));
}

} // namespace
