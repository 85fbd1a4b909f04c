// The setup dialog run modally on the offscreen platform and driven by keys and clicks: its
// layout and hot keys, the radius and locus limits and steps, OK only for positive values,
// the kernel plot (also as plain data), the values handed back only with OK, and RunSetup's
// rules for the image view. Writes setupdialog.png (or setupdialog@2x.png on a screen scaled
// by 2) beside the test executable.
#include "dialogkeys.h"
#include "guisupport.h"
#include "onmodal.h"

#include "dialogs/kernelplot.h"
#include "dialogs/setupdialog.h"
#include "imaging/pixel.h"
#include "ui/currencyedit.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/integeredit.h"
#include "ui/panels.h"
#include "view/imageview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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

using namespace kernelplot;

// A shown and active top-level window for a dialog to belong to. Key presses reach a widget only
// in an active window, so a failed activation is reported here, though the test still goes on.
struct Owner {
    QWidget window;
    Owner()
    {
        window.setGeometry(60, 40, 900, 700);
        EXPECT_TRUE(testsupport::showAndActivate(&window));
    }
};

// Calls act once the modal dialog is active (act should close it); a dialog left open is
// cancelled and the test fails. Returns whether act ran.
class ActOnDialog {
public:
    // Wraps act in a callback for OnModal. The callback answers false while the widget is not yet
    // a ready dialog and true once the dialog has been dealt with. Create the object before the
    // modal call and let it outlive that call: the callback uses this.
    explicit ActOnDialog(std::function<void(QDialog *)> act)
        : modal_([this, act = std::move(act)](QWidget *w) {
              auto *form = qobject_cast<QDialog *>(w);
              // Being modal is not enough. Without an active window and a focus widget, the keys
              // that act sends would have no edit or list to go to.
              if (!form || !form->isActiveWindow() || !QApplication::focusWidget())
                  return false;
              act(form);
              acted_ = true;
              // A fatal ASSERT inside act only returns from act, so the dialog can still be open
              // here. Without the reject the modal call would never return and the test run would
              // hang.
              if (form->isVisible()) {
                  ADD_FAILURE() << "the dialog stayed open";
                  form->reject();
              }
              return true;
          })
    {
    }
    // Fails the test when the dialog never came up. Otherwise the checks inside act would be
    // skipped without a trace.
    ~ActOnDialog() { EXPECT_TRUE(acted_); }

private:
    // Initialised before acted_, as members follow their order of declaration. The callback must
    // therefore not run within this constructor, or the initialiser of acted_ would overwrite its
    // true with false.
    OnModal modal_;
    bool acted_ = false;
};

using dialogkeys::hotKey;
using dialogkeys::key;

// Types the text into the focused edit, with "." as the edit's decimal separator.
void type(const char *text)
{
    QWidget *edit = QApplication::focusWidget();
    if (!edit) {
        ADD_FAILURE() << "no widget has the focus";
        return;
    }
    // Null for the integer edit, in which case a "." is sent as it stands.
    const auto *currency = qobject_cast<TNECurrencyEdit *>(edit);
    // One key click per character, so that the edit accepts or refuses each in turn and a refused
    // character does not stop the ones after it.
    for (const char *p = text; *p; ++p) {
        const QString c = *p == '.' && currency ? currency->NumberLocale().decimalPoint() : QString(QChar(*p));
        QTest::keyClicks(edit, c);
    }
}

// The text a locus edit shows for a number given as two digit strings: "1" and "0" give "1.0", or
// "1,0" where the edit's locale uses a comma.
QString locusText(const TNECurrencyEdit *edit, const char *whole, const char *tenth)
{
    return QString::fromLatin1(whole) + edit->NumberLocale().decimalPoint() + QString::fromLatin1(tenth);
}

QColor px(const QImage &image, QPoint p) { return image.pixelColor(p); }

// Compares colours only. QImage treats images of different formats as unequal, so both are first
// brought to one format without alpha.
bool samePixels(QImage a, QImage b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

double screenScale() { return qApp->devicePixelRatio(); }

TEST(KernelPlot, CurvePointsAndMarker)
{
    // One point per pixel column over x = 0 to 8, at 30 pixels per unit: 8 x 30 + 1 = 241. A value
    // v lies at 210 - 200v, so sinc(0) = 1 is at 210 - 200 = 10.
    const std::vector<QPoint> plain = CurvePoints(Sinc, 1);
    ASSERT_EQ(plain.size(), 241u);
    EXPECT_EQ(plain[0], QPoint(10, 10));
    EXPECT_EQ(plain[15], QPoint(25, 210 - 127)); // sinc(0.5) = 0.6366
    EXPECT_EQ(plain[30], QPoint(40, 210));
    EXPECT_EQ(plain[45], QPoint(55, 210 + 42)); // sinc(1.5) = -0.2122, truncated towards 0
    EXPECT_EQ(plain[240], QPoint(250, 210));
    const std::vector<QPoint> windowed = CurvePoints([](double x) { return WindowedSinc(x, 1.0); }, 1);
    // 0.6366 x 0.8 x 200 = 101.9, so this also shows that the offset is cut off and not rounded to
    // 102.
    EXPECT_EQ(windowed[15], QPoint(25, 210 - 101)); // 0.6366 x 0.8
    const std::vector<QPoint> scaled = CurvePoints(Sinc, 2);
    // The curve is computed anew at 60 pixels per unit, not stretched: 8 x 60 + 1 = 481 points,
    // and index 30 is now x = 0.5.
    ASSERT_EQ(scaled.size(), 481u);
    EXPECT_EQ(scaled[0], QPoint(20, 20));
    EXPECT_EQ(scaled[30], QPoint(50, 420 - 254)); // x = 0.5 at twice the pixels
    EXPECT_EQ(scaled[480], QPoint(500, 420));
    // The marker stands at the radius on the curve's own x scale: 10 + 3 x 30 = 100, and 10 + 8 x
    // 30 = 250 at the right end.
    EXPECT_EQ(MarkerX(3, 1), 100);
    EXPECT_EQ(MarkerX(8, 1), 250);
    EXPECT_EQ(MarkerX(3, 2), 200);
}

TEST(KernelPlot, BackgroundHasFrameGridAndPlainSinc)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage back = PlotBackground(scale, QApplication::font());
        // Turns plot units into device pixels. pixelColor counts device pixels whatever the
        // image's devicePixelRatio, so unscaled positions would miss the lines at scale 2.
        const auto at = [&](int x, int y) { return QPoint(Scaled(x, scale), Scaled(y, scale)); };
        ASSERT_EQ(back.size(), QSize(Scaled(Width, scale), Scaled(Height, scale)));
        EXPECT_EQ(back.devicePixelRatio(), scale);
        EXPECT_EQ(px(back, at(255, 5)), Back);
        EXPECT_EQ(px(back, at(130, 40)), Back);
        for (QPoint p : {at(10, 100), at(250, 100), at(100, 10), at(100, 290), at(130, 30), at(130, 270)})
            EXPECT_EQ(px(back, p), Grid) << p.x() << "," << p.y();
        // Lines one unit thick: as many device pixels as the scale.
        EXPECT_EQ(px(back, at(130, 30) + QPoint(0, LineWidth(scale) - 1)), Grid);
        EXPECT_EQ(px(back, at(130, 30) + QPoint(0, LineWidth(scale))), Back);
        // The plain sinc belongs to the background and has the grid's colour. ASSERT ends the test
        // at the first wrong point instead of reporting hundreds of them.
        for (const QPoint &p : CurvePoints(Sinc, scale))
            ASSERT_EQ(px(back, p), Grid) << p.x() << "," << p.y();
    }
}

TEST(KernelPlot, KernelAndMarkerOnlyForPositiveValues)
{
    const double scale = screenScale();
    const QImage back = PlotBackground(scale, QApplication::font());
    // With either value at 0 the picture must equal the background pixel for pixel: neither curve
    // nor marker is added.
    EXPECT_TRUE(samePixels(KernelPlot(back, 0, 1.0), back));
    EXPECT_TRUE(samePixels(KernelPlot(back, 3, 0.0), back));
    const QImage plot = KernelPlot(back, 3, 1.0);
    EXPECT_EQ(plot.devicePixelRatio(), scale);
    const int marker = MarkerX(3, scale);
    for (const QPoint &p : CurvePoints([](double x) { return WindowedSinc(x, 1.0); }, scale)) {
        // Columns at the marker are left out, because there the marker's colour may stand in place
        // of the curve's.
        if (std::abs(p.x() - marker) > LineWidth(scale)) {
            ASSERT_EQ(px(plot, p), Kernel) << p.x() << "," << p.y();
        }
    }
    for (int y : {Top, 155, 240, Bottom})
        EXPECT_EQ(px(plot, QPoint(marker, Scaled(y, scale))), Marker) << y;
    EXPECT_EQ(px(plot, QPoint(marker + LineWidth(scale), Scaled(155, scale))), Back);
    const auto markerPixels = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == Marker;
        return n;
    };
    // The count of a full rectangle: one line width wide, and from Top to Bottom with the
    // thickness of the last unit added. A gap in the marker, or a curve drawn over it, would lower
    // the count.
    EXPECT_EQ(markerPixels(KernelPlot(back, 8, 1.0)), (Scaled(Bottom, scale) - Scaled(Top, scale) + LineWidth(scale)) * LineWidth(scale));
    EXPECT_EQ(markerPixels(KernelPlot(back, 9, 1.0)), 0); // no marker from 9 on
}

TEST(SetupDialog, LayoutTextsAndPlace)
{
    Owner owner;
    TNESetupDlg dialog(&owner.window);
    QDialog *form = dialog.Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Setup Preferences"));
    EXPECT_EQ(dialog.OptionsRuler()->text(), QStringLiteral("Image View Options"));
    EXPECT_EQ(dialog.ParamsRuler()->text(), QStringLiteral("High Quality Processing Parameters"));
    const std::pair<QLabel *, QWidget *> labels[] = {{dialog.QualityLabel(), dialog.QualityCombo()},
                                                     {dialog.RadiusLabel(), dialog.RadiusEdit()},
                                                     {dialog.LocusLabel(), dialog.LocusEdit()}};
    EXPECT_EQ(labels[0].first->text(), QStringLiteral("Image &processing:"));
    EXPECT_EQ(labels[1].first->text(), QStringLiteral("Sampling &radius:"));
    EXPECT_EQ(labels[2].first->text(), QStringLiteral("Lowpass &locus:"));
    QComboBox *combo = dialog.QualityCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Standard Quality (Fast)"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("High Quality (Slow)"));
    // Nothing is selected before Execute, which is what fills the controls from its arguments.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.OkButton()->isDefault());

    quint8 quality = 0;
    int radius = 3;
    double locus = 1.0;
    ActOnDialog act([&](QDialog *modal) {
        EXPECT_EQ(modal, form);
        EXPECT_EQ(QApplication::focusWidget(), combo);
        // The widest label text decides the column. The texts are measured without "&", since the
        // hot key sign takes no room. Labels end at a + 16 and the controls begin at a + 24, 8
        // pixels further on.
        const int a = MaxTextWidth(form->fontMetrics(), {QStringLiteral("Lowpass locus:"), QStringLiteral("Image processing:"),
                                                        QStringLiteral("Sampling radius:")});
        for (const auto &[label, control] : labels) {
            EXPECT_EQ(label->buddy(), control);
            // QRect::right() is left + width - 1, hence the + 1 to get the real edge.
            EXPECT_EQ(label->geometry().right() + 1, a + 16);
            EXPECT_EQ(label->y(), control->y() + (control->height() - label->height()) / 2);
            EXPECT_TRUE(label->alignment().testFlag(Qt::AlignRight));
        }
        EXPECT_EQ(dialog.OptionsRuler()->geometry(), QRect(8, 8, 384, 21));
        // The list reaches to 8 pixels from the right edge whatever the label width: (a + 24) +
        // (400 - a - 32) = 392 of 400.
        EXPECT_EQ(combo->geometry(), QRect(a + 24, 37, 400 - a - 32, 21));
        EXPECT_EQ(dialog.ParamsRuler()->geometry(), QRect(8, 66, 384, 21));
        EXPECT_EQ(dialog.RadiusEdit()->geometry(), QRect(a + 24, 95, 78, 21));
        EXPECT_EQ(dialog.RadiusSpin()->geometry(), QRect(a + 24 + 78, 95, dialog.RadiusSpin()->width(), 21));
        EXPECT_EQ(dialog.LocusEdit()->geometry(), QRect(a + 24, 124, 78, 21));
        EXPECT_EQ(dialog.LocusSpin()->geometry(), QRect(a + 24 + 78, 124, dialog.LocusSpin()->width(), 21));
        EXPECT_EQ(dialog.PlotPanel()->geometry(), QRect(8, 153, 384, 317));
        EXPECT_EQ(dialog.PlotPanel()->color(), QColor(208, 216, 224));
        // Centred within the panel's one-pixel border: the inside is 382 x 315, so the picture
        // starts at 60 + 1 = 61 and 7 + 1 = 8, with the halves divided as integers.
        EXPECT_EQ(dialog.PlotImage()->geometry(), QRect((382 - 261) / 2 + 1, (315 - 301) / 2 + 1, 261, 301));
        EXPECT_EQ(form->size(), QSize(400, 153 + 317 + 42));
        // Equal limits mean that the user cannot resize the dialog, so the fixed positions above
        // hold for as long as it is open.
        EXPECT_EQ(form->minimumSize(), form->maximumSize());
        // The height is 153 + 317 + 42 = 512. The buttons run from 478 to 504, 8 pixels above the
        // lower edge, and OK ends at 290, 8 pixels before Cancel at 298.
        EXPECT_EQ(dialog.OkButton()->geometry(), QRect(400 - 204, 512 - 34, 94, 26));
        EXPECT_EQ(dialog.CancelButton()->geometry(), QRect(400 - 102, 512 - 34, 94, 26));
        const QPointF centre = QRectF(form->frameGeometry()).center();
        const QPointF ownerCentre = QRectF(owner.window.frameGeometry()).center();
        // What the window frame adds to the dialog's size. Half of it is allowed as a deviation,
        // so centring by the frame and centring by the inner area both pass; the extra 0.5 covers
        // odd sizes.
        const QSize frame = form->frameGeometry().size() - form->size();
        EXPECT_LE(std::abs(centre.x() - ownerCentre.x()), frame.width() / 2.0 + 0.5);
        EXPECT_LE(std::abs(centre.y() - ownerCentre.y()), frame.height() / 2.0 + 0.5);
        // Every control is reached by its hot key or by Tab, in the order shown.
        hotKey(Qt::Key_R);
        EXPECT_EQ(QApplication::focusWidget(), dialog.RadiusEdit());
        hotKey(Qt::Key_L);
        EXPECT_EQ(QApplication::focusWidget(), dialog.LocusEdit());
        hotKey(Qt::Key_P);
        EXPECT_EQ(QApplication::focusWidget(), combo);
        // Starts after the list, which got the focus from its hot key just before, and ends with
        // it again, so the wrap-around is tested too.
        const QWidget *order[] = {dialog.RadiusEdit(), dialog.LocusEdit(), dialog.OkButton(), dialog.CancelButton(), combo};
        for (const QWidget *next : order) {
            key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        key(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute(quality, radius, locus));
}

// A run that starts from the program's defaults shows them, with the kernel and its marker.
TEST(SetupDialog, FirstRunShowsTheDefaultsAndTheirKernel)
{
    QWidget window;
    window.setGeometry(60, 40, 900, 700);
    TNEImageView *view = new TNEImageView(&window);
    view->setGeometry(0, 0, 900, 700);
    ASSERT_TRUE(testsupport::showAndActivate(&window));
    // Gathered while the dialog is open and checked after RunSetup, because the dialog no longer
    // exists by then.
    QString quality, radius, locus, oneText;
    bool okEnabled = false;
    QImage plot, expected;
    QWidget *parent = nullptr;
    ActOnDialog act([&](QDialog *form) {
        auto *dialog = view->findChild<TNESetupDlg *>(); // the view owns the dialog
        // Leaves only this lambda. ActOnDialog then finds the dialog still visible and rejects it,
        // and plot stays null for the check further down.
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Form(), form);
        parent = form->parentWidget();
        quality = dialog->QualityCombo()->currentText();
        radius = dialog->RadiusEdit()->text();
        locus = dialog->LocusEdit()->text();
        oneText = locusText(dialog->LocusEdit(), "1", "0");
        okEnabled = dialog->OkButton()->isEnabled();
        plot = dialog->PlotPicture();
        expected = KernelPlot(dialog->PlotBackground(), 3, 1.0);
        key(Qt::Key_Escape);
    });
    EXPECT_FALSE(RunSetup(*view));
    // The dialog's parent is the top-level window, although the view is the owner of the
    // TNESetupDlg object.
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(quality, QStringLiteral("Standard Quality (Fast)"));
    EXPECT_EQ(radius, QStringLiteral("3"));
    EXPECT_EQ(locus, oneText);
    EXPECT_TRUE(okEnabled);
    ASSERT_FALSE(plot.isNull());
    EXPECT_TRUE(samePixels(plot, expected));
    EXPECT_EQ(plot.devicePixelRatio(), window.devicePixelRatioF()); // drawn at the screen's resolution
    EXPECT_EQ(px(plot, QPoint(MarkerX(3, screenScale()), Scaled(155, screenScale()))), Marker); // x = 100
}

TEST(SetupDialog, ZeroRadiusOrLocusDisablesOkAndLeavesOnlyThePlainSinc)
{
    struct Case {
        const char *name;
        int hotKey;
        const char *zero, *again;
    };
    const Case cases[] = {{"radius", Qt::Key_R, "0", "2"}, {"locus", Qt::Key_L, "0", "2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        TNESetupDlg dialog(&owner.window);
        quint8 quality = 1;
        int radius = 3;
        double locus = 1.0;
        // Each flag starts with the value that fails its check below, so a run in which act never
        // got this far cannot pass.
        bool okAtZero = true, plainAtZero = false, okAgain = false, kernelAgain = false;
        ActOnDialog act([&](QDialog *) {
            // The hot key leaves the edit's text selected, so the typed character replaces the old
            // value: "0" gives 0, not "30".
            hotKey(c.hotKey);
            type(c.zero);
            okAtZero = dialog.OkButton()->isEnabled();
            plainAtZero = samePixels(dialog.PlotPicture(), dialog.PlotBackground());
            key(Qt::Key_Return); // the default button is disabled: nothing happens
            EXPECT_TRUE(dialog.Form()->isVisible());
            key(Qt::Key_Backspace);
            type(c.again);
            okAgain = dialog.OkButton()->isEnabled();
            const int r = int(dialog.RadiusEdit()->Value());
            // The locus edit holds its value as an integer in 1/10000, so a typed 2 is 20000 and
            // gives 2.0 here.
            const double l = double(dialog.LocusEdit()->Value()) / 10000;
            // Both halves are needed. If the values had stayed at 0, KernelPlot would return the
            // bare background and the first comparison alone would still hold.
            kernelAgain = samePixels(dialog.PlotPicture(), KernelPlot(dialog.PlotBackground(), r, l)) &&
                          !samePixels(dialog.PlotPicture(), dialog.PlotBackground());
            key(Qt::Key_Escape);
        });
        EXPECT_FALSE(dialog.Execute(quality, radius, locus));
        EXPECT_FALSE(okAtZero);
        EXPECT_TRUE(plainAtZero);
        EXPECT_TRUE(okAgain);
        EXPECT_TRUE(kernelAgain);
    }
}

// All cases share one modal run. The results are stored as they come and compared after the dialog
// has closed.
TEST(SetupDialog, EditsKeepTheirLimitsWhenTypingAndStepping)
{
    enum Edit { Radius, Locus };
    enum Input { Typed, UpKey, DownKey, SpinUp, SpinDown };
    struct Case {
        const char *name;
        Edit edit;
        qint64 start; // radius, or locus in 1/10000
        Input input;
        const char *typed;
        qint64 expected;
        bool beeped;
    };
    // Refusal works per character. "10.0" becomes "1", refuses the "0" that would make 10, and
    // goes on to "1.0" = 10000; "2.55" stops at 2.5 = 25000. A step changes the locus by 1000 and
    // keeps finer digits, as 12345 to 13345 shows. A step past a limit is refused whole and not
    // cut to the limit.
    const Case cases[] = {
        {"radius 9 refused", Radius, 3, Typed, "9", 3, true},
        {"radius 8 taken", Radius, 3, Typed, "8", 8, false},
        {"radius -1 refused", Radius, 3, Typed, "-1", 0, true}, // "-" alone means 0
        {"locus 10.0 refused", Locus, 10000, Typed, "10.0", 10000, true},
        {"locus 9.9 taken", Locus, 10000, Typed, "9.9", 99000, false},
        {"locus two decimals refused", Locus, 10000, Typed, "2.55", 25000, true},
        {"radius up", Radius, 3, UpKey, "", 4, false},
        {"radius down", Radius, 3, DownKey, "", 2, false},
        {"radius 8 up refused", Radius, 8, UpKey, "", 8, true},
        {"radius 0 down refused", Radius, 0, DownKey, "", 0, true},
        {"radius spin up", Radius, 3, SpinUp, "", 4, false},
        {"radius spin down", Radius, 1, SpinDown, "", 0, false},
        {"locus up", Locus, 10000, UpKey, "", 11000, false},
        {"locus down", Locus, 10000, DownKey, "", 9000, false},
        {"locus 9.9 up refused", Locus, 99000, UpKey, "", 99000, true},
        {"locus 0.1 down", Locus, 1000, DownKey, "", 0, false},
        {"locus 0.0 down refused", Locus, 0, DownKey, "", 0, true},
        {"locus spin up", Locus, 12345, SpinUp, "", 13345, false},
        {"locus spin down", Locus, 1000, SpinDown, "", 0, false},
    };
    Owner owner;
    TNESetupDlg dialog(&owner.window);
    quint8 quality = 0;
    int radius = 3;
    double locus = 1.0;
    struct Result {
        qint64 value;
        qsizetype beeps;
        bool selected;
        bool okEnabled;
    };
    std::vector<Result> results;
    QSignalSpy radiusBeeps(dialog.RadiusEdit(), &TNEIntegerEdit::beeped);
    QSignalSpy locusBeeps(dialog.LocusEdit(), &TNECurrencyEdit::beeped);
    ActOnDialog act([&](QDialog *) {
        for (const Case &c : cases) {
            // The cast gives both branches one type, as the two edits are different classes.
            QLineEdit *edit = c.edit == Radius ? static_cast<QLineEdit *>(dialog.RadiusEdit()) : dialog.LocusEdit();
            TNEIncrementor *spin = c.edit == Radius ? dialog.RadiusSpin() : dialog.LocusSpin();
            hotKey(c.edit == Radius ? Qt::Key_R : Qt::Key_L);
            c.edit == Radius ? dialog.RadiusEdit()->SetValue(c.start) : dialog.LocusEdit()->SetValue(c.start);
            // Typing needs the old text selected so as to replace it. For keys and clicks the
            // selection is removed again, so that a selection found afterwards can only come from
            // the step itself.
            edit->selectAll();
            if (c.input != Typed)
                edit->deselect();
            // Cleared after the start value is set, so that only beeps caused by the input count.
            radiusBeeps.clear();
            locusBeeps.clear();
            switch (c.input) {
            case Typed: type(c.typed); break;
            case UpKey: key(Qt::Key_Up); break;
            case DownKey: key(Qt::Key_Down); break;
            // The click lands 2 pixels below the top edge for up and 3 pixels above the bottom
            // edge for down, clear of the middle between the two halves.
            case SpinUp: QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2)); break;
            case SpinDown: QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 3)); break;
            }
            const qint64 value = c.edit == Radius ? dialog.RadiusEdit()->Value() : dialog.LocusEdit()->Value();
            // The selection matters only for steps; typed cases are simply counted as true.
            const bool selected = c.input == Typed || edit->selectedText() == edit->text();
            results.push_back({value, radiusBeeps.size() + locusBeeps.size(), selected, dialog.OkButton()->isEnabled()});
            // Both edits go back to positive values. Otherwise "radius spin down", which ends at
            // 0, would keep OK disabled in the locus cases that follow.
            dialog.RadiusEdit()->SetValue(3);
            dialog.LocusEdit()->SetValue(10000);
        }
        key(Qt::Key_Escape);
    });
    dialog.Execute(quality, radius, locus);
    // The loop runs over the results, so without this check cases that were never reached would be
    // passed over in silence.
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(results[i].value, c.expected);
        EXPECT_EQ(results[i].beeps > 0, c.beeped);
        EXPECT_TRUE(results[i].selected);
        // The other edit is positive throughout, so OK depends on this case's value alone.
        EXPECT_EQ(results[i].okEnabled, c.expected > 0);
    }
}

TEST(SetupDialog, ValuesComeBackOnlyWithOk)
{
    struct Case {
        const char *name;
        std::function<void(TNESetupDlg &)> close;
        bool accepted;
    };
    const Case cases[] = {
        {"OK", [](TNESetupDlg &d) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); }, true},
        {"Enter", [](TNESetupDlg &) { key(Qt::Key_Return); }, true},
        {"Esc", [](TNESetupDlg &) { key(Qt::Key_Escape); }, false},
        {"Cancel", [](TNESetupDlg &d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        TNESetupDlg dialog(&owner.window);
        quint8 quality = 1;
        int radius = 5;
        // Finer than the edit's 1/10000, so a value sent through the edit and back could not equal
        // it. Esc and Cancel must leave the variable untouched.
        double locus = 2.54321;
        ActOnDialog act([&](QDialog *) {
            key(Qt::Key_Up); // the quality list has the focus: the item above
            hotKey(Qt::Key_R);
            type("7");
            hotKey(Qt::Key_L);
            type("0.3");
            c.close(dialog);
        });
        EXPECT_EQ(dialog.Execute(quality, radius, locus), c.accepted);
        EXPECT_EQ(dialog.Accepted(), c.accepted);
        EXPECT_EQ(quality, c.accepted ? 0 : 1);
        EXPECT_EQ(radius, c.accepted ? 7 : 5);
        EXPECT_EQ(locus, c.accepted ? 0.3 : 2.54321);
    }
}

TEST(SetupDialog, ResultIsAppliedToTheViewByItsRules)
{
    struct Case {
        const char *name;
        TNEImageQuality before;
        quint8 index;
        int radius;
        double locus;
        // True when the quality changes, or when radius or locus changes while the quality stays
        // high. In fast quality the two are only stored.
        bool prepareAgain;
        TNEImageQuality quality;
        int storedRadius;
        double storedLocus;
    };
    const Case cases[] = {
        {"nothing changed", iqFast, 0, 3, 1.0, false, iqFast, 3, 1.0},
        {"nothing changed, high", iqHigh, 1, 3, 1.0, false, iqHigh, 3, 1.0},
        {"only the locus while fast: stored for later", iqFast, 0, 3, 2.0, false, iqFast, 3, 2.0},
        {"only the radius while fast: stored for later", iqFast, 0, 5, 1.0, false, iqFast, 5, 1.0},
        {"to high quality", iqFast, 1, 3, 1.0, true, iqHigh, 3, 1.0},
        {"to fast quality", iqHigh, 0, 3, 1.0, true, iqFast, 3, 1.0},
        {"locus while high", iqHigh, 1, 3, 2.0, true, iqHigh, 3, 2.0},
        {"radius while high", iqHigh, 1, 5, 1.0, true, iqHigh, 5, 1.0},
        {"locus 0.05 stores 0.1", iqHigh, 1, 3, 0.05, true, iqHigh, 3, 0.1},
        {"radius 0 stores 1", iqHigh, 1, 0, 1.0, true, iqHigh, 1, 1.0},
        {"radius 0 while fast", iqFast, 0, 0, 1.0, false, iqFast, 1, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case, since the "nothing changed" cases rely on its initial radius
        // of 3 and locus of 1.0.
        TNEImageView view;
        view.SetQuality(c.before);
        // Called without the dialog, so it can receive a radius of 0, for which the dialog would
        // disable OK. Values that are too small are raised: radius 0 to 1, locus 0.05 to 0.1.
        EXPECT_EQ(ApplySetupResult(view, c.index, c.radius, c.locus), c.prepareAgain);
        EXPECT_EQ(view.Quality(), c.quality);
        EXPECT_EQ(view.SamplingRadius(), c.storedRadius);
        EXPECT_EQ(view.LowpassLocus(), c.storedLocus);
    }
}

// RunSetup as the Setup command calls it: keys only, one run after the other on one view.
TEST(SetupDialog, RunSetupStoresChoicesInTheView)
{
    QWidget window;
    window.setGeometry(60, 40, 900, 700);
    TNEImageView *view = new TNEImageView(&window);
    ASSERT_TRUE(testsupport::showAndActivate(&window));
    struct Run {
        const char *name;
        std::function<void()> input;
        bool prepareAgain;
        TNEImageQuality quality;
        int radius;
        double locus;
    };
    // The order matters, as each run starts from what the one before stored: the locus 2.5 of the
    // first run stays to the end, and the radius goes from 3 to 4 only in the third.
    const Run runs[] = {
        {"locus only, fast", [] { hotKey(Qt::Key_L); type("2.5"); key(Qt::Key_Return); }, false, iqFast, 3, 2.5},
        {"to high quality", [] { key(Qt::Key_Down); key(Qt::Key_Return); }, true, iqHigh, 3, 2.5},
        {"radius while high", [] { hotKey(Qt::Key_R); key(Qt::Key_Up); key(Qt::Key_Return); }, true, iqHigh, 4, 2.5},
        {"edits cancelled", [] { key(Qt::Key_Up); hotKey(Qt::Key_R); type("8"); key(Qt::Key_Escape); }, false, iqHigh, 4, 2.5},
        {"unchanged OK", [] { key(Qt::Key_Return); }, false, iqHigh, 4, 2.5},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        // Made anew in each pass, so its destructor reports a run in which no dialog appeared
        // under that run's name.
        ActOnDialog act([&](QDialog *) { run.input(); });
        EXPECT_EQ(RunSetup(*view), run.prepareAgain);
        EXPECT_EQ(view->Quality(), run.quality);
        EXPECT_EQ(view->SamplingRadius(), run.radius);
        EXPECT_EQ(view->LowpassLocus(), run.locus);
        EXPECT_FALSE(view->findChild<TNESetupDlg *>()); // made for one run
    }
}

// The dialog as the user sees it, with the defaults and with a radius of 0, for a person to
// look at.
TEST(SetupDialog, Picture)
{
    Owner owner;
    TNESetupDlg dialog(&owner.window);
    quint8 quality = 0;
    int radius = 3;
    double locus = 1.0;
    std::vector<QImage> shots;
    ActOnDialog act([&](QDialog *form) {
        shots.push_back(form->grab().toImage());
        hotKey(Qt::Key_R);
        // One step up from 3, so the second shot shows radius 4 with locus 0.6. The third has
        // radius 0, hence no kernel and OK disabled.
        key(Qt::Key_Up);
        hotKey(Qt::Key_L);
        type("0.6");
        shots.push_back(form->grab().toImage());
        hotKey(Qt::Key_R);
        type("0");
        shots.push_back(form->grab().toImage());
        key(Qt::Key_Escape);
    });
    dialog.Execute(quality, radius, locus);
    ASSERT_EQ(shots.size(), 3u);
    const qreal ratio = shots[0].devicePixelRatio();
    const int gap = qRound(16 * ratio);
    // Three shots side by side with a gap around each, in device pixels: 3 x 400 + 4 x 16 = 1264
    // by 512 + 2 x 16 = 544 at ratio 1.
    QImage sheet(shots[0].width() * 3 + gap * 4, shots[0].height() + gap * 2, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The block ends the painter before the sheet is saved.
        QPainter painter(&sheet);
        for (int i = 0; i < 3; ++i) {
            // The sheet itself has ratio 1. A shot that kept a ratio of 2 would be drawn at half
            // its size, so each is set to 1 and copied pixel for pixel.
            shots[i].setDevicePixelRatio(1);
            painter.drawImage(gap + i * (shots[0].width() + gap), gap, shots[i]);
        }
    }
    const QString name = ratio >= 2 ? "setupdialog@2x.png" : "setupdialog.png";
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

} // namespace
