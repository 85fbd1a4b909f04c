// The shown file's actions: Delete moves it to the trash after a confirmation that names it
// and shows the picture after it; a "No" or a refused move deletes nothing and says so; Ctrl+C
// puts the shown picture on the clipboard; the right-click menu offers the window's commands,
// enabled as in the menu, and the file actions.
#include "guisupport.h"
#include "onmodal.h"
#include "app/mainform.h"
#include "model/imagemodel.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers every message box with the first of buttons it has, and records their texts.
struct BoxAnswers {
    explicit BoxAnswers(QMessageBox::StandardButtons buttons)
        : modal([this, buttons](QWidget *widget) {
              auto *box = qobject_cast<QMessageBox *>(widget);
              // A box that is still up when the callback runs again is neither recorded nor
              // clicked twice.
              if (!box || box == last)
                  return false;
              // Noted, and its text read, before the click, because the click can close the box.
              last = box;
              texts << box->text();
              // The order matters when buttons holds several: with Yes and Ok, a question is
              // answered by Yes and a plain report by Ok. A box with none of them is recorded but
              // left open.
              for (const QMessageBox::StandardButton b :
                   {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok})
                  if ((buttons & b) && box->button(b)) {
                      box->button(b)->click();
                      break;
                  }
              // Returns false even after a click, because one object may have to answer a second
              // box, as in the refused move.
              return false;
          })
    {}
    QStringList texts;
    // A QPointer becomes null when its box is deleted, so a later box at the same address still
    // counts as new.
    QPointer<QMessageBox> last;
    // Declared last, so that texts and last exist before its callback can use them and outlive it
    // on destruction.
    OnModal modal;
};

// Each test starts with a.png, b.png and c.png in a folder of its own and the window showing
// b.png, which has a neighbour on both sides.
struct FileActionsTest : ::testing::Test {
    void SetUp() override
    {
        // The trash of this test's own: the user's stays untouched.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        for (int i = 0; i < 3; ++i) {
            QImage picture(320, 200, QImage::Format_RGB32);
            // Hues 0, 100 and 200 give every picture one flat colour of its own.
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(picture.save(path(i), "PNG"));
        }
        form = std::make_unique<TMainForm>(QStringList{path(1)}, QSize(900, 700));
        ASSERT_TRUE(testsupport::showAndActivate(form.get()));
        ASSERT_TRUE(settle());
        form->ImageView()->setFocus();
    }
    void TearDown() override
    {
        // The window is destroyed before the user's data folder is put back, so it does not
        // outlive the test's trash setting.
        form.reset();
        qputenv("XDG_DATA_HOME", savedDataHome);
    }
    QString path(int i) const
    {
        return dir.path() + QStringLiteral("/%1.png").arg(QChar(u'a' + i));
    }
    bool settle()
    {
        return testsupport::runLoopUntil([&] { return form->IsSettled(); }, 20000);
    }
    QString shownName() const
    {
        TNEImageAttr attr;
        form->Model()->GetCurrentAttr(attr);
        return attr.FileName;
    }
    void press(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the widget with the focus, as a real one would, and to the window when
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), k,
                        modifiers);
        // A failed ASSERT leaves only this function; the calling test carries on with its next
        // line.
        ASSERT_TRUE(settle());
    }

    QTemporaryDir dir, dataHome;
    QByteArray savedDataHome;
    std::unique_ptr<TMainForm> form;
};

TEST_F(FileActionsTest, DeleteMovesTheFileToTheTrashAndShowsTheNext)
{
    ASSERT_EQ(shownName(), QStringLiteral("b.png"));
    // Must exist before the key is pressed: the box comes up while press is still running.
    BoxAnswers answers(QMessageBox::Yes);
    press(Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("b.png")));
    EXPECT_FALSE(QFile::exists(path(1)));
    EXPECT_TRUE(QFile::exists(dataHome.path() + QStringLiteral("/Trash/files/b.png")));
    EXPECT_EQ(form->Model()->Count(), 2);
    // The model and the view are checked separately, since the model could move on while the view
    // still shows the deleted picture.
    EXPECT_EQ(shownName(), QStringLiteral("c.png"));
    EXPECT_EQ(form->ImageView()->Attr().FileName, QStringLiteral("c.png"));
}

TEST_F(FileActionsTest, DeletingTheLastPictureShowsTheOneBefore)
{
    // Goes to c.png, which has no picture after it, so deleting it has to fall back to b.png.
    press(Qt::Key_End);
    BoxAnswers answers(QMessageBox::Yes);
    press(Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(path(2)));
    EXPECT_EQ(shownName(), QStringLiteral("b.png"));
}

TEST_F(FileActionsTest, NoKeepsTheFile)
{
    BoxAnswers answers(QMessageBox::No);
    press(Qt::Key_Delete);
    // Exactly one text: declining brings up no second box.
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(QFile::exists(path(1)));
    EXPECT_EQ(form->Model()->Count(), 3);
    EXPECT_EQ(shownName(), QStringLiteral("b.png"));
}

TEST_F(FileActionsTest, ARefusedMoveIsReportedAndDeletesNothing)
{
    // Another program renamed the shown file: the trash refuses the name, nothing is deleted
    // and the user is told.
    ASSERT_TRUE(QFile::rename(path(1), path(1) + QStringLiteral(".kept")));
    // Yes answers the confirmation and Ok closes the report that follows it, hence the two texts
    // expected below.
    BoxAnswers answers(QMessageBox::Yes | QMessageBox::Ok);
    press(Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u'|').toStdString();
    EXPECT_TRUE(answers.texts[1].contains(QStringLiteral("Nothing was deleted")));
    EXPECT_TRUE(QFile::exists(path(1) + QStringLiteral(".kept")));
    EXPECT_TRUE(QFile::exists(path(0)));
    EXPECT_TRUE(QFile::exists(path(2)));
    // Holds when the trash's files folder is missing and also when it exists but is empty.
    EXPECT_FALSE(QDir(dataHome.path() + QStringLiteral("/Trash/files")).exists() &&
                 !QDir(dataHome.path() + QStringLiteral("/Trash/files")).isEmpty());
    // The picture stays current in the library although its file no longer has that name.
    EXPECT_EQ(shownName(), QStringLiteral("b.png"));
}

TEST_F(FileActionsTest, CtrlCCopiesTheShownPicture)
{
    // Emptied first, so that an image left from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    const QImage shown = form->ImageView()->Picture()->Bitmap();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), shown.size());
    // The test pictures are one flat colour, so a single pixel from the middle is enough to tell
    // them apart.
    EXPECT_EQ(copied.pixelColor(copied.width() / 2, copied.height() / 2),
              shown.pixelColor(shown.width() / 2, shown.height() / 2));
}

TEST_F(FileActionsTest, ContextMenuOffersTheCommandsAsTheMenuDoes)
{
    std::unique_ptr<QMenu> menu(form->BuildContextMenu());
    QStringList captions;
    QAction *first = nullptr, *fitSize = nullptr, *trash = nullptr, *showInFolder = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QString caption = action->text();
        // Drops the mnemonic marks, so that "&First" would compare equal to "First".
        caption.remove(QLatin1Char('&'));
        captions << caption;
        if (caption == QStringLiteral("First"))
            first = action;
        else if (caption == QStringLiteral("Fit Size"))
            fitSize = action;
        else if (caption == QStringLiteral("Move to Trash..."))
            trash = action;
        else if (caption == QStringLiteral("Show in Folder"))
            showInFolder = action;
    }
    // On failure the message lists the captions found, which shows what is missing or renamed.
    ASSERT_TRUE(first && fitSize && trash && showInFolder) << captions.join(u',').toStdString();
    EXPECT_TRUE(first->isEnabled()); // b is not the first picture
    EXPECT_TRUE(fitSize->isChecked());
    EXPECT_EQ(trash->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(captions.last(), QStringLiteral("Exit"));

    press(Qt::Key_Home);
    // Built anew because the first menu was made while b.png was current; now a.png is, and First
    // has nowhere to go.
    std::unique_ptr<QMenu> again(form->BuildContextMenu());
    QAction *firstAgain = nullptr, *next = nullptr;
    for (QAction *action : again->actions()) {
        const QString caption = action->text().remove(QLatin1Char('&'));
        if (caption == QStringLiteral("First"))
            firstAgain = action;
        if (caption == QStringLiteral("Next"))
            next = action;
    }
    ASSERT_TRUE(firstAgain && next);
    EXPECT_FALSE(firstAgain->isEnabled());
    // From a.png this leads to b.png.
    next->trigger(); // an entry runs its command
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownName(), QStringLiteral("b.png"));
}

TEST_F(FileActionsTest, RightClickOnThePictureOpensTheMenu)
{
    QWidget *overlay = form->ImageView()->Overlay();
    const QPoint at(30, 30);
    // The event carries the same point twice, in the overlay's coordinates and in global ones.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, overlay->mapToGlobal(at));
    QApplication::sendEvent(overlay, &event);
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Looked up again on each try, since the menu may not exist yet when the waiting starts.
        menu = form->findChild<QMenu *>(QStringLiteral("ContextMenu"));
        return menu && menu->isVisible();
    }));
    menu->close();
}

} // namespace
