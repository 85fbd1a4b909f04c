// Where dialogs and their buttons go: the geometry as rows of sizes and rectangles, then the
// calls that apply it to forms shown modally.
#include "guisupport.h"
#include "onmodal.h"
#include "ui/baseframe.h"
#include "ui/dialogplacement.h"
#include "ui/windowbox.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The halved leftover rounds towards minus infinity. At odd_leftover 801 - 400 = 401 gives 200 on
// the left and 201 on the right. At larger_than_the_owner 200 - 401 = -201 gives -101, where a
// division that truncates to -100 would put the odd pixel on the wrong side.
TEST(DialogPlacement, CentredOnTheOwnerTheOddPixelRightAndDown)
{
    struct Case {
        const char *name;
        QRect owner;
        QSize frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"even", QRect(100, 50, 800, 600), QSize(400, 300), QPoint(300, 200)},
        {"odd_leftover", QRect(0, 0, 801, 601), QSize(400, 300), QPoint(200, 150)},
        {"odd_owner_at_odd_place", QRect(-7, 13, 99, 51), QSize(10, 10), QPoint(37, 33)},
        {"larger_than_the_owner", QRect(0, 0, 200, 100), QSize(401, 301), QPoint(-101, -101)},
        {"same_size", QRect(5, 6, 300, 200), QSize(300, 200), QPoint(5, 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = CentredOn(c.owner, c.frame);
        EXPECT_EQ(at, c.expected);
        // The leftover on each side differs by at most the odd pixel, which goes right/down.
        const int left = at.x() - c.owner.x();
        // The sum x + width is the edge just past the rectangle; QRect::right() is one less and
        // would upset the comparison.
        const int right = c.owner.x() + c.owner.width() - (at.x() + c.frame.width());
        EXPECT_TRUE(right == left || right == left + 1) << left << " " << right;
    }
}

TEST(DialogPlacement, OkAndCancelInTheBottomRightCorner)
{
    struct Case {
        QSize client;
        QRect ok, cancel;
    };
    // The rows keep 8 pixels to the right and bottom edges and between the buttons: at width 400
    // Cancel starts at 400 - 8 - 94 = 298 and OK at 298 - 8 - 94 = 196. The 212 wide row leaves
    // exactly 8 to the left of OK.
    const Case cases[] = {
        {QSize(400, 361), QRect(196, 327, 94, 26), QRect(298, 327, 94, 26)},
        {QSize(366, 71), QRect(162, 37, 94, 26), QRect(264, 37, 94, 26)},
        {QSize(212, 82), QRect(8, 48, 94, 26), QRect(110, 48, 94, 26)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << " x " << c.client.height());
        const DialogButtonRects places = DialogButtonPlaces(c.client);
        EXPECT_EQ(places.Ok, c.ok);
        EXPECT_EQ(places.Cancel, c.cancel);
    }
}

TEST(DialogPlacement, LargeDialogsAreFourFifthsWideAndNineTenthsHighHalvesToEven)
{
    struct Case {
        QSize box;
        QSize expected;
    };
    // Both half rows are needed: rounding halves up would also give 554, and rounding them down
    // would also give 544. Four fifths of a whole number never ends in a half, so only heights can
    // show the rule.
    const Case cases[] = {
        {QSize(800, 600), QSize(640, 540)},
        {QSize(1536, 864), QSize(1229, 778)}, // 1228.8 and 777.6
        {QSize(819, 605), QSize(655, 544)}, // 655.2; 544.5 goes to the even 544
        {QSize(1000, 615), QSize(800, 554)}, // 553.5 goes to the even 554
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.width() << " x " << c.box.height());
        EXPECT_EQ(LargeDialogSizeFor(c.box), c.expected);
    }
    EXPECT_EQ(LargeDialogSize(), LargeDialogSizeFor(QSize(DefaultBoxWidth, DefaultBoxHeight)));
}

TEST(DialogPlacement, PlaceDialogButtonsTakesEitherButton)
{
    QWidget form;
    auto *ok = new QPushButton(&form);
    auto *cancel = new QPushButton(&form);
    // The null stands for a button the dialog does not have; it must be skipped while the other
    // one is still placed.
    PlaceDialogButtons(QSize(300, 100), ok, nullptr);
    EXPECT_EQ(ok->geometry(), DialogButtonPlaces(QSize(300, 100)).Ok);
    PlaceDialogButtons(QSize(300, 100), nullptr, cancel);
    EXPECT_EQ(cancel->geometry(), DialogButtonPlaces(QSize(300, 100)).Cancel);
}

// A form set to centre on its owner is centred when shown, with the size it has then (callers
// resize it after making it).
TEST(DialogPlacement, ACentredFormIsCentredOnItsOwnerWithItsSizeWhenShown)
{
    QWidget owner;
    owner.setGeometry(60, 40, 700, 500);
    ASSERT_TRUE(testsupport::showAndActivate(&owner));
    TNEBaseFrame frame(&owner);
    SetFormPosition(frame.Form(), poOwnerFormCenter);
    // The resize comes after SetFormPosition, so a position worked out too early would be based on
    // the old size.
    frame.Form()->resize(301, 151);
    QPoint shownAt;
    OnModal look([&](QWidget *modal) {
        if (modal != frame.Form())
            return false;
        shownAt = modal->frameGeometry().topLeft();
        // Rejecting the form ends ShowModal, which blocks until then; the position has to be read
        // before that.
        frame.Form()->reject();
        return true;
    });
    frame.ShowModal();
    ASSERT_TRUE(look.done());
    EXPECT_EQ(shownAt, CentredOn(owner.frameGeometry(), frame.Form()->frameGeometry().size()));
}

TEST(DialogPlacement, AFormWithoutOwnerStaysWhereItIs)
{
    QDialog form;
    // The form is not shown, so it has no window frame yet and pos() equals the corner given here.
    form.setGeometry(11, 12, 200, 100);
    CentreOnOwner(&form);
    EXPECT_EQ(form.pos(), QPoint(11, 12));
}

} // namespace
