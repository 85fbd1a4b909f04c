// The library browser run modally on real folders and driven with simulated input: the list's
// order and header clicks, the preview job per selection, the details table, choosing, F5,
// the find bar and Esc, and its place in front of the application's idle handler.
#include "guisupport.h"
#include "onmodal.h"
#include "testsupport.h"

#include "dialogs/browserdialog.h"
#include "dialogs/browserthread.h"
#include "files/imagehandler.h"
#include "model/imagemodel.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/panels.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// 2021-03-01 12:00 UTC and days after it: distinct file dates.
QDateTime day(int n) { return QDateTime::fromSecsSinceEpoch(1614600000 + qint64(n) * 86400); }

void setFileDate(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A file of size bytes (not a picture) dated when.
void writeFile(const testsupport::TempDir &dir, const QString &name, qint64 size, const QDateTime &when)
{
    setFileDate(dir.write(name, QByteArray(int(size), 'x')), when);
}

// A picture with smooth colours (it compresses well), different per seed.
QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(x * 255 / width);
            row[3 * x + 1] = uchar(y * 255 / height);
            row[3 * x + 2] = uchar(seed * 40);
        }
    }
    return image;
}

// Pads a JPEG to exactly size bytes with comment segments before its scan.
QByteArray padJpeg(QByteArray jpeg, qint64 size)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos + 1]) != 0xDA)
        pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
    QByteArray padding;
    for (qint64 left = size - jpeg.size(); left > 0;) {
        const int segment = int(qMin<qint64>(left, 65537));
        const int length = segment - 2;
        padding += char(0xFF);
        padding += char(0xFE);
        padding += char(length >> 8);
        padding += char(length & 0xFF);
        padding += QByteArray(length - 2, ' ');
        left -= segment;
    }
    jpeg.insert(pos, padding);
    return jpeg;
}

QString writeJpeg(const testsupport::TempDir &dir, const QString &name, const QImage &image,
                  const TNEImageMeta &meta = {}, qint64 padTo = 0)
{
    const QString path = dir.file(name);
    ImageHandler().SaveImage(image, ifJpeg, path, meta, 50, 7);
    if (padTo > 0) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray padded = padJpeg(file.readAll(), padTo);
        file.close();
        dir.write(name, padded);
    }
    return path;
}

QString folderOf(const testsupport::TempDir &dir) { return dir.path() + QLatin1Char('/'); }

// Runs Execute while during acts on the shown browser; a browser still open afterwards is
// cancelled, so a failing check never leaves the test waiting.
void runBrowser(TNEImageBrowserDlg &browser, const std::function<void()> &during)
{
    bool busy = false;
    OnModal act([&](QWidget *modal) {
        if (busy || modal != browser.Form())
            return false;
        busy = true;
        during();
        if (browser.Form()->isVisible())
            browser.Form()->reject();
        return true;
    });
    browser.Execute();
    EXPECT_TRUE(act.done());
}

QString currentName(TNEImageModel &model)
{
    TNEImageAttr attr;
    model.GetCurrentAttr(attr);
    return attr.FileName;
}

QStringList gridRow(const TNEGridPanel *grid, int row)
{
    return {grid->cell(0, row), grid->cell(1, row), grid->cell(2, row)};
}

// Waits in a blocking loop (where the idle handler runs) until the preview of name is the
// latest one shown, and one more than the spy had seen at from.
bool waitForPreview(const QSignalSpy &spy, const QString &name, int from = 0)
{
    return testsupport::runLoopUntil(
        [&] { return spy.size() > from && spy.last().at(0).toString() == name; });
}

QStringList shownNames(const QSignalSpy &spy, int from = 0)
{
    QStringList names;
    for (int i = from; i < spy.size(); ++i)
        names << spy.at(i).at(0).toString();
    return names;
}

struct Browser : ::testing::Test {
    ~Browser() override { SetIdleHandler({}); }
    testsupport::TempDir dir;
    TNEImageModel model;
};

// A folder with ties: A and b share a date, A and d a size.
struct BrowserWithTies : Browser {
    void SetUp() override
    {
        writeFile(dir, "b.jpg", 300, day(1));
        writeFile(dir, "A.jpg", 100, day(1));
        writeFile(dir, "c.jpg", 200, day(0));
        writeFile(dir, "d.png", 100, day(2));
        model.Open(folderOf(dir));
        model.SelectByName("b.jpg");
    }
};

TEST_F(BrowserWithTies, OpensRescannedInTheLibrarysOrderAndHeaderClicksBecomeTheOrder)
{
    // Listed after the library was opened: the browser scans the folder again.
    writeFile(dir, "e.jpg", 100, day(3));
    struct Case {
        const char *name;
        QStringList clicks;
        QString rows;
        TNESortOrder order;
    };
    const Case cases[] = {
        {"asOpened", {}, "c.jpg A.jpg b.jpg d.png e.jpg", soDateAscending},
        // Descending by date; A and b tie and stay ascending by name.
        {"dateOnce", {"Date"}, "e.jpg d.png A.jpg b.jpg c.jpg", soDateDescending},
        {"dateTwice", {"Date", "Date"}, "c.jpg A.jpg b.jpg d.png e.jpg", soDateAscending},
        // Another column keeps the direction; ties by name.
        {"size", {"Size"}, "A.jpg d.png e.jpg c.jpg b.jpg", soSizeAscending},
        {"dateThenName", {"Date", "Name"}, "e.jpg d.png c.jpg b.jpg A.jpg", soNameDescending},
    };
    const QStringList captions{"Name", "Date", "Size", "Attributes"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.SetSortOrder(soDateAscending);
        TNEImageBrowserDlg browser;
        browser.SetModel(&model);
        QString rows, focused;
        bool changed = true;
        runBrowser(browser, [&] {
            TNEListView *list = browser.ListView();
            EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("b.jpg")); // the library's current image
            for (const QString &caption : c.clicks) {
                const int column = int(captions.indexOf(caption));
                const QHeaderView *header = list->header();
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
            }
            rows = testsupport::rowNames(list).join(u' ');
            focused = list->currentItem()->text(0);
            changed = browser.SortChanged();
            QTest::mouseClick(browser.CancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(rows.toStdString(), c.rows.toStdString());
        EXPECT_EQ(changed, !c.clicks.isEmpty());
        if (!c.clicks.isEmpty()) {
            EXPECT_EQ(focused, rows.section(u' ', 0, 0)); // a header click focuses the first item
        }
        EXPECT_EQ(browser.ListView()->topLevelItemCount(), 0); // emptied afterwards
        EXPECT_EQ(model.SortOrder(), c.order);
        EXPECT_EQ(currentName(model), QStringLiteral("b.jpg")); // Cancel chose nothing
    }
}

TEST_F(BrowserWithTies, EnterSpaceAndClickChooseTheFocusedImage)
{
    enum How { Enter, Space, Click, OkButton, Esc };
    struct Case {
        const char *name;
        How how;
        QString chosen;
    };
    // The list shows c A b d with b focused; one step down is d.
    const Case cases[] = {
        {"enter", Enter, "d.png"}, {"space", Space, "d.png"}, {"click", Click, "A.jpg"},
        {"ok", OkButton, "d.png"}, {"escChoosesNothing", Esc, "b.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.SelectByName("b.jpg");
        TNEImageBrowserDlg browser;
        browser.SetModel(&model);
        runBrowser(browser, [&] {
            TNEListView *list = browser.ListView();
            QTest::keyClick(list, Qt::Key_Down);
            // The selection mark and the OK button follow the selection from b to d.
            const auto mark = [list](int row) { return list->topLevelItem(row)->icon(0).cacheKey(); };
            EXPECT_NE(mark(3), mark(2));
            EXPECT_EQ(mark(2), mark(0));
            EXPECT_TRUE(browser.OkButton()->isEnabled());
            switch (c.how) {
            case Enter: QTest::keyClick(list, Qt::Key_Return); break;
            case Space: QTest::keyClick(list, Qt::Key_Space); break;
            case Click:
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->topLevelItem(1)).center());
                break;
            case OkButton: QTest::mouseClick(browser.OkButton(), Qt::LeftButton); break;
            case Esc: QTest::keyClick(list, Qt::Key_Escape); break;
            }
            EXPECT_FALSE(browser.Form()->isVisible());
        });
        EXPECT_EQ(currentName(model), c.chosen);
        EXPECT_EQ(model.SortOrder(), soDateAscending);
    }
}

TEST_F(BrowserWithTies, ChoiceAfterResortIsTheChosenFileInTheNewOrder)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    runBrowser(browser, [&] {
        TNEListView *list = browser.ListView();
        const QHeaderView *header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(bcSize) + 5, header->height() / 2));
        // Size ascending: A d c b; the first is focused, two down is c.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(model.SortOrder(), soSizeAscending);
    EXPECT_EQ(currentName(model), QStringLiteral("c.jpg"));
    EXPECT_EQ(model.CurrentIndex(), 2);
}

TEST_F(BrowserWithTies, F5ListsNewFilesAndFocusesTheFirst)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QString rows, focused;
    runBrowser(browser, [&] {
        writeFile(dir, "0.jpg", 10, day(-1));
        QTest::keyClick(browser.ListView(), Qt::Key_F5);
        rows = testsupport::rowNames(browser.ListView()).join(u' ');
        focused = browser.ListView()->currentItem()->text(0);
        EXPECT_TRUE(browser.OkButton()->isEnabled());
    });
    EXPECT_EQ(rows, QStringLiteral("0.jpg c.jpg A.jpg b.jpg d.png"));
    EXPECT_EQ(focused, QStringLiteral("0.jpg"));
}

TEST_F(BrowserWithTies, TypingOpensTheFindBarWhichKeepsEscUntilItCloses)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    bool openAfterFirstEsc = true, visibleAfterFirstEsc = false, escWasTheBars = true;
    QString found;
    runBrowser(browser, [&] {
        TNEListView *list = browser.ListView();
        TNEListPanel *panel = browser.ListPanel();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_D);
        EXPECT_TRUE(panel->FindBarOpen());
        escWasTheBars = !browser.CancelIsEscape();
        found = list->currentItem()->text(0);
        QTest::keyClick(panel->FindEdit(), Qt::Key_Escape);
        openAfterFirstEsc = panel->FindBarOpen();
        visibleAfterFirstEsc = browser.Form()->isVisible();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(found, QStringLiteral("d.png"));
    EXPECT_TRUE(escWasTheBars);
    EXPECT_FALSE(openAfterFirstEsc);
    EXPECT_TRUE(visibleAfterFirstEsc);
    EXPECT_TRUE(browser.CancelIsEscape());
    EXPECT_FALSE(browser.Form()->isVisible());
    EXPECT_EQ(currentName(model), QStringLiteral("b.jpg"));
}

TEST_F(Browser, EmptyLibraryShowsAnEmptyListWithOkDisabled)
{
    model.Open(folderOf(dir));
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    runBrowser(browser, [&] {
        EXPECT_EQ(browser.ListView()->topLevelItemCount(), 0);
        EXPECT_FALSE(browser.OkButton()->isEnabled());
        QTest::keyClick(browser.ListView(), Qt::Key_Return);
        EXPECT_TRUE(browser.Form()->isVisible());
    });
    EXPECT_EQ(model.CurrentIndex(), -1);
}

TEST_F(Browser, DetailsOfTheSelectionAreReadWithItsCameraData)
{
    // 640 x 480, 102,400 bytes, taken 2021-05-04 13:14:15, turned a quarter by the user.
    TNEImageMeta meta;
    TryEncodeDateTime(2021, 5, 4, 13, 14, 15, 0, meta.CameraDate);
    writeJpeg(dir, "camera.jpg", picture(640, 480, 1), meta, 102400);
    ImageHandler().SaveImage(picture(40, 30, 2), ifBitmap, dir.file("plain.bmp"), {}, 90, 7);
    setFileDate(dir.file("plain.bmp"), day(1));
    setFileDate(dir.file("camera.jpg"), day(0));
    model.Open(folderOf(dir));
    model.SelectByName("camera.jpg");
    TNEImageAttr turned;
    model.GetCurrentAttr(turned);
    turned.Angle = 90;
    model.SetCurrentTransform(turned);
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
    const QLocale locale = QLocale::system();
    const QString sep = locale.groupSeparator();
    runBrowser(browser, [&] {
        ASSERT_TRUE(waitForPreview(shown, "camera.jpg"));
        const TNEGridPanel *grid = browser.DetailsGrid();
        QStringList table;
        for (int r = 0; r < grid->rowCount(); ++r)
            table << gridRow(grid, r).join(u' ');
        ASSERT_EQ(grid->rowCount(), 8) << table.join(u'|').toStdString();
        EXPECT_EQ(gridRow(grid, 0), (QStringList{"Width:", "640", "pixels"}));
        EXPECT_EQ(gridRow(grid, 1), (QStringList{"Height:", "480", "pixels"}));
        EXPECT_EQ(gridRow(grid, 2), (QStringList{"24-bit data size:", "921" + sep + "600", "bytes"}));
        EXPECT_EQ(gridRow(grid, 3), (QStringList{"File size:", "102" + sep + "400", "bytes"}));
        EXPECT_EQ(gridRow(grid, 4), (QStringList{"File compression:", locale.toString(88.89, 'f', 2), "%"}));
        EXPECT_EQ(gridRow(grid, 5), (QStringList{"Rotation:", locale.toString(90.0, 'f', 2), "degrees"}));
        EXPECT_EQ(gridRow(grid, 6)[0], QStringLiteral("Camera date:"));
        EXPECT_EQ(gridRow(grid, 6)[1], locale.toString(QDate(2021, 5, 4), QLocale::ShortFormat));
        EXPECT_EQ(gridRow(grid, 7)[0], QStringLiteral("Camera time:"));
        // The preview fits the turned picture into the box: 385 high, 385 x 3 / 4 wide.
        const QImage preview = browser.PreviewImage()->Picture();
        const qreal ratio = browser.Form()->devicePixelRatioF();
        EXPECT_EQ(preview.size(), QSize(qRound(289 * ratio), qRound(385 * ratio)));
        // The table is centred in its panel.
        const int inner = browser.DetailsScroll()->viewport()->width();
        EXPECT_EQ(grid->x(), (inner - grid->width()) / 2);
        EXPECT_GT(grid->x(), 0);

        // An uncompressed bitmap without rotation or camera date: four rows.
        QTest::keyClick(browser.ListView(), Qt::Key_Down);
        ASSERT_TRUE(waitForPreview(shown, "plain.bmp"));
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(gridRow(grid, 0), (QStringList{"Width:", "40", "pixels"}));
        EXPECT_EQ(browser.PreviewImage()->Picture().size(), QSize(qRound(385 * ratio), qRound(289 * ratio)));
    });
}

// Twelve small pictures, and one large one that takes a while to load (first by name).
struct BrowserOfPictures : Browser {
    void SetUp() override
    {
        writeJpeg(dir, "a_large.jpg", picture(4000, 3000, 9));
        setFileDate(dir.file("a_large.jpg"), day(0));
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            writeJpeg(dir, name, picture(64 + i, 48, i));
            setFileDate(dir.file(name), day(i + 1));
        }
        model.Open(folderOf(dir));
        model.SelectByName("p00.jpg");
    }
};

TEST_F(BrowserOfPictures, RapidSelectionChangesStartOnlyTheLastJob)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
    runBrowser(browser, [&] {
        ASSERT_TRUE(waitForPreview(shown, "p00.jpg"));
        const int jobs = browser.JobsStarted();
        const int before = int(shown.size());
        // Key presses handled one after the other, with no idle moment between them.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(browser.ListView(), Qt::Key_Down);
        EXPECT_EQ(browser.PendingIndex(), browser.LibraryIndex(browser.ListView()->currentItem()));
        ASSERT_TRUE(waitForPreview(shown, "p08.jpg"));
        EXPECT_EQ(browser.JobsStarted(), jobs + 1);
        EXPECT_EQ(shownNames(shown, before), QStringList{"p08.jpg"});
        EXPECT_EQ(browser.PendingIndex(), -1);
    });
}

TEST_F(BrowserOfPictures, NewerSelectionStopsTheRunningJobWhichShowsNothing)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
    runBrowser(browser, [&] {
        ASSERT_TRUE(waitForPreview(shown, "p00.jpg"));
        TNEListView *list = browser.ListView();
        const int before = int(shown.size());
        QTest::keyClick(list, Qt::Key_Home); // the large picture
        const int jobs = browser.JobsStarted();
        ASSERT_TRUE(testsupport::runLoopUntil([&] { return browser.JobsStarted() == jobs + 1; }));
        // Its job runs now; the next selection waits for it to stop and then has its own.
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_TRUE(waitForPreview(shown, "p00.jpg", before));
        EXPECT_FALSE(shownNames(shown).contains("a_large.jpg"));
        EXPECT_EQ(browser.JobsStarted(), jobs + 2);
    });
}

TEST_F(BrowserOfPictures, FileGoneSinceTheScanLeavesThePreviousPreview)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
    runBrowser(browser, [&] {
        ASSERT_TRUE(waitForPreview(shown, "p00.jpg"));
        const QImage before = browser.PreviewImage()->Picture();
        const int rows = browser.DetailsGrid()->rowCount();
        const int jobs = browser.JobsStarted();
        ASSERT_TRUE(QFile::remove(dir.file("p01.jpg")));
        QTest::keyClick(browser.ListView(), Qt::Key_Down);
        ASSERT_TRUE(testsupport::runLoopUntil([&] { return browser.JobsStarted() == jobs + 1 && browser.PreviewIdle(); }));
        // A job hands back while it runs, so an idle one has shown whatever it was to show.
        EXPECT_EQ(shownNames(shown), QStringList{"p00.jpg"});
        EXPECT_EQ(browser.PreviewImage()->Picture().cacheKey(), before.cacheKey());
        EXPECT_EQ(browser.DetailsGrid()->rowCount(), rows);
        EXPECT_EQ(browser.DetailsGrid()->cell(1, 0), QStringLiteral("64"));
    });
}

TEST_F(BrowserOfPictures, IdleHandlerGoesInFrontOfTheProgramsAndBack)
{
    int programCalls = 0;
    SetIdleHandler([&](bool &done) {
        ++programCalls;
        done = true;
    });
    {
        TNEImageBrowserDlg browser;
        browser.SetModel(&model);
        QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
        runBrowser(browser, [&] {
            ASSERT_TRUE(waitForPreview(shown, "p00.jpg"));
            const int before = programCalls;
            ASSERT_TRUE(testsupport::runLoopUntil([&] { return programCalls > before; }));
        });
    }
    // Restored: the program's handler is the one called now.
    const int before = programCalls;
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return programCalls > before; }));
}

TEST_F(BrowserOfPictures, ShownWithAPreviewForAPerson)
{
    TNEImageBrowserDlg browser;
    browser.SetModel(&model);
    browser.Form()->resize(720, 540);
    QSignalSpy shown(&browser, &TNEImageBrowserDlg::previewShown);
    runBrowser(browser, [&] {
        QTest::keyClick(browser.ListView(), Qt::Key_Home);
        ASSERT_TRUE(waitForPreview(shown, "a_large.jpg"));
        const QImage shot = testsupport::widgetPicture(browser.Form());
        const QString name = shot.devicePixelRatio() >= 2 || browser.Form()->devicePixelRatioF() >= 2
                                 ? QStringLiteral("browser@2x.png")
                                 : QStringLiteral("browser.png");
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
        // The preview is drawn one picture pixel per screen pixel, centred in its box.
        const QRectF drawn = browser.PreviewImage()->PictureRect();
        EXPECT_NEAR(drawn.width(), 385, 0.5);
        EXPECT_NEAR(drawn.center().y(), 385 / 2.0, 0.5);
    });
}

} // namespace
