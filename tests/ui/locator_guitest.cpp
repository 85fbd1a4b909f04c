// The folder locator run modally on a real folder tree and driven by keys and clicks: the
// listing, navigation, sorting, the OK rules, save mode with new folders, focus and path keys.
#include "guisupport.h"
#include "modalanswer.h"
#include "onmodal.h"
#include "qtprinters.h"
#include "testsupport.h"

#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/shortcut.h"
#include "ui/locator.h"
#include "ui/picker.h"
#include "ui/prompttext.h"
#include "ui/sortheader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Sends the key to whatever widget has the focus, as a keyboard would, so a test also fails when
// the focus is in the wrong place. Without a focused widget the failure is recorded and the test
// goes on.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *target = focused())
        QTest::keyClick(target, Qt::Key(k), modifiers);
    else
        ADD_FAILURE() << "no widget has the focus for key " << k;
}

// Replaces the text of the focused edit as the user would.
void retype(const QString &text)
{
    // Select all and delete go through the normal key handling, so the edit counts the text as
    // changed by the user, which the tests of reading a typed path depend on.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    if (focused())
        QTest::keyClicks(focused(), text);
}

// Gives each test its own folder tree, with names picked to be awkward: a folder with a wildcard
// in its name, a folder named like a picture, a hidden folder, file names holding mask characters,
// and two files that differ only in case. The last pair needs a file system that tells cases
// apart.
class Locator : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir base(tmp.path());
        for (const char *folder :
             {"Pictures/sub", "Pictures/.git", "Pictures/a*b", "Pictures/zz.jpg", "other"})
            ASSERT_TRUE(base.mkpath(folder));
        for (const char *file : {"x.jpg", "X.JPG", ".dot.jpg", "q?.jpg", "[1].jpg", "b.png",
                                 "note.txt", "sub/inner.jpg"})
            write(QStringLiteral("Pictures/") + file);
        write(QStringLiteral("other/o.png"));
    }

    // Every file gets the same time, so that the order of equal names is the one by spelling.
    void write(const QString &name)
    {
        const QString path = tmp.write(name, "abc");
        // The first entry is the access time and the second the modification time; both get the
        // same whole second.
        const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QString pictures() const { return tmp.path() + QStringLiteral("/Pictures/"); }
    // The locator keeps the root apart from the folder, so "/tmp/x/Pictures/" is compared as
    // "tmp/x/Pictures/". Only the leading slash is cut; a trailing one must be supplied by the
    // caller.
    QString below(const QString &path) const { return path.mid(1); } // Folder of an absolute path

    // A locator on Pictures, accepting jpg and png.
    void prepare(TNELocator &loc, bool saveMode = false)
    {
        loc.SetSaveMode(saveMode);
        loc.SetPath(pictures() + QStringLiteral("*.*"));
        loc.SetExtensions(QStringLiteral("jpg;png;"));
    }

    // Runs the dialog; script runs (again while it returns false) once the form is the active
    // modal window. A dialog the script leaves open is cancelled.
    QString run(TNELocator &loc, const std::function<bool()> &script)
    {
        bool ran = false;
        // Must be set up before Execute, which does not return until the dialog closes. Waiting
        // for the form to be the active window as well as the modal one matters, because the
        // scripts send their keys to the focused widget.
        OnModal act([&](QWidget *modal) {
            if (modal != loc.Form() || QApplication::activeWindow() != loc.Form())
                return false;
            if (!script())
                return false;
            ran = true;
            // A script that accepted or cancelled has hidden the form already; rejecting is for
            // the ones that leave it open, as Execute would otherwise never return.
            if (loc.Form()->isVisible())
                loc.Form()->reject();
            return true;
        });
        const QString result = loc.Execute();
        // Catches a dialog that closed before the script got its turn, which would leave its
        // checks unexecuted without any failure.
        EXPECT_TRUE(ran);
        return result;
    }

    // Compares case-sensitively because "X.JPG" and "x.jpg" are both in the list. The pointer is
    // good until the list is read again, so callers look a row up anew after navigating. Gives
    // null for an unknown name.
    static QTreeWidgetItem *item(TNELocator &loc, const QString &name)
    {
        const auto found =
            loc.ListView()->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the view around it.
    static void click(TNELocator &loc, const QString &name)
    {
        QTreeWidgetItem *row = item(loc, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        TNEListView *view = loc.ListView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(row).center());
    }

    // Clicks the middle of the section, well away from the borders where a press would start
    // resizing the column.
    static void clickHeader(TNELocator &loc, int column)
    {
        QHeaderView *header = loc.ListView()->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Finds the action by the method it calls, not by its index or caption, so these checks
    // survive a change of order or wording.
    static bool enabled(TNELocator &loc, void (TNELocator::*command)(QObject *))
    {
        return loc.ActionController()->IsActionEnabled(NotifyEvent(&loc, command));
    }

    static QStringList rows(TNELocator &loc) { return testsupport::rowNames(loc.ListView()); }

    testsupport::TempDir tmp;
};

// The expected order in open mode: folders first, then files, each group by name without regard to
// case. "X.JPG" and "x.jpg" tie and are ordered by spelling. The first three entries are the
// folders, which the mask test relies on when it cuts them off with mid(3).
const QStringList pictureRows{"a*b",   "sub",      "zz.jpg", ".dot.jpg", "[1].jpg",
                              "b.png", "note.txt", "q?.jpg", "X.JPG",    "x.jpg"};

// The action index is the position in the command list, so this table also fixes the order of the
// commands. Captions are compared without their access-key marks in the loop; some are checked
// with the exact mark after it.
TEST_F(Locator, CommandsTextsAndLayout)
{
    TNELocator loc;
    EXPECT_EQ(loc.Form()->windowTitle(), QStringLiteral("Locating"));
    EXPECT_EQ(loc.SortKey(), 1);
    EXPECT_EQ(loc.Form()->minimumSize(), QSize(400, 400));
    struct Command {
        int glyph;
        const char *caption;
        const char *hint;
        const char *shortCut;
    };
    const Command commands[] = {
        {glUp, "Up", "Up to the folder one level above", "Backspace"},
        {glBrowse, "Drives...", "Pick drive", "F4"},
        {glHome, "Desktop", "Change to desktop", "Alt+Shift+Home"},
        {glHome, "Home", "Change to home folder", "Alt+Home"},
        {glNewFolder, "New Folder...", "Create a new folder", "Shift+Ins"},
        {glRefresh, "Refresh", "Refresh the file list", "F5"},
        {glOK, "OK", "Accept and close the window", "Ctrl+Return"},
        {glCancel, "Cancel", "Discard changes and close the window", "Esc"},
    };
    TNEActionController *controller = loc.ActionController();
    ASSERT_EQ(controller->ActionCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const TNEActionRec &rec = controller->Action(i);
        SCOPED_TRACE(commands[i].caption);
        EXPECT_EQ(QString(rec.Caption).remove(QLatin1Char('&')),
                  QString::fromUtf8(commands[i].caption));
        EXPECT_EQ(rec.Hint, QString::fromUtf8(commands[i].hint));
        EXPECT_EQ(ShortCutToText(rec.ShortCut), QString::fromUtf8(commands[i].shortCut));
        EXPECT_EQ(rec.GlyphIndex, commands[i].glyph);
    }
    EXPECT_EQ(controller->Action(1).Caption, QStringLiteral("&Drives..."));
    EXPECT_EQ(controller->Action(4).Caption, QStringLiteral("New &Folder..."));
    EXPECT_EQ(controller->Action(6).Caption, QStringLiteral("OK"));
    EXPECT_EQ(controller->Action(7).Caption, QStringLiteral("Cancel"));

    QStringList headers;
    for (int c = 0; c < loc.ListView()->columnCount(); ++c)
        headers << loc.ListView()->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"Name", "Time", "Size", "Attributes"}));

    // The layout is measured on the running dialog, after a resize to a known 700 x 500.
    run(loc, [&] {
        loc.Form()->resize(700, 500);
        const int p = loc.CommandPanel()->width();
        EXPECT_EQ(p, loc.CommandView()->width() + 2); // the view between two outline lines
        for (TNEActionButton *button : loc.CommandView()->Buttons()) // no caption is cut
            EXPECT_LE(button->geometry().right(), loc.CommandView()->viewport()->width())
                << button->text().toStdString();
        // Everything stands 8 pixels apart. The right-hand column starts at p + 16 and loses p and
        // three gaps in width. Downwards, the path edit covers 8 to 29, the list starts at 37 and
        // is 426 high, so it ends at 463, and the name edit follows at 471.
        EXPECT_EQ(loc.CommandPanel()->geometry(), QRect(8, 8, p, 500 - 16));
        EXPECT_EQ(loc.PathEdit()->geometry(), QRect(p + 16, 8, 700 - p - 24, 21));
        EXPECT_EQ(loc.ListPanel()->geometry(),
                  QRect(p + 16, 21 + 16, 700 - p - 24, 500 - 21 - 21 - 32));
        EXPECT_EQ(loc.FileNameEdit()->geometry(), QRect(p + 16, 500 - 21 - 8, 700 - p - 24, 21));
        return true;
    });
}

// Both forms end up as lower-case entries that each close with a semicolon. In the text form " JPG
// " loses its spaces and the empty entry between the semicolons vanishes; in the list form a
// leading dot is removed too, so ".Jpeg " becomes "jpeg".
TEST_F(Locator, ExtensionsAreTrimmedLowerCasedAndEmptyOnesSkipped)
{
    TNELocator loc;
    loc.SetExtensions(QStringLiteral(" JPG ;;png;"));
    EXPECT_EQ(loc.Extensions(), QStringLiteral("jpg;png;"));
    loc.SetExtensions(QStringList{".JPG", "png", " ", ".Jpeg "});
    EXPECT_EQ(loc.Extensions(), QStringLiteral("jpg;png;jpeg;"));
    loc.SetExtensions(QString());
    EXPECT_EQ(loc.Extensions(), QString());
}

// In open mode the list decides what is chosen and the name edit just mirrors it, which is why it
// is disabled. Moving down from "[1].jpg" passes "b.png" and reaches "note.txt", whose extension
// is not accepted: the name empties and OK is disabled. A single click on an accepted file then
// ends the dialog.
TEST_F(Locator, OpenModeListsFoldersFirstAndOneClickTakesAFile)
{
    TNELocator loc;
    prepare(loc);
    const QString chosen = run(loc, [&] {
        EXPECT_EQ(rows(loc), pictureRows); // never ".git"; names as written
        EXPECT_EQ(loc.PathEdit()->text(), pictures() + "*.*");
        EXPECT_EQ(TNELocator::ImageOf(item(loc, "sub")), TNELocator::imFolder);
        EXPECT_EQ(TNELocator::ImageOf(item(loc, "b.png")), TNELocator::imAccepted);
        EXPECT_EQ(TNELocator::ImageOf(item(loc, "note.txt")), TNELocator::imOther);
        EXPECT_EQ(item(loc, "sub")->text(2), QStringLiteral("0"));
        EXPECT_EQ(item(loc, "sub")->text(3), QStringLiteral("D"));
        EXPECT_EQ(item(loc, ".dot.jpg")->text(3), QStringLiteral("H"));
        EXPECT_FALSE(loc.FileNameEdit()->isEnabled());
        EXPECT_EQ(focused(), loc.ListView());
        EXPECT_FALSE(enabled(loc, &TNELocator::NewFolder));
        // Keys select without opening; the selected accepted file shows in the name edit.
        loc.ListView()->setCurrentItem(item(loc, "[1].jpg"));
        EXPECT_EQ(TNELocator::ImageOf(item(loc, "[1].jpg")), TNELocator::imAcceptedSelected);
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("[1].jpg"));
        key(Qt::Key_Down);
        EXPECT_EQ(TNELocator::ImageOf(item(loc, "[1].jpg")), TNELocator::imAccepted);
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("b.png"));
        key(Qt::Key_Down); // note.txt is no picture
        EXPECT_EQ(loc.FileNameEdit()->text(), QString());
        EXPECT_FALSE(enabled(loc, &TNELocator::Accept));
        click(loc, "q?.jpg");
        return true;
    });
    EXPECT_EQ(chosen, pictures() + "q?.jpg");
    EXPECT_EQ(loc.ListView()->topLevelItemCount(), 0); // dropped afterwards
}

// Every way into a folder is followed by a way back, and going back selects the folder just left.
// That selection is what lets the next key enter "sub" again without looking it up.
TEST_F(Locator, FoldersOpenByClickEnterSpaceAndRightAndLeftGoesBack)
{
    TNELocator loc;
    prepare(loc);
    const QString chosen = run(loc, [&] {
        click(loc, "sub");
        EXPECT_EQ(loc.Folder(), below(pictures()) + "sub/");
        EXPECT_EQ(rows(loc), QStringList{"inner.jpg"});
        EXPECT_EQ(focused(), loc.ListView());
        key(Qt::Key_Left);
        EXPECT_EQ(loc.Folder(), below(pictures()));
        EXPECT_EQ(loc.ListView()->currentItem()->text(0), QStringLiteral("sub")); // the folder left
        key(Qt::Key_Return);
        EXPECT_EQ(loc.Folder(), below(pictures()) + "sub/");
        key(Qt::Key_Backspace); // Up
        key(Qt::Key_Space);
        EXPECT_EQ(loc.Folder(), below(pictures()) + "sub/");
        key(Qt::Key_Left);
        key(Qt::Key_Right); // OK is disabled on a folder
        EXPECT_EQ(loc.Folder(), below(pictures()) + "sub/");
        key(Qt::Key_Left);
        // The rows run "a*b", "sub", "zz.jpg", so one step down from "sub" lands on it. Its
        // accepted extension must not make Return choose it as a file.
        key(Qt::Key_Down); // zz.jpg, a folder named like a picture
        key(Qt::Key_Return);
        EXPECT_EQ(loc.Folder(), below(pictures()) + "zz.jpg/");
        EXPECT_TRUE(loc.Form()->isVisible());
        key(Qt::Key_Left);
        loc.ListView()->setCurrentItem(item(loc, "x.jpg"));
        EXPECT_TRUE(enabled(loc, &TNELocator::Accept));
        // On a folder Right opens it, as above. On a file that could be accepted it must neither
        // open nor close anything, or moving about with the arrow keys would end the dialog.
        key(Qt::Key_Right); // OK is enabled: Right is only a key of the list
        key(Qt::Key_Return, Qt::ShiftModifier); // keys count only without modifiers
        EXPECT_TRUE(loc.Form()->isVisible());
        key(Qt::Key_Return);
        return true;
    });
    EXPECT_EQ(chosen, pictures() + "x.jpg");
}

TEST_F(Locator, RefreshReadsAgainAndEscapeCancels)
{
    TNELocator loc;
    prepare(loc);
    // A sort key is twice the column plus the direction, with 1 for ascending: key 4 is column 2
    // descending, and key 1, the default, is column 0 ascending.
    loc.SetSortKey(4);
    const QString chosen = run(loc, [&] {
        EXPECT_EQ(loc.ListView()->SortColumn(), 2);
        EXPECT_EQ(loc.ListView()->SortDirection(), 0);
        write(QStringLiteral("Pictures/late.png"));
        // The file exists on disk by now, but the list shows it only after it is read again.
        EXPECT_EQ(item(loc, "late.png"), nullptr);
        key(Qt::Key_F5);
        EXPECT_NE(item(loc, "late.png"), nullptr);
        loc.ListView()->setCurrentItem(item(loc, "late.png"));
        EXPECT_TRUE(enabled(loc, &TNELocator::Accept));
        key(Qt::Key_Escape);
        EXPECT_FALSE(loc.Form()->isVisible());
        return true;
    });
    EXPECT_EQ(chosen, QString());
    EXPECT_EQ(loc.ResultPath(), QString());
    // Cancelling clears the result but leaves the sort key as it was set.
    EXPECT_EQ(loc.SortKey(), 4);
}

// At the root there is no parent, so the folder stays empty and Up is disabled. Left must still be
// harmless there and end with the same rows.
TEST_F(Locator, LeftAtTheRootReadsTheSameList)
{
    TNELocator loc;
    loc.SetPath(QStringLiteral("/"));
    run(loc, [&] {
        EXPECT_EQ(loc.Root(), QStringLiteral("/"));
        EXPECT_EQ(loc.Folder(), QString());
        EXPECT_FALSE(enabled(loc, &TNELocator::GoUp));
        const QStringList before = rows(loc);
        EXPECT_TRUE(before.contains(QStringLiteral("tmp")));
        key(Qt::Key_Left);
        EXPECT_EQ(loc.Folder(), QString());
        EXPECT_EQ(rows(loc), before);
        return true;
    });
}

// Follows the key through the clicks: 1, then 0 and 1 on the name column, 5 and 4 on the size
// column, and 2 on the time column, which takes over the descending direction. Folders stay ahead
// of the files in either direction and keep their own order when the names are reversed.
TEST_F(Locator, HeaderClicksFlipOrKeepTheDirectionAndTheKeyIsHandedBack)
{
    TNELocator loc;
    prepare(loc);
    loc.SetPath(pictures() + "*.jpg");
    run(loc, [&] {
        const QStringList folders{"a*b", "sub", "zz.jpg"};
        EXPECT_EQ(rows(loc),
                  (folders + QStringList{".dot.jpg", "[1].jpg", "q?.jpg", "X.JPG", "x.jpg"}));
        clickHeader(loc, 0); // the sort column: descending
        EXPECT_EQ(loc.SortKey(), 0);
        // Names equal but for case keep their one order whatever the direction.
        EXPECT_EQ(rows(loc),
                  (folders + QStringList{"X.JPG", "x.jpg", "q?.jpg", "[1].jpg", ".dot.jpg"}));
        EXPECT_EQ(loc.ListView()->SortColumn(), 0);
        EXPECT_EQ(loc.ListView()->SortDirection(), 0);
        clickHeader(loc, 0);
        EXPECT_EQ(loc.SortKey(), 1);
        EXPECT_EQ(rows(loc),
                  (folders + QStringList{".dot.jpg", "[1].jpg", "q?.jpg", "X.JPG", "x.jpg"}));
        clickHeader(loc, 2); // another column keeps ascending
        EXPECT_EQ(loc.SortKey(), 5);
        // Turns the size column to descending, so that the next click can show the direction being
        // carried over.
        clickHeader(loc, 2);
        clickHeader(loc, 1); // ... and descending
        EXPECT_EQ(loc.SortKey(), 2);
        EXPECT_EQ(loc.ListView()->SortColumn(), 1);
        EXPECT_EQ(loc.ListView()->currentItem()->text(0),
                  QStringLiteral("a*b")); // read again, first item
        return true;
    });
    EXPECT_EQ(loc.SortKey(), 2); // also after cancelling
}

// Brackets are plain characters in a mask; the star and the question mark are the wildcards, and
// case is ignored. "?.JPG" therefore takes "X.JPG" and "x.jpg" but not "q?.jpg", which has two
// characters before the dot. Folders are listed whatever the mask is. The cases share one dialog,
// so each also replaces the mask left by the one before.
TEST_F(Locator, MasksMatchNamesLiterallyButForTheirOwnWildcards)
{
    TNELocator loc;
    prepare(loc);
    run(loc, [&] {
        const QStringList folders{"a*b", "sub", "zz.jpg"};
        const QStringList all = pictureRows.mid(3);
        const struct {
            const char *typed;
            const char *mask;
            QStringList files;
            const char *focusedRow;
        } cases[] = {
            {"[1]*", "[1]*", {"[1].jpg"}, "a*b"},
            {"q?.j*", "q?.j*", {"q?.jpg"}, "a*b"},
            {"?.JPG", "?.JPG", {"X.JPG", "x.jpg"}, "a*b"},
            {"*.png", "*.png", {"b.png"}, "a*b"},
            // A whole existing name is that file, shown among all, not a mask.
            {"[1].jpg", "*.*", all, "[1].jpg"},
            {"q?.jpg", "*.*", all, "q?.jpg"},
        };
        for (const auto &c : cases) {
            // From the list in open mode F6 wraps round to the path edit.
            key(Qt::Key_F6);
            EXPECT_EQ(focused(), loc.PathEdit());
            retype(pictures() + c.typed);
            key(Qt::Key_Return);
            EXPECT_EQ(focused(), loc.ListView());
            EXPECT_EQ(loc.Mask(), QString::fromUtf8(c.mask));
            EXPECT_EQ(rows(loc), folders + c.files) << c.typed;
            EXPECT_EQ(loc.ListView()->currentItem()->text(0), QString::fromUtf8(c.focusedRow));
        }
        return true;
    });
}

TEST_F(Locator, TypedTextIsReadAgainstTheFolderOnScreen)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("odd/trip;paris"));
    write(QStringLiteral("odd/trip;paris/in.png"));
    const struct {
        const char *typed;
        const char *folder; // below the temporary folder
        const char *mask;
        QStringList rows;
    } cases[] = {
        {"sub", "/Pictures/sub/", "*.*", {"inner.jpg"}},
        {"*.png", "/Pictures/", "*.png", {"a*b", "sub", "zz.jpg", "b.png"}},
        {"../other/", "/other/", "*.*", {"o.png"}},
        {"sub/../../other/*.jpg", "/other/", "*.jpg", {}},
        {"../odd/trip;paris", "/odd/trip;paris/", "*.*", {"in.png"}},
        {"../odd/trip;paris/*.png;*.jpg", "/odd/trip;paris/", "*.png", {"in.png"}},
        {"x;y", "/Pictures/", "x", {"a*b", "sub", "zz.jpg"}},
    };
    // Enter reads the typed text, and so does F5 once the text was changed.
    for (const auto &c : cases) {
        for (int read : {Qt::Key_Return, Qt::Key_F5}) {
            SCOPED_TRACE(std::string(c.typed) + (read == Qt::Key_F5 ? " F5" : " Enter"));
            // A new locator per reading key, as the outcome of the first would otherwise be the
            // starting folder of the second.
            TNELocator loc;
            prepare(loc);
            run(loc, [&] {
                key(Qt::Key_F6);
                retype(QString::fromUtf8(c.typed));
                key(read);
                EXPECT_EQ(focused(), loc.ListView());
                EXPECT_EQ(loc.Folder(), below(tmp.path()) + c.folder);
                EXPECT_EQ(loc.Mask(), QString::fromUtf8(c.mask));
                EXPECT_EQ(rows(loc), c.rows);
                // The edit is rewritten with the full path and mask, so what it shows afterwards
                // can be read again with the same result.
                EXPECT_EQ(loc.PathEdit()->text(), tmp.path() + c.folder + c.mask);
                return true;
            });
        }
    }
}

// The program hands its own folders over as paths: whatever their names hold, the dialog
// lists that folder, F5 reads it again, and what is chosen lies inside it.
TEST_F(Locator, FoldersOfTheProgramAreDataWhateverTheirNames)
{
    // Each name holds something that would mean more in typed text: a mask separator, wildcards,
    // brackets, or spaces at both ends that trimming would lose.
    const char *names[] = {"trip;paris", "a*b", "q?", "[1] x", " my trip; [2]*? "};
    for (const char *name : names) {
        for (bool saveMode : {false, true}) {
            SCOPED_TRACE(std::string(name) + (saveMode ? " save" : " open"));
            const QString folder = tmp.path() + "/odd/" + QString::fromUtf8(name);
            ASSERT_TRUE(QDir().mkpath(folder));
            write(QStringLiteral("odd/") + QString::fromUtf8(name) + "/in.jpg");
            TNELocator loc;
            loc.SetSaveMode(saveMode);
            // Folder and mask are passed as two values here, while SetPath takes them joined in
            // one text, so there is no need to find out where the folder ends.
            loc.SetLocation(folder, saveMode ? QStringLiteral("*.jpg") : QStringLiteral("*.*"));
            loc.SetExtensions(QStringLiteral("jpg;png;"));
            loc.SetFileName(saveMode ? QStringLiteral("new.jpg") : QStringLiteral("in.jpg"));
            const QString chosen = run(loc, [&] {
                EXPECT_EQ(loc.Folder(), below(folder) + "/");
                EXPECT_EQ(rows(loc), QStringList{"in.jpg"});
                EXPECT_EQ(loc.PathEdit()->text(), folder + "/" + loc.Mask());
                key(Qt::Key_F5);
                EXPECT_EQ(loc.Folder(), below(folder) + "/");
                EXPECT_EQ(rows(loc), QStringList{"in.jpg"});
                // Save mode takes the name from the edit and needs an explicit OK; in open mode
                // the click itself chooses the file.
                if (saveMode)
                    key(Qt::Key_Return, Qt::ControlModifier);
                else
                    click(loc, "in.jpg");
                return true;
            });
            EXPECT_EQ(chosen, folder + (saveMode ? "/new.jpg" : "/in.jpg"));
        }
    }
}

// A name can be saved when it has something before an accepted extension, holds none of the
// refused characters and is not an existing folder. An existing file such as "x.jpg" is allowed,
// and the extension may be in capitals. The cases are typed one after another, so the enabled
// state has to follow the text in both directions.
TEST_F(Locator, SaveModeOkRulesAndBackspaceEditsTheName)
{
    TNELocator loc;
    prepare(loc, true);
    loc.SetFileName(QStringLiteral("new.jpg"));
    const QString chosen = run(loc, [&] {
        EXPECT_EQ(focused(), loc.FileNameEdit());
        EXPECT_TRUE(loc.FileNameEdit()->isEnabled());
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("new.jpg"));
        EXPECT_TRUE(enabled(loc, &TNELocator::Accept));
        EXPECT_TRUE(enabled(loc, &TNELocator::NewFolder));
        const struct {
            const char *name;
            bool ok;
        } cases[] = {
            {"new.txt", false}, {".jpg", false},    {".JPG", false},
            {"zz.jpg", false}, // an existing folder
            {"a:b.jpg", false}, {"a?b.png", false}, {"noext", false},
            {"x.jpg", true},    {"New.PNG", true},
        };
        for (const auto &c : cases) {
            retype(QString::fromUtf8(c.name));
            EXPECT_EQ(enabled(loc, &TNELocator::Accept), c.ok) << c.name;
        }
        // Backspace is also the shortcut for Up. In the name edit it has to remove a character,
        // hence the check that the folder is unchanged.
        key(Qt::Key_Backspace);
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("New.PN"));
        EXPECT_EQ(loc.Folder(), below(pictures()));
        QTest::keyClicks(loc.FileNameEdit(), QStringLiteral("G"));
        // Selecting files leaves the name alone; opening one takes its name.
        loc.ListView()->setCurrentItem(item(loc, "b.png"));
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("New.PNG"));
        // In save mode a click on a file only copies its name and leaves the dialog open, unlike
        // in open mode.
        click(loc, "x.jpg");
        EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("x.jpg"));
        EXPECT_TRUE(loc.Form()->isVisible());
        // The click moved the focus to the list, and retype works on whatever has the focus.
        loc.FileNameEdit()->setFocus();
        retype(QStringLiteral("New.PNG"));
        key(Qt::Key_Return, Qt::ControlModifier);
        return true;
    });
    EXPECT_EQ(chosen, pictures() + "New.PNG");
}

// Enter in the name edit saves as Ctrl+Enter does; while the name cannot be saved it does
// nothing and the dialog stays.
TEST_F(Locator, EnterInTheNameEditAccepts)
{
    TNELocator loc;
    prepare(loc, true);
    loc.SetFileName(QStringLiteral("new.txt"));
    const QString chosen = run(loc, [&] {
        EXPECT_EQ(focused(), loc.FileNameEdit());
        key(Qt::Key_Return);
        EXPECT_TRUE(loc.Form()->isVisible());
        retype(QStringLiteral("typed.png"));
        key(Qt::Key_Return);
        return true;
    });
    EXPECT_EQ(chosen, pictures() + "typed.png");
}

// The spaces around the typed name are trimmed while the space and brackets inside are kept,
// giving "fresh [1]". The new folder becomes the current one straight away.
TEST_F(Locator, NewFolderIsCreatedAndEntered)
{
    TNELocator loc;
    prepare(loc, true);
    run(loc, [&] {
        // Prepared before the key is sent, because the prompt is modal and the key call does not
        // return until it is closed. The locator has line edits of its own, so it must be ruled
        // out by comparing forms, not just by looking for an edit.
        OnModal answer([&](QWidget *modal) {
            auto *prompt = modal->findChild<QLineEdit *>();
            if (modal == loc.Form() || !prompt)
                return false;
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("New Folder Name"));
            QTest::keyClicks(prompt, QStringLiteral("  fresh [1] "));
            QTest::keyClick(prompt, Qt::Key_Return);
            return true;
        });
        key(Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_TRUE(answer.done());
        EXPECT_TRUE(QFileInfo(pictures() + "fresh [1]").isDir());
        EXPECT_EQ(loc.Folder(), below(pictures()) + "fresh [1]/");
        return true;
    });
}

TEST_F(Locator, NewFolderFailuresShowTheErrorBox)
{
    // Three refusals: a name that is empty once trimmed, a name starting with a dot, and a name
    // already taken by a file. The message quotes the trimmed name, so the first case shows empty
    // quotes.
    const struct {
        const char *answer;
        const char *shown;
    } cases[] = {
        {"   ", ""}, {".config", ".config"}, {"note.txt", "note.txt"}, // a file is in the way
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        TNELocator loc;
        prepare(loc, true);
        run(loc, [&] {
            const QStringList before = rows(loc);
            OnModal prompt([&](QWidget *modal) {
                auto *edit = modal->findChild<QLineEdit *>();
                // Two helpers wait at the same time. This one must let the error box pass, since
                // that belongs to the message box helper below.
                if (modal == loc.Form() || qobject_cast<QMessageBox *>(modal) || !edit)
                    return false;
                QTest::keyClicks(edit, QString::fromUtf8(c.answer));
                QTest::keyClick(edit, Qt::Key_Return);
                return true;
            });
            ModalAnswer box(QMessageBox::Ok);
            key(Qt::Key_Insert, Qt::ShiftModifier);
            EXPECT_TRUE(box.seen());
            EXPECT_EQ(
                box.text(),
                QStringLiteral("Unable to create folder: \"%1\"").arg(QString::fromUtf8(c.shown)));
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            // After a failure the folder and the rows are as before, so the user can go on from
            // the same place.
            EXPECT_EQ(loc.Folder(), below(pictures()));
            EXPECT_EQ(rows(loc), before);
            return true;
        });
    }
}

TEST_F(Locator, NewFolderIsOnlyForSaving)
{
    TNELocator loc;
    prepare(loc);
    run(loc, [&] {
        key(Qt::Key_Insert, Qt::ShiftModifier); // disabled: nothing opens
        // The locator still being the active modal window shows that no prompt was opened on top
        // of it.
        EXPECT_EQ(QApplication::activeModalWidget(), loc.Form());
        EXPECT_FALSE(QFileInfo::exists(pictures() + "New Folder"));
        return true;
    });
}

// The ring is path, list and, in save mode, the name edit. The start is the name edit when saving
// and the list when opening. Four steps are more than either ring is long, so both directions have
// to wrap round.
TEST_F(Locator, F6CyclesTheFocusAndLeavingThePathEditReadsIt)
{
    for (bool saveMode : {false, true}) {
        SCOPED_TRACE(saveMode ? "save" : "open");
        TNELocator loc;
        prepare(loc, saveMode);
        run(loc, [&] {
            QList<QWidget *> ring{loc.PathEdit(), loc.ListView()};
            if (saveMode)
                ring << loc.FileNameEdit();
            int at = int(ring.indexOf(focused()));
            EXPECT_EQ(at, saveMode ? 2 : 1);
            for (int i = 0; i < 4; ++i) {
                key(Qt::Key_F6);
                at = (at + 1) % int(ring.size());
                EXPECT_EQ(focused(), ring[at]);
            }
            for (int i = 0; i < 4; ++i) {
                key(Qt::Key_F6, Qt::ShiftModifier);
                // Adding the ring's size before stepping back keeps the index from going negative:
                // from 0 of 3 it gives (0 + 3 - 1) % 3 = 2.
                at = (at + int(ring.size()) - 1) % int(ring.size());
                EXPECT_EQ(focused(), ring[at]);
            }
            while (focused() != loc.PathEdit())
                key(Qt::Key_F6);
            // While a path is being typed, Up and OK are disabled; otherwise Backspace, the
            // shortcut of Up, would leave the folder instead of editing the text.
            EXPECT_FALSE(enabled(loc, &TNELocator::GoUp));
            EXPECT_FALSE(enabled(loc, &TNELocator::Accept));
            // Typed without a mask, so the text is read as a folder and "*.*" is put after it.
            retype(tmp.path() + "/other");
            key(Qt::Key_F6);
            EXPECT_EQ(focused(), loc.ListView());
            EXPECT_EQ(loc.Folder(), below(tmp.path()) + "/other/");
            EXPECT_EQ(loc.PathEdit()->text(), tmp.path() + "/other/*.*");
            EXPECT_EQ(rows(loc), QStringList{"o.png"});
            EXPECT_TRUE(enabled(loc, &TNELocator::GoUp));
            return true;
        });
    }
}

// Down behaves in two ways: with the path untouched it just moves to the list, and with a changed
// text it reads the path first, so that the list always belongs to the path shown.
TEST_F(Locator, DownLeavesThePathEditAndReadsWhatWasTyped)
{
    TNELocator loc;
    prepare(loc);
    run(loc, [&] {
        key(Qt::Key_F6);
        key(Qt::Key_Down); // nothing typed: the list is not read again
        EXPECT_EQ(focused(), loc.ListView());
        EXPECT_EQ(loc.ListView()->currentItem()->text(0), QStringLiteral("a*b"));
        key(Qt::Key_F6, Qt::ShiftModifier);
        retype(tmp.path() + "/other/*.png");
        key(Qt::Key_Down);
        EXPECT_EQ(focused(), loc.ListView());
        EXPECT_EQ(rows(loc), QStringList{"o.png"});
        return true;
    });
}

// A click on a row after typing a path: the focus moves first and the list is read again, so
// the press would land on whatever row is now there. It only takes the focus; the next click
// acts on the list the user sees.
TEST_F(Locator, AClickAfterTypingReadsThePathAndActsOnNoRowUnseen)
{
    for (bool saveMode : {false, true}) {
        SCOPED_TRACE(saveMode ? "save" : "open");
        TNELocator loc;
        prepare(loc, saveMode);
        loc.SetFileName(QStringLiteral("keep.jpg"));
        // Traces the danger with row 0: "a*b" is there when the mouse goes down, but the loss of
        // focus reads "sub" and puts "inner.jpg" in its place. Were the press passed on, open mode
        // would choose that file and close.
        const QString chosen = run(loc, [&] {
            QTest::mouseClick(loc.PathEdit(), Qt::LeftButton);
            EXPECT_EQ(focused(), loc.PathEdit());
            retype(pictures() + "sub");
            click(loc, "a*b"); // the first row on screen; inner.jpg is the first one in sub
            EXPECT_TRUE(loc.Form()->isVisible());
            EXPECT_EQ(focused(), loc.ListView());
            EXPECT_EQ(loc.Folder(), below(pictures()) + "sub/");
            EXPECT_EQ(rows(loc), QStringList{"inner.jpg"});
            // Open mode shows the file selected by reading the folder, while save mode keeps the
            // name the caller gave, since a click that took just the focus must not replace it.
            EXPECT_EQ(loc.FileNameEdit()->text(),
                      saveMode ? QStringLiteral("keep.jpg") : QStringLiteral("inner.jpg"));
            click(loc, "inner.jpg");
            if (saveMode) {
                EXPECT_EQ(loc.FileNameEdit()->text(), QStringLiteral("inner.jpg"));
                key(Qt::Key_Return, Qt::ControlModifier);
            }
            return true;
        });
        EXPECT_EQ(chosen, pictures() + "sub/inner.jpg");
    }
}

// How a double click reaches the list.
enum class DoubleClick {
    // QTest's double click on the window: press, release, press, release at one time stamp;
    // Qt's own double-click test sends the double-click event after the second press.
    Window,
    // The same as a hand makes it: the list is laid out and painted between the two clicks.
    WindowWithPause,
    // A click on the list, a pause, then QTest's double-click event alone.
    Widget,
};

// Delivers the same gesture at different levels. The two window variants send plain presses and
// releases and leave it to Qt to recognise the double click, so the event may reach a list that
// has changed in between; the last one addresses the viewport directly.
void doubleClick(QWidget *viewport, const QPoint &at, DoubleClick how)
{
    QWindow *window = viewport->window()->windowHandle();
    const QPoint inWindow = viewport->mapTo(viewport->window(), at);
    switch (how) {
    case DoubleClick::Window: QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow); break;
    case DoubleClick::WindowWithPause: {
        const QPointF global = window->mapToGlobal(QPointF(inWindow));
        // Moves the clock a second on, so that the first press is not paired with an earlier
        // click, while the 100 ms between the two presses are short enough to count as a double
        // click.
        const int start = QTest::lastMouseTimestamp += 1000;
        for (int time : {start, start + 100}) {
            qt_handleMouseEvent(window, inWindow, global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, {}, time);
            qt_handleMouseEvent(window, inWindow, global, {}, Qt::LeftButton,
                                QEvent::MouseButtonRelease, {}, time);
            // Lets the list lay itself out and repaint for the folder just entered before the
            // second press arrives.
            QCoreApplication::processEvents();
        }
        QTest::lastMouseTimestamp = start + 1000; // the next click is one of its own
        break;
    }
    case DoubleClick::Widget:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        break;
    }
}

// A double click on a folder enters it once, whatever lies at the same row inside: a file
// (which would close the dialog) or another folder.
TEST_F(Locator, ADoubleClickOnAFolderEntersItOnce)
{
    // Rows 0 and 1 of the list; inside each, the same row holds a file or a folder.
    for (const char *path : {"0file", "0folder/d0", "0folder/d1"})
        ASSERT_TRUE(QDir(pictures()).mkpath(path));
    for (const char *path : {"0file/f0.jpg", "0file/f1.jpg"})
        write(QStringLiteral("Pictures/") + path);
    // In "0file" the second click would fall on "f0.jpg" and close the dialog; in "0folder" it
    // would fall on "d0" and go one level too deep. The leading zero sorts both folders to the
    // top, so the rows outside and inside coincide. An empty chosen path stands for a dialog that
    // is still open and gets cancelled.
    const struct {
        const char *row;
        const char *laterRow; // the first row inside
        const char *chosen; // what a later click on it gives
        const char *folderAfter;
    } cases[] = {
        {"0file", "f0.jpg", "0file/f0.jpg", "0file/"},
        {"0folder", "d0", "", "0folder/d0/"},
    };
    for (const auto &c : cases) {
        for (DoubleClick how :
             {DoubleClick::Window, DoubleClick::WindowWithPause, DoubleClick::Widget}) {
            SCOPED_TRACE(std::string(c.row) + " delivered as " + std::to_string(int(how)));
            TNELocator loc;
            prepare(loc);
            const QString chosen = run(loc, [&] {
                TNEListView *view = loc.ListView();
                QTreeWidgetItem *target = item(loc, QString::fromUtf8(c.row));
                // Returning true ends the run and cancels the dialog; false would make the helper
                // try the script again.
                if (!target) {
                    ADD_FAILURE() << "no row " << c.row;
                    return true;
                }
                doubleClick(view->viewport(), view->visualItemRect(target).center(), how);
                EXPECT_TRUE(loc.Form()->isVisible());
                EXPECT_EQ(loc.Folder(), below(pictures()) + c.row + "/");
                // The second half of the double click must be swallowed, but not the clicks after
                // it: this one chooses the file in the first case and enters "d0" in the second.
                click(loc, QString::fromUtf8(c.laterRow)); // a later click acts
                return true;
            });
            EXPECT_EQ(chosen, *c.chosen ? pictures() + c.chosen : QString());
            EXPECT_EQ(loc.Folder(), below(pictures()) + c.folderAfter);
        }
    }
}

// The preset name is looked up with its exact case, so "X.JPG" and "x.jpg" focus different rows. A
// name not in the list leaves the first row focused. Open mode empties the edit when the name is
// missing or its extension is not accepted; save mode keeps "note.txt", since the user may still
// correct it.
TEST_F(Locator, ShownFocusesTheExactNameAndOpenModeKeepsOnlyAcceptedNames)
{
    const struct {
        const char *name;
        bool saveMode;
        const char *focusedRow;
        const char *edit;
    } cases[] = {
        {"X.JPG", false, "X.JPG", "X.JPG"},         {"x.jpg", false, "x.jpg", "x.jpg"},
        {"note.txt", false, "note.txt", ""},        {"missing.jpg", false, "a*b", ""},
        {"note.txt", true, "note.txt", "note.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TNELocator loc;
        prepare(loc, c.saveMode);
        loc.SetFileName(QString::fromUtf8(c.name));
        run(loc, [&] {
            EXPECT_EQ(loc.ListView()->currentItem()->text(0), QString::fromUtf8(c.focusedRow));
            EXPECT_EQ(loc.FileNameEdit()->text(), QString::fromUtf8(c.edit));
            return true;
        });
    }
}

TEST_F(Locator, UnreadableFolderGivesAnEmptyList)
{
    // Mode bits do not bind the superuser, so the test would find the file listed after all; it is
    // run again under an ordinary account, and an empty answer means that run passed.
    if (testsupport::runningAsSuperuser()) { // permissions do not stop the superuser
        EXPECT_EQ(testsupport::runCurrentTestAsNobody(), "");
        return;
    }
    ASSERT_TRUE(QDir(pictures()).mkdir("locked"));
    write(QStringLiteral("Pictures/locked/in.jpg"));
    const QByteArray locked = QFile::encodeName(pictures() + "locked");
    // Without any permission bits the folder can still be entered in the dialog, since its parent
    // is readable, but its content cannot be listed. Going back has to work from the empty list
    // too.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    TNELocator loc;
    prepare(loc);
    run(loc, [&] {
        click(loc, "locked");
        EXPECT_EQ(loc.Folder(), below(pictures()) + "locked/");
        EXPECT_EQ(loc.ListView()->topLevelItemCount(), 0);
        key(Qt::Key_Left);
        EXPECT_EQ(loc.ListView()->currentItem()->text(0), QStringLiteral("locked"));
        return true;
    });
    ::chmod(locked.constData(), 0755);
}

// Points the configuration folder at a private one, so the result does not depend on the account
// running the test. Home leads to the documents folder, not to the user's home directory. Changing
// folder this way keeps the mask and, in save mode, the focus in the name edit.
TEST_F(Locator, DesktopAndHomeComeFromTheUserFolders)
{
    QDir(tmp.path()).mkpath("config");
    QDir(tmp.path()).mkpath("Desk");
    QDir(tmp.path()).mkpath("Docs");
    tmp.write("config/user-dirs.dirs", ("XDG_DESKTOP_DIR=\"" + tmp.path() +
                                        "/Desk\"\nXDG_DOCUMENTS_DIR=\"" + tmp.path() + "/Docs\"\n")
                                           .toUtf8());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    TNELocator loc;
    prepare(loc, true);
    loc.SetPath(pictures() + "*.png");
    run(loc, [&] {
        key(Qt::Key_Home, Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(loc.Folder(), below(tmp.path()) + "/Desk/");
        EXPECT_EQ(loc.Mask(), QStringLiteral("*.png"));
        EXPECT_EQ(focused(), loc.FileNameEdit());
        key(Qt::Key_Home, Qt::AltModifier);
        EXPECT_EQ(loc.Folder(), below(tmp.path()) + "/Docs/");
        return true;
    });
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed and not written back as an empty text.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(Locator, DrivesOfferTheMountPointsRootFirst)
{
    TNELocator loc;
    prepare(loc);
    run(loc, [&] {
        QStringList offered;
        QString title;
        // The locator contains a list view as well, so it is ruled out first; a picker whose list
        // is still empty is looked at again later. Return then takes the row offered first.
        OnModal pick([&](QWidget *modal) {
            auto *view = modal->findChild<TNEListView *>();
            if (modal == loc.Form() || !view || view->topLevelItemCount() == 0)
                return false;
            title = modal->windowTitle();
            offered = testsupport::rowNames(view);
            QTest::keyClick(view, Qt::Key_Return);
            return true;
        });
        key(Qt::Key_F4);
        EXPECT_EQ(title, QStringLiteral("Pick Drive"));
        EXPECT_FALSE(offered.isEmpty());
        // An entry is either the bare mount point or the mount point followed by a space and more
        // text, so both forms of the root are accepted. The pattern below works alike and would
        // not mistake "/process" for "/proc".
        EXPECT_TRUE(!offered.isEmpty() &&
                    (offered.first() == "/" || offered.first().startsWith("/ ")));
        EXPECT_FALSE(offered.filter(QRegularExpression("^/proc( |$)")).size() > 0);
        EXPECT_EQ(loc.Folder(), QString());
        EXPECT_EQ(loc.PathEdit()->text(), QStringLiteral("/*.*"));
        // Asks the form for its own focus widget, which is known even if the window has not become
        // active again after the picker closed.
        EXPECT_EQ(loc.Form()->focusWidget(), loc.ListView());
        return true;
    });
}

// Saves a picture beside the test program for looking at; the check itself covers the size, which
// is in device pixels and so is the form's size times the screen's ratio.
TEST_F(Locator, PictureOfTheDialog)
{
    TNELocator loc;
    prepare(loc, true);
    loc.SetFileName(QStringLiteral("b.png"));
    loc.Form()->setWindowTitle(QStringLiteral("Save Image As"));
    loc.Form()->resize(640, 420);
    run(loc, [&] {
        const QImage picture = testsupport::widgetPicture(loc.Form());
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("locator.png");
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        EXPECT_EQ(picture.size(), loc.Form()->size() * loc.Form()->devicePixelRatio());
        return true;
    });
}

} // namespace
