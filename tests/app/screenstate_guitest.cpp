// The main window's full screen, its place-and-scale column and the hint of an empty start:
// F10 and F show the picture alone on black and come back to the window exactly as it was
// (Esc too, which then does not quit); the information line follows paging, turns and zoom;
// an empty library says how to open a picture.
#include "guisupport.h"
#include "app/imageinformer.h"
#include "app/imageoutline.h"
#include "app/imagetoolstrip.h"
#include "app/mainform.h"
#include "model/imagemodel.h"
#include "ui/actionbars.h"
#include "ui/panels.h"
#include "ui/splitter.h"
#include "view/editbars.h"
#include "view/imageview.h"

#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a real main window through its keys and checks what is left on screen, what comes back
// and what the information line and the settings report. A test first writes pictures with
// makeFolder when it needs them, then builds and focuses the window with make, and from there acts
// through key, which waits for the window to settle before returning. Checks on layout compare
// rectangles taken before a change with those after it. Window geometry and layout may arrive late
// from the window system, so those checks poll instead of reading once.
struct ScreenStateTest : ::testing::Test {
    // Writes a.png, b.png and c.png with hues 0, 100 and 200. The 640 x 400 shape is wider than
    // high on purpose: the turn test relies on the fitted scale changing when the sides swap.
    void makeFolder()
    {
        for (int i = 0; i < 3; ++i) {
            QImage picture(640, 400, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(
                picture.save(dir.path() + QStringLiteral("/%1.png").arg(QChar(u'a' + i)), "PNG"));
        }
    }
    // Anything the parameters point to must be on disk before this call. The view gets the focus
    // explicitly, and the wait confirms it, because key sends to the widget that has the focus.
    void make(const QStringList &parameters)
    {
        form = std::make_unique<TMainForm>(parameters, QSize(900, 700));
        ASSERT_TRUE(testsupport::showAndActivate(form.get()));
        ASSERT_TRUE(settle());
        form->ImageView()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ImageView()->hasFocus(); }));
    }
    // Runs the event loop until the form reports itself settled and returns false if the limit of
    // 20000 runs out first.
    bool settle()
    {
        return testsupport::runLoopUntil([&] { return form->IsSettled(); }, 20000);
    }
    // Sends to the focused widget, or to the form itself when nothing has the focus. Settling
    // afterwards lets a caller check the result on its next line.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), k,
                        modifiers);
        ASSERT_TRUE(settle());
    }
    // Maps the view's corner into window coordinates, so the result can be compared directly with
    // form->rect() even when the view sits inside nested panels.
    QRect viewInWindow() const
    {
        TNEImageView *view = form->ImageView();
        return QRect(view->mapTo(form.get(), QPoint(0, 0)), view->size());
    }
    // Reads the palette of the viewport, the child widget in which a scroll area shows its
    // contents, not that of the view around it.
    QColor viewBackground() const
    {
        return form->ImageView()->viewport()->palette().color(QPalette::Window);
    }

    // Declared before the form because members are destroyed in reverse order: the window goes
    // first and the folder it has open is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ScreenStateTest, FullScreenShowsThePictureAloneAndComesBackAsItWas)
{
    makeFolder();
    make({dir.path()});
    const QRect geometry = form->geometry();
    const QRect view = viewInWindow();
    const QColor background = viewBackground();
    // Both rounds use the same window, so the second also starts from whatever the first restored.
    for (const Qt::Key toggle : {Qt::Key_F10, Qt::Key_F}) {
        SCOPED_TRACE(toggle == Qt::Key_F ? "F" : "F10");
        key(toggle);
        ASSERT_TRUE(form->IsFullScreen());
        // IsFullScreen can already be true while the window system is still resizing, hence the
        // wait before the parts are checked.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->geometry() == form->screen()->geometry(); }));
        EXPECT_FALSE(form->ToolStrip()->isVisible());
        EXPECT_FALSE(form->MenuPanel()->isVisible());
        EXPECT_FALSE(form->MenuSplitter()->isVisible());
        EXPECT_FALSE(form->Informer()->isVisible());
        EXPECT_FALSE(form->InfoSplitter()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewInWindow() == form->rect(); }));
        EXPECT_EQ(viewBackground(), QColor(Qt::black));
        // Paging goes on in full screen.
        key(Qt::Key_PageDown);
        EXPECT_EQ(form->Model()->CurrentIndex(), 1);
        // Goes back to the first picture, so that the next round's PageDown again leads to index
        // 1.
        key(Qt::Key_PageUp);
        key(toggle);
        ASSERT_FALSE(form->IsFullScreen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->geometry() == geometry; }));
        EXPECT_TRUE(form->ToolStrip()->isVisible());
        EXPECT_TRUE(form->MenuPanel()->isVisible());
        EXPECT_TRUE(form->Informer()->isVisible());
        // An equal rectangle shows that the panels came back at their former sizes, not merely
        // that they are visible.
        EXPECT_EQ(viewInWindow(), view);
        EXPECT_EQ(viewBackground(), background);
    }
}

TEST_F(ScreenStateTest, EscLeavesFullScreenInsteadOfQuitting)
{
    makeFolder();
    make({dir.path()});
    const QRect geometry = form->geometry();
    key(Qt::Key_F10);
    ASSERT_TRUE(form->IsFullScreen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->IsFullScreen());
    // Full screen would also be gone if the window had closed, so this tells leaving apart from
    // quitting.
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->geometry() == geometry; }));
}

TEST_F(ScreenStateTest, ZoomModeInFullScreenHidesTheBarsAndKeepsThem)
{
    makeFolder();
    make({dir.path()});
    key(Qt::Key_F2);
    // Taken after F2, so the way back is measured against the zoom mode layout and not the fitted
    // one.
    const QRect zoomed = viewInWindow();
    key(Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewInWindow() == form->rect(); }));
    // isVisibleTo asks whether the bars would show if the window did, so it looks at explicit
    // hiding below the window and not at what is on screen.
    EXPECT_TRUE(form->EditBars()->isVisibleTo(form.get())); // still there, out of sight
    EXPECT_EQ(form->ImageView()->FitMode(), smZoom);
    key(Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewInWindow() == zoomed; }));
}

TEST_F(ScreenStateTest, InformationLineFollowsPagingTurnsAndZoom)
{
    makeFolder();
    make({dir.path()});
    TNEImageInformer *informer = form->Informer();
    EXPECT_EQ(informer->PlaceText(), QStringLiteral("1 / 3"));
    // Kept as text, since the turn below must change what the user reads.
    const QString fitted = informer->ScaleText();
    EXPECT_EQ(fitted, TNEImageInformer::FormatScale(form->ImageView()->ShownScale()));
    key(Qt::Key_PageDown);
    EXPECT_EQ(informer->PlaceText(), QStringLiteral("2 / 3"));
    key(Qt::Key_T, Qt::ControlModifier); // turned, the landscape picture fits at another scale
    EXPECT_NE(informer->ScaleText(), fitted);
    EXPECT_EQ(informer->ScaleText(),
              TNEImageInformer::FormatScale(form->ImageView()->ShownScale()));
    key(Qt::Key_1);
    EXPECT_EQ(informer->ScaleText(), TNEImageInformer::FormatScale(1.0));
}

// Covers the rounding: 0.456 is 45.6 percent and shows as 46, while 0.05 keeps one decimal,
// written with the system locale's decimal sign. A scale of zero gives no text at all.
TEST(InformerScale, FormatsPercents)
{
    const QLocale locale = QLocale::system();
    EXPECT_EQ(TNEImageInformer::FormatScale(1.0), QStringLiteral("100 %"));
    EXPECT_EQ(TNEImageInformer::FormatScale(0.456), QStringLiteral("46 %"));
    EXPECT_EQ(TNEImageInformer::FormatScale(0.05),
              locale.toString(5.0, 'f', 1) + QStringLiteral(" %"));
    EXPECT_EQ(TNEImageInformer::FormatScale(0.0), QString());
}

TEST_F(ScreenStateTest, SettingsOfAnEarlierRunAreTakenAndGivenBack)
{
    makeFolder();
    ViewerSettings earlier;
    earlier.geometry = QRect(60, 50, 700, 500);
    earlier.fitMode = smFitWidth;
    earlier.quality = iqHigh;
    earlier.lowpassLocus = 0.75;
    earlier.samplingRadius = 4;
    earlier.saveFolder = dir.path() + QLatin1Char('/');
    // The empty QSize leaves the window size to the remembered geometry. make is bypassed because
    // it passes a size of its own and no settings.
    form = std::make_unique<TMainForm>(QStringList{dir.path()}, QSize(), nullptr, earlier);
    ASSERT_TRUE(testsupport::showAndActivate(form.get()));
    ASSERT_TRUE(settle());
    // Compares the size alone, as a window manager is free to place the window elsewhere.
    EXPECT_EQ(form->geometry().size(), earlier.geometry.size());
    EXPECT_EQ(form->ImageView()->FitMode(), smFitWidth);
    EXPECT_EQ(form->ImageView()->Quality(), iqHigh);
    EXPECT_DOUBLE_EQ(form->ImageView()->LowpassLocus(), 0.75);
    EXPECT_EQ(form->ImageView()->SamplingRadius(), 4);
    // Zoom mode is left out: the fit mode before it is remembered.
    form->ImageView()->setFocus();
    key(Qt::Key_F2);
    ViewerSettings now = form->CurrentSettings();
    EXPECT_EQ(now.fitMode, smFitWidth);
    EXPECT_EQ(now.quality, iqHigh);
    EXPECT_EQ(now.samplingRadius, 4);
    EXPECT_EQ(now.saveFolder, earlier.saveFolder);
    EXPECT_EQ(now.geometry.size(), earlier.geometry.size());
    // Full screen gives the window as it was before it.
    key(Qt::Key_F10);
    ASSERT_TRUE(form->IsFullScreen());
    // Asked while full screen is on: the size must still be the window's 700 x 500, not the
    // screen's.
    now = form->CurrentSettings();
    EXPECT_EQ(now.geometry.size(), earlier.geometry.size());
    EXPECT_FALSE(now.maximized);
    key(Qt::Key_F10);
}

TEST_F(ScreenStateTest, AnEmptyLibrarySaysHowToOpenAPicture)
{
    make({});
    // The same label is followed through the whole test: shown at the start, hidden once a folder
    // is open, shown again after clearing.
    QLabel *hint = form->EmptyHint();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Ctrl+Ins")));
    EXPECT_TRUE(viewInWindow().contains(hint->geometry()));
    EXPECT_TRUE(form->Informer()->PlaceText().isEmpty());
    makeFolder();
    form->OpenPath(dir.path());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hint->isVisible());
    key(Qt::Key_Delete, Qt::ControlModifier); // Clear
    EXPECT_TRUE(hint->isVisible());
}

} // namespace
