// The rotate dialog run modally on the offscreen platform and driven by keys and clicks: its
// layout and hot keys, the angle's hidden decimals and limits, whole-degree steps, the clip
// box greying the flip box, and Cancel giving back what was set. Writes rotatedialog.png (or
// rotatedialog@2x.png on a screen scaled by 2) beside the test executable.
#include "dialogkeys.h"
#include "guisupport.h"
#include "onmodal.h"

#include "dialogs/rotatedialog.h"
#include "ui/currencyedit.h"
#include "ui/incrementor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The edit counts in ten-thousandths of a degree: 12.3456 degrees is the value 123456.
constexpr qint64 Unit = TNECurrencyEdit::UnitsPerWhole;

// The window the dialog belongs to.
struct Owner {
    // The dialog's form is a child of this window, so each test declares its Owner before the
    // dialog; locals are destroyed in reverse order and the dialog goes first.
    QWidget window;
    Owner()
    {
        window.setGeometry(120, 90, 700, 520);
        EXPECT_TRUE(testsupport::showAndActivate(&window));
    }
};

// Runs the dialog modally; act runs once the dialog is active and should close it. A dialog
// that act left open is cancelled, and the test fails.
bool runDialog(TNEImageRotaterDlg &dialog, const std::function<void()> &act)
{
    bool acted = false;
    OnModal modal([&](QWidget *w) {
        // All three must hold before act may run: the keys it sends go to the focused widget, and
        // key() reports a failure when there is none.
        if (w != dialog.Form() || !w->isActiveWindow() || !QApplication::focusWidget())
            return false;
        act();
        acted = true;
        // Execute returns only when the dialog has closed, so without this reject a forgotten
        // close would hang the whole run.
        if (dialog.Form()->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.Form()->reject();
        }
        return true;
    });
    // Blocks here while the handler above runs inside the dialog's own event loop; acted is
    // therefore final once this returns, and still false if the dialog closed before act had its
    // turn.
    const bool accepted = dialog.Execute();
    EXPECT_TRUE(acted);
    return accepted;
}

using dialogkeys::hotKey;
using dialogkeys::key;

// A click on a check box's square.
void clickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Joins the digits with the edit's own decimal point, so "12" and "3" expect 12.3 or 12,3
// depending on the locale.
QString angleText(const TNECurrencyEdit *edit, const char *whole, const char *tenth)
{
    return QString::fromLatin1(whole) + edit->NumberLocale().decimalPoint() + QString::fromLatin1(tenth);
}

TEST(RotateDialog, LayoutTextsAndPlace)
{
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    QDialog *form = dialog.Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rotate Image"));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->parentWidget(), &owner.window);
    EXPECT_EQ(dialog.DegreesLabel()->text(), QStringLiteral("&Degrees:"));
    EXPECT_EQ(dialog.DegreesLabel()->buddy(), dialog.DegreesEdit());
    EXPECT_EQ(dialog.ClipBox()->text(), QStringLiteral("&Clip margin"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.OkButton()->isDefault());
    EXPECT_FALSE(dialog.Accepted());
    dialog.SetClipMargin(true); // the flip box takes part only with the clip

    runDialog(dialog, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), form);
        EXPECT_EQ(QApplication::focusWidget(), dialog.DegreesEdit());
        const QLabel *label = dialog.DegreesLabel();
        const QWidget *edit = dialog.DegreesEdit(), *spin = dialog.DegreesSpin();
        const QCheckBox *clip = dialog.ClipBox(), *flip = dialog.FlipBox();
        // Measured without the ampersand, which marks the hot key and is not drawn.
        const int labelWidth = label->fontMetrics().horizontalAdvance(QStringLiteral("Degrees:"));
        EXPECT_EQ(label->pos(), QPoint(8, edit->y() + (21 - label->height()) / 2));
        // The 16 is the 8 pixel margin left of the label plus an 8 pixel gap after it. Edit and
        // spin buttons share 78 pixels, so a wider spin makes the edit narrower.
        EXPECT_EQ(edit->geometry(), QRect(labelWidth + 16, 8, 78 - spin->width(), 21));
        EXPECT_EQ(spin->geometry(), QRect(edit->geometry().right() + 1, 8, spin->width(), 21));
        // The row starts at 37: the margin of 8, the edit's 21 and a gap of 8. The box reaches to
        // the right edge of the 400 pixel client area.
        EXPECT_EQ(clip->geometry(), QRect(edit->x(), 37, 400 - edit->x(), clip->sizeHint().height()));
        // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gap of 8.
        EXPECT_EQ(flip->geometry().topLeft(), QPoint(edit->x(), clip->geometry().bottom() + 1 + 8));
        // Apart from the two boxes the height is 87: 37 above the clip box, 8 between the boxes, 8
        // below the flip box, 26 for the buttons and 8 under them.
        const QSize client(400, clip->height() + flip->height() + 87);
        EXPECT_EQ(form->size(), client);
        EXPECT_EQ(form->minimumSize(), form->maximumSize()); // a single border: not sizeable
        // Counted from the right edge: 204 is two buttons of 94 with 8 after each, and 102 is one
        // button with its 8.
        EXPECT_EQ(dialog.OkButton()->geometry(), QRect(client.width() - 204, client.height() - 34, 94, 26));
        EXPECT_EQ(dialog.CancelButton()->geometry(), QRect(client.width() - 102, client.height() - 34, 94, 26));
        const QPointF centre = QRectF(form->frameGeometry()).center();
        const QPointF ownerCentre = QRectF(owner.window.frameGeometry()).center();
        // The frame's size is known only once the window is shown: centred as a client area.
        const QSize frame = form->frameGeometry().size() - form->size();
        // The centres may differ by half of what the frame adds, plus half a pixel for an odd
        // difference in size.
        EXPECT_LE(std::abs(centre.x() - ownerCentre.x()), frame.width() / 2.0 + 0.5);
        EXPECT_LE(std::abs(centre.y() - ownerCentre.y()), frame.height() / 2.0 + 0.5);
        // Tab reaches every control in the order shown; the spin buttons are for the mouse.
        const QWidget *order[] = {clip, flip, dialog.OkButton(), dialog.CancelButton(), edit};
        // The focus starts in the edit, so the first Tab leads to the clip box and the last one,
        // from Cancel, wraps round to the edit.
        for (const QWidget *next : order) {
            key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        key(Qt::Key_Escape);
    });
}

TEST(RotateDialog, SetDegreesRoundsHalvesToEvenAndRefusesFullTurns)
{
    struct Case {
        const char *name;
        double degrees;
        qint64 units;
    };
    const Case cases[] = {
        {"halfDown", 2.5 / Unit, 2},
        {"halfDownNegative", -2.5 / Unit, -2},
        {"nearest", 12.3456, 123456},
        {"justInside", 359.9999, 3599999},
        {"fullTurn", 360, 70000},
        {"beyondNegative", -400, 70000},
    };
    // The 7 set first shows a refusal: 360 and -400 must leave its 70000 units in place. The half
    // cases are 2.5 units either way and go to the even 2, where rounding away from zero would
    // give 3. The dialog is never run, as SetDegrees reaches the edit directly.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNEImageRotaterDlg dialog;
        dialog.SetDegrees(7);
        dialog.SetDegrees(c.degrees);
        EXPECT_EQ(dialog.DegreesEdit()->Value(), c.units);
    }
}

// The edit shows one decimal but holds four. Leaving it, coming back and pressing Enter must not
// read the shown 12.3 back into the value, or Degrees would lose the 0.0456.
TEST(RotateDialog, AngleKeepsItsHiddenDecimalsWhenNotEdited)
{
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    dialog.SetDegrees(12.3456);
    QString shown;
    const bool accepted = runDialog(dialog, [&] {
        shown = dialog.DegreesEdit()->text();
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ClipBox());
        hotKey(Qt::Key_D); // the label's hot key focuses the edit again
        EXPECT_EQ(QApplication::focusWidget(), dialog.DegreesEdit());
        key(Qt::Key_Return);
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(shown, angleText(dialog.DegreesEdit(), "12", "3"));
    EXPECT_EQ(dialog.Degrees(), 12.3456);
}

TEST(RotateDialog, UpAndDownGoToTheNextWholeDegree)
{
    enum Input { UpKey, DownKey, SpinUp, SpinDown };
    struct Case {
        double start;
        Input input;
        double expected; // the start again: refused with a beep
    };
    // A fractional start goes to the neighbouring whole degree, not a full degree on: 12.5 goes up
    // to 13, and -12.5 goes up to -12. A whole start moves by one. From 359.5, up would reach 360,
    // which is outside the range, so the value stays at 359.5 rather than stopping at 359.
    const Case cases[] = {
        {12.5, UpKey, 13},     {12.5, DownKey, 12},   {-12.5, UpKey, -12},  {-12.5, DownKey, -13},
        {12, UpKey, 13},       {12, DownKey, 11},     {-0.5, UpKey, 0},     {-0.5, DownKey, -1},
        {359, UpKey, 359},     {359, DownKey, 358},   {-359, DownKey, -359}, {-359, UpKey, -358},
        {359.5, UpKey, 359.5}, {12.5, SpinUp, 13},    {12.5, SpinDown, 12}, {-12.5, SpinUp, -12},
        {-12.5, SpinDown, -13}, {359, SpinUp, 359},   {-359, SpinDown, -359},
    };
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    TNECurrencyEdit *edit = dialog.DegreesEdit();
    QSignalSpy beeps(edit, &TNECurrencyEdit::beeped);
    struct Result {
        double degrees;
        bool selected;
        qsizetype beeps;
        bool focused;
    };
    std::vector<Result> results;
    runDialog(dialog, [&] {
        TNEIncrementor *spin = dialog.DegreesSpin();
        for (const Case &c : cases) {
            // Every start is a whole or a half degree, so the product is exact and the cast drops
            // nothing: 12.5 gives 125000.
            edit->SetValue(qint64(c.start * Unit));
            // Clears any selection first, so that the selected text found afterwards comes from
            // the step itself, also when it was refused.
            edit->deselect();
            // Emptied after the value is set, so the count covers this one input only.
            beeps.clear();
            switch (c.input) {
            case UpKey: QTest::keyClick(edit, Qt::Key_Up); break;
            case DownKey: QTest::keyClick(edit, Qt::Key_Down); break;
            // Up is the top half of the control and down the bottom half; the clicks land close to
            // the outer edges, well away from the middle.
            case SpinUp: QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2)); break;
            case SpinDown: QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 3)); break;
            }
            results.push_back({dialog.Degrees(), edit->selectedText() == edit->text(), beeps.size(), edit->hasFocus()});
        }
        key(Qt::Key_Escape);
    });
    // Guards the loop below, which uses one index for both lists; it also stops the test when act
    // never ran and results is empty.
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << "from " << c.start << " input " << int(c.input));
        EXPECT_EQ(results[i].degrees, c.expected);
        EXPECT_TRUE(results[i].selected);
        EXPECT_TRUE(results[i].focused);
        // An unchanged value marks a refusal, which beeps exactly once: 359 with Up beeps, 12.5
        // with Up does not.
        EXPECT_EQ(results[i].beeps, c.expected == c.start ? 1 : 0);
    }
}

TEST(RotateDialog, TypedAnglesOutsideTheOpenRangeAreRefused)
{
    struct Case {
        const char *typed;
        const char *whole, *tenth; // the text that stays
        double degrees;
        bool beeped;
    };
    // Each character is judged as it arrives. For "360" the 36 is accepted and the last 0 would
    // make 360, so the edit beeps and returns to 36, now written with its decimal. For "5000" the
    // value stops at 50, since the next 0 would make 500.
    const Case cases[] = {
        {"360", "36", "0", 36, true}, // taken back to the value, shown with its decimal
        {"-360", "-36", "0", -36, true},
        {"359.9", "359", "9", 359.9, false},
        {"-359.9", "-359", "9", -359.9, false},
        {"5000", "50", "0", 50, true},
    };
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    TNECurrencyEdit *edit = dialog.DegreesEdit();
    QSignalSpy beeps(edit, &TNECurrencyEdit::beeped);
    struct Result {
        QString text;
        double degrees;
        qsizetype beeps;
    };
    std::vector<Result> results;
    runDialog(dialog, [&] {
        for (const Case &c : cases) {
            // With everything selected, the first character typed replaces the text the previous
            // case left.
            edit->selectAll();
            beeps.clear();
            // The dot in the table stands for the decimal point of the edit's locale, so it is
            // exchanged before it is typed.
            for (const char *p = c.typed; *p; ++p)
                QTest::keyClicks(edit, QString(*p == '.' ? edit->NumberLocale().decimalPoint() : QString(QChar(*p))));
            results.push_back({edit->text(), dialog.Degrees(), beeps.size()});
        }
        key(Qt::Key_Escape);
    });
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(results[i].text, angleText(edit, c.whole, c.tenth));
        EXPECT_DOUBLE_EQ(results[i].degrees, c.degrees);
        // Only whether it beeped is compared, because a long entry such as "5000" has more than
        // one key after the last accepted digit.
        EXPECT_EQ(results[i].beeps > 0, c.beeped);
    }
}

TEST(RotateDialog, ClipBoxGreysTheFlipBoxAndKeepsItsMark)
{
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    QCheckBox *flip = dialog.FlipBox();
    // The mark is set before the clip goes off, to show that greying the box leaves FlipClip true.
    // The ampersand leaves the caption along with it, so Alt+F finds no box until the clip is back
    // on.
    dialog.SetFlipClip(true);
    dialog.SetClipMargin(false);
    EXPECT_FALSE(flip->isEnabled());
    EXPECT_EQ(flip->text(), QStringLiteral("Flip clip orientation"));
    EXPECT_TRUE(dialog.FlipClip());
    dialog.SetClipMargin(true);
    EXPECT_TRUE(flip->isEnabled());
    EXPECT_EQ(flip->text(), QStringLiteral("&Flip clip orientation"));

    struct Step {
        const char *name;
        std::function<void()> input;
        bool clip, flipEnabled, flipChecked;
    };
    // The steps build on each other, starting with both boxes checked. The mark of the flip box
    // survives the first three and only the fourth clears it. The last step toggles the clip
    // twice, off by Alt+C and on again by Space, so it ends checked.
    const std::vector<Step> steps = {
        {"Alt+C unchecks the clip", [] { hotKey(Qt::Key_C); }, false, false, true},
        {"Alt+F has no target now", [] { hotKey(Qt::Key_F); }, false, false, true},
        {"a click checks the clip", [&] { clickBox(dialog.ClipBox()); }, true, true, true},
        {"Alt+F unchecks the flip", [] { hotKey(Qt::Key_F); }, true, true, false},
        {"Space on the clip box", [] { hotKey(Qt::Key_C); key(Qt::Key_Space); }, true, true, false},
    };
    std::vector<std::vector<bool>> seen;
    const bool accepted = runDialog(dialog, [&] {
        for (const Step &step : steps) {
            step.input();
            // Can be read straight after the input, because hotKey returns only once the pressed
            // button has come up and toggled.
            seen.push_back({dialog.ClipMargin(), flip->isEnabled(), dialog.FlipClip()});
        }
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(accepted);
    ASSERT_EQ(seen.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        EXPECT_EQ(seen[i], (std::vector<bool>{steps[i].clip, steps[i].flipEnabled, steps[i].flipChecked}));
    }
    EXPECT_TRUE(dialog.ClipMargin());
    EXPECT_FALSE(dialog.FlipClip());
}

TEST(RotateDialog, WithoutOkAllThreeValuesGoBack)
{
    struct Case {
        const char *name;
        std::function<void(TNEImageRotaterDlg &)> close;
        bool accepted;
    };
    const Case cases[] = {
        {"Esc", [](TNEImageRotaterDlg &) { key(Qt::Key_Escape); }, false},
        {"Cancel", [](TNEImageRotaterDlg &d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }, false},
        {"window closed", [](TNEImageRotaterDlg &d) { d.Form()->close(); }, false},
        {"Enter", [](TNEImageRotaterDlg &) { key(Qt::Key_Return); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and dialog for each case, so nothing accepted in one carries over to the
        // next.
        Owner owner;
        TNEImageRotaterDlg dialog(&owner.window);
        dialog.SetDegrees(10.25);
        dialog.SetClipMargin(true);
        dialog.SetFlipClip(false);
        const bool accepted = runDialog(dialog, [&] {
            // The edit has the focus when the dialog opens, so Up takes 10.25 to 11. Alt+F must
            // come before Alt+C: with the clip off the flip box is greyed and its hot key gone.
            key(Qt::Key_Up);
            hotKey(Qt::Key_F);
            hotKey(Qt::Key_C);
            c.close(dialog);
        });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(dialog.Accepted(), c.accepted);
        // Enter keeps 11 degrees, clip off and flip on; the other three ways out restore 10.25,
        // clip on and flip off. The flip box must also follow the restored clip and be enabled
        // again.
        EXPECT_EQ(dialog.Degrees(), c.accepted ? 11 : 10.25);
        EXPECT_EQ(dialog.ClipMargin(), !c.accepted);
        EXPECT_EQ(dialog.FlipClip(), c.accepted);
        EXPECT_EQ(dialog.FlipBox()->isEnabled(), !c.accepted);
    }
}

// The dialog as the user sees it, with the clip on and off, for a person to look at.
TEST(RotateDialog, Picture)
{
    Owner owner;
    TNEImageRotaterDlg dialog(&owner.window);
    dialog.SetDegrees(17.5);
    dialog.SetClipMargin(true);
    std::vector<QImage> shots;
    runDialog(dialog, [&] {
        shots.push_back(dialog.Form()->grab().toImage());
        hotKey(Qt::Key_C);
        shots.push_back(dialog.Form()->grab().toImage());
        key(Qt::Key_Escape);
    });
    // The sheet below takes its size from the first shot, so both must exist.
    ASSERT_EQ(shots.size(), 2u);
    const qreal ratio = shots[0].devicePixelRatio();
    // The shots are measured in device pixels, so the gap is scaled too: 16 at a ratio of 1, 32 at
    // 2.
    const int gap = qRound(16 * ratio);
    // Two shots and three gaps, above, between and below. The dialog has a fixed size, so the
    // first shot's measures hold for both.
    QImage sheet(shots[0].width(), shots[0].height() * 2 + gap * 3, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the sheet before the
        // sheet is saved.
        QPainter painter(&sheet);
        for (int i = 0; i < 2; ++i) {
            // The sheet has a ratio of 1. A shot still marked with 2 would be drawn at half its
            // size, so the mark is removed and one shot pixel fills one sheet pixel.
            shots[i].setDevicePixelRatio(1);
            painter.drawImage(0, gap + i * (shots[0].height() + gap), shots[i]);
        }
    }
    const QString name = ratio >= 2 ? "rotatedialog@2x.png" : "rotatedialog.png";
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

} // namespace
