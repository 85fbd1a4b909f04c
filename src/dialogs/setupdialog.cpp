/*
 * Runs a modal form that edits the view's quality, sampling radius and lowpass locus, with a plot
 * of the resulting kernel that follows each change. RunSetup reads the three values from the view,
 * Execute loads them into the controls and copies them back if OK was pressed, and
 * ApplySetupResult hands them to the view. Typing, spin buttons and arrow keys all end in the
 * edits' valueChanged signals, and so in ValuesChanged. The locus is a double outside the form but
 * an integer count of currency units inside it.
 */
#include "dialogs/setupdialog.h"

#include "dialogs/kernelplot.h"
#include "files/transformer.h"
#include "ui/application.h"
#include "ui/currencyedit.h"
#include "ui/dialogplacement.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/integeredit.h"
#include "ui/panels.h"
#include "ui/shortcut.h"
#include "view/imageview.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int ClientWidth = 400;
constexpr int RowHeight = 21;
constexpr int EditWidth = 78;
constexpr int PlotTop = 153;
constexpr int PlotPanelHeight = 317;
// A tenth of a whole, which matches the single decimal the locus edit shows.
constexpr qint64 LocusStep = TNECurrencyEdit::UnitsPerWhole / 10;

// The image control of the plot: shows one picture at its top left, in the picture's own
// device pixel ratio.
class PlotBox : public QWidget {
public:
    // Opaque painting means Qt doesn't clear the widget first, so paintEvent has to cover the
    // whole rectangle itself.
    explicit PlotBox(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture)
    {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        RunGuarded([this] {
            QPainter painter(this);
            painter.fillRect(rect(), kernelplot::Back);
            painter.drawImage(QPoint(0, 0), picture_);
        });
    }

private:
    QImage picture_;
};

QLabel *makeLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

// Places a label so that it ends at right, vertically centred on its control.
void placeLabel(QLabel *label, const QWidget *control, int right, int width)
{
    label->setGeometry(right - width, control->y(), width, label->sizeHint().height());
    CentreVertically(control, label);
}

// Sets step to 1 for Up and -1 for Down. For events other than key presses step is left as it was,
// so only the return value tells whether it counts.
bool isUpOrDown(QEvent *event, int &step)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const TShortCut key = ShortCutFromKeyEvent(static_cast<QKeyEvent *>(event));
    step = key == MakeShortCut(vkUp) ? 1 : key == MakeShortCut(vkDown) ? -1 : 0;
    return step != 0;
}

} // namespace

TNESetupDlg::TNESetupDlg(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Setup Preferences"));
    SetFormPosition(form, poOwnerFormCenter);
    CreateControls();
    BuildLayout();
    // Has to exist before ValuesChanged draws on it. It is built once for the form's pixel ratio
    // and font and passed to each KernelPlot call.
    plotBackground_ = kernelplot::PlotBackground(form->devicePixelRatioF(), form->font());
    ValuesChanged();
    qualityCombo_->setFocus();
}

TNESetupDlg::~TNESetupDlg() = default;

void TNESetupDlg::CreateControls()
{
    QDialog *form = Form();
    // Created in the order the focus moves through them.
    optionsRuler_ = new TNEHorzRuler(form);
    optionsRuler_->setText(QStringLiteral("Image View Options"));
    qualityCombo_ = new QComboBox(form);
    qualityCombo_->addItems({QStringLiteral("Standard Quality (Fast)"), QStringLiteral("High Quality (Slow)")});
    // Adding items to an empty combo box selects the first one; this clears it, so nothing is
    // chosen until Execute sets the index.
    qualityCombo_->setCurrentIndex(-1);
    qualityLabel_ = makeLabel(QStringLiteral("Image &processing:"), qualityCombo_, form);
    paramsRuler_ = new TNEHorzRuler(form);
    paramsRuler_->setText(QStringLiteral("High Quality Processing Parameters"));
    radiusEdit_ = new TNEIntegerEdit(form);
    radiusSpin_ = new TNEIncrementor(form);
    radiusLabel_ = makeLabel(QStringLiteral("Sampling &radius:"), radiusEdit_, form);
    locusEdit_ = new TNECurrencyEdit(form);
    locusSpin_ = new TNEIncrementor(form);
    locusLabel_ = makeLabel(QStringLiteral("Lowpass &locus:"), locusEdit_, form);
    plotPanel_ = new TNEOutlinePanel(form);
    plotImage_ = new PlotBox(plotPanel_);
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    okButton_->setDefault(true);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);

    // Zero passes both validators, yet OK stays disabled while it stands. The radius may equal
    // MaxRadius, whereas the locus must stay below LocusLimit.
    radiusEdit_->SetOnValidate([](TNEIntegerEdit *, qint64 v) { return v >= 0 && v <= MaxRadius; });
    locusEdit_->SetDecimals(1);
    locusEdit_->SetOnValidate([](TNECurrencyEdit *, qint64 v) { return v >= 0 && v < LocusLimit; });
    radiusEdit_->installEventFilter(this);
    locusEdit_->installEventFilter(this);
    radiusSpin_->SetOnUp([this](QObject *, bool &) { RunGuarded([this] { StepRadius(1); }); });
    radiusSpin_->SetOnDown([this](QObject *, bool &) { RunGuarded([this] { StepRadius(-1); }); });
    locusSpin_->SetOnUp([this](QObject *, bool &) { RunGuarded([this] { StepLocus(1); }); });
    locusSpin_->SetOnDown([this](QObject *, bool &) { RunGuarded([this] { StepLocus(-1); }); });
    connect(radiusEdit_, &TNEIntegerEdit::valueChanged, this, Guarded([this] { ValuesChanged(); }));
    connect(locusEdit_, &TNECurrencyEdit::valueChanged, this, Guarded([this] { ValuesChanged(); }));
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] {
                // Set before the form closes, because Execute reads it as soon as ShowModal
                // returns. Cancel leaves it false.
                accepted_ = true;
                Form()->accept();
            }));
    connect(cancelButton_, &QPushButton::clicked, form, &QDialog::reject);
}

void TNESetupDlg::BuildLayout()
{
    // The captions without their ampersands, which mark shortcut keys and would add to the
    // measured width. A changed caption has to be changed here too.
    const QStringList texts{QStringLiteral("Lowpass locus:"), QStringLiteral("Image processing:"),
                            QStringLiteral("Sampling radius:")};
    const int a = MaxTextWidth(Form()->fontMetrics(), texts);
    // With a widest caption of 100 the labels span 16 to 116, the controls start at 124, and the
    // combo box is 268 wide and ends at 392, 8 short of the form's edge.
    const int left = a + 24;
    optionsRuler_->setGeometry(8, 8, ClientWidth - 16, RowHeight);
    qualityCombo_->setGeometry(left, 37, ClientWidth - a - 32, RowHeight);
    paramsRuler_->setGeometry(8, 66, ClientWidth - 16, RowHeight);
    radiusEdit_->setGeometry(left, 95, EditWidth, RowHeight);
    radiusSpin_->setGeometry(left + EditWidth, 95, radiusSpin_->width(), RowHeight);
    locusEdit_->setGeometry(left, 124, EditWidth, RowHeight);
    locusSpin_->setGeometry(left + EditWidth, 124, locusSpin_->width(), RowHeight);
    placeLabel(qualityLabel_, qualityCombo_, a + 16, a);
    placeLabel(radiusLabel_, radiusEdit_, a + 16, a);
    placeLabel(locusLabel_, locusEdit_, a + 16, a);
    plotPanel_->setGeometry(8, PlotTop, ClientWidth - 16, PlotPanelHeight);
    plotImage_->setGeometry((plotPanel_->innerWidth() - kernelplot::Width) / 2 + 1,
                            (plotPanel_->innerHeight() - kernelplot::Height) / 2 + 1, kernelplot::Width,
                            kernelplot::Height);
    // Leaves a strip of 42 for the buttons: 153 + 317 + 42 = 512. The size is fixed before
    // PlaceDialogButtons, which is given it.
    const int clientHeight = PlotTop + PlotPanelHeight + 42;
    Form()->setFixedSize(ClientWidth, clientHeight);
    PlaceDialogButtons(Form()->size(), okButton_, cancelButton_);
}

// The cast holds because CreateControls makes plotImage_ a PlotBox.
QImage TNESetupDlg::PlotPicture() const { return static_cast<PlotBox *>(plotImage_)->picture(); }

// Brings OK and the plot in line with the two edits. It reads both each time, so it doesn't matter
// which of them changed.
void TNESetupDlg::ValuesChanged()
{
    const qint64 radius = radiusEdit_->Value();
    const qint64 locus = locusEdit_->Value();
    okButton_->setEnabled(locus > 0 && radius > 0);
    const double locusValue = double(locus) / double(TNECurrencyEdit::UnitsPerWhole);
    static_cast<PlotBox *>(plotImage_)->setPicture(kernelplot::KernelPlot(plotBackground_, int(radius), locusValue));
}

// Doesn't redraw anything itself: the edit's valueChanged signal leads to ValuesChanged. Selecting
// the text lets the next typed digit replace the number.
void TNESetupDlg::StepRadius(int step)
{
    radiusEdit_->SetValue(radiusEdit_->Value() + step);
    radiusEdit_->selectAll();
}

void TNESetupDlg::StepLocus(int step)
{
    locusEdit_->SetValue(locusEdit_->Value() + step * LocusStep);
    locusEdit_->selectAll();
}

bool TNESetupDlg::eventFilter(QObject *watched, QEvent *event)
{
    int step = 0;
    if ((watched == radiusEdit_ || watched == locusEdit_) && isUpOrDown(event, step)) {
        RunGuarded([&] { watched == radiusEdit_ ? StepRadius(step) : StepLocus(step); });
        // Swallows the key so that the edit doesn't handle it as well.
        return true;
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

// The arguments carry the starting values in and the chosen ones out; after a cancel they are
// untouched.
bool TNESetupDlg::Execute(quint8 &quality, int &radius, double &locus)
{
    qualityCombo_->setCurrentIndex(quality);
    radiusEdit_->SetValue(radius);
    // Rounds before the cast, which would otherwise cut a product just below a whole unit down to
    // the unit beneath.
    locusEdit_->SetValue(qint64(std::nearbyint(locus * double(TNECurrencyEdit::UnitsPerWhole))));
    ValuesChanged(); // also when the values were those shown already
    // Cleared before each run; a true left over from an earlier OK would make a cancel look
    // accepted.
    accepted_ = false;
    qualityCombo_->setFocus();
    ShowModal();
    if (accepted_) {
        // With nothing selected the index is -1, which becomes 0.
        quality = quint8(std::max(0, qualityCombo_->currentIndex()));
        radius = int(radiusEdit_->Value());
        locus = double(locusEdit_->Value()) / double(TNECurrencyEdit::UnitsPerWhole);
    }
    return accepted_;
}

// Returns true only if the dialog was accepted and the picture must be prepared again. After a
// cancel the && stops before ApplySetupResult, so the view stays as it was.
bool RunSetup(TNEImageView &view)
{
    TNESetupDlg dialog(&view);
    quint8 index = view.Quality() == iqFast ? TNESetupDlg::StandardQualityIndex : TNESetupDlg::HighQualityIndex;
    int radius = view.SamplingRadius();
    double locus = view.LowpassLocus();
    return dialog.Execute(index, radius, locus) && ApplySetupResult(view, index, radius, locus);
}

bool ApplySetupResult(TNEImageView &view, quint8 quality, int radius, double locus)
{
    const TNEImageQuality chosen = quality == TNESetupDlg::StandardQualityIndex ? iqFast : iqHigh;
    // Compared before SetQuality, since afterwards the view would already report the chosen
    // quality. In fast quality a radius changed from 3 to 5 is stored but gives false; a later
    // switch to high quality gives true through this line.
    bool prepareAgain = chosen != view.Quality();
    view.SetQuality(chosen);
    // The filter parameters only act on high-quality pictures; they are kept for later anyway.
    const bool high = chosen == iqHigh;
    if (locus != view.LowpassLocus()) {
        // The floor applies to what is stored, so a locus of 0.05 reaches the view as 0.1. The
        // radius below is held to at least 1 in the same way.
        view.SetLowpassLocus(std::max(0.1, locus));
        prepareAgain = prepareAgain || high;
    }
    if (radius != view.SamplingRadius()) {
        view.SetSamplingRadius(std::max(1, radius));
        prepareAgain = prepareAgain || high;
    }
    return prepareAgain;
}
