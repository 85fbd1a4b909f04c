// The folder search: one pass, extensions ignoring case, every kind of entry, names as data.
#include "modelfixtures.h"
#include "testsupport.h"

#include "model/attributes.h"
#include "model/folderscan.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using modelfixtures::writeFile;

// Fills temporary folders with real files, directories, a fifo and links, and compares what
// ScanImageFolder returns with the expected entries. This helper turns the result into a map from
// name to attributes, so the tests of content do not depend on order; the order has a test of its
// own. The scan takes the folder with its trailing slash, which the callers append.
std::map<QString, int32_t> scanned(const QString &folder)
{
    std::map<QString, int32_t> result;
    for (const FoundEntry &e : ScanImageFolder(folder + "/", ScanExtensions()))
        result[e.Name] = e.Attributes;
    return result;
}

TEST(FolderScan, ExtensionsOfTheTableInTheirOrder)
{
    EXPECT_EQ(ScanExtensions().join(';'), "jpe;dib;jfif;avi;png;jpg;bmp;jpeg");
}

TEST(FolderScan, FindsImageEntriesOfEveryKind)
{
    testsupport::TempDir dir;
    for (const char *name : {"a.JPG", "b.jpeg", "c.png", "d.txt", "readme.jpg.txt", ".h.jpg", "[a].jpg", "*.jpg",
                             "?.png", "ab.jpg", "a.jpg ", " lead.png", "clip.AVI", "pic.Dib", "x.jfif", "noext"})
        writeFile(dir.path(), QString::fromUtf8(name), 3);
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("f.jpg")).constData(), 0644), 0);
    // The target is relative and so resolves within the temporary folder. This link leads to a
    // file and counts as a plain image; the next one leads nowhere and is expected as faSystem.
    ASSERT_EQ(symlink("c.png", QFile::encodeName(dir.file("link.png")).constData()), 0);
    ASSERT_EQ(symlink("gone", QFile::encodeName(dir.file("dead.png")).constData()), 0);

    // Only the last extension counts, so "readme.jpg.txt" is missing, as is "a.jpg " with its
    // trailing blank.
    const std::map<QString, int32_t> expected = {
        {"a.JPG", 0},       {"b.jpeg", 0},      {"c.png", 0},           {".h.jpg", faHidden},
        {"[a].jpg", 0},     {"*.jpg", 0},       {"?.png", 0},           {"ab.jpg", 0},
        {" lead.png", 0},   {"clip.AVI", 0},    {"pic.Dib", 0},         {"x.jfif", 0},
        {"x.jpg", faDirectory}, {"f.jpg", faSystem}, {"link.png", 0}, {"dead.png", faSystem},
    };
    EXPECT_EQ(scanned(dir.path()), expected);
}

TEST(FolderScan, ReportsSizeAndDate)
{
    testsupport::TempDir dir;
    const time_t when = 1700000000;
    writeFile(dir.path(), "a.png", 1234, when);
    const auto found = ScanImageFolder(dir.path() + "/", ScanExtensions());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Size, 1234);
    struct stat st {};
    st.st_mtim.tv_sec = when;
    EXPECT_EQ(found[0].Date, SearchRecDate(st));
    // Without this, a conversion that gave 0 for every time would pass the comparison above.
    EXPECT_NE(found[0].Date, 0);
}

TEST(FolderScan, OrderIsOneSearchPerExtensionInListOrder)
{
    testsupport::TempDir dir;
    for (const char *name : {"1.jpeg", "2.png", "3.jpe", "4.bmp", "5.avi"})
        writeFile(dir.path(), QString::fromUtf8(name), 1);
    QStringList names;
    for (const FoundEntry &e : ScanImageFolder(dir.path() + "/", ScanExtensions()))
        names << e.Name;
    // The list begins with jpe and ends with jpeg, so 3 comes first and 1 last; extensions without
    // a file add nothing.
    EXPECT_EQ(names.join(','), "3.jpe,5.avi,2.png,4.bmp,1.jpeg");
}

TEST(FolderScan, MissingOrEmptyFolderGivesNothing)
{
    testsupport::TempDir dir;
    EXPECT_TRUE(ScanImageFolder(dir.path() + "/", ScanExtensions()).empty());
    EXPECT_TRUE(ScanImageFolder(dir.path() + "/none/", ScanExtensions()).empty());
    EXPECT_TRUE(ScanImageFolder(QString(), ScanExtensions()).empty());
}

} // namespace
