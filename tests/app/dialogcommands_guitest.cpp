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
#include "ui/listview.h"
#include "ui/locator.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QComboBox>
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
            picture.save(path() + QChar(u'a' + i) + QStringLiteral(".png"), "PNG");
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
    Folder pictures;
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
        locator->FileNameEdit()->setText(QStringLiteral("b.png"));
        locator->Accept(nullptr);
    });
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(startedIn, pictures.path());
    EXPECT_EQ(form->Model()->Folder(), pictures.path());
    EXPECT_EQ(current(*form).FileName, QStringLiteral("b.png"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - b.png"));

    // Later: the library's folder. Cancelling keeps the sort order chosen in the dialog.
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
    EXPECT_EQ(startedIn, pictures.path());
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

    // Leaving the browser without a choice changes nothing.
    run(*form, browseKey, [&](QDialog *dialog) { dialog->reject(); });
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
