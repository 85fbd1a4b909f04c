// The main window's commands that run a dialog: where Open starts and what it keeps when
// cancelled, what Rotate stores and when it prepares the picture again, and Setup.
#include "guisupport.h"
#include "onmodal.h"
#include "app/mainform.h"
#include "dialogs/browserdialog.h"
#include "dialogs/rotatedialog.h"
#include "dialogs/savedialog.h"
#include "dialogs/setupdialog.h"
#include "model/imagemodel.h"
#include "ui/actioncontroller.h"
#include "ui/currencyedit.h"
#include "ui/dialogplacement.h"
#include "ui/listview.h"
#include "ui/locator.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Folder {
    Folder()
    {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            QImage picture(320 - 40 * i, 200, QImage::Format_RGB32);
            picture.fill(colours[i]);
            const QString name = path() + QChar(u'a' + i) + QStringLiteral(".png");
            picture.save(name, "PNG");
            // Dated an hour apart, in the order of their names.
            QFile file(name);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTime().addSecs(3600 * (i - 3)),
                                 QFileDevice::FileModificationTime);
        }
    }
    QString path() const { return dir.path() + QLatin1Char('/'); }
    QTemporaryDir dir;
};

struct DialogCommandsTest : ::testing::Test {
    std::unique_ptr<TMainForm> make(const QStringList &parameters)
    {
        auto form = std::make_unique<TMainForm>(parameters, QSize(900, 700));
        EXPECT_TRUE(testsupport::showAndActivate(form.get()));
        EXPECT_TRUE(settle(*form));
        return form;
    }
    static bool settle(TMainForm &form)
    {
        return testsupport::runLoopUntil([&] { return form.IsSettled(); }, 20000);
    }
    // Runs the command of shortCut while action works the dialog it opens.
    static void run(TMainForm &form, TShortCut shortCut, const std::function<void(QDialog *)> &action)
    {
        bool acted = false;
        OnModal modal([&](QWidget *w) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || !w->isActiveWindow())
                return false;
            action(dialog);
            acted = true;
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->reject();
            }
            return true;
        });
        form.Controller()->ExecuteShortCut(shortCut);
        EXPECT_TRUE(acted);
        EXPECT_TRUE(settle(form));
    }
    static TNEImageAttr current(TMainForm &form)
    {
        TNEImageAttr attr;
        form.Model()->GetCurrentAttr(attr);
        return attr;
    }
};

const TShortCut OpenKey = MakeShortCut(vkInsert, scCtrl);
const TShortCut RotateKey = MakeShortCut(0x52, scCtrl);
const TShortCut SetupKey = MakeShortCut(vkF2, scAlt);

TEST_F(DialogCommandsTest, OpenStartsInPicturesThenInTheLibraryAndChoosesAFile)
{
    Folder pictures, library;
    QTemporaryDir config;
    const QString picturesFolder = pictures.dir.path();
    QFile dirs(config.path() + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_PICTURES_DIR=\"%1\"\n").arg(picturesFolder).toUtf8());
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    auto form = make({});
    QString startedIn;
    run(*form, OpenKey, [&](QDialog *dialog) {
        auto *locator = form->findChild<TNELocator *>();
        ASSERT_TRUE(locator);
        startedIn = locator->Root() + locator->Folder();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open Image"));
        // A large dialog centred on the main window.
        EXPECT_EQ(dialog->size(), LargeDialogSize());
        EXPECT_EQ(dialog->frameGeometry().topLeft(),
                  CentredOn(form->frameGeometry(), dialog->frameGeometry().size()));
        // The picture is chosen in another folder, which becomes the library.
        locator->SetLocation(library.path());
        locator->ReadFolder();
        locator->FileNameEdit()->setText(QStringLiteral("b.png"));
        locator->Accept(nullptr);
    });
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(startedIn, pictures.path());
    EXPECT_EQ(form->Model()->Folder(), library.path());
    EXPECT_EQ(current(*form).FileName, QStringLiteral("b.png"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - b.png"));

    // Later: the library's folder, not the pictures folder. Cancelling keeps the sort order
    // chosen in the dialog.
    const TNESortOrder before = form->Model()->SortOrder();
    run(*form, OpenKey, [&](QDialog *dialog) {
        auto *locator = form->findChild<TNELocator *>();
        ASSERT_TRUE(locator);
        startedIn = locator->Root() + locator->Folder();
        QHeaderView *header = locator->ListView()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        dialog->reject();
    });
    EXPECT_EQ(startedIn, library.path());
    EXPECT_NE(form->Model()->SortOrder(), before);
    EXPECT_EQ(current(*form).FileName, QStringLiteral("b.png"));
}

TEST_F(DialogCommandsTest, RotateStoresTheValuesAndPreparesAgainOnlyWhenThePictureChanges)
{
    Folder pictures;
    auto form = make({pictures.path() + QStringLiteral("a.png")});
    run(*form, RotateKey, [&](QDialog *) {
        auto *dialog = form->findChild<TNEImageRotaterDlg *>();
        ASSERT_TRUE(dialog);
        dialog->DegreesEdit()->selectAll();
        QTest::keyClicks(dialog->DegreesEdit(), QStringLiteral("17.5"));
        dialog->SetClipMargin(true);
        dialog->OkButton()->click();
    });
    TNEImageAttr attr = current(*form);
    EXPECT_EQ(attr.Angle, 17.5);
    EXPECT_TRUE(attr.ClipMargin);
    EXPECT_EQ(form->ImageView()->Attr().Angle, 17.5);
    EXPECT_TRUE(form->ImageView()->Attr().ClipMargin);

    // The flip flag alone, with the clip margin off, changes nothing on screen: stored only.
    run(*form, RotateKey, [&](QDialog *) {
        auto *dialog = form->findChild<TNEImageRotaterDlg *>();
        ASSERT_TRUE(dialog);
        dialog->SetFlipClip(true);
        dialog->SetClipMargin(false);
        dialog->OkButton()->click();
    });
    attr = current(*form);
    EXPECT_FALSE(attr.ClipMargin);
    EXPECT_TRUE(attr.FlipClip);
    // Turning the clip off changed the transform kind, so the view shows the new record.
    EXPECT_FALSE(form->ImageView()->Attr().ClipMargin);
    run(*form, RotateKey, [&](QDialog *) {
        auto *dialog = form->findChild<TNEImageRotaterDlg *>();
        ASSERT_TRUE(dialog);
        dialog->SetClipMargin(true);
        dialog->SetFlipClip(false);
        dialog->SetClipMargin(false);
        dialog->OkButton()->click();
    });
    EXPECT_FALSE(current(*form).FlipClip);
    EXPECT_TRUE(form->ImageView()->Attr().FlipClip); // not prepared again
}

TEST_F(DialogCommandsTest, SetupSwitchesToHighQualityAndShowsThePictureAgain)
{
    Folder pictures;
    auto form = make({pictures.path()});
    ASSERT_EQ(form->ImageView()->Quality(), iqFast);
    run(*form, SetupKey, [&](QDialog *) {
        auto *dialog = form->findChild<TNESetupDlg *>();
        ASSERT_TRUE(dialog);
        dialog->QualityCombo()->setCurrentIndex(TNESetupDlg::HighQualityIndex);
        dialog->OkButton()->click();
    });
    EXPECT_EQ(form->ImageView()->Quality(), iqHigh);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - a.png"));
    EXPECT_FALSE(form->ImageView()->Picture()->size().isEmpty());
}

TEST_F(DialogCommandsTest, BrowseChoosesAPictureAndSaveKeepsTheCurrentOne)
{
    Folder pictures;
    auto form = make({pictures.path() + QStringLiteral("a.png")});
    const TShortCut browseKey = MakeShortCut(vkF3);

    // Leaving the browser without a choice changes nothing. It is large and centred.
    run(*form, browseKey, [&](QDialog *dialog) {
        EXPECT_EQ(dialog->size(), LargeDialogSize());
        EXPECT_EQ(dialog->frameGeometry().topLeft(),
                  CentredOn(form->frameGeometry(), dialog->frameGeometry().size()));
        dialog->reject();
    });
    EXPECT_EQ(current(*form).FileName, QStringLiteral("a.png"));

    run(*form, browseKey, [&](QDialog *) {
        auto *browser = form->findChild<TNEImageBrowserDlg *>();
        ASSERT_TRUE(browser);
        QTest::keyClick(browser->ListView(), Qt::Key_End);
        QTest::keyClick(browser->ListView(), Qt::Key_Return);
    });
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - c.png"));
    EXPECT_EQ(form->ImageView()->Attr().FileName, QStringLiteral("c.png"));

    // Saving a copy into the library's folder: the library lists it, c.png stays current and
    // shown.
    const QImage shown = form->ImageView()->Picture()->grab().toImage();
    run(*form, MakeShortCut(0x53, scCtrl), [&](QDialog *) {
        auto *saver = form->findChild<TNEImageSaverDlg *>();
        ASSERT_TRUE(saver);
        saver->OkButton()->click();
    });
    EXPECT_EQ(form->Model()->Count(), 4);
    EXPECT_TRUE(QFileInfo::exists(pictures.path() + QStringLiteral("c_v001.jpg")));
    EXPECT_EQ(current(*form).FileName, QStringLiteral("c.png"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - c.png"));
    EXPECT_EQ(form->ImageView()->Picture()->grab().toImage(), shown);
}

} // namespace

namespace {

// The colour at the middle of a written picture.
QColor middleColour(const QString &path)
{
    const QImage picture(path);
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

// Save writes the picture its name belongs to: pressed at once after End (the page show still
// waits for queued presses), and after the preparation of that picture was stopped.
TEST_F(DialogCommandsTest, SaveWritesTheCurrentPictureEvenBeforeItIsShown)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped before it was shown" : "saved before it was shown");
        Folder pictures;
        // The last picture is large and prepared in high quality: its preparation is still
        // running when the stop comes.
        QImage large(2400, 1800, QImage::Format_RGB32);
        large.fill(Qt::blue);
        ASSERT_TRUE(large.save(pictures.path() + QStringLiteral("c.png"), "PNG"));
        auto form = make({pictures.path() + QStringLiteral("a.png")});
        form->ImageView()->SetQuality(iqHigh);
        form->Controller()->ExecuteShortCut(MakeShortCut(vkEnd));
        if (stop) {
            ASSERT_TRUE(testsupport::runLoopUntil([&] { return form->ImageView()->PendingShows() > 0; }));
            QTest::keyClick(form.get(), Qt::Key_Backspace);
            ASSERT_EQ(form->ImageView()->Attr().FileName, QStringLiteral("a.png")) << "c was shown before the stop";
        }
        int proposedWidth = 0;
        run(*form, MakeShortCut(0x53, scCtrl), [&](QDialog *) {
            auto *saver = form->findChild<TNEImageSaverDlg *>();
            ASSERT_TRUE(saver);
            proposedWidth = int(saver->WidthEdit()->Value());
            saver->OkButton()->click();
        });
        const QString written = pictures.path() + QStringLiteral("c_v001.jpg");
        ASSERT_TRUE(QFileInfo::exists(written));
        EXPECT_EQ(proposedWidth, 2400);
        EXPECT_EQ(QImage(written).size(), QSize(2400, 1800));
        EXPECT_TRUE(near(middleColour(written), Qt::blue)) << middleColour(written).name().toStdString();
    }
}

// A header click in a dialog that is then cancelled sorts the library anew: the paging
// commands follow the current picture to its new place (Open, and Save As inside Save).
TEST_F(DialogCommandsTest, CancelledDialogsThatSortedTheLibraryKeepThePagingCommandsTrue)
{
    Folder pictures;
    auto form = make({pictures.path() + QStringLiteral("c.png")});
    TNEActionController *c = form->Controller();
    auto enabled = [&](void (TMainForm::*h)(QObject *)) { return c->IsActionEnabled(NotifyEvent(form.get(), h)); };
    // Sorts by the given column of the locator's list by a click on its header.
    auto sortBy = [](TNELocator *locator, int column) {
        QHeaderView *header = locator->ListView()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    auto checkPaging = [&] {
        const int index = form->Model()->CurrentIndex();
        const int count = form->Model()->Count();
        EXPECT_EQ(enabled(&TMainForm::FirstCommand), index > 0);
        EXPECT_EQ(enabled(&TMainForm::PreviousCommand), index > 0);
        EXPECT_EQ(enabled(&TMainForm::NextCommand), index < count - 1);
        EXPECT_EQ(enabled(&TMainForm::LastCommand), index < count - 1);
        // The neighbour is beside the current picture in the new order.
        TNEImageAttr next;
        form->Model()->GetAttr(index + 1 < count ? index + 1 : index - 1, next);
        EXPECT_EQ(form->NeighbourAttr().FileName, next.FileName);
    };
    // By date ascending, c.png (written last) is the last; by name descending it is the first.
    ASSERT_EQ(form->Model()->CurrentIndex(), 2);
    run(*form, OpenKey, [&](QDialog *dialog) {
        auto *locator = form->findChild<TNELocator *>();
        ASSERT_TRUE(locator);
        sortBy(locator, 0);
        sortBy(locator, 0);
        dialog->reject();
    });
    ASSERT_EQ(form->Model()->CurrentIndex(), 0);
    checkPaging();

    OnModal saveAs([&](QWidget *w) {
        if (w->windowTitle() != QStringLiteral("Save Image As") || !w->isActiveWindow())
            return false;
        auto *locator = form->findChild<TNELocator *>();
        EXPECT_TRUE(locator);
        if (locator)
            sortBy(locator, 0); // name ascending
        static_cast<QDialog *>(w)->reject();
        return true;
    });
    run(*form, MakeShortCut(0x53, scCtrl), [&](QDialog *dialog) {
        auto *saver = form->findChild<TNEImageSaverDlg *>();
        ASSERT_TRUE(saver);
        saver->SaveAsButton()->click();
        dialog->reject();
    });
    EXPECT_TRUE(saveAs.done());
    ASSERT_EQ(form->Model()->CurrentIndex(), 2);
    checkPaging();
    c->ExecuteShortCut(MakeShortCut(vkPrior));
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->Model()->CurrentIndex(), 1);
}
