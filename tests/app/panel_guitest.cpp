// The information panel, the image outline and the image tool strip of the main window.
#include "guisupport.h"
#include "app/imageinformer.h"
#include "app/imageoutline.h"
#include "app/imagetoolstrip.h"
#include "base/assist.h"
#include "base/datetime.h"
#include "ui/actionlock.h"
#include "ui/colors.h"
#include "ui/progressbar.h"
#include "view/imageview.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts each time on one fixed day, so that two results differ only by their time of day and the
// date line can be checked against a known day.
TDateTime at(int h, int m, int s, int ms = 0)
{
    return ToDateTime(QDateTime(QDate(2024, 5, 17), QTime(h, m, s, ms)));
}

// The size is fixed because the expected file line repeats it. A cameraDate of 0 stands for a
// picture without a camera date.
TNEImageAttr photo(const QString &name, TDateTime fileDate, TDateTime cameraDate)
{
    TNEImageAttr attr;
    attr.FileName = name;
    attr.FileSize = 123456;
    attr.FileDate = fileDate;
    attr.CameraDate = cameraDate;
    attr.Format = ifJpeg;
    return attr;
}

// A semicolon where the system writes decimals with a comma, otherwise a comma. The expected texts
// are built with it, so the tests hold under either kind of locale.
QString separator()
{
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}

// True when some pixel of the rectangle differs from the colour.
bool hasOtherThan(const QImage &img, const QRect &r, const QColor &color)
{
    // QRect's bottom and right are the last row and column inside it, hence the <=. The rectangle
    // must lie within the image: pixelColor gives an invalid colour outside it, which would count
    // as a difference.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) != color)
                return true;
    // An empty rectangle also ends here, so a check that expects false needs a rectangle with some
    // area.
    return false;
}

// The methods take a QObject pointer so that they can be bound as NotifyEvent handlers. Counting,
// rather than setting a flag, shows that one click raises one event and not two.
struct Recorder {
    int stops = 0;
    int sites = 0;
    void Stop(QObject *) { ++stops; }
    void Site(QObject *) { ++sites; }
};

} // namespace

TEST(ImageInformer, TwoLinesWithTheCameraDateOnlyWhenASecondOrMoreAway)
{
    TNEImageInformer informer;
    informer.resize(900, 50);
    // Qt holds back the resize event of a widget that has not been shown, so the text is laid out
    // by an explicit call.
    informer.LayoutText();
    EXPECT_TRUE(informer.FileLine().isEmpty());

    // Times whose one-second difference comes out a hair below 1/86400 day in floating point.
    const TDateTime file = at(10, 20, 1);
    // TDateTime counts in days, so file + 1 is a day later and a second is 1/86400. The rows stand
    // on both sides of the one-second limit and in both directions, because the sign of the
    // difference must not matter.
    struct Case {
        const char *name;
        TDateTime file, camera;
        bool shown;
    } cases[] = {
        {"no camera date", file, 0, false},
        {"equal", file, file, false},
        {"half a second later", file, at(10, 20, 1, 500), false},
        {"half a second earlier", file, at(10, 20, 0, 500), false},
        {"one second later", file, at(10, 20, 2), true},
        {"one second earlier", at(10, 20, 2), file, true},
        {"a day later", file, file + 1, true},
    };
    const QLocale locale = QLocale::system();
    // Every row's file date falls on this day, also in the row where the camera date is a day
    // later, so one prefix serves them all.
    const QString fileDay = locale.toString(QDate(2024, 5, 17), QLocale::ShortFormat);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        informer.SetImage(photo("photo.jpg", c.file, c.camera), 800, 600);
        EXPECT_EQ(informer.FileLine(), "photo.jpg (800x600 pixels" + separator() + " " + FormatThousands(123456) +
                                           " bytes)");
        const QString date = informer.DateLine();
        EXPECT_TRUE(date.startsWith(fileDay + ' ')) << date.toStdString();
        // Compared with the flag rather than only expected to be true, so a camera date that
        // appears when it should not fails as well.
        EXPECT_EQ(date.contains("Camera date: "), c.shown) << date.toStdString();
        if (c.shown) {
            EXPECT_TRUE(date.contains(separator() + " Camera date: ")) << date.toStdString();
        }
    }
}

TEST(ImageInformer, ShortensFromTheFront)
{
    // Each character measures 1, so room is a number of characters and the results don't depend on
    // a font. With room 7 the dots take 3 and leave 4 for "efgh"; with room 2 not even the three
    // dots fit.
    const auto chars = [](const QString &s) { return int(s.size()); };
    struct Case {
        QString line;
        int room;
        QString expected;
    } cases[] = {
        {"abcdefgh", 8, "abcdefgh"},  // fits
        {"abcdefgh", 7, "...efgh"},   // "..." then characters after it removed
        {"abcdefgh", 4, "...h"},
        {"abcdefgh", 2, ".."},        // fewer than four left: the last one goes
        {"abcdefgh", 0, ""},          // ends empty
    };
    for (const Case &c : cases)
        EXPECT_EQ(TNEImageInformer::ShortenFront(c.line, c.room, chars), c.expected) << c.room;
}

TEST(ImageInformer, PaintsLabelsAlwaysAndValuesShortenedInsideTheRoom)
{
    TNEImageInformer informer;
    informer.resize(320, 50);
    informer.LayoutText();
    const QFontMetrics fm(informer.font());
    // Both rectangles leave out the outermost pixels of the 320 x 50 panel, so that an edge drawn
    // there is not mistaken for text.
    const QRect values(informer.ValueX(), 1, informer.width() - informer.ValueX() - 1, 48);
    const QRect labels(1, 1, informer.ValueX() - 2, 48);

    // No image: "File:" and "Date:" only.
    QImage img = testsupport::widgetPicture(&informer);
    EXPECT_TRUE(hasOtherThan(img, labels, uicolors::Panel));
    EXPECT_FALSE(hasOtherThan(img, values, uicolors::Panel));

    // A long name in a narrow panel: "..." and the name's end, nothing in the last 8 pixels.
    const QString name = QString(60, u'x') + "_end.jpg";
    informer.SetImage(photo(name, at(9, 0, 0), 0), 4000, 3000);
    img = testsupport::widgetPicture(&informer);
    EXPECT_TRUE(hasOtherThan(img, values, uicolors::Panel));
    // Covers x from 312 to 318; the last column, 319, is left out like the other edges.
    const QRect margin(informer.width() - 8, 1, 7, 48);
    EXPECT_FALSE(hasOtherThan(img, margin, uicolors::Panel));
    const auto measure = [&fm](const QString &s) { return fm.horizontalAdvance(s); };
    // Repeats the shortening with the widget's own font, since the painted text can't be read back
    // from pixels. The front is what gets cut, so the end of the line, "bytes)", must survive.
    const QString shown = TNEImageInformer::ShortenFront(informer.FileLine(), informer.ValueRoom(), measure);
    EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("bytes)")) << shown.toStdString();
    EXPECT_LE(fm.horizontalAdvance(shown), informer.ValueRoom());
}

TEST(ImageOutline, FrameColourFollowsTheViewsFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *outline = new TNEImageOutline;
    layout->addWidget(edit);
    layout->addWidget(outline);
    // The view is a child of the inner panel, not of the outline itself, so it does not cover the
    // frame whose colour is tested.
    auto *view = new TNEImageView(outline->InnerPanel());
    view->setGeometry(0, 0, 200, 150);
    outline->SetView(view);
    window.resize(300, 300);
    ASSERT_TRUE(testsupport::showAndActivate(&window));
    // Starts from a known state with the focus outside the view. Focus changes may need the event
    // loop, hence the QTRY waits before each colour is read.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    // The corner pixel belongs to the frame. Each call takes a new picture, so the result is the
    // colour at that moment.
    const auto frame = [&] { return testsupport::widgetPicture(outline).pixelColor(0, 0); };
    EXPECT_EQ(frame(), uicolors::Line);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_VERIFY(view->hasFocus());
    EXPECT_EQ(outline->lineColor(), uicolors::Text);
    EXPECT_EQ(frame(), uicolors::Text);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    EXPECT_EQ(frame(), uicolors::Line);

    // Detached: the view's focus no longer reaches the outline.
    outline->SetView(nullptr);
    // SetView(nullptr) must also clear the handler it left on the old view. The click below then
    // gives the view the focus while the frame keeps its unfocused colour.
    EXPECT_FALSE(view->OnFocusChange);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_VERIFY(view->hasFocus());
    EXPECT_EQ(frame(), uicolors::Line);
}

TEST(ImageToolStrip, ProgressAndStopShowExactlyWhileThePositionIsAboveZero)
{
    TNEImageToolStrip strip;
    strip.resize(600, 30);
    // isVisible is false for a child whose parent is not shown, so without this the checks for
    // shown controls could not pass.
    strip.show();
    TNEProgressBar *bar = strip.ProgressControl()->ProgressBar();
    const auto shown = [&] { return strip.ProgressControl()->isVisible() && strip.StopButton()->isVisible(); };
    // Not simply the opposite of shown: it demands that both controls are gone, where a negated
    // shown would accept one left behind.
    const auto hidden = [&] { return !strip.ProgressControl()->isVisible() && !strip.StopButton()->isVisible(); };
    EXPECT_TRUE(hidden());
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_TRUE(strip.SiteButton()->isVisible());

    // The steps share one strip and build on each other. A max of 0 does not replace the earlier
    // one: {5, 0} after {0, 50} still shows progress, out of 50.
    struct Step {
        int position, max;
        bool visible;
    } steps[] = {
        {5, 0, true}, // the maximum of 100 from creation
        {0, 50, false}, {5, 50, true}, {50, 50, true}, {0, 50, false},
        {5, 0, true}, // the bar keeps its last positive maximum
        {0, 0, false}, {3, 20, true},
    };
    for (const Step &s : steps) {
        // The position goes in first, while the maximum of the step before still applies;
        // visibility is judged only after both calls.
        strip.SetPosition(s.position);
        strip.SetMax(s.max);
        SCOPED_TRACE(testing::Message() << s.position << "/" << s.max);
        EXPECT_EQ(s.visible ? shown() : hidden(), true);
    }
    // The caption is drawn while the position is above 0.
    const QRect caption(8, 0, 40, 26);
    // Relies on the last step having left the position at 3; a table ending on position 0 would
    // leave no caption to find.
    EXPECT_TRUE(hasOtherThan(testsupport::widgetPicture(strip.ProgressControl()), caption, uicolors::Panel));
    // The progress fills what the buttons leave; the site button stays inside the strip.
    strip.resize(500, 30);
    // The widths are read from the controls, so the check follows their actual sizes and only the
    // strip's 500 and the 7 pixels left over are fixed.
    EXPECT_EQ(strip.ProgressControl()->width(), 500 - strip.StopButton()->width() - strip.StripSplitter()->width() -
                                                    strip.SiteButton()->width() - 7);
    EXPECT_LE(strip.SiteButton()->geometry().right(), 500);
}

TEST(ImageToolStrip, StopSiteBackspaceAndF1RaiseTheirEvents)
{
    TNEImageToolStrip strip;
    TNEActionLock lock;
    strip.SetActionLock(&lock);
    Recorder rec;
    strip.OnStopPreparing = NotifyEvent(&rec, &Recorder::Stop);
    strip.OnVisitWebSite = NotifyEvent(&rec, &Recorder::Site);
    strip.resize(600, 30);
    // The key presses below need an active window, not just a visible one.
    ASSERT_TRUE(testsupport::showAndActivate(&strip));
    EXPECT_EQ(strip.StopButton()->toolTip(), "Stop (Backspace)");
    EXPECT_EQ(strip.SiteButton()->toolTip(), "Visit Orbel (F1)");

    // The stop button is visible only above position 0, so it needs a position before it can be
    // clicked.
    strip.SetPosition(10);
    QTest::mouseClick(strip.StopButton(), Qt::LeftButton);
    EXPECT_EQ(rec.stops, 1);
    QTest::mouseClick(strip.SiteButton(), Qt::LeftButton);
    EXPECT_EQ(rec.sites, 1);

    // Backspace stops also when nothing is being prepared.
    strip.SetPosition(0);
    QTest::keyClick(&strip, Qt::Key_Backspace);
    EXPECT_EQ(rec.stops, 2);
    QTest::keyClick(&strip, Qt::Key_F1);
    EXPECT_EQ(rec.sites, 2);
    // The result tells whether the strip took the key. An unknown key and Backspace with Shift are
    // both refused, and the count going from 2 to just 3 at the end shows that neither of them
    // raised a stop.
    EXPECT_FALSE(strip.HandleShortCut(MakeShortCut(vkF2)));
    EXPECT_FALSE(strip.HandleShortCut(MakeShortCut(vkBack, scShift)));
    EXPECT_TRUE(strip.HandleShortCut(MakeShortCut(vkBack)));
    EXPECT_EQ(rec.stops, 3);
}
