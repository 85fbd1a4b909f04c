// Base panels, frames, the default window box, the column sizer, the incrementor and the
// glyph routines.
#include "guisupport.h"
#include "imaging/effects.h"
#include "ui/baseframe.h"
#include "ui/columnsizer.h"
#include "ui/controlbroker.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/panels.h"
#include "ui/windowbox.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QPushButton>
#include <QScreen>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "uiprint.h"

namespace {

// The format matches that of the glyph images. QImage's comparison also looks at the format, so a
// different one would make equal pictures unequal.
QImage greyImage(int w, int h, int level)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(level, level, level));
    return img;
}

} // namespace

TEST(WindowBox, FourFifthsOfTheScreenCentredButAtLeast800By600)
{
    struct Case {
        int w, h;
        QRect expected;
    };
    // 1024 x 768 gives 819 x 614, fractions dropped, at ((1024 - 819) / 2, (768 - 614) / 2) =
    // (102, 77). For 900 x 700 four fifths is 720 x 560, so the minimum applies and is centred at
    // (50, 50). On 640 x 480 the box would start at negative coordinates and is held at (0, 0),
    // still larger than the screen.
    const Case cases[] = {
        {1024, 768, QRect(102, 77, 819, 614)},
        {800, 600, QRect(0, 0, 800, 600)},
        {900, 700, QRect(50, 50, 800, 600)},
        {1920, 1080, QRect(192, 108, 1536, 864)},
        {640, 480, QRect(0, 0, 800, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(DefaultBoxFor(c.w, c.h), c.expected);
    }
}

// The box never reaches past the screen's available area: a screen smaller than 800 x 600 (or
// one scaled down to it) and the panels of a desktop keep it in.
TEST(WindowBox, KeptInTheScreensAvailableArea)
{
    struct Case {
        const char *name;
        QRect screen, available;
        QRect expected;
    };
    // The size comes from the whole screen, and the result is then fitted into the available area.
    // 1024 x 600 gives 819 x 600 at (102, 0), cut to the 560 rows left by the panels. The second
    // screen gives 1024 x 576, raised to 600 rows and centred from its own left edge: 1920 + 128 =
    // 2048. On 2000 x 500 the box is both moved down to row 20 and cut to 480.
    const Case cases[] = {
        {"whole_screen", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080),
         QRect(192, 108, 1536, 864)},
        {"panel_leaves_it_alone", QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048),
         QRect(192, 108, 1536, 864)},
        {"scaled_by_2", QRect(0, 0, 640, 512), QRect(0, 0, 640, 512), QRect(0, 0, 640, 512)},
        {"small_with_panels", QRect(0, 0, 1024, 600), QRect(48, 0, 976, 560),
         QRect(102, 0, 819, 560)},
        {"second_screen", QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 690),
         QRect(2048, 60, 1024, 600)},
        {"wide_but_short", QRect(0, 0, 2000, 500), QRect(0, 20, 2000, 480),
         QRect(200, 20, 1600, 480)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect box = DefaultBoxOn(c.screen, c.available);
        EXPECT_EQ(box, c.expected);
        EXPECT_TRUE(c.available.contains(box));
    }
    // An empty area gives nothing to fit into, so the box must come back unchanged.
    EXPECT_EQ(FitBoxInto(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no area";
}

TEST(WindowBox, InitTakesThePrimaryScreen)
{
    // Fills the four DefaultBox variables, which the form tests below compare with.
    InitDefaultBox();
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(QRect(DefaultBoxLeft, DefaultBoxTop, DefaultBoxWidth, DefaultBoxHeight),
              DefaultBoxOn(screen->geometry(), screen->availableGeometry()));
}

TEST(BaseFrame, FormStartsInTheDefaultBoxAndGoesWithTheFrame)
{
    QWidget owner;
    // A QPointer turns null when the dialog is destroyed, so the test can ask after the inner
    // block whether the form went with its frame.
    QPointer<QDialog> form;
    {
        TNEBaseFrame frame(&owner);
        form = frame.Form();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->size(), QSize(DefaultBoxWidth, DefaultBoxHeight));
        EXPECT_TRUE(form->windowTitle().isEmpty());
        // The search from the frame ends at the frame's own form, not at the owner given to the
        // constructor.
        EXPECT_EQ(FindOwnerForm(&frame), form.data());
    }
    EXPECT_TRUE(form.isNull());
}

TEST(BaseFrame, FindOwnerFormWalksParentsAndOwners)
{
    QWidget window;
    auto *panel = new QWidget(&window);
    auto *child = new QWidget(panel);
    // A plain object owned by a widget, so the search has to pass through a parent that is reached
    // from something other than a widget. It is declared after window and thus destroyed first;
    // otherwise its parent would delete an object on the stack.
    QObject plain(child);
    EXPECT_EQ(FindOwnerForm(child), &window);
    EXPECT_EQ(FindOwnerForm(&plain), &window);
    EXPECT_EQ(FindOwnerForm(&window), &window);
    EXPECT_EQ(FindOwnerForm(nullptr), nullptr);
    QObject orphan;
    EXPECT_EQ(FindOwnerForm(&orphan), nullptr);
}

TEST(BaseFrame, PlaceFormFitsTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    // The anchor starts 100 pixels before the right end of the work area, so a form 400 wide
    // cannot begin there. It is moved left to end at that edge, while its top stays level with the
    // anchor's.
    anchor.setGeometry(work.width() - 100, 40, 300, 200);
    QWidget form;
    form.resize(400, 300);

    PlaceForm(&form, &anchor); // moved left so that it fits
    const QPoint origin = anchor.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(form.pos(), QPoint(work.width() - 400, origin.y()));

    // Moving left to fit would give x = -50 here, and the form's left edge has to stay on the
    // screen.
    form.resize(work.width() + 50, 300); // never beyond x = 0
    PlaceForm(&form, &anchor);
    EXPECT_EQ(form.x(), 0);

    PlaceForm(&form, nullptr); // no anchor: the default box
    EXPECT_EQ(form.pos(), QPoint(DefaultBoxLeft, DefaultBoxTop));

    // PlaceForm() acts on the form's position setting. With this one the form must stay where
    // move() put it.
    SetFormPosition(&form, poOwnerFormCenter); // another position is left alone
    form.move(5, 6);
    PlaceForm(&form, &anchor);
    EXPECT_EQ(form.pos(), QPoint(5, 6));
}

TEST(OutlinePanel, InnerControlFillsTheClientLessTheLines)
{
    QWidget parent;
    TNEOutlinePanel panel(&parent);
    parent.show(); // resize events reach shown widgets
    panel.resize(50, 40);
    // Made without a parent: setInnerControl() gives it to the panel, which then deletes it as its
    // child.
    auto *inner = new QWidget;
    panel.setInnerControl(inner);
    EXPECT_EQ(inner->parentWidget(), &panel);
    EXPECT_EQ(inner->geometry(), QRect(1, 1, 48, 38));
    // Lines on the left and at the bottom alone take one column and one row: 60 x 40 leaves 59 x
    // 39, starting at (1, 0).
    panel.setSides(osLeft | osBottom);
    panel.resize(60, 40);
    EXPECT_EQ(inner->geometry(), QRect(1, 0, 59, 39));
    EXPECT_EQ(panel.innerWidth(), 59);
    // Sets the outer height from the inner one: 20 rows and the bottom line make 21.
    panel.setInnerHeight(20);
    EXPECT_EQ(panel.height(), 21);

    panel.setSides(osAll);
    panel.resize(10, 8);
    const QImage img = testsupport::widgetPicture(&panel);
    // Looks at one pixel on the left, right and bottom lines and one inside, away from the
    // corners, where two lines would meet.
    EXPECT_EQ(img.pixelColor(0, 4), uicolors::Line);
    EXPECT_EQ(img.pixelColor(9, 4), uicolors::Line);
    EXPECT_EQ(img.pixelColor(4, 7), uicolors::Line);
    EXPECT_EQ(img.pixelColor(4, 4), uicolors::Panel);
}

namespace {

// A panel drawing what the program's panels draw: its background, lines along its edges, an
// arrow, text, and a glyph shaded onto what lies under it.
class DrawingPanel : public TNEBasePanel {
public:
    DrawingPanel()
    {
        // Level 16 * x + y runs from 0 to 255 and gives each of the 256 pixels a grey of its own,
        // so a glyph drawn even one pixel off shows up in the comparison.
        glyph_ = QImage(16, 16, QImage::Format_BGR888);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                glyph_.setPixelColor(x, y, QColor::fromHsv(0, 0, 16 * x + y));
    }

protected:
    void paint(QPainter &painter) override
    {
        paintBackground(painter);
        painter.setPen(uicolors::Line);
        // A one pixel pen draws the right and bottom lines one past the rectangle's size, so it is
        // made smaller by one to keep them inside the panel.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawLine(2, height() / 2, width() - 3, height() / 2);
        painter.setBrush(uicolors::Line);
        painter.drawPolygon(QPolygon({QPoint(110, 40), QPoint(150, 60), QPoint(110, 80)}));
        painter.drawText(QRect(4, 4, width() - 8, 20), Qt::AlignLeft, QStringLiteral("Orbel 2026"));
        // The glyph is shaded onto the pixels below it, so its result depends on the background
        // being painted first, also when just a part is repainted.
        DrawGlyph(painter, 37, 29, glyph_);
    }

private:
    QImage glyph_;
};

} // namespace

// A repaint of part of a panel (what a frame around an opaque control gets: its border
// lines) draws those pixels exactly as a paint of the whole panel does, and nothing else.
TEST(BasePanel, RepaintsAPartAsItPaintsTheWhole)
{
    DrawingPanel panel;
    panel.resize(160, 90);
    const QImage whole = testsupport::widgetPicture(&panel);
    const int ratio = whole.width() / panel.width(); // device pixels per unit: 1, or 2 scaled
    ASSERT_EQ(whole.size(), panel.size() * ratio);
    struct Case {
        const char *name;
        QRegion region;
    };
    // The regions cut through the drawing on purpose: the first through the middle line, the last
    // through the glyph at (37, 29) and the arrow. The second is the bare outer frame, one pixel
    // wide.
    const Case cases[] = {
        {"a rectangle inside", QRegion(30, 21, 71, 43)},
        {"a frame's border lines",
         QRegion(0, 0, 160, 1) + QRegion(0, 89, 160, 1) + QRegion(0, 0, 1, 90) + QRegion(159, 0, 1, 90)},
        {"parts apart", QRegion(3, 3, 21, 15) + QRegion(36, 28, 9, 9) + QRegion(100, 50, 40, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage part(whole.size(), QImage::Format_RGB32);
        part.setDevicePixelRatio(ratio);
        // Magenta is not a colour the panel draws with, so a pixel painted outside the region is
        // noticed.
        part.fill(Qt::magenta);
        // render() places the region's bounding rectangle at the offset given.
        panel.render(&part, c.region.boundingRect().topLeft(), c.region);
        // Counted and checked once, so a fault gives one message with its extent and not one for
        // each pixel.
        int wrong = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                // The region is in the panel's units and the picture in device pixels, hence the
                // division by the ratio.
                const bool inside = c.region.contains(QPoint(x / ratio, y / ratio));
                const QRgb expected = inside ? whole.pixel(x, y) : QColor(Qt::magenta).rgb();
                wrong += part.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GridPanel, SizesItselfToTheTable)
{
    TNEGridPanel grid;
    // The expected sizes are worked out from the grid's own font, so the test holds with whatever
    // font the system has.
    const QFontMetrics metrics(grid.font());
    grid.BeginGrid(1);
    grid.AddRow({"Width"});
    grid.EndGrid();
    EXPECT_EQ(grid.size(), QSize(metrics.horizontalAdvance("Width") + 16, metrics.height() + 16));

    // Beginning again drops the earlier row: the count afterwards is 3, not 4. A short row is
    // filled with empty cells, and a value beyond the last column is left out and widens nothing.
    grid.BeginGrid(2, {Qt::AlignRight});
    grid.AddRow({"a", "bbb"});
    grid.AddRow({"cccc"}); // missing value: empty
    grid.AddRow({"d", "e", "ignored"});
    EXPECT_TRUE(grid.updating());
    grid.EndGrid();
    EXPECT_FALSE(grid.updating());
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 1), "");
    const int w0 = metrics.horizontalAdvance("cccc"), w1 = metrics.horizontalAdvance("bbb");
    EXPECT_EQ(grid.columnWidths(), QVector<int>({w0, w1}));
    // The margins take 16 each way. Two columns have one gap of 8 between them, and three rows
    // have two, which gives the second 16.
    EXPECT_EQ(grid.size(), QSize(w0 + w1 + 8 + 16, 3 * metrics.height() + 16 + 16));
    grid.AddRow({"late"}); // not filling any more
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST(ColumnSizer, CaptionsThenItems)
{
    QTreeWidget view;
    view.setHeaderLabels({"Name", "Date", "Size"});
    const QFontMetrics metrics(view.font());
    TNEColumnSizer sizer(&view);
    // The sizer starts from the captions, each with 15 pixels added, before an item has been
    // measured.
    EXPECT_EQ(sizer.Widths(), QVector<int>({metrics.horizontalAdvance("Name") + 15,
                                           metrics.horizontalAdvance("Date") + 15,
                                           metrics.horizontalAdvance("Size") + 15}));
    auto *item = new QTreeWidgetItem(&view, QStringList{"a-rather-long-file-name.jpg", "1", "123456789 KB"});
    // An item can widen a column but not narrow it. The first column adds 10 to the item's text
    // and the others 14. A null item changes nothing.
    sizer.MeasureItem(item);
    sizer.MeasureItem(nullptr);
    EXPECT_EQ(sizer.Widths()[0], metrics.horizontalAdvance("a-rather-long-file-name.jpg") + 10);
    EXPECT_EQ(sizer.Widths()[1], metrics.horizontalAdvance("Date") + 15); // "1" is narrower
    EXPECT_EQ(sizer.Widths()[2], metrics.horizontalAdvance("123456789 KB") + 14);
    // Measuring only collects widths; the view's columns take them with this call.
    sizer.ApplyWidths();
    EXPECT_EQ(view.columnWidth(2), sizer.Widths()[2]);
}

// A name with the list's small image fits its column whole: as wide as the view itself asks
// for it, so the style never ends it in "...".
TEST(ColumnSizer, NameWithImageFitsWhole)
{
    // sizeHintForColumn() is protected in the tree view; the using declaration opens it to the
    // test.
    struct View : QTreeWidget {
        using QTreeWidget::sizeHintForColumn;
    } view;
    // Without this the first column would also hold the space for the expand marks in front of
    // each name.
    view.setRootIsDecorated(false);
    view.setIconSize(QSize(16, 16));
    view.setHeaderLabels({"Name", "Size"});
    QPixmap image(16, 16);
    image.fill(Qt::darkGreen);
    TNEColumnSizer sizer(&view);
    for (const char *name : {"img0500.jpg", "a-rather-long-file-name.jpg"}) {
        auto *item = new QTreeWidgetItem(&view, QStringList{name, "155,359"});
        item->setIcon(0, QIcon(image));
        sizer.MeasureItem(item);
    }
    sizer.ApplyWidths();
    // At least as wide, not equal: the sizer may leave more room than the view asks for.
    EXPECT_GE(view.columnWidth(0), view.sizeHintForColumn(0));
    EXPECT_GE(view.columnWidth(1), view.sizeHintForColumn(1));
}

TEST(Incrementor, ArrowsReportAndThePositionStaysZero)
{
    TNEIncrementor inc;
    EXPECT_EQ(inc.height(), 21);
    EXPECT_EQ(inc.width(), inc.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &inc));
    int up = 0, down = 0;
    bool sawInChange = false;
    inc.SetOnUp([&](QObject *, bool &) {
        ++up;
        // Read inside the handler, because InChange() is true during the report and false again
        // once the click is done.
        sawInChange = inc.InChange();
    });
    inc.SetOnDown([&](QObject *, bool &) { ++down; });
    inc.show();
    // The control is 21 high, so y = 3 hits the upper arrow and y = 18 the lower one.
    QTest::mouseClick(&inc, Qt::LeftButton, {}, QPoint(inc.width() / 2, 3));
    QTest::mouseClick(&inc, Qt::LeftButton, {}, QPoint(inc.width() / 2, 18));
    QTest::mouseClick(&inc, Qt::LeftButton, {}, QPoint(inc.width() / 2, 18));
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 2);
    EXPECT_TRUE(sawInChange);
    EXPECT_FALSE(inc.InChange());
    EXPECT_EQ(inc.position(), 0);
}

TEST(Glyphs, EveryNumberHasItsPictureAndOthersAreNeutral)
{
    for (int n : GlyphNumbers()) {
        SCOPED_TRACE(n);
        QImage glyph;
        ControlBroker().GetGlyph(n, glyph);
        // The picture holds two halves of 16 x 16 side by side, the enabled drawing on the left
        // and the disabled one on the right.
        ASSERT_EQ(glyph.size(), QSize(32, 16));
        EXPECT_EQ(glyph.format(), QImage::Format_BGR888);
        // Level 127 is the neutral grey that leaves the background as it is, so a glyph counts as
        // drawn once a pixel differs from it.
        bool drawn = false, grey = true;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = glyph.pixelColor(x, y);
                grey = grey && c.red() == c.green() && c.green() == c.blue();
                drawn = drawn || c.red() != 127;
            }
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(grey);
        EXPECT_EQ(glyph.pixelColor(0, 0), QColor(127, 127, 127)); // the corner shows the background
        EXPECT_NE(glyph.copy(0, 0, 16, 16), glyph.copy(16, 0, 16, 16)); // a distinct disabled half
    }
    // Numbers without a picture still give a full-sized image, neutral throughout, so callers can
    // draw it without asking first.
    for (int n : {-1, 3, 999}) {
        SCOPED_TRACE(n);
        QImage glyph;
        ControlBroker().GetGlyph(n, glyph);
        EXPECT_EQ(glyph, [] {
            QImage g(32, 16, QImage::Format_BGR888);
            g.fill(QColor(127, 127, 127));
            return g;
        }());
    }
    EXPECT_EQ(GlyphResourceName(7), "NGLYPHS16_007");
}

// The glyph pictures are read by our own small reader: each gives the pixels Qt's reader
// gives, and a name without a picture gives none.
TEST(Glyphs, OwnReaderReadsWhatQtReads)
{
    for (int n : GlyphNumbers())
        for (const QString &name : {GlyphResourceName(n), LargeGlyphResourceName(n)}) {
            SCOPED_TRACE(name.toStdString());
            const QImage own = ReadGlyphResource(name);
            // The format is named because the resource name has no file ending. The result is
            // converted to 8 bit grey since images of different formats do not compare equal.
            const QImage qt = QImage(QStringLiteral(":/glyphs/") + name, "PGM").convertToFormat(QImage::Format_Grayscale8);
            // Checked first: two null images would compare equal, and the test would pass with
            // nothing read.
            ASSERT_FALSE(qt.isNull());
            EXPECT_EQ(own, qt);
        }
    EXPECT_TRUE(ReadGlyphResource(QStringLiteral("NGLYPHS16_999")).isNull());
}

// Every glyph is drawn again at 32 pixels for screens scaled by 2: the same drawing (its
// average shading close to the small one's), not the small one stretched.
TEST(Glyphs, EveryGlyphHasItsLargeDrawing)
{
    for (int n : GlyphNumbers()) {
        SCOPED_TRACE(n);
        for (const bool normal : {true, false}) {
            QImage half;
            LoadGlyphHalf(n, half, normal);
            // The large drawing is found from the half's image alone, so the enabled and the
            // disabled half must each lead to their own.
            const QImage large = LargeGlyphOf(half);
            ASSERT_EQ(large.size(), QSize(32, 32));
            EXPECT_EQ(large.pixelColor(0, 0), QColor(127, 127, 127));
            EXPECT_NE(large, half.scaled(32, 32)) << "stretched, not drawn again";
            double small = 0, big = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    big += large.pixelColor(x, y).red();
                    // Each small pixel is read four times, so both sums run over 32 x 32 = 1024
                    // pixels and their averages can be compared.
                    small += half.pixelColor(x / 2, y / 2).red();
                }
            EXPECT_NEAR(big / 1024, small / 1024, 6.0) << "the same drawing";
        }
        QImage normal, disabled;
        LoadGlyphHalf(n, normal, true);
        LoadGlyphHalf(n, disabled, false);
        EXPECT_NE(LargeGlyphOf(normal), LargeGlyphOf(disabled));
    }
    EXPECT_TRUE(LargeGlyphOf(QImage(16, 16, QImage::Format_BGR888)).isNull()); // no glyph half
    EXPECT_EQ(LargeGlyphResourceName(7), "NGLYPHS32_007");
}

TEST(Glyphs, HalvesAndDrawing)
{
    QImage full, normal, disabled;
    ControlBroker().GetGlyph(glOpen, full);
    LoadGlyphHalf(glOpen, normal, true);
    LoadGlyphHalf(glOpen, disabled, false);
    EXPECT_EQ(normal, full.copy(0, 0, 16, 16));
    EXPECT_EQ(disabled, full.copy(16, 0, 16, 16));

    // A missing glyph draws nothing; a real one changes the canvas.
    QImage canvas = greyImage(20, 20, 200), before = canvas;
    QImage grey;
    // Number 3 has no picture, so this half is neutral.
    LoadGlyphHalf(3, grey, true);
    DrawGlyph(canvas, 2, 2, grey);
    EXPECT_EQ(canvas, before);
    DrawGlyph(canvas, 2, 2, normal);
    EXPECT_NE(canvas, before);

    QImage painted(20, 20, QImage::Format_RGB32);
    painted.fill(QColor(200, 200, 200));
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&painted);
        DrawGlyph(painter, 2, 2, normal);
    }
    // Drawing through a painter must give the same pixels as drawing straight into an image. Both
    // began as the same grey and got the glyph at (2, 2).
    EXPECT_EQ(painted.convertToFormat(QImage::Format_BGR888), canvas);
}

TEST(Glyphs, CentredInAnImageList)
{
    GlyphList list(16, 17);
    // The colour is held as blue, green, red from the high byte down, so 0x00E0D8D0 is red D0,
    // green D8, blue E0, as in the QColor below.
    const TColor back = 0x00E0D8D0;
    EXPECT_EQ(AddCentredGlyph(list, glFolder, back, true), 0);
    QImage expected(16, 17, QImage::Format_BGR888);
    expected.fill(QColor(0xD0, 0xD8, 0xE0));
    QImage half;
    LoadGlyphHalf(glFolder, half, true);
    GlyphBlend(half, expected, 0, 1); // a 16 x 17 list puts it at (0, 1)
    EXPECT_EQ(list.image(0), expected);
    // The image is blended with the background colour, while the pixmap from the same list must
    // carry a mask.
    EXPECT_FALSE(list.pixmap(0).mask().isNull());
}

TEST(Glyphs, ButtonsAndHelpers)
{
    QWidget parent;
    QPushButton *button = CreateGlyphButton(glOK, "OK", &parent);
    EXPECT_EQ(button->parentWidget(), &parent);
    EXPECT_EQ(button->geometry(), QRect(8, 8, 94, 26));
    EXPECT_EQ(button->text(), "OK");
    EXPECT_FALSE(button->icon().isNull());

    QWidget reference(&parent), control(&parent);
    reference.setGeometry(0, 10, 50, 30);
    control.setGeometry(60, 0, 20, 10);
    // The reference's middle is at 10 + 30 / 2 = 25, so a control 10 high goes to y = 20. Its x is
    // left alone.
    CentreVertically(&reference, &control);
    EXPECT_EQ(control.pos(), QPoint(60, 20));

    const QFontMetrics metrics(parent.font());
    EXPECT_EQ(MaxTextWidth(metrics, {"a", "wwww", "bb"}), metrics.horizontalAdvance("wwww"));
    EXPECT_EQ(MaxTextWidth(metrics, {}), 0);
}
