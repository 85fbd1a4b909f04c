// TNESetupDlg: the setup of image processing: the quality (the fast engine or the slow
// high-quality one) and the two parameters of the high-quality filter, the sampling radius
// and the lowpass locus, with a plot of the filter kernel they give. RunSetup runs it for the
// image view, whose preferences these are.
#pragma once

#include "ui/baseframe.h"

#include <QImage>
#include <QtGlobal>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TNECurrencyEdit;
class TNEHorzRuler;
class TNEImageView;
class TNEIncrementor;
class TNEIntegerEdit;
class TNEOutlinePanel;

class TNESetupDlg : public TNEBaseFrame {
    Q_OBJECT
public:
    // The quality list's items.
    enum QualityIndex : quint8 { StandardQualityIndex = 0, HighQualityIndex = 1 };
    // The radius lies in 0..8; the locus, in 1/10000, in 0 up to but not including 10.0.
    static constexpr qint64 MaxRadius = 8;
    static constexpr qint64 LocusLimit = 100000;

    // Builds the dialog and its plot background; the quality list is the active control,
    // with no item selected.
    explicit TNESetupDlg(QObject *owner = nullptr);
    ~TNESetupDlg() override;

    // Shows the values and runs the dialog modally, centred on its owner. Only when OK closed
    // it are the values replaced by the list's index, the radius and the locus (rounded to
    // 1/10000). Returns whether OK closed it.
    bool Execute(quint8 &quality, int &radius, double &locus);
    bool Accepted() const { return accepted_; }

    // The plot as shown now, and the background it is drawn on (device pixels, with the
    // scale factor they were made for as their device pixel ratio).
    QImage PlotPicture() const;
    const QImage &PlotBackground() const { return plotBackground_; }

    // The controls, for the dialog's tests.
    QComboBox *QualityCombo() const { return qualityCombo_; }
    QLabel *QualityLabel() const { return qualityLabel_; }
    TNEIntegerEdit *RadiusEdit() const { return radiusEdit_; }
    TNEIncrementor *RadiusSpin() const { return radiusSpin_; }
    QLabel *RadiusLabel() const { return radiusLabel_; }
    TNECurrencyEdit *LocusEdit() const { return locusEdit_; }
    TNEIncrementor *LocusSpin() const { return locusSpin_; }
    QLabel *LocusLabel() const { return locusLabel_; }
    TNEHorzRuler *OptionsRuler() const { return optionsRuler_; }
    TNEHorzRuler *ParamsRuler() const { return paramsRuler_; }
    TNEOutlinePanel *PlotPanel() const { return plotPanel_; }
    QWidget *PlotImage() const { return plotImage_; }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void BuildLayout();
    // Adds step (1 to the radius, 0.1 to the locus, negative for down) and selects the text.
    void StepRadius(int step);
    void StepLocus(int step);
    // After every change of radius or locus: OK only for positive values, then the plot.
    void ValuesChanged();

    QPushButton *cancelButton_;
    QWidget *plotImage_;
    TNEOutlinePanel *plotPanel_;
    QImage plotBackground_;
    bool accepted_ = false;
    TNECurrencyEdit *locusEdit_;
    TNEIncrementor *locusSpin_;
    QLabel *locusLabel_;
    QPushButton *okButton_;
    QComboBox *qualityCombo_;
    QLabel *qualityLabel_;
    TNEHorzRuler *paramsRuler_;
    TNEIntegerEdit *radiusEdit_;
    TNEIncrementor *radiusSpin_;
    QLabel *radiusLabel_;
    TNEHorzRuler *optionsRuler_;
};

// Runs the setup dialog over the view's window with the view's quality, radius and locus and
// stores what the user chose: a locus below 0.1 stores 0.1, a radius below 1 stores 1. True
// when the shown picture must be prepared again: the quality changed, or a filter parameter
// changed while the quality is high. False after Cancel, which changes nothing.
bool RunSetup(TNEImageView &view);

// What RunSetup does with the values of a dialog closed by OK: quality index 0 is the fast
// engine, any other the high-quality one; a changed locus stores at least 0.1, a changed
// radius at least 1. True when the shown picture must be prepared again.
bool ApplySetupResult(TNEImageView &view, quint8 quality, int radius, double locus);
