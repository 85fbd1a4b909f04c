// The save dialog with real input: what it proposes when it opens, the width and height, the
// type groups and the keys of the number edits, the replace question, saves with the crop frame
// and a turn checked against the source picture, a save cancelled in the progress window, and
// saves that fail without leaving anything behind.
#include "dialogs/savedialog.h"

#include "dialogs/versionedname.h"
#include "files/imagehandler.h"
#include "files/meta.h"
#include "guisupport.h"
#include "model/imagemodel.h"
#include "modalanswer.h"
#include "onmodal.h"
#include "testsupport.h"
#include "ui/application.h"
#include "ui/dialogplacement.h"
#include "ui/incrementor.h"
#include "ui/integeredit.h"
#include "ui/locator.h"
#include "view/imageoverlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int W = 400, H = 300; // the loaded picture

// A smooth picture whose colour tells where a pixel came from: red across, green down.
QImage Gradient()
{
    QImage image(W, H, QImage::Format_BGR888);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (W - 1), y * 255 / (H - 1), 128));
    return image;
}

// The view's side of the overlay: the shown picture lies at minus the scroll position, at the
// view's zoom factor, on a screen of the given scale (0: the screen's own). As the view, it
// reports the zoom in toolkit units per loaded pixel: the factor over the scale.
class Host : public QWidget, public OverlayHost {
public:
    Host()
    {
        resize(1000, 900);
        overlay = new TNEImageOverlay(this);
        overlay->SetHost(this);
    }
    OverlayQueryResult OverlayQuery() const override { return {aspect, scroll, UnitsPerPixel()}; }
    void OverlayClick() override {}
    double UnitsPerPixel() const { return zoom / (scale > 0 ? scale : devicePixelRatioF()); }
    TNEImageOverlay *overlay;
    double aspect = double(W) / H;
    double zoom = 1.0;
    double scale = 0;
    QPoint scroll;
};

QStringList Entries(const QString &folder)
{
    QStringList names = FolderEntryNames(folder);
    names.sort();
    return names;
}

class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LastSaveFolder().clear();
        ASSERT_TRUE(TryEncodeDateTime(2021, 6, 7, 8, 9, 10, 0, cameraDate));
        ASSERT_TRUE(TryEncodeDateTime(2022, 3, 4, 5, 6, 7, 0, fileDate));
        folder = dir.path() + u'/';
        source = folder + "photo.jpg";
        TNEImageMeta meta;
        meta.CameraDate = cameraDate;
        ImageHandler().SaveImage(bitmap, ifJpeg, source, meta, 95, 0);
        ASSERT_TRUE(SetFileDate(source, fileDate));
        model.Open(folder);
        model.SelectByName("photo.jpg");
        ASSERT_EQ(model.CurrentIndex(), 0);
        TNEImageAttr attr;
        model.GetCurrentAttr(attr); // reads the camera data now, so that a turn set later stays
        ASSERT_EQ(attr.CameraDate, cameraDate);
        dlg.SetBitmap(bitmap);
        dlg.SetModel(&model);
        dlg.SetOverlay(host.overlay);
    }
    void TearDown() override { LastSaveFolder().clear(); }

    void Turn(double angle, bool clipMargin = false, bool flipClip = false)
    {
        TNEImageAttr attr;
        attr.Angle = angle;
        attr.ClipMargin = clipMargin;
        attr.FlipClip = flipClip;
        model.SetCurrentTransform(attr);
    }
    // Shows the picture under attr's turn in the host at its zoom, scale and scroll position and
    // puts a crop frame on it; frame is given in the shown picture at zoom 1.
    void Crop(const QRect &frame, bool flipped)
    {
        TNEImageAttr attr;
        model.GetCurrentAttr(attr);
        TNESizeF shown = SizeF(W, H), rotated;
        TransformSize(attr, smZoom, SizeF(W, H), shown, rotated, 1);
        const double k = host.UnitsPerPixel();
        auto units = [k](double v) { return RoundHalfEven(v * k); };
        host.overlay->setGeometry(
            QRect(-host.scroll, QSize(units(shown.Width), units(shown.Height))));
        host.overlay->SetCropActive(true);
        host.overlay->SetFlipOrientation(flipped);
        host.overlay->CropBand()->setGeometry(
            QRect(units(frame.x()), units(frame.y()), units(frame.width()),
                  units(frame.height()))
                .translated(-host.scroll));
    }
    // Runs the dialog; interact is called once while it is open.
    QString Run(const std::function<void()> &interact)
    {
        OnModal on([&](QWidget *modal) {
            if (modal != dlg.Form() || !QTest::qWaitForWindowActive(modal))
                return false;
            interact();
            return true;
        });
        const QString path = dlg.Execute();
        EXPECT_TRUE(on.done()) << "the dialog never opened";
        return path;
    }
    // Unchecks "Fit to original image size" and types the width.
    void TypeWidth(int width)
    {
        if (dlg.FitOriginalBox()->isChecked())
            QTest::mouseClick(dlg.FitOriginalBox(), Qt::LeftButton, {}, QPoint(4, 10));
        dlg.WidthEdit()->setFocus();
        dlg.WidthEdit()->selectAll();
        QTest::keyClicks(dlg.WidthEdit(), QString::number(width));
    }
    void ChooseType(TNEImageFormat format)
    {
        dlg.TypeCombo()->setFocus();
        while (dlg.SelectedType() != format)
            QTest::keyClick(dlg.TypeCombo(),
                            dlg.SelectedType() < format ? Qt::Key_Down : Qt::Key_Up);
    }

    testsupport::TempDir dir;
    QString folder, source;
    TDateTime cameraDate = 0, fileDate = 0;
    const QImage bitmap = Gradient();
    TNEImageModel model;
    Host host;
    TNEImageSaverDlg dlg;
};

TEST_F(SaveDialogTest, OpensWithAVersionedJpegNameAndTheNaturalSize)
{
    dir.write("photo_v001.png", "taken");
    const QString path = Run([&] {
        EXPECT_EQ(dlg.Form()->windowTitle(), QStringLiteral("Save Image"));
        EXPECT_EQ(dlg.SelectedType(), ifJpeg);
        EXPECT_EQ(dlg.TypeCombo()->currentText(), QStringLiteral("JPEG Image (*.jpg)"));
        EXPECT_EQ(dlg.FolderEdit()->text(), dir.path());
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("photo_v002.jpg"));
        EXPECT_TRUE(dlg.FolderEdit()->isReadOnly());
        EXPECT_EQ(dlg.FolderEdit()->focusPolicy(), Qt::ClickFocus) << "not a tab stop";
        EXPECT_EQ(QApplication::focusWidget(), dlg.TypeCombo());
        // No crop frame shown: the box is off and has no hot key.
        EXPECT_FALSE(dlg.CropBox()->isEnabled());
        EXPECT_FALSE(dlg.CropBox()->isChecked());
        EXPECT_EQ(dlg.CropBox()->text(), QStringLiteral("Use crop frame"));
        EXPECT_TRUE(dlg.FitOriginalBox()->isChecked());
        EXPECT_EQ(dlg.WidthEdit()->Value(), W);
        EXPECT_EQ(dlg.HeightEdit()->Value(), H);
        EXPECT_TRUE(dlg.WidthEdit()->isReadOnly());
        EXPECT_FALSE(dlg.WidthSpin()->isVisible());
        EXPECT_EQ(dlg.WidthLabel()->text(), QStringLiteral("Width:"));
        EXPECT_EQ(dlg.QualityEdit()->Value(), 90);
        EXPECT_EQ(dlg.CompressionEdit()->Value(), 7);
        EXPECT_TRUE(dlg.QualityEdit()->isVisible());
        EXPECT_FALSE(dlg.CompressionEdit()->isVisible());
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(dlg.SavedPath().isEmpty());
    EXPECT_EQ(Entries(folder), QStringList({"photo.jpg", "photo_v001.png"}));
}

TEST_F(SaveDialogTest, AQuarterTurnOpensUpright)
{
    Turn(90);
    Run([&] {
        EXPECT_EQ(dlg.WidthEdit()->Value(), H);
        EXPECT_EQ(dlg.HeightEdit()->Value(), W);
        QTest::keyClick(dlg.Form(), Qt::Key_Escape);
    });
}

TEST_F(SaveDialogTest, TheWidthSetsTheHeightAndTheArrowsStepWithinTheLimits)
{
    Run([&] {
        QTest::mouseClick(dlg.FitOriginalBox(), Qt::LeftButton, {}, QPoint(4, 10));
        EXPECT_FALSE(dlg.FitOriginalBox()->isChecked());
        EXPECT_TRUE(dlg.WidthSpin()->isVisible());
        EXPECT_FALSE(dlg.WidthEdit()->isReadOnly());
        EXPECT_EQ(dlg.WidthLabel()->text(), QStringLiteral("&Width:"));
        EXPECT_EQ(dlg.WidthEdit()->Value(), W) << "unchecking keeps the value";
        TypeWidth(200);
        EXPECT_EQ(dlg.HeightEdit()->Value(), 150);
        QTest::keyClick(dlg.WidthEdit(), Qt::Key_Up);
        EXPECT_EQ(dlg.WidthEdit()->Value(), 201);
        EXPECT_EQ(dlg.HeightEdit()->Value(), 151); // 150.75
        EXPECT_EQ(dlg.WidthEdit()->selectedText(), QStringLiteral("201"));
        QTest::keyClick(dlg.WidthEdit(), Qt::Key_Down);
        QTest::keyClick(dlg.WidthEdit(), Qt::Key_Down);
        EXPECT_EQ(dlg.WidthEdit()->Value(), 199);
        EXPECT_EQ(dlg.HeightEdit()->Value(), 149); // 149.25
        QTest::mouseClick(dlg.WidthSpin(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(dlg.WidthEdit()->Value(), 200);
        dlg.WidthEdit()->SetValue(1);
        EXPECT_EQ(dlg.WidthEdit()->Value(), 2);
        EXPECT_EQ(dlg.HeightEdit()->Value(), 2) << "0 at the edit's minimum";
        dlg.WidthEdit()->SetValue(100000);
        EXPECT_EQ(dlg.WidthEdit()->Value(), 9999);
        EXPECT_EQ(dlg.HeightEdit()->Value(), 7499); // 7499.25

        // Checked again: the natural width, and the arrows leave the width alone.
        QTest::mouseClick(dlg.FitOriginalBox(), Qt::LeftButton, {}, QPoint(4, 10));
        EXPECT_EQ(dlg.WidthEdit()->Value(), W);
        dlg.WidthEdit()->setFocus();
        QTest::keyClick(dlg.WidthEdit(), Qt::Key_Up);
        EXPECT_EQ(dlg.WidthEdit()->Value(), W);

        dlg.QualityEdit()->setFocus();
        dlg.QualityEdit()->SetValue(99);
        QTest::keyClick(dlg.QualityEdit(), Qt::Key_Up);
        QTest::keyClick(dlg.QualityEdit(), Qt::Key_Up);
        EXPECT_EQ(dlg.QualityEdit()->Value(), 100);
        QTest::keyClick(dlg.QualityEdit(), Qt::Key_Down, Qt::ShiftModifier); // not a step
        EXPECT_EQ(dlg.QualityEdit()->Value(), 100);
        ChooseType(ifPng);
        dlg.CompressionEdit()->setFocus();
        dlg.CompressionEdit()->SetValue(1);
        QTest::keyClick(dlg.CompressionEdit(), Qt::Key_Down);
        QTest::keyClick(dlg.CompressionEdit(), Qt::Key_Down);
        EXPECT_EQ(dlg.CompressionEdit()->Value(), 0);
        QTest::mouseClick(dlg.CompressionSpin(), Qt::LeftButton, {},
                          QPoint(3, dlg.CompressionSpin()->height() - 3));
        EXPECT_EQ(dlg.CompressionEdit()->Value(), 0);
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
}

// The crop box changes the aspect of the saved picture: whenever it is clicked, the height shown
// is the one the file gets, with the width typed or the natural one.
struct CropBoxCase {
    const char *name;
    bool fit; // "Fit to original image size" left on
    bool cropWhenSized; // the crop box while the width is set
    bool cropAtSave;
    QSize expected; // of the written file, as the edits show it
};

void PrintTo(const CropBoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveCropBoxTest : public SaveDialogTest,
                        public ::testing::WithParamInterface<CropBoxCase> {};

TEST_P(SaveCropBoxTest, TheHeightShownIsTheHeightWritten)
{
    const CropBoxCase &c = GetParam();
    Crop(QRect(60, 75, 150, 200), true); // the frame upright: 3 wide to 4 high
    auto clickCrop = [&] { QTest::mouseClick(dlg.CropBox(), Qt::LeftButton, {}, QPoint(4, 10)); };
    const QString path = Run([&] {
        ChooseType(ifPng);
        if (!c.cropWhenSized)
            clickCrop();
        if (!c.fit)
            TypeWidth(240);
        if (c.cropAtSave != c.cropWhenSized)
            clickCrop();
        EXPECT_EQ(dlg.CropBox()->isChecked(), c.cropAtSave);
        EXPECT_EQ(QSize(int(dlg.WidthEdit()->Value()), int(dlg.HeightEdit()->Value())),
                  c.expected);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    QImage written;
    ImageHandler().LoadImage(path, written);
    EXPECT_EQ(written.size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, SaveCropBoxTest,
    ::testing::Values(CropBoxCase{"off_after_the_width", false, true, false, QSize(240, 180)},
                      CropBoxCase{"on_after_the_width", false, false, true, QSize(240, 320)},
                      CropBoxCase{"off_at_the_natural_width", true, true, false, QSize(400, 300)},
                      CropBoxCase{"on_at_the_natural_width", true, false, true, QSize(300, 400)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SaveDialogTest, TheTypeChoosesTheParameterGroupAndTheExtension)
{
    Run([&] {
        ChooseType(ifBitmap);
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("photo_v001.bmp"));
        EXPECT_FALSE(dlg.QualityEdit()->isVisible());
        EXPECT_FALSE(dlg.CompressionEdit()->isVisible());
        EXPECT_FALSE(dlg.QualitySpin()->isVisible());
        EXPECT_EQ(dlg.QualityLabel()->text(), QStringLiteral("Image Quality:"));
        ChooseType(ifPng);
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("photo_v001.png"));
        EXPECT_FALSE(dlg.QualityEdit()->isVisible());
        EXPECT_TRUE(dlg.CompressionEdit()->isVisible());
        EXPECT_TRUE(dlg.CompressionSpin()->isVisible());
        EXPECT_EQ(dlg.CompressionLabel()->text(), QStringLiteral("File Co&mpression:"));
        ChooseType(ifJpeg);
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("photo_v001.jpg"));
        EXPECT_TRUE(dlg.QualityEdit()->isVisible());
        EXPECT_EQ(dlg.QualityLabel()->text(), QStringLiteral("Image &Quality:"));
        EXPECT_FALSE(dlg.CompressionEdit()->isVisible());
        // The hot keys reach their controls.
        QTest::keyClick(dlg.Form(), Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), dlg.QualityEdit());
        QTest::keyClick(dlg.Form(), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), dlg.TypeCombo());
        QTest::keyClick(dlg.Form(), Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.FitOriginalBox()->isChecked(); }));
        QTest::keyClick(dlg.Form(), Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), dlg.WidthEdit());
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(SaveDialogTest, AnEmptyBitmapIsNothingToSave)
{
    dlg.SetBitmap(QImage());
    ModalAnswer answer(QMessageBox::Ok);
    EXPECT_TRUE(dlg.Execute().isEmpty());
    EXPECT_TRUE(answer.seen());
    EXPECT_EQ(answer.text(), QStringLiteral("Nothing to save"));
    EXPECT_EQ(answer.icon(), QMessageBox::Warning);
}

TEST_F(SaveDialogTest, ReplacingAskedNoKeepsTheDialogOpenYesWrites)
{
    QString existing;
    const QString path = Run([&] {
        existing = dir.write("photo_v001.jpg", "old");
        {
            ModalAnswer no(QMessageBox::No);
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
            EXPECT_TRUE(no.seen());
            EXPECT_EQ(no.text(), QStringLiteral("Replace existing file?"));
        }
        EXPECT_TRUE(dlg.Form()->isVisible()) << "No keeps the dialog open";
        ModalAnswer yes(QMessageBox::Yes);
        QTest::keyClick(dlg.TypeCombo(), Qt::Key_Return);
        EXPECT_TRUE(yes.seen());
    });
    EXPECT_EQ(path, existing);
    QImage written;
    ImageHandler().LoadImage(path, written);
    EXPECT_EQ(written.size(), QSize(W, H));
    EXPECT_EQ(LastSaveFolder(), folder);
}

TEST_F(SaveDialogTest, TheLastSaveFolderIsUsedWhileItExists)
{
    testsupport::TempDir other;
    LastSaveFolder() = other.path() + u'/';
    Run([&] {
        EXPECT_EQ(dlg.FolderEdit()->text(), other.path());
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
    LastSaveFolder() = folder + "gone/";
    Run([&] {
        EXPECT_EQ(dlg.FolderEdit()->text(), dir.path());
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(SaveDialogTest, SavingTwiceGivesTheNextVersionWhateverTheType)
{
    const QString first = Run([&] { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); });
    EXPECT_EQ(first, folder + "photo_v001.jpg");
    TNEImageSaverDlg again;
    again.SetBitmap(bitmap);
    again.SetModel(&model);
    OnModal on([&](QWidget *modal) {
        if (modal != again.Form() || !QTest::qWaitForWindowActive(modal))
            return false;
        EXPECT_EQ(again.FileEdit()->text(), QStringLiteral("photo_v002.jpg"));
        again.TypeCombo()->setCurrentIndex(again.TypeCombo()->findData(int(ifPng)));
        QTest::mouseClick(again.OkButton(), Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(again.Execute(), folder + "photo_v002.png");
    EXPECT_EQ(Entries(folder), QStringList({"photo.jpg", "photo_v001.jpg", "photo_v002.png"}));
}

TEST_F(SaveDialogTest, SaveAsChoosesFolderAndNameTheTypeListTheExtension)
{
    testsupport::TempDir other;
    const QString otherFolder = other.path() + u'/';
    model.SetSortOrder(TNESortOrder(3));
    const QString path = Run([&] {
        ChooseType(ifPng);
        OnModal pick([&](QWidget *modal) {
            auto *loc = dlg.findChild<TNELocator *>();
            if (!loc || modal != loc->Form() || !QTest::qWaitForWindowActive(modal))
                return false;
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Save Image As"));
            EXPECT_EQ(modal->size(), LargeDialogSize());
            EXPECT_EQ(modal->frameGeometry().topLeft(),
                      CentredOn(dlg.Form()->frameGeometry(), modal->frameGeometry().size()));
            EXPECT_TRUE(loc->SaveMode());
            EXPECT_EQ(loc->Root() + loc->Folder(), folder);
            EXPECT_EQ(loc->Mask(), QStringLiteral("*.png"));
            EXPECT_EQ(loc->Extensions(), QStringLiteral("png;"));
            EXPECT_EQ(loc->FileNameEdit()->text(), QStringLiteral("photo_v001.png"));
            EXPECT_EQ(loc->SortKey(), 3);
            loc->SetSortKey(0); // name, descending: handed back to the library
            loc->SetPath(otherFolder);
            loc->ReadFolder();
            loc->FileNameEdit()->setFocus();
            loc->FileNameEdit()->selectAll();
            QTest::keyClicks(loc->FileNameEdit(), QStringLiteral("x.png"));
            QTest::keyClick(loc->FileNameEdit(), Qt::Key_Return, Qt::ControlModifier);
            return true;
        });
        QTest::mouseClick(dlg.SaveAsButton(), Qt::LeftButton);
        EXPECT_TRUE(pick.done());
        EXPECT_EQ(dlg.TargetFolder(), otherFolder);
        EXPECT_EQ(dlg.TargetName(), QStringLiteral("x"));
        EXPECT_EQ(dlg.FolderEdit()->text(), other.path());
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("x.png"));
        ChooseType(ifJpeg); // the type list keeps deciding the extension
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("x.jpg"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(model.SortOrder(), TNESortOrder(0));
    EXPECT_EQ(path, otherFolder + "x.jpg");
    EXPECT_EQ(Entries(otherFolder), QStringList({"x.jpg"}));
    EXPECT_EQ(LastSaveFolder(), otherFolder);
}

// A save with the crop frame on a turned picture: the written picture is the part of the source
// under the frame. Each pixel of it is compared with the source at the point it shows, found by
// turning the frame's point back about the shown picture's centre.
struct CropCase {
    const char *name;
    double angle;
    bool clipMargin;
    bool flipClip;
    bool flipped; // frame turned to the inverse aspect
    QRect frame; // in the shown picture at zoom 1
    int width;
    QSize expected;
    double zoom = 1.0; // the view's zoom factor
    double scale = 0; // the screen's scale factor (0: the screen's own)
    QPoint scroll; // the view's scroll position, in toolkit units
};

void PrintTo(const CropCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveCropTest : public SaveDialogTest, public ::testing::WithParamInterface<CropCase> {};

TEST_P(SaveCropTest, WritesThePartUnderTheFrameWithTheSourcesDates)
{
    const CropCase &c = GetParam();
    host.zoom = c.zoom;
    host.scale = c.scale;
    host.scroll = c.scroll;
    Turn(c.angle, c.clipMargin, c.flipClip);
    Crop(c.frame, c.flipped);
    const TNERectF cropRect = host.overlay->CropRectInPicture();
    const QString path = Run([&] {
        EXPECT_TRUE(dlg.CropBox()->isEnabled());
        EXPECT_TRUE(dlg.CropBox()->isChecked());
        ChooseType(ifPng);
        TypeWidth(c.width);
        EXPECT_EQ(dlg.HeightEdit()->Value(), c.expected.height());
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    ASSERT_EQ(path, folder + "photo_v001.png");
    QImage written;
    ImageHandler().LoadImage(path, written);
    ASSERT_EQ(written.size(), c.expected);
    EXPECT_EQ(ReadImageMeta(path).CameraDate, cameraDate);
    EXPECT_EQ(QFileInfo(path).lastModified(), FromDateTime(fileDate));
    EXPECT_EQ(LastSaveFolder(), folder);

    // The shown picture at zoom 1 is the turned one scaled by f (f > 1 when margins are clipped).
    TNEImageAttr attr;
    model.GetCurrentAttr(attr);
    TNESizeF shown = SizeF(W, H), rotated;
    TransformSize(attr, smZoom, SizeF(W, H), shown, rotated, 1);
    const double th = c.angle * std::numbers::pi / 180;
    const double extent = std::abs(std::cos(th)) * W + std::abs(std::sin(th)) * H;
    const double f = rotated.Width / extent;
    const double pw = shown.Width, ph = shown.Height;
    int compared = 0, black = 0;
    for (int v = 5; v < c.expected.height(); v += 10)
        for (int u = 5; u < c.expected.width(); u += 10) {
            const double px =
                cropRect.Left + (u + 0.5) * (cropRect.Right - cropRect.Left) / c.expected.width();
            const double py =
                cropRect.Top + (v + 0.5) * (cropRect.Bottom - cropRect.Top) / c.expected.height();
            const double dx = px - pw / 2, dy = py - ph / 2;
            const double lx = W / 2.0 + (std::cos(th) * dx + std::sin(th) * dy) / f;
            const double ly = H / 2.0 + (-std::sin(th) * dx + std::cos(th) * dy) / f;
            const bool inside = lx > 4 && ly > 4 && lx < W - 4 && ly < H - 4;
            const bool outside = lx < -4 || ly < -4 || lx > W + 4 || ly > H + 4;
            if (!inside && !outside)
                continue; // the filter blends the edge
            const QColor got = written.pixelColor(u, v);
            const QColor want = inside ? QColor(int(std::lround((lx - 0.5) * 255 / (W - 1))),
                                                int(std::lround((ly - 0.5) * 255 / (H - 1))), 128)
                                       : QColor(Qt::black);
            EXPECT_NEAR(got.red(), want.red(), 4) << u << "," << v;
            EXPECT_NEAR(got.green(), want.green(), 4) << u << "," << v;
            EXPECT_NEAR(got.blue(), want.blue(), 4) << u << "," << v;
            ++compared;
            black += outside;
        }
    EXPECT_GT(compared, 50);
    if (std::string(c.name) == "corner_outside_is_black") {
        EXPECT_GT(black, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SaveCropTest,
    ::testing::Values(
        // A quarter turn: the frame turned upright inside the upright picture.
        CropCase{"quarter_turn", 90, false, false, true, QRect(90, 130, 150, 200), 150,
                 QSize(150, 200), 1.0, 0, QPoint()},
        // Clipped upright without a turn: shown enlarged by 4/3 to fill 300 x 400.
        CropCase{"flip_clip", 0, true, true, true, QRect(60, 100, 150, 200), 150, QSize(150, 200),
                 1.0, 0, QPoint()},
        // 30 degrees with the uncovered margins clipped away (shown enlarged).
        CropCase{"rotated_clipped", 30, true, false, false, QRect(120, 90, 160, 120), 240,
                 QSize(240, 180), 1.0, 0, QPoint()},
        // 30 degrees, margins shown: the frame's corner reaches beyond the source.
        CropCase{"corner_outside_is_black", 30, false, false, false, QRect(0, 0, 200, 150), 200,
                 QSize(200, 150), 1.0, 0, QPoint()},
        // The view zoomed in and scrolled: the frame is measured in toolkit units from the
        // view's corner.
        CropCase{"zoomed_in_and_scrolled", 30, false, false, false, QRect(150, 120, 200, 150),
                 200, QSize(200, 150), 2.5, 0, QPoint(230, 170)},
        // Zoomed out, a quarter turn.
        CropCase{"zoomed_out", 90, false, false, true, QRect(90, 130, 150, 200), 150,
                 QSize(150, 200), 0.5, 0, QPoint()},
        // A screen scaled by 2 on any screen: the picture is prepared in device pixels, so one
        // toolkit unit covers two of its pixels at zoom 1.
        CropCase{"scale_2", 30, true, false, false, QRect(120, 90, 160, 120), 240,
                 QSize(240, 180), 1.0, 2, QPoint()},
        CropCase{"scale_2_zoomed_and_scrolled", 0, true, true, true, QRect(60, 100, 150, 200),
                 150, QSize(150, 200), 1.6, 2, QPoint(40, 90)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SaveDialogTest, CancelInTheProgressWindowWritesNothing)
{
    // Large enough that the high-quality rotation is still running when Cancel is pressed.
    dlg.SetBitmap(testsupport::randomPicture(2400, 1800, 7));
    Turn(33);
    bool cancelled = false;
    OnModal cancel([&](QWidget *modal) {
        if (modal == dlg.Form())
            return false;
        auto *button = modal->findChild<QPushButton *>();
        if (!button || button->text() != QStringLiteral("Cancel") || !button->isEnabled())
            return false;
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Saving Image"));
        QTest::mouseClick(button, Qt::LeftButton);
        cancelled = true;
        return true;
    });
    const QString path = Run([&] { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(Entries(folder), QStringList({"photo.jpg"}));
    EXPECT_TRUE(LastSaveFolder().isEmpty());
}

// Runs the dialog as the main window's command does: a failure is reported in an error box,
// whose text this returns (empty when none came). interact ends by closing the dialog.
struct CommandResult {
    QString path;
    QString error;
};
CommandResult RunAsCommand(TNEImageSaverDlg &dlg, const std::function<void()> &interact)
{
    std::optional<ModalAnswer> error;
    OnModal on([&](QWidget *modal) {
        if (modal != dlg.Form() || !QTest::qWaitForWindowActive(modal))
            return false;
        interact();
        error.emplace(QMessageBox::Ok); // after any question the dialog asked
        return true;
    });
    CommandResult result;
    const bool ok = RunGuarded([&] { result.path = dlg.Execute(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error && error->seen());
    if (error)
        result.error = error->text();
    return result;
}

TEST_F(SaveDialogTest, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile)
{
    // The target turns out to be a folder holding a file: the user agrees to replace it, the
    // write fails, and the folder and its file stay as they were.
    QString kept;
    const CommandResult result = RunAsCommand(dlg, [&] {
        ASSERT_TRUE(QDir(folder).mkdir("photo_v001.jpg"));
        kept = dir.write("photo_v001.jpg/inside.txt", "old content");
        ModalAnswer yes(QMessageBox::Yes);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(yes.seen());
    });
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(dlg.SavedPath().isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("Cannot write")))
        << result.error.toStdString();
    EXPECT_EQ(Entries(folder), QStringList({"photo.jpg", "photo_v001.jpg"}));
    EXPECT_EQ(Entries(folder + "photo_v001.jpg"), QStringList({"inside.txt"}));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old content"));
    EXPECT_TRUE(LastSaveFolder().isEmpty());
}

TEST_F(SaveDialogTest, AFolderThatCannotBeWrittenReportsAndLeavesNothing)
{
    if (testsupport::runningAsSuperuser()) {
        // The superuser writes into read-only folders: the test runs as the user nobody.
        EXPECT_EQ(testsupport::runCurrentTestAsNobody(), "");
        return;
    }
    testsupport::TempDir locked;
    LastSaveFolder() = locked.path() + u'/';
    ASSERT_TRUE(QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner));
    const CommandResult result =
        RunAsCommand(dlg, [&] { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); });
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("Cannot write")))
        << result.error.toStdString();
    EXPECT_TRUE(Entries(locked.path()).isEmpty());
    EXPECT_EQ(LastSaveFolder(), locked.path() + u'/');
}

TEST_F(SaveDialogTest, AFolderGoneWhileTheDialogWasOpenIsReportedNotPassedOver)
{
    auto other = std::make_unique<testsupport::TempDir>();
    const QString otherFolder = other->path() + u'/';
    LastSaveFolder() = otherFolder;
    const CommandResult result = RunAsCommand(dlg, [&] {
        other.reset();
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("Folder not found")))
        << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
}

TEST_F(SaveDialogTest, Screenshot)
{
    Crop(QRect(50, 50, 200, 150), false);
    Run([&] {
        const QImage picture = testsupport::widgetPicture(dlg.Form());
        const QString name =
            dlg.Form()->devicePixelRatioF() > 1 ? "savedialog@2x.png" : "savedialog.png";
        EXPECT_TRUE(picture.save(QDir::current().filePath(name)));
        EXPECT_EQ(dlg.Form()->size(), QSize(400, 361));
        // The layout's columns: labels end 8 before their controls, buttons 8 from the edge.
        EXPECT_EQ(dlg.OkButton()->geometry(), QRect(196, 327, 94, 26));
        EXPECT_EQ(dlg.SaveAsButton()->geometry(), QRect(298, 95, 94, 26));
        EXPECT_EQ(dlg.TypeCombo()->geometry().right() + 1 + 8, dlg.SaveAsButton()->x());
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
}

} // namespace
