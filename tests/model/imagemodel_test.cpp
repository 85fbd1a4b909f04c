// The image library: opening, current image, selection, sort orders, refresh and metadata.
#include "modelfixtures.h"
#include "testsupport.h"

#include "base/error.h"
#include "model/attributes.h"
#include "model/folderscan.h"
#include "model/imagemodel.h"

#include "files/imagehandler.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using modelfixtures::writeFile;

// Drives one TNEImageModel over a temporary folder: files are written with chosen sizes and times,
// the folder is opened, and list, current index and records are compared. The times count from
// this base, so the date order is known in advance. The metadata of an image is read at the first
// request for its record unless suspended, and that can replace its angle; tests that care about
// angles therefore depend on the order of their calls.
constexpr time_t kBase = 1700000000;

// The model is declared after the folder and so is destroyed before it.
class ImageModelTest : public testing::Test {
protected:
    testsupport::TempDir dir;
    TNEImageModel model;

    QString folder() const { return dir.path() + "/"; }
    QStringList names()
    {
        QStringList result;
        for (int i = 0; i < model.Count(); ++i)
            result << model.Item(i)->FileName;
        return result;
    }
    // Metadata is suspended so that asking for the name neither reads the file nor changes its
    // angle. Suspension is off afterwards, whatever it was before. With no current image the name
    // is empty.
    QString currentName()
    {
        TNEImageAttr attr;
        model.SuspendMeta(true);
        model.GetCurrentAttr(attr);
        model.SuspendMeta(false);
        return attr.FileName;
    }
};

TEST_F(ImageModelTest, EmptyAfterConstruction)
{
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.Folder(), "");
    EXPECT_EQ(model.SortOrder(), soDateAscending);
    EXPECT_EQ(model.CurrentIndex(), -1);
    EXPECT_FALSE(model.IsMetaSuspended());
    TNEImageAttr attr;
    model.GetCurrentAttr(attr);
    EXPECT_TRUE(IsEmptyImageAttr(attr));
}

TEST_F(ImageModelTest, OpenListsImagesInDateOrderWithNameTieBreak)
{
    writeFile(dir.path(), "c.png", 1, kBase + 10);
    writeFile(dir.path(), "B.jpeg", 2, kBase);
    writeFile(dir.path(), "a.JPG", 3, kBase);
    writeFile(dir.path(), "d.txt", 4, kBase);
    model.Open(folder());
    EXPECT_EQ(model.Folder(), folder());
    EXPECT_EQ(model.ScanError(), "");
    // The two files at kBase come before the later one. Between them the name decides, ignoring
    // case: by character code "B.jpeg" would precede "a.JPG".
    EXPECT_EQ(names(), QStringList({"a.JPG", "B.jpeg", "c.png"}));
    EXPECT_EQ(model.CurrentIndex(), -1);

    model.SetCurrent(1);
    // Opening the same folder again also drops the current image.
    model.Open(folder());
    EXPECT_EQ(model.CurrentIndex(), -1);
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.Folder(), "");
}

TEST_F(ImageModelTest, SetCurrentIgnoresInvalidIndexes)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        writeFile(dir.path(), name, 1, kBase);
    model.Open(folder());
    // The steps build on each other: an invalid index keeps what the step before has set, so -1
    // does not clear a selection.
    const struct {
        int index, expected;
    } steps[] = {{-1, -1}, {3, -1}, {0, 0}, {-1, 0}, {2, 2}, {3, 2}, {1, 1}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.index);
        model.SetCurrent(s.index);
        EXPECT_EQ(model.CurrentIndex(), s.expected);
    }
}

TEST_F(ImageModelTest, SelectByNamePrefersTheExactName)
{
    // Needs a file system that tells case apart; otherwise these two names would be one file.
    writeFile(dir.path(), "Photo.jpg", 1, kBase);
    writeFile(dir.path(), "photo.jpg", 1, kBase);
    writeFile(dir.path(), "other.png", 1, kBase);
    model.Open(folder());
    const struct {
        const char *name, *selected;
    } cases[] = {{"photo.jpg", "photo.jpg"}, {"Photo.jpg", "Photo.jpg"}, {"other.png", "other.png"},
                 {"OTHER.PNG", "other.png"}, {"missing.png", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.SelectByName(QString::fromUtf8(c.name));
        EXPECT_EQ(currentName(), QString::fromUtf8(c.selected));
    }
    // Ignoring case, the first in library order wins.
    model.SelectByName("PHOTO.JPG");
    // The order of the two names is taken from the library itself, so the test does not depend on
    // how they are sorted.
    const int first = std::min(names().indexOf("Photo.jpg"), names().indexOf("photo.jpg"));
    EXPECT_EQ(model.CurrentIndex(), first);
    model.SelectByName("missing.png");
    // Unlike an invalid index in SetCurrent, an unknown name clears the selection.
    EXPECT_EQ(model.CurrentIndex(), -1);
}

TEST_F(ImageModelTest, SetSortOrderKeepsTheCurrentImage)
{
    writeFile(dir.path(), "a.png", 30, kBase + 2);
    writeFile(dir.path(), "b.png", 10, kBase + 1);
    writeFile(dir.path(), "c.png", 20, kBase);
    model.Open(folder());
    EXPECT_EQ(names(), QStringList({"c.png", "b.png", "a.png"}));
    model.SelectByName("b.png");
    model.SetSortOrder(soDateAscending); // the same order: nothing happens
    EXPECT_EQ(model.CurrentIndex(), 1);

    // The current image is b.png throughout and only its position moves. Its size of 10 is the
    // smallest, so it is last (2) by descending size and first (0) by ascending size.
    const struct {
        TNESortOrder order;
        const char *names;
        int current;
    } steps[] = {{soNameAscending, "a.png,b.png,c.png", 1}, {soSizeDescending, "a.png,c.png,b.png", 2},
                 {soNameDescending, "c.png,b.png,a.png", 1}, {soSizeAscending, "b.png,c.png,a.png", 0}};
    for (const auto &s : steps) {
        SCOPED_TRACE(int(s.order));
        model.SetSortOrder(s.order);
        EXPECT_EQ(model.SortOrder(), s.order);
        EXPECT_EQ(names().join(','), s.names);
        EXPECT_EQ(model.CurrentIndex(), s.current);
    }
    model.SetCurrent(-1);
    // This call is what leaves no current image, since SetCurrent ignores -1.
    model.Open(folder());
    model.SetSortOrder(soDateDescending);
    EXPECT_EQ(model.CurrentIndex(), -1);
}

TEST_F(ImageModelTest, SetSortOrderKeepsTheSameObjectAmongEquals)
{
    // Two files that differ only in case, with the same date and size, compare equal in every
    // order; the current one stays current.
    writeFile(dir.path(), "Same.png", 5, kBase);
    writeFile(dir.path(), "same.png", 5, kBase);
    model.Open(folder());
    for (int pick = 0; pick < 2; ++pick) {
        model.SetCurrent(pick);
        // The pointer is compared because the keys cannot tell the two apart. It also requires
        // that sorting keeps the objects and moves only their places.
        const TNEImageObj *current = model.Item(pick);
        // Each pass switches to another order, since setting the present one does nothing and
        // would prove nothing.
        model.SetSortOrder(model.SortOrder() == soNameAscending ? soDateAscending : soNameAscending);
        EXPECT_EQ(model.Item(model.CurrentIndex()), current);
    }
}

// The reference order: inserting the scan's entries one at a time, after their equals.
QStringList insertedOneAtATime(const std::vector<FoundEntry> &entries, TNESortOrder order)
{
    // Gives the container the library's own comparison for one order. The cast holds because only
    // TNEImageObj objects are added below. The comparer is declared before the container, which
    // refers to it, and so outlives it.
    struct Comparer {
        TNESortOrder order;
        int compare(Object *a, Object *b)
        {
            return CompareImageObjs(*static_cast<TNEImageObj *>(a), *static_cast<TNEImageObj *>(b), order);
        }
    } comparer{order};
    TNEOrganizedContainer items;
    // The container deletes the objects allocated below when it goes out of scope.
    items.SetOwnsObjects(true);
    items.SetComparer(TNEOrganizedContainer::Comparer(&comparer, &Comparer::compare));
    for (const FoundEntry &e : entries)
        items.Add(new TNEImageObj(e.Name, e.Attributes, e.Size, e.Date));
    QStringList names;
    for (int i = 0; i < items.Count(); ++i)
        names << static_cast<TNEImageObj *>(items.GetItem(i))->FileName;
    return names;
}

TEST_F(ImageModelTest, OrderEqualsInsertingOneAtATime)
{
    // Many equal keys: few dates and sizes, and names that differ only in case.
    std::mt19937 random(7);
    const char *stems[] = {"a", "A", "b", "B", "ab", "aB", "Ab"};
    const char *exts[] = {"jpg", "JPG", "Jpg", "png", "jpeg"};
    for (int i = 0; i < 240; ++i) {
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(QString::fromLatin1(stems[random() % 7]))
                                 .arg(i % 3 == 0 ? QString() : QString::number(random() % 3))
                                 .arg(QString::fromLatin1(exts[random() % 5]));
        // There are only 7 * 4 * 5 = 140 possible names for 240 draws, so repeats are certain. The
        // first file of a name keeps its size and date.
        if (!QFile::exists(dir.file(name)))
            writeFile(dir.path(), name, qint64(random() % 3), kBase + time_t(random() % 3));
    }
    // A separate scan of the unchanged folder supplies the entries in the order in which they are
    // found, which decides between equals.
    const std::vector<FoundEntry> entries = ScanImageFolder(folder(), ScanExtensions());
    model.Open(folder());
    ASSERT_EQ(size_t(model.Count()), entries.size());
    EXPECT_EQ(names(), insertedOneAtATime(entries, soDateAscending));

    // Re-sorting equals inserting the images again, in their present order.
    for (TNESortOrder order : {1, 4, 0, 7, 2, 5, 3}) {
        SCOPED_TRACE(int(order));
        // Copied before sorting, because the present order is the input: equals must keep it, so
        // each order in the list depends on those before it.
        std::vector<FoundEntry> present;
        for (int i = 0; i < model.Count(); ++i) {
            const TNEImageObj *obj = model.Item(i);
            present.push_back({obj->FileName, obj->Attributes, obj->FileSize, obj->FileDate});
        }
        model.SetSortOrder(order);
        EXPECT_EQ(names(), insertedOneAtATime(present, order));
    }
}

TEST_F(ImageModelTest, GetAttrLeavesTheCurrentIndex)
{
    writeFile(dir.path(), "a.bmp", 7, kBase);
    writeFile(dir.path(), "b.bmp", 8, kBase + 1);
    model.Open(folder());
    model.SetCurrent(1);
    TNEImageAttr attr;
    model.GetAttr(0, attr);
    EXPECT_EQ(attr.FileName, "a.bmp");
    EXPECT_EQ(attr.FileSize, 7);
    EXPECT_EQ(attr.Format, ifBitmap);
    EXPECT_EQ(model.CurrentIndex(), 1);
    for (int index : {-1, 2, 100}) {
        // attr still holds the record of the call before, a.bmp's in the first round, so an
        // invalid index has to empty it and not just leave it alone.
        model.GetAttr(index, attr);
        EXPECT_TRUE(IsEmptyImageAttr(attr));
        EXPECT_EQ(model.CurrentIndex(), 1);
    }
}

TEST_F(ImageModelTest, SetCurrentTransformStoresOnlyTheTransform)
{
    writeFile(dir.path(), "a.bmp", 7, kBase);
    model.Open(folder());
    TNEImageAttr wanted;
    wanted.Angle = -90;
    wanted.ClipMargin = true;
    wanted.FlipClip = true;
    wanted.FileName = "other.bmp";
    wanted.FileSize = 99;
    // The item is checked directly, because a request for its record would read the metadata.
    model.SetCurrentTransform(wanted); // no current image: nothing
    EXPECT_EQ(model.Item(0)->Angle, 0);
    model.SetCurrent(0);
    model.SetCurrentTransform(wanted);
    TNEImageAttr attr;
    // The first request reads the metadata, whose orientation (none here) replaces the angle.
    model.GetCurrentAttr(attr);
    EXPECT_EQ(attr.Angle, 0);
    EXPECT_TRUE(attr.ClipMargin);
    // The metadata has been read by now, so this time the angle stays.
    model.SetCurrentTransform(wanted);
    model.GetCurrentAttr(attr);
    EXPECT_EQ(attr.Angle, -90);
    EXPECT_TRUE(attr.ClipMargin);
    EXPECT_TRUE(attr.FlipClip);
    // The name and size in the request are ignored; the record keeps those of the file.
    EXPECT_EQ(attr.FileName, "a.bmp");
    EXPECT_EQ(attr.FileSize, 7);
    // A full turn is stored as 0. The angle was -90 before, so the request did take effect.
    wanted.Angle = 360;
    model.SetCurrentTransform(wanted);
    EXPECT_EQ(model.Item(0)->Angle, 0);
}

TEST_F(ImageModelTest, RefreshKeepsTurnsOfUnchangedFiles)
{
    for (const char *name : {"keep.bmp", "resized.bmp", "redated.bmp", "plain.bmp", "gone.bmp"})
        writeFile(dir.path(), name, 10, kBase);
    model.Open(folder());
    TNEImageAttr turn;
    turn.Angle = 90;
    // Four images get a turn, and each of three then changes in one way: size, date or existence.
    // Only keep.bmp stays as it was.
    for (const char *name : {"keep.bmp", "resized.bmp", "redated.bmp", "gone.bmp"}) {
        model.SelectByName(name);
        model.SetCurrentTransform(turn);
    }
    // Makes an image current, so that the -1 after Refresh shows a selection being dropped.
    model.SelectByName("plain.bmp");
    // Same date, other size: either difference alone is enough to lose the turn.
    writeFile(dir.path(), "resized.bmp", 11, kBase);
    modelfixtures::setFileTime(dir.file("redated.bmp"), kBase + 5);
    QFile::remove(dir.file("gone.bmp"));
    writeFile(dir.path(), "new.bmp", 10, kBase);

    model.Refresh();
    EXPECT_EQ(model.CurrentIndex(), -1);
    EXPECT_EQ(model.Folder(), folder());
    // redated.bmp is five seconds younger and moves to the end; the others share one date and
    // follow by name.
    EXPECT_EQ(names(), QStringList({"keep.bmp", "new.bmp", "plain.bmp", "resized.bmp", "redated.bmp"}));
    const struct {
        const char *name;
        double angle;
    } expected[] = {{"keep.bmp", 90}, {"new.bmp", 0}, {"plain.bmp", 0}, {"resized.bmp", 0}, {"redated.bmp", 0}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        model.SelectByName(e.name);
        // Read from the item, as GetCurrentAttr could fetch the metadata and replace the 90 with
        // the file's orientation.
        EXPECT_EQ(model.Item(model.CurrentIndex())->Angle, e.angle);
    }
}

TEST_F(ImageModelTest, MetadataIsReadOnceAndTurnsTheImage)
{
    TNEImageMeta turned;
    turned.Rotation = 90;
    dir.write("turned.jpg", modelfixtures::jpegWithExif(turned));
    TNEImageMeta dated;
    // Fills in the date that both the JPEG and the PNG below carry, so one expected value serves
    // for the two formats.
    TryEncodeDateTime(2021, 6, 5, 14, 30, 0, 0, dated.CameraDate);
    dir.write("dated.jpg", modelfixtures::jpegWithExif(dated));
    dir.write("dated.png", modelfixtures::pngWithCreationTime(dated));
    dir.write("plain.png", modelfixtures::pngWithCreationTime(TNEImageMeta()));
    writeFile(dir.path(), "clip.avi", 10, kBase);
    model.Open(folder());

    const struct {
        const char *name;
        double angle;
        bool dated;
    } cases[] = {{"turned.jpg", 90, false}, {"dated.jpg", 0, true}, {"dated.png", 0, true},
                 {"plain.png", 0, false},   {"clip.avi", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.SelectByName(c.name);
        TNEImageAttr attr;
        // A suspended request gives the record without metadata and leaves MetaRead false, so the
        // next request still reads the file.
        model.SuspendMeta(true);
        model.GetCurrentAttr(attr);
        model.SuspendMeta(false);
        EXPECT_EQ(attr.Angle, 0);
        EXPECT_EQ(attr.CameraDate, 0);
        EXPECT_FALSE(model.Item(model.CurrentIndex())->MetaRead);

        model.GetCurrentAttr(attr);
        EXPECT_EQ(attr.Angle, c.angle);
        EXPECT_EQ(attr.CameraDate, c.dated ? dated.CameraDate : 0);
        // Holds for clip.avi and plain.png too: having no metadata to offer also counts as read.
        EXPECT_TRUE(model.Item(model.CurrentIndex())->MetaRead);

        // Read once: a later turn by the user is not replaced by the file's orientation.
        TNEImageAttr user = attr;
        // -90 differs from each angle in the table, so a second read of the file would show.
        user.Angle = -90;
        model.SetCurrentTransform(user);
        model.GetCurrentAttr(attr);
        EXPECT_EQ(attr.Angle, -90);
    }
}

// A file whose metadata cannot be read has none: the record comes without it, the file is
// not asked again, and a listing of the library goes on.
TEST_F(ImageModelTest, UnreadableMetadataIsNone)
{
    dir.write("broken.png", QByteArray("not a png at all"));
    model.Open(folder());
    model.SetCurrent(0);
    TNEImageAttr attr;
    // The first request is the one that meets the damaged file; it must still return the record
    // from the listing.
    EXPECT_NO_THROW(model.GetCurrentAttr(attr));
    EXPECT_TRUE(model.Item(0)->MetaRead);
    EXPECT_EQ(attr.FileName, "broken.png");
    EXPECT_EQ(attr.CameraDate, 0);
    EXPECT_EQ(attr.Angle, 0);
}

// Blanks belong to a name: " a.png", "a.png" and "a .png" are three files, listed as they
// are on disk, and each image loads its own picture.
TEST_F(ImageModelTest, NamesAreKeptExactlyAsOnDisk)
{
    // Each file has its own colour, so a loaded picture tells which file was really opened.
    const std::pair<QString, QColor> files[] = {
        {" a.png", Qt::red}, {"a.png", Qt::blue}, {"a .png", Qt::green}, {"  a.png", Qt::yellow}};
    for (const auto &[name, colour] : files) {
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(dir.file(name), "PNG"));
    }
    model.Open(folder());
    ASSERT_EQ(model.Count(), 4);
    for (const auto &[name, colour] : files) {
        SCOPED_TRACE(("\"" + name + "\"").toStdString());
        model.SelectByName(name);
        TNEImageAttr attr;
        model.GetCurrentAttr(attr);
        // Checked before loading, so that a wrong match by name is not taken for a loading error.
        ASSERT_EQ(attr.FileName, name);
        QImage loaded;
        ImageHandler().LoadImage(model.Folder() + attr.FileName, loaded);
        ASSERT_FALSE(loaded.isNull());
        // PNG keeps pixels exactly, so one pixel can be compared without tolerance.
        EXPECT_EQ(loaded.pixelColor(0, 0), colour);
    }
}

// A name that is not valid in the system's encoding has no text form that opens the file
// again: it is left out, and the scan says so once; everything listed can be loaded.
TEST_F(ImageModelTest, NamesThatCannotBeOpenedAgainAreLeftOutAndReported)
{
    // Put together from bytes, because no QString would encode to this name. The bytes FF and FE
    // do not occur in UTF-8 at all.
    const QByteArray bad = QFile::encodeName(dir.path()) + "/bad\xFF\xFE.png";
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.file("good.png"), "PNG"));
    QStringList lines;
    // Set before Open, since the report comes during the scan. The lambda writes to the local
    // list, which must exist for each scan that follows.
    model.SetScanReport([&](const QString &line) { lines << line; });
    model.Open(folder());
    EXPECT_EQ(names(), QStringList({"good.png"}));
    ASSERT_EQ(lines.size(), 1);
    // The folder appears as text and the bad bytes as \xFF and \xFE, so the message itself stays
    // readable.
    EXPECT_EQ(lines[0], "Not listed: \"" + folder() + "bad\\xFF\\xFE.png\": the name is not valid in the system's encoding");
    lines.clear();
    // Refresh scans anew and reports the name again, so the list is emptied first to count one
    // line for each scan.
    model.Refresh();
    EXPECT_EQ(names(), QStringList({"good.png"}));
    EXPECT_EQ(lines.size(), 1);
    for (int i = 0; i < model.Count(); ++i) {
        QImage loaded;
        EXPECT_NO_THROW(ImageHandler().LoadImage(model.Folder() + model.Item(i)->FileName, loaded));
        EXPECT_FALSE(loaded.isNull());
    }
}

// A folder that cannot be read gives an empty library and says why; callers can tell it from
// an empty folder.
TEST_F(ImageModelTest, VanishedFolderIsTold)
{
    model.Open(folder() + "gone/");
    EXPECT_EQ(model.Count(), 0);
    // The expected text is built from the error number, so it matches in whatever language the
    // system reports errors.
    EXPECT_EQ(model.ScanError(), qt_error_string(ENOENT));
    // Clear also forgets the error, so an empty library after it does not look like a failed scan.
    model.Clear();
    EXPECT_EQ(model.ScanError(), "");
}

TEST_F(ImageModelTest, UnreadableFolderIsTold)
{
    if (testsupport::runningAsSuperuser()) { // permissions do not stop the superuser
        // The same test runs again without the privileges, and an empty text stands for success;
        // the rest is then skipped here.
        EXPECT_EQ(testsupport::runCurrentTestAsNobody(), "");
        return;
    }
    const QString locked = folder() + "locked/";
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    writeFile(locked, "a.png", 3);
    // The file has to be written before this, as the folder admits nobody afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // The permissions are restored straight after this call and before the expectations, so the
    // folder is accessible again even when one of them fails.
    model.Open(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.ScanError(), qt_error_string(EACCES));
}

} // namespace
