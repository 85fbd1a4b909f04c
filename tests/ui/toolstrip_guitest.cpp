// Tool strips, their buttons and separators, panel splitters and the horizontal bar.
#include "guisupport.h"
#include "actionrecorder.h"
#include "imaging/effects.h"
#include "ui/bars.h"
#include "ui/glyphs.h"
#include "ui/splitter.h"
#include "ui/toolstrip.h"
#include "testsupport.h"

#include <QApplication>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "uiprint.h"

namespace {

// The tests drive real widgets with synthetic mouse and key events, then compare geometry, single
// pixels and the counts kept by an ActionRecorder. Strip tests start from this fixture, which has
// a strip in a window but has not yet given it the action lock; a test that clicks must call
// SetActionLock first. Splitter tests build their own parent, lock and recorder. The lock is the
// state shared between a control and its handler: it is taken for the run of a command and must be
// free again afterwards.
struct StripFixture {
    // Declared first and so destroyed last: the strip and the buttons are created with this window
    // as parent, and no test deletes them itself.
    QWidget window;
    TNEActionLock lock;
    TNEToolStrip *strip = new TNEToolStrip(&window);
    ActionRecorder rec;

    // The caption is set before the button joins the strip and before any window exists, which the
    // width test relies on. The button has no lock until the strip is given one.
    TNEToolStripButton *addButton(const QString &caption = QString())
    {
        auto *button = new TNEToolStripButton(&window);
        button->SetCaption(caption);
        button->SetGlyphIndex(45);
        strip->AddControl(button);
        return button;
    }
};

} // namespace

// Two placement rules meet here. AddControl puts a member directly after the previous one: 1 + 26
// = 27 for the separator, 27 + 1 = 28 for the third. A resize lays everything out again with a
// pixel between members: 1 + 26 + 1 = 28, then 28 + 1 + 1 = 30.
TEST(ToolStrip, LaysMembersOutLeftToRight)
{
    StripFixture f;
    EXPECT_EQ(f.strip->height(), 30);
    TNEToolStripButton *first = f.addButton();
    auto *separator = new TNEToolStripSplitter;
    f.strip->AddControl(separator);
    TNEToolStripButton *third = f.addButton();
    EXPECT_EQ(first->pos(), QPoint(1, 1));
    EXPECT_EQ(separator->pos(), QPoint(27, 1)); // AddControl: previous left + width
    EXPECT_EQ(third->x(), 28);
    f.window.show(); // resizes reach hidden widgets only when they are shown
    f.strip->resize(200, 30); // Resize: running left grows by width + 1
    EXPECT_EQ(first->x(), 1);
    EXPECT_EQ(separator->x(), 28);
    EXPECT_EQ(third->x(), 30);
    EXPECT_EQ(separator->width(), 1);
    EXPECT_EQ(f.strip->ControlCount(), 3);
    EXPECT_EQ(f.strip->GetControl(1), separator);
    // Three members have the indexes 0 to 2. An index past the end or below zero gives null
    // instead of failing, so callers have to check the result.
    EXPECT_EQ(f.strip->GetControl(3), nullptr);
    EXPECT_EQ(f.strip->GetControl(-1), nullptr);
    EXPECT_EQ(first->Strip(), f.strip);
    EXPECT_EQ(f.strip->InnerPanel()->geometry(), f.strip->rect());
    EXPECT_FALSE(f.strip->HandleShortCut(MakeShortCut(vkF1)));
}

// A button is 26 wide until its window is made; then a caption adds its text width and 34 replaces
// the 26. A text 40 pixels wide gives 74. The measuring happens once, so a later SetCaption
// neither widens nor narrows the button, and a button without a caption stays at 26.
TEST(ToolStrip, ButtonWidthFollowsTheCaptionOnceWhenItsWindowIsMade)
{
    StripFixture f;
    TNEToolStripButton *plain = f.addButton();
    TNEToolStripButton *site = f.addButton("Orbel");
    EXPECT_EQ(site->width(), 26); // no window yet
    f.window.show();
    const int t = QFontMetrics(site->font()).horizontalAdvance("Orbel");
    EXPECT_EQ(plain->width(), 26);
    EXPECT_EQ(site->width(), t + 34);
    site->SetCaption("A much longer caption than before");
    EXPECT_EQ(site->width(), t + 34);
}

TEST(ToolStrip, ButtonActsOnThePressUnderTheLock)
{
    StripFixture f;
    TNEToolStripButton *button = f.addButton();
    button->SetOnClick(f.rec.A());
    EXPECT_THROW(button->Click(), ENEInvalidActionLockErr);
    // The lock given to the strip reaches the button that was added earlier; without it Click
    // throws before the handler runs.
    f.strip->SetActionLock(&f.lock);
    EXPECT_EQ(button->ActionLock(), &f.lock);
    f.window.show();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.rec.a, 1);
    EXPECT_EQ(f.rec.lastSender, button);
    // The release adds nothing, so a full click counts once.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.rec.a, 1);

    f.lock.Lock(true); // a click while a command runs is dropped
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.rec.a, 1);
    TNEActionLock other;
    // While a command holds the lock, handing the strip another one throws.
    EXPECT_THROW(f.strip->SetActionLock(&other), ENEInvalidActionLockErr);
    f.lock.Lock(false);

    button->SetActive(false); // an inactive button does not click
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.rec.a, 1);

    f.rec.raiseInB = true;
    button->SetOnClick(f.rec.B());
    // The button is still inactive, yet a direct Click runs the handler: being inactive stops the
    // mouse press, not Click. The handler's exception reaches the caller, and the lock must be
    // released on the way out, or every later command would be dropped.
    EXPECT_THROW(button->Click(), std::runtime_error);
    EXPECT_FALSE(f.lock.IsLocked());
}

TEST(ToolStrip, ButtonPaintsHotAndActiveStates)
{
    StripFixture f;
    TNEToolStripButton *button = f.addButton();
    QImage normal = testsupport::widgetPicture(button);
    EXPECT_EQ(normal.pixelColor(0, 0), uicolors::Panel);
    button->SetHot(true);
    QImage hot = testsupport::widgetPicture(button);
    // The hot look is a one-pixel frame in the line colour around the fill, hence the two
    // neighbouring pixels.
    EXPECT_EQ(hot.pixelColor(0, 0), uicolors::Line);
    EXPECT_EQ(hot.pixelColor(1, 1), uicolors::HotFill);
    button->SetActive(false);
    // Hot was never switched off, so this shows that the inactive state wins over it.
    EXPECT_EQ(testsupport::widgetPicture(button).pixelColor(1, 1), uicolors::Panel); // no hot look while inactive
    QImage half;
    LoadGlyphHalf(45, half, false);
    EXPECT_EQ(button->Glyph(), half);
}

// The line leaves three pixels free at either end, running from y = 3 to height - 4. At height 26
// that is 3 to 22. At height 7 a single pixel would remain, and at height 6 the range 3 to 2 is
// empty, so nothing is drawn.
TEST(ToolStrip, SeparatorLineNeedsSevenPixels)
{
    TNEToolStripSplitter separator;
    separator.setMinimumWidth(1);
    separator.resize(1, 26);
    QImage tall = testsupport::widgetPicture(&separator);
    EXPECT_EQ(tall.pixelColor(0, 2), uicolors::Panel);
    EXPECT_EQ(tall.pixelColor(0, 3), uicolors::Line);
    EXPECT_EQ(tall.pixelColor(0, 22), uicolors::Line);
    EXPECT_EQ(tall.pixelColor(0, 23), uicolors::Panel);
    separator.resize(1, 6);
    QImage shortOne = testsupport::widgetPicture(&separator);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(shortOne.pixelColor(0, y), uicolors::Panel) << y;
}

// The tool tip is put together again after each setter, from the text and the shortcut in
// brackets. Either part may be missing, and then no stray space or empty brackets stay behind.
TEST(PanelSplitter, HintNamesTheShortCut)
{
    QWidget parent;
    TNEPanelSplitter splitter(&parent);
    ASSERT_NE(splitter.Button(), nullptr);
    splitter.SetHintText("Hide menu");
    splitter.SetShortCut(MakeShortCut(vkF10, scShift));
    EXPECT_EQ(splitter.Button()->toolTip(), "Hide menu (Shift+F10)");
    splitter.SetHintText("");
    EXPECT_EQ(splitter.Button()->toolTip(), "(Shift+F10)");
    splitter.SetShortCut(0);
    EXPECT_EQ(splitter.Button()->toolTip(), "");
}

TEST(PanelSplitter, ShortCutAndClicksRunUnderTheLock)
{
    QWidget parent;
    TNEActionLock lock;
    ActionRecorder rec;
    TNEPanelSplitter splitter(&parent);
    splitter.SetOnClick(rec.A());
    // The word 0 means no shortcut, so it must not match a splitter that has none set.
    EXPECT_FALSE(splitter.ExecuteShortCut(0)); // without a shortcut it never answers
    EXPECT_FALSE(splitter.ExecuteShortCut(MakeShortCut(vkF10, scShift)));
    splitter.SetShortCut(MakeShortCut(vkF10, scShift));
    // The word is compared before the lock is looked at: a word that does not match returned false
    // without a lock above, and only a matching one throws.
    EXPECT_THROW(splitter.ExecuteShortCut(MakeShortCut(vkF10, scShift)), ENEInvalidActionLockErr);
    splitter.SetActionLock(&lock);
    EXPECT_FALSE(splitter.ExecuteShortCut(MakeShortCut(vkF10)));
    EXPECT_TRUE(splitter.ExecuteShortCut(MakeShortCut(vkF10, scShift)));
    EXPECT_EQ(rec.a, 1);
    EXPECT_EQ(rec.lastSender, &splitter);

    parent.show();
    QTest::mousePress(splitter.Button(), Qt::LeftButton, {}, QPoint(3, 40));
    EXPECT_EQ(rec.a, 2);
    // The sender depends on the way in: the splitter itself for a shortcut, its button for a
    // click. A handler shared by both must not assume one type.
    EXPECT_EQ(rec.lastSender, splitter.Button());
    EXPECT_FALSE(splitter.Button()->hasFocus()); // a click does not take the focus
}

// The button is centred along the splitter and leaves one pixel on either side across it. Its
// place is in the parent's coordinates: x is 100 + 1, and y is 10 + 103 = 113 for a height of 300.
// Turned horizontal, the same sums give x = 153 and y = 51.
TEST(PanelSplitter, GeometryFollowsOrientation)
{
    QWidget parent;
    TNEPanelSplitter splitter(&parent);
    EXPECT_EQ(splitter.size(), QSize(8, 94));
    parent.show();
    splitter.setGeometry(100, 10, 8, 300);
    TNEPanelSplitterButton *button = splitter.Button();
    EXPECT_EQ(button->geometry(), QRect(101, 10 + (300 - 94) / 2, 6, 94));
    splitter.resize(20, 300); // the width is held at 8
    EXPECT_EQ(splitter.width(), 8);

    splitter.SetVertical(false);
    splitter.setGeometry(0, 50, 400, 8);
    EXPECT_EQ(splitter.height(), 8);
    EXPECT_EQ(button->geometry(), QRect((400 - 94) / 2, 51, 94, 6));
}

TEST(PanelSplitter, ArrowIsTheReducedDoubleSizeDrawing)
{
    // The arrows drawn at twice the size of a 6-pixel button (m = 12), black on grey 127.
    struct Case {
        bool vertical, collapsed;
        QPolygon points;
    };
    const Case cases[] = {
        {true, false, QPolygon({QPoint(3, 6), QPoint(7, 10), QPoint(7, 1), QPoint(3, 5)})},  // left
        {true, true, QPolygon({QPoint(8, 5), QPoint(4, 1), QPoint(4, 10), QPoint(8, 6)})},   // right
        {false, false, QPolygon({QPoint(5, 3), QPoint(1, 7), QPoint(10, 7), QPoint(6, 3)})}, // up
        {false, true, QPolygon({QPoint(6, 8), QPoint(10, 4), QPoint(1, 4), QPoint(5, 8)})},  // down
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " collapsed " << c.collapsed);
        QImage big(12, 12, QImage::Format_RGB32);
        big.fill(QColor(127, 127, 127));
        {
            // The painter lives in its own block so that it has finished with the image before
            // Reduce2x reads it.
            QPainter painter(&big);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::black);
            painter.drawPolygon(c.points);
        }
        QImage expected(6, 6, QImage::Format_BGR888);
        Reduce2x(big, expected, 0x7F7F7F);
        const QImage arrow = BuildSplitterArrow(6, c.vertical, c.collapsed);
        const std::string diff = testsupport::comparePictures(expected, arrow);
        EXPECT_TRUE(diff.empty()) << diff;
        // Smoothed: more than the two levels of a plain drawing.
        QSet<int> levels;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                levels.insert(qRed(arrow.pixel(x, y)));
        // Without smoothing the drawing has just black and the grey background. Averaging along
        // the slanted edges adds levels between them, and at least four in all are required. The
        // red channel is enough, as the picture is grey.
        EXPECT_GT(levels.size(), 3);
    }
}

TEST(PanelSplitter, ButtonGlyphFollowsCollapsedState)
{
    QWidget parent;
    TNEPanelSplitter splitter(&parent);
    // A new splitter starts out collapsed, so a caller that shows the panel must say so with
    // SetCollapsed(false).
    EXPECT_TRUE(splitter.IsCollapsed());
    EXPECT_EQ(splitter.Button()->Glyph(), BuildSplitterArrow(6, true, true));
    splitter.SetCollapsed(false);
    EXPECT_FALSE(splitter.IsCollapsed());
    EXPECT_EQ(splitter.Button()->Glyph(), BuildSplitterArrow(6, true, false));
}

TEST(PanelSplitter, ButtonIsInThePanelColourAndShowsItsHotState)
{
    // On a window of another colour (the main form is no panel) the button keeps the panel
    // colour, against which the hot fill can be seen.
    QWidget parent;
    QPalette palette = parent.palette();
    // A button that took over its parent's colour would be filled with HotFill in both states, and
    // the check of the normal picture would fail.
    palette.setColor(QPalette::Window, uicolors::HotFill);
    parent.setPalette(palette);
    TNEPanelSplitter splitter(&parent);
    TNEPanelSplitterButton *button = splitter.Button();
    parent.show();
    const QPoint corner(0, 0); // away from the arrow in the middle
    button->SetHot(false);
    const QImage normal = testsupport::widgetPicture(button);
    button->SetHot(true);
    const QImage hot = testsupport::widgetPicture(button);
    EXPECT_EQ(normal.pixelColor(corner), uicolors::Panel);
    EXPECT_EQ(hot.pixelColor(corner), uicolors::HotFill);
    EXPECT_NE(normal, hot);
}

TEST(PanelSplitter, EnterOrSpaceRunsTheFocusedButton)
{
    QWidget parent;
    TNEActionLock lock;
    ActionRecorder rec;
    TNEPanelSplitter splitter(&parent);
    splitter.SetActionLock(&lock);
    splitter.SetOnClick(rec.A());
    ASSERT_TRUE(testsupport::showAndActivate(&parent));
    splitter.Button()->setFocus();
    // Focus may arrive only after some events have been handled, so the test waits for it before
    // sending keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splitter.Button()->hasFocus(); }));
    QTest::keyClick(splitter.Button(), Qt::Key_Return);
    QTest::keyClick(splitter.Button(), Qt::Key_Space);
    EXPECT_EQ(rec.a, 2);
}

// The bottom row belongs to the line: at height 29 it lies at y = 28, and the contents rectangle
// ends above it at 28 high, so children laid out within that rectangle cannot cover the line.
TEST(ToolBarHorz, BottomLineAndShorterClientArea)
{
    TNEToolBarHorz bar;
    bar.resize(50, 29);
    const QImage img = testsupport::widgetPicture(&bar);
    EXPECT_EQ(img.pixelColor(0, 28), uicolors::Line);
    EXPECT_EQ(img.pixelColor(49, 28), uicolors::Line);
    EXPECT_EQ(img.pixelColor(10, 27), uicolors::Panel);
    EXPECT_EQ(bar.contentsRect().height(), 28);
}
