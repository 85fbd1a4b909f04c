// The main window: its command table, which commands are enabled, the neighbour it prefetches
// while paging, the quarter turns, the fit modes, the command line, keys, clicks and drops.
#include "guisupport.h"
#include "modalanswer.h"
#include "testsupport.h"
#include "app/imageinformer.h"
#include "app/imageoutline.h"
#include "app/imagetoolstrip.h"
#include "app/mainform.h"
#include "files/preload.h"
#include "model/imagemodel.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/splitter.h"
#include "ui/windowbox.h"
#include "view/editbars.h"
#include "view/imageoverlay.h"
#include "view/imageview.h"
#include "view/picturebox.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QColor Colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};

// A folder of pictures named a.png, b.png, ... each filled with one of Colours, 320 x 200
// (wider than high, so that a quarter turn shows).
struct PictureFolder {
    explicit PictureFolder(int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(Colours[i]);
            picture.save(path(i), "PNG");
        }
    }
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString path(int i) const { return folder() + QChar(u'a' + i) + QStringLiteral(".png"); }
    QTemporaryDir dir;
};

struct MainFormTest : ::testing::Test {
    std::unique_ptr<TMainForm> make(const QStringList &parameters, bool show = true)
    {
        auto form = std::make_unique<TMainForm>(parameters, QSize(900, 700));
        if (show) {
            EXPECT_TRUE(testsupport::showAndActivate(form.get()));
        }
        EXPECT_TRUE(settle(*form));
        return form;
    }
    static bool settle(TMainForm &form)
    {
        return testsupport::runLoopUntil([&] { return form.IsSettled(); }, 20000);
    }
    static QString shownName(TMainForm &form)
    {
        TNEImageAttr attr;
        form.Model()->GetCurrentAttr(attr);
        return attr.FileName;
    }
    // The colour at the centre of the view's viewport as the user sees it.
    static QColor centreColour(TMainForm &form)
    {
        QWidget *viewport = form.ImageView()->viewport();
        const QImage picture = testsupport::widgetPicture(viewport);
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }
    static void key(TMainForm &form, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, k, modifiers);
        ASSERT_TRUE(settle(form));
    }
};

TEST_F(MainFormTest, CommandTableHasItsCaptionsHotKeysHintsAndShortcuts)
{
    auto form = make({}, false);
    struct Row {
        const char *caption;
        const char *hint;
    };
    const Row expected[] = {
        {"&Open...", "Open image (Ctrl+Ins)"},
        {"Se&tup...", "Setup preferences (Alt+F2)"},
        {"&Browse...", "Browse image library (F3)"},
        {"Cle&ar", "Clear image library (Ctrl+Del)"},
        {"R&efresh", "Refresh image library (F5)"},
        {"&First", "First image (Home)"},
        {"Pre&vious", "Previous image (PgUp)"},
        {"&Next", "Next image (PgDown)"},
        {"&Last", "Last image (End)"},
        {"Fit S&ize", "Fit image size (F11)"},
        {"Fit &Width", "Fit image width (F12)"},
        {"&Rotate...", "Rotate image a specified number of degrees (Ctrl+R)"},
        {"T&urn Left", "Turn image 90 degrees left (Ctrl+Shift+T)"},
        {"Turn Ri&ght", "Turn image 90 degrees right (Ctrl+T)"},
        {"&Zoom", "Zoom image (F2)"},
        {"&Save...", "Save image (Ctrl+S)"},
        {"E&xit", "Exit Orbel (Esc)"},
    };
    const TShortCut words[] = {0x402D, 0x8071, 0x0072, 0x402E, 0x0074, 0x0024, 0x0021, 0x0022, 0x0023,
                               0x007A, 0x007B, 0x4052, 0x6054, 0x4054, 0x0071, 0x4053, 0x001B};
    TNEActionController *controller = form->Controller();
    ASSERT_EQ(controller->ActionCount(), 17);
    for (int i = 0; i < 17; ++i) {
        const TNEActionRec &action = controller->Action(i);
        EXPECT_EQ(action.Caption.toStdString(), expected[i].caption) << i;
        EXPECT_EQ(ActionHintText(action.Hint, action.ShortCut).toStdString(), expected[i].hint) << i;
        EXPECT_EQ(action.ShortCut, words[i]) << i;
    }
    EXPECT_EQ(form->MenuSplitter()->ShortCut(), 0x2079);
    EXPECT_EQ(form->InfoSplitter()->ShortCut(), 0x4049);
    EXPECT_EQ(form->MenuView()->Buttons().size(), 17u);
}

TEST_F(MainFormTest, EnabledCommandsFollowTheLibraryAndItsIndex)
{
    PictureFolder pictures(3);
    auto form = make({pictures.folder()}, false);
    TNEActionController *c = form->Controller();
    auto enabled = [&](void (TMainForm::*h)(QObject *)) { return c->IsActionEnabled(NotifyEvent(form.get(), h)); };
    auto checked = [&](void (TMainForm::*h)(QObject *)) { return c->IsActionChecked(NotifyEvent(form.get(), h)); };

    EXPECT_EQ(form->Model()->CurrentIndex(), 0);
    EXPECT_FALSE(enabled(&TMainForm::FirstCommand));
    EXPECT_FALSE(enabled(&TMainForm::PreviousCommand));
    EXPECT_TRUE(enabled(&TMainForm::NextCommand));
    EXPECT_TRUE(enabled(&TMainForm::LastCommand));
    EXPECT_TRUE(checked(&TMainForm::FitSizeCommand));
    EXPECT_FALSE(checked(&TMainForm::ZoomCommand));

    c->ExecuteShortCut(MakeShortCut(vkEnd));
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->Model()->CurrentIndex(), 2);
    EXPECT_TRUE(enabled(&TMainForm::FirstCommand));
    EXPECT_FALSE(enabled(&TMainForm::NextCommand));
    EXPECT_FALSE(enabled(&TMainForm::LastCommand));

    c->ExecuteShortCut(MakeShortCut(vkDelete, scCtrl)); // Clear
    ASSERT_TRUE(settle(*form));
    for (auto h : {&TMainForm::ClearCommand, &TMainForm::BrowseCommand, &TMainForm::RefreshCommand,
                   &TMainForm::FirstCommand, &TMainForm::NextCommand, &TMainForm::FitSizeCommand,
                   &TMainForm::ZoomCommand, &TMainForm::SaveCommand, &TMainForm::TurnLeftCommand})
        EXPECT_FALSE(enabled(h));
    for (auto h : {&TMainForm::OpenCommand, &TMainForm::SetupCommand, &TMainForm::ExitCommand})
        EXPECT_TRUE(enabled(h));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel"));
}

TEST_F(MainFormTest, NeighbourToPrefetchFollowsTheDirectionOfPaging)
{
    PictureFolder pictures(6);
    auto form = make({pictures.path(3)}, false);
    TNEActionController *c = form->Controller();
    auto page = [&](quint8 key) {
        c->ExecuteShortCut(MakeShortCut(key));
        return settle(*form);
    };
    EXPECT_EQ(shownName(*form), QStringLiteral("d.png"));
    ASSERT_TRUE(page(vkNext)); // 3 -> 4 prefetches 5
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("f.png"));
    ASSERT_TRUE(page(vkPrior)); // 4 -> 3 prefetches 2
    EXPECT_EQ(shownName(*form), QStringLiteral("d.png"));
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("c.png"));
    ASSERT_TRUE(page(vkHome)); // 0, not coming from 1: prefetches 1
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("b.png"));
    ASSERT_TRUE(page(vkNext));
    ASSERT_TRUE(page(vkPrior)); // 1 -> 0 prefetches 1
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("b.png"));
    ASSERT_TRUE(page(vkEnd)); // the last, coming from before: the one before it
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("e.png"));
    // Once settled, the neighbour has been prepared in the background.
    EXPECT_FALSE(form->ImageView()->PrefetchResult().isNull());
    EXPECT_FALSE(form->ToolStrip()->StopButton()->isVisibleTo(form->ToolStrip()));
}

TEST_F(MainFormTest, QuickPressesShowThePictureTheyEndOn)
{
    PictureFolder pictures(6);
    auto form = make({pictures.folder()});
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(form->ImageView(), Qt::Key_PageDown);
    EXPECT_EQ(form->Model()->CurrentIndex(), 4); // no press lost
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel - e.png"));
    EXPECT_EQ(centreColour(*form), QColor(Colours[4]));
    // Nothing was shown on the way: the picture shown before this one is the first.
    const QImage previous = form->ImageView()->PreviousResult();
    ASSERT_FALSE(previous.isNull());
    EXPECT_EQ(previous.pixelColor(previous.width() / 2, previous.height() / 2), QColor(Colours[0]));
    EXPECT_EQ(form->NeighbourAttr().FileName, QStringLiteral("f.png"));
}

TEST_F(MainFormTest, SinglePictureKeepsTheEarlierNeighbour)
{
    PictureFolder pictures(1);
    auto form = make({pictures.path(0)}, false);
    EXPECT_EQ(form->Model()->Count(), 1);
    EXPECT_TRUE(IsEmptyImageAttr(form->NeighbourAttr()));
    for (auto h : {&TMainForm::FirstCommand, &TMainForm::PreviousCommand, &TMainForm::NextCommand,
                   &TMainForm::LastCommand})
        EXPECT_FALSE(form->Controller()->IsActionEnabled(NotifyEvent(form.get(), h)));
}

TEST_F(MainFormTest, QuarterTurnsGoToTheNextMultipleOfNinety)
{
    struct Case {
        double from, left, right;
    };
    const Case cases[] = {{0, -90, 90}, {-270, 0, -180}, {45, 0, 90}, {-45, -90, 0}, {270, 180, 0}, {90, 0, 180},
                          {-90, -180, 0}, {17.5, 0, 90}};
    for (const Case &c : cases) {
        EXPECT_EQ(TMainForm::TurnedLeft(c.from), c.left) << c.from;
        EXPECT_EQ(TMainForm::TurnedRight(c.from), c.right) << c.from;
    }
}

TEST_F(MainFormTest, TurnRightStoresTheAngleAndShowsThePictureTurned)
{
    PictureFolder pictures(2);
    auto form = make({pictures.path(0)});
    const QSize before = form->ImageView()->Picture()->size();
    ASSERT_GT(before.width(), before.height());
    key(*form, Qt::Key_T, Qt::ControlModifier);
    TNEImageAttr attr;
    form->Model()->GetCurrentAttr(attr);
    EXPECT_EQ(attr.Angle, 90);
    const QSize after = form->ImageView()->Picture()->size();
    EXPECT_LT(after.width(), after.height());
    key(*form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    form->Model()->GetCurrentAttr(attr);
    EXPECT_EQ(attr.Angle, 0);
}

TEST_F(MainFormTest, FitModesZoomAndClear)
{
    PictureFolder pictures(2);
    auto form = make({pictures.folder()});
    TNEImageView *view = form->ImageView();
    EXPECT_TRUE(form->EditBars()->isHidden());
    EXPECT_EQ(view->pos(), QPoint(0, 0));

    key(*form, Qt::Key_F2);
    EXPECT_EQ(view->FitMode(), smZoom);
    EXPECT_TRUE(form->ZoomActive());
    EXPECT_FALSE(form->EditBars()->isHidden());
    EXPECT_EQ(view->pos(), QPoint(form->EditBars()->ToolBar()->width(), form->EditBars()->ZoomBar()->height()));
    EXPECT_EQ(view->ZoomFactor(), 1.0);
    // The view and the bars fill the outline's inner panel.
    const QWidget *inner = form->ImageOutline()->InnerPanel();
    EXPECT_EQ(view->geometry().bottomRight(), inner->rect().bottomRight());

    // A click in zoom mode does not page.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->Model()->CurrentIndex(), 0);

    key(*form, Qt::Key_F12);
    EXPECT_EQ(view->FitMode(), smFitWidth);
    EXPECT_FALSE(form->ZoomActive());
    EXPECT_TRUE(form->EditBars()->isHidden());
    EXPECT_EQ(view->pos(), QPoint(0, 0));
    EXPECT_EQ(view->geometry().bottomRight(), inner->rect().bottomRight());

    // A click in a fit mode shows the next picture.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->Model()->CurrentIndex(), 1);

    key(*form, Qt::Key_F2);
    key(*form, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(view->FitMode(), smFitSize);
    EXPECT_TRUE(form->EditBars()->isHidden());
    EXPECT_EQ(form->Model()->Count(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbel"));
    // An empty library with the menu shown puts the focus on the menu.
    EXPECT_TRUE(form->MenuView()->HasFocusedButton());
}

TEST_F(MainFormTest, CommandLineOpensFoldersAndFiles)
{
    PictureFolder pictures(3);
    QDir(pictures.folder()).mkdir(QStringLiteral("empty"));
    struct Case {
        QString parameter;
        int count;
        QString selected;
        QString notice; // what the user is told was not found
    };
    const QString folder = pictures.dir.path();
    const Case cases[] = {
        {folder, 3, QStringLiteral("a.png"), {}}, // no trailing "/"
        {folder + QStringLiteral("/"), 3, QStringLiteral("a.png"), {}},
        {pictures.path(2), 3, QStringLiteral("c.png"), {}},
        // A picture that is gone opens its folder.
        {folder + QStringLiteral("/missing.png"), 3, QStringLiteral("a.png"),
         QStringLiteral("File not found: \"%1/missing.png\"").arg(folder)},
        {folder + QStringLiteral("/empty"), 0, QString(), {}},
        {folder + QStringLiteral("/gone"), 0, QString(), QStringLiteral("File not found: \"%1/gone\"").arg(folder)},
        {folder + QStringLiteral("/gone/a.png"), 0, QString(),
         QStringLiteral("File not found: \"%1/gone/a.png\"").arg(folder)},
        {QStringLiteral(" ") + pictures.path(1) + QStringLiteral(" "), 3, QStringLiteral("b.png"), {}},
    };
    for (const Case &c : cases) {
        auto form = make({c.parameter}, false);
        EXPECT_EQ(form->Model()->Count(), c.count) << c.parameter.toStdString();
        EXPECT_EQ(shownName(*form), c.selected) << c.parameter.toStdString();
        EXPECT_EQ(form->windowTitle(), c.selected.isEmpty() ? QStringLiteral("Orbel") : QStringLiteral("Orbel - ") + c.selected);
        EXPECT_EQ(form->Informer()->Attr().FileName, c.selected);
        EXPECT_EQ(form->StartNotice(), c.notice) << c.parameter.toStdString();
    }

    // Once the window is shown, the user reads what was not found.
    ModalAnswer answer(QMessageBox::Ok);
    auto form = make({folder + QStringLiteral("/missing.png")}, false);
    form->show();
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return answer.seen(); }));
    EXPECT_EQ(answer.text(), QStringLiteral("File not found: \"%1/missing.png\"").arg(folder));
    EXPECT_EQ(answer.icon(), QMessageBox::Warning);
    EXPECT_TRUE(form->StartNotice().isEmpty());
}

// The picture named on the command line decodes on its own thread from the start; the window
// shows it once that decode has ended, exactly as it shows a picture it loads itself, and is
// not settled before. Paging away before then drops the decode.
TEST_F(MainFormTest, FirstPictureFollowsItsEarlyDecodeAndIsExact)
{
    QTemporaryDir dir;
    QImage picture(1200, 800, QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(200 + (x * 7 + y) % 50, (x * y) % 64, 40));
    const QString first = dir.path() + QStringLiteral("/a.jpg");
    ASSERT_TRUE(picture.save(first, "JPEG", 90));
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/b.jpg"), "JPEG", 90));
    const QImage cold = make({first}, false)->ImageView()->Picture()->Bitmap();
    ASSERT_FALSE(cold.isNull());

    PreloadImage(first, QSize(200, 150));
    auto form = make({first}, false);
    EXPECT_EQ(shownName(*form), QStringLiteral("a.jpg"));
    EXPECT_FALSE(form->ImageView()->Picture()->HasStandIn());
    EXPECT_EQ(testsupport::comparePictures(cold, form->ImageView()->Picture()->Bitmap()), "");
    EXPECT_FALSE(PreloadHolds(first)) << "taken by the view";

    form.reset(); // the window's idle handler is the application's only one
    PreloadImage(first, QSize(200, 150));
    form = std::make_unique<TMainForm>(QStringList{first}, QSize(900, 700));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(shownName(*form), QStringLiteral("b.jpg"));
    EXPECT_FALSE(PreloadHolds(first));
    EXPECT_FALSE(form->ImageView()->Picture()->HasStandIn());
}

// A first picture decoded while the window was built is one preparation away: the window's first
// paint waits for it (one paint for both), and is never held without such a picture or after a
// stop.
namespace {

// Notes how many show requests of the window's view were pending when the window first painted.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(TMainForm &form) : form_(form) { form.installEventFilter(this); }
    int pendingShowsAtFirstPaint = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && pendingShowsAtFirstPaint < 0)
            pendingShowsAtFirstPaint = form_.ImageView()->PendingShows();
        return false;
    }

private:
    TMainForm &form_;
};

} // namespace

TEST_F(MainFormTest, FirstPaintWaitsForAPictureDecodedWhileTheWindowWasBuilt)
{
    PictureFolder pictures(2);
    PreloadImage(pictures.path(0));
    ASSERT_TRUE(testsupport::runLoopUntil([] { return PreloadEnded(); }));
    auto form = std::make_unique<TMainForm>(QStringList{pictures.path(0)}, QSize(900, 700));
    EXPECT_FALSE(form->updatesEnabled()) << "painted before its picture";
    FirstPaintProbe probe(*form);
    ASSERT_TRUE(testsupport::showAndActivate(form.get()));
    ASSERT_TRUE(settle(*form));
    ASSERT_TRUE(testsupport::runLoopUntil([&] { return form->updatesEnabled(); }));
    EXPECT_EQ(probe.pendingShowsAtFirstPaint, 0) << "painted before its picture was displayed";
    EXPECT_EQ(centreColour(*form), QColor(Colours[0]));

    form.reset();
    PreloadImage(pictures.path(0));
    ASSERT_TRUE(testsupport::runLoopUntil([] { return PreloadEnded(); }));
    form = std::make_unique<TMainForm>(QStringList{pictures.path(0)}, QSize(900, 700));
    form->ImageView()->StopThreads();
    EXPECT_TRUE(testsupport::runLoopUntil([&] { return form->updatesEnabled(); })) << "held after a stop";

    form.reset();
    form = std::make_unique<TMainForm>(QStringList{pictures.path(1)}, QSize(900, 700));
    EXPECT_TRUE(form->updatesEnabled()) << "held without a decoded picture";
    ASSERT_TRUE(settle(*form));
}

// The crop frame, its check and the scroll point belong to the picture they were made on:
// another picture at the same index starts without them.
TEST_F(MainFormTest, AnotherPictureAtTheSameIndexStartsWithoutTheCropFrame)
{
    PictureFolder first(2);
    PictureFolder second(2);
    auto form = make({first.path(0)});
    key(*form, Qt::Key_F2); // zoom: the crop tools
    TNEImageOverlay *overlay = form->ImageView()->Overlay();
    overlay->SetCropActive(true);
    ASSERT_TRUE(overlay->CropActive());
    // The same picture shown again (a quarter turn) keeps the frame.
    key(*form, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(overlay->CropActive());
    form->OpenPath(second.path(0));
    ASSERT_TRUE(settle(*form));
    ASSERT_EQ(form->Model()->CurrentIndex(), 0);
    EXPECT_EQ(form->Model()->Folder(), second.folder());
    EXPECT_FALSE(overlay->CropActive());
}

TEST_F(MainFormTest, KeysReachTheWindowFirst)
{
    PictureFolder pictures(3);
    auto form = make({pictures.folder()});
    // A menu button has the focus: PgDn still pages, Space would have pressed the button.
    ASSERT_TRUE(form->MenuView()->FocusEnabledButton({}));
    key(*form, Qt::Key_PageDown);
    EXPECT_EQ(form->Model()->CurrentIndex(), 1);
    EXPECT_EQ(centreColour(*form), QColor(Colours[1]));

    // F6 moves between the menu and the view.
    form->ImageView()->setFocus();
    key(*form, Qt::Key_F6);
    EXPECT_TRUE(form->MenuView()->HasFocusedButton());
    key(*form, Qt::Key_F6);
    EXPECT_TRUE(form->ImageView()->hasFocus());

    // Ctrl+I hides the information panel and the outline moves up; Shift+F10 hides the menu.
    const QRect outline = form->ImageOutline()->geometry();
    key(*form, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(form->Informer()->isHidden());
    EXPECT_TRUE(form->InfoSplitter()->IsCollapsed());
    EXPECT_LT(form->ImageOutline()->y(), outline.y());
    EXPECT_EQ(form->ImageOutline()->geometry().bottom(), outline.bottom());
    key(*form, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(form->MenuPanel()->isHidden());
    EXPECT_LT(form->ImageOutline()->x(), outline.x());
    EXPECT_EQ(form->ImageOutline()->geometry().right(), outline.right());
    // With the menu hidden, F6 keeps the focus on the view.
    key(*form, Qt::Key_F6);
    EXPECT_TRUE(form->ImageView()->hasFocus());
    key(*form, Qt::Key_F10, Qt::ShiftModifier);
    key(*form, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(form->ImageOutline()->geometry(), outline);

    // Backspace stops preparing and empties the view.
    key(*form, Qt::Key_Backspace);
    EXPECT_EQ(centreColour(*form), QColor(241, 243, 246));

    // Esc closes the window from anywhere.
    ASSERT_TRUE(form->MenuView()->FocusEnabledButton({}));
    key(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, DroppedFolderOpensLikeTheCommandLine)
{
    PictureFolder first(2);
    PictureFolder second(3);
    auto form = make({first.folder()});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second.path(2))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    ASSERT_TRUE(settle(*form));
    EXPECT_EQ(form->Model()->Folder(), second.folder());
    EXPECT_EQ(shownName(*form), QStringLiteral("c.png"));
    EXPECT_EQ(centreColour(*form), QColor(Colours[2]));
}

TEST_F(MainFormTest, WindowFollowsItsSize)
{
    PictureFolder pictures(1);
    auto form = make({pictures.folder()});
    form->resize(1000, 800);
    ASSERT_TRUE(settle(*form));
    constexpr int m = TMainForm::Margin;
    EXPECT_EQ(form->ToolStrip()->geometry(), QRect(m, m, 1000 - 2 * m, form->ToolStrip()->height()));
    EXPECT_EQ(form->ImageOutline()->geometry().right(), 1000 - m - 1);
    EXPECT_EQ(form->ImageOutline()->geometry().bottom(), 800 - m - 1);
    EXPECT_EQ(form->MenuPanel()->geometry().bottom(), 800 - m - 1);
    EXPECT_EQ(form->Informer()->height(), TMainForm::InformerHeight);
    // The picture is prepared again for the new size once the resizing stopped.
    EXPECT_TRUE(testsupport::runLoopUntil([&] {
        const QSize shown = form->ImageView()->Picture()->size();
        const QSize room = form->ImageView()->ClientSize();
        return form->IsSettled() && (shown.width() == room.width() || shown.height() == room.height());
    }));
    EXPECT_EQ(form->minimumSize(), QSize(TMainForm::MinimumSide, TMainForm::MinimumSide));
}

} // namespace
