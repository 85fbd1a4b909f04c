// TNEImageRotaterDlg: the small dialog that edits the three transform values of an image: the
// rotation angle in degrees (positive turns clockwise), the clip margin (cut the turned
// picture to its largest inner rectangle) and the flip of that rectangle's orientation.
//
// The caller fills it (SetDegrees, SetClipMargin, SetFlipClip), runs Execute and reads the
// values back; a run that ends without OK leaves the values as they were given.
#pragma once

#include "ui/baseframe.h"

#include <QtGlobal>

class QCheckBox;
class QLabel;
class QPushButton;
class TNECurrencyEdit;
class TNEIncrementor;

class TNEImageRotaterDlg : public TNEBaseFrame {
    Q_OBJECT
public:
    // Angles are held in 1/10000 degree; valid ones lie strictly inside +-360 degrees.
    static constexpr qint64 AngleLimit = 3600000;

    explicit TNEImageRotaterDlg(QObject *owner = nullptr);

    // The angle rounded to 1/10000 degree (halves to even); a value outside the valid range
    // is refused and the angle stays.
    void SetDegrees(double degrees);
    // The angle; 0 when it is not strictly between -360 and 360.
    double Degrees() const;
    // Checks or unchecks the clip box and greys or enables the flip box as a click does.
    void SetClipMargin(bool value);
    bool ClipMargin() const;
    // The flip box's mark, also while the box is greyed.
    void SetFlipClip(bool value);
    bool FlipClip() const;

    // Runs the dialog modally, centred on its owner. Without OK the angle and both flags go
    // back to the values they had before. Returns whether OK closed it.
    bool Execute();
    bool Accepted() const { return accepted_; }

    // The controls, for the dialog's tests.
    TNECurrencyEdit *DegreesEdit() const { return degreesEdit_; }
    TNEIncrementor *DegreesSpin() const { return degreesSpin_; }
    QLabel *DegreesLabel() const { return degreesLabel_; }
    QCheckBox *ClipBox() const { return clipBox_; }
    QCheckBox *FlipBox() const { return flipBox_; }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void ClipBoxClicked();
    // Moves the angle to the next whole degree above (up) or below it, then selects the text.
    void StepDegrees(bool up);
    void OkClick();

    TNECurrencyEdit *degreesEdit_;
    TNEIncrementor *degreesSpin_;
    QLabel *degreesLabel_;
    QPushButton *cancelButton_;
    QCheckBox *clipBox_;
    QCheckBox *flipBox_;
    bool accepted_ = false;
    QPushButton *okButton_;
};

// The whole degree next to an angle in 1/10000 degree, in 1/10000 degree: above it
// (floor + 1) or below it (ceiling - 1).
qint64 NextWholeDegree(qint64 units, bool up);
