/*
 * Edits an angle and two clip flags, with the controls themselves holding the values. The angle
 * stays an integer in the edit's fixed-point units, so stepping and restoring lose nothing, and
 * doubles appear only in SetDegrees and Degrees. Spin buttons and arrow keys meet in StepDegrees,
 * while ClipBoxClicked keeps the flip box in line with the clip box. Execute notes the values,
 * runs the form and puts them back unless OkClick has set accepted_.
 */
#include "dialogs/rotatedialog.h"

#include "ui/application.h"
#include "ui/currencyedit.h"
#include "ui/dialogplacement.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/shortcut.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

constexpr int ClientWidth = 400;
constexpr int EditHeight = 21;
constexpr int EditAndSpinWidth = 78;
constexpr qint64 Unit = TNECurrencyEdit::UnitsPerWhole;

const QString FlipText = QStringLiteral("&Flip clip orientation");

// Division rounding towards minus infinity.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division cuts towards zero, so a negative inexact quotient is one too high: -15000 /
    // 10000 gives -1, and the floor is -2.
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Shared by the edit's validator and Degrees, so that both draw the limit at the same place.
bool insideLimits(qint64 units)
{
    return units > -TNEImageRotaterDlg::AngleLimit && units < TNEImageRotaterDlg::AngleLimit;
}

} // namespace

qint64 NextWholeDegree(qint64 units, bool up)
{
    // From 1.5 degrees up gives 2 and down gives 1; from exactly 2 they give 3 and 1, so a whole
    // degree still moves by a full step.
    if (up)
        return (floorDiv(units, Unit) + 1) * Unit;
    // The ceiling is the negated floor of the negated value: 15000 becomes -15000, floor -2,
    // ceiling 2, and the result is 10000.
    const qint64 ceiling = -floorDiv(-units, Unit);
    return (ceiling - 1) * Unit;
}

TNEImageRotaterDlg::TNEImageRotaterDlg(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Rotate Image"));
    form->setWindowFlag(Qt::WindowStaysOnTopHint);
    SetFormPosition(form, poOwnerFormCenter);
    // Created in the order the focus moves through them.
    degreesLabel_ = new QLabel(QStringLiteral("&Degrees:"), form);
    degreesEdit_ = new TNECurrencyEdit(form);
    degreesSpin_ = new TNEIncrementor(form);
    clipBox_ = new QCheckBox(QStringLiteral("&Clip margin"), form);
    flipBox_ = new QCheckBox(FlipText, form);
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    okButton_->setDefault(true);
    degreesLabel_->setBuddy(degreesEdit_);
    degreesEdit_->SetDecimals(1);
    degreesEdit_->SetOnValidate([](TNECurrencyEdit *, qint64 v) { return insideLimits(v); });
    degreesEdit_->installEventFilter(this);
    degreesSpin_->SetOnUp([this](QObject *, bool &) { RunGuarded([this] { StepDegrees(true); }); });
    degreesSpin_->SetOnDown([this](QObject *, bool &) { RunGuarded([this] { StepDegrees(false); }); });
    connect(clipBox_, &QCheckBox::clicked, this, Guarded([this] { ClipBoxClicked(); }));
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { OkClick(); }));
    connect(cancelButton_, &QPushButton::clicked, form, &QDialog::reject);
    BuildLayout();
    // Brings the flip box into its greyed state at the start, since the clip box begins unchecked.
    ClipBoxClicked();
    degreesEdit_->setFocus();
}

void TNEImageRotaterDlg::BuildLayout()
{
    const int labelWidth = degreesLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Degrees:"));
    degreesLabel_->setGeometry(8, 8, labelWidth, degreesLabel_->sizeHint().height());
    const int left = labelWidth + 16;
    const int spinWidth = degreesSpin_->width();
    degreesEdit_->setGeometry(left, 8, EditAndSpinWidth - spinWidth, EditHeight);
    degreesSpin_->setGeometry(left + EditAndSpinWidth - spinWidth, 8, spinWidth, EditHeight);
    CentreVertically(degreesEdit_, degreesLabel_);
    CentreVertically(degreesEdit_, degreesSpin_);
    const int clipHeight = clipBox_->sizeHint().height();
    const int flipHeight = flipBox_->sizeHint().height();
    clipBox_->setGeometry(left, 37, ClientWidth - left, clipHeight);
    flipBox_->setGeometry(left, 37 + clipHeight + 8, ClientWidth - left, flipHeight);
    // The boxes end at 45 plus their two heights, which leaves 42 units below them for the button
    // row.
    const int clientHeight = clipHeight + flipHeight + 87;
    Form()->setFixedSize(ClientWidth, clientHeight);
    // Needs the form's final size, so it comes after setFixedSize.
    PlaceDialogButtons(Form()->size(), okButton_, cancelButton_);
}

void TNEImageRotaterDlg::SetDegrees(double degrees)
{
    degreesEdit_->SetValue(qint64(std::nearbyint(degrees * double(Unit))));
}

double TNEImageRotaterDlg::Degrees() const
{
    const qint64 v = degreesEdit_->Value();
    return insideLimits(v) ? double(v) / double(Unit) : 0.0;
}

void TNEImageRotaterDlg::SetClipMargin(bool value)
{
    clipBox_->setChecked(value);
    // setChecked does not emit clicked, so the handler is called by hand.
    ClipBoxClicked();
}

bool TNEImageRotaterDlg::ClipMargin() const { return clipBox_->isChecked(); }

void TNEImageRotaterDlg::SetFlipClip(bool value) { flipBox_->setChecked(value); }

bool TNEImageRotaterDlg::FlipClip() const { return flipBox_->isChecked(); }

// The flip only means something for a clipped picture: without the clip the box is greyed
// (and loses its hot key) but keeps its mark for the next time the clip is on.
void TNEImageRotaterDlg::ClipBoxClicked()
{
    const bool clip = clipBox_->isChecked();
    flipBox_->setText(clip ? FlipText : QString(FlipText).remove(u'&'));
    flipBox_->setEnabled(clip);
}

void TNEImageRotaterDlg::StepDegrees(bool up)
{
    // A step from 359.5 up asks for 360, which the validator turns down because the limit itself
    // is excluded.
    degreesEdit_->SetValue(NextWholeDegree(degreesEdit_->Value(), up));
    degreesEdit_->selectAll();
}

bool TNEImageRotaterDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == degreesEdit_ && event->type() == QEvent::KeyPress) {
        const TShortCut key = ShortCutFromKeyEvent(static_cast<QKeyEvent *>(event));
        if (key == MakeShortCut(vkUp) || key == MakeShortCut(vkDown)) {
            RunGuarded([&] { StepDegrees(key == MakeShortCut(vkUp)); });
            // Consumed here, so the edit does not handle the arrow key as well.
            return true;
        }
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

void TNEImageRotaterDlg::OkClick()
{
    accepted_ = true;
    Form()->accept();
}

bool TNEImageRotaterDlg::Execute()
{
    // Taken as the edit's raw integer rather than through Degrees, so that the restore is exact.
    const qint64 angle = degreesEdit_->Value();
    const bool clip = ClipMargin();
    const bool flip = FlipClip();
    // Cleared for each run, because the same dialog can be executed again after an OK.
    accepted_ = false;
    degreesEdit_->setFocus();
    ShowModal();
    if (!accepted_) {
        degreesEdit_->SetValue(angle);
        // Goes through the setter, so the flip box's greyed state returns together with the mark.
        SetClipMargin(clip);
        SetFlipClip(flip);
    }
    return accepted_;
}
