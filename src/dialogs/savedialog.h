// TNEImageSaverDlg: writes the picture the view shows to a new file. It proposes a versioned
// name in the last folder saved into (or the library's), lets the user choose the type (BMP,
// JPEG, PNG), the folder and name, the width, the JPEG quality or PNG compression and whether
// the crop frame cuts the picture; then it turns, clips and scales the picture in high quality
// on a worker behind a progress window that can be cancelled, writes the file with the
// source's camera date, and gives it the source file's date.
//
// The main window: create it with itself as owner, SetBitmap (the view's loaded picture),
// SetModel, SetOverlay (the view's overlay), Execute; the result is the written path.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"
#include "ui/baseframe.h"

#include <QImage>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TNEHorzRuler;
class TNEImageModel;
class TNEImageOverlay;
class TNEIncrementor;
class TNEIntegerEdit;

// The folder the last successful save wrote into (ending in "/"); empty until then. It lives
// in memory until the program ends.
QString &LastSaveFolder();

class TNEImageSaverDlg : public TNEBaseFrame {
    Q_OBJECT
public:
    // Builds the form; no bitmap, no model, no overlay; the type list has the focus.
    explicit TNEImageSaverDlg(QObject *owner = nullptr);
    ~TNEImageSaverDlg() override;

    // A copy of the view's loaded (unscaled) picture of the shown image.
    const QImage &Bitmap() const { return bitmap_; }
    void SetBitmap(const QImage &bitmap) { bitmap_ = bitmap; }
    // The library (not owned): the current image's record, its folder and sort order.
    TNEImageModel *Model() const { return model_; }
    void SetModel(TNEImageModel *model) { model_ = model; }
    // The view's overlay (not owned): its crop frame; none means no crop frame.
    TNEImageOverlay *Overlay() const { return overlay_; }
    void SetOverlay(TNEImageOverlay *overlay) { overlay_ = overlay; }

    // Runs the dialog and, when accepted, saves. Returns SavedPath: the full path of the
    // written file, empty when nothing was written (empty bitmap, dialog or progress
    // cancelled). A failure of the transform or the writer raises after everything of the
    // save is freed; no partial file is left and an existing file stays as it was.
    QString Execute();
    const QString &SavedPath() const { return savedPath_; }

    // The target: folder (ending in "/") and name without extension.
    const QString &TargetFolder() const { return targetFolder_; }
    const QString &TargetName() const { return targetName_; }
    // The format of the selected type (ifBitmap, ifJpeg, ifPng).
    TNEImageFormat SelectedType() const;
    // TargetFolder + TargetName + "." + the selected type's extension.
    QString TargetPath() const;
    // The width proposed for a picture whose longer side is side.
    int NaturalWidth(int side) const;

    // The controls, for the main window's tests and ours.
    QComboBox *TypeCombo() const { return typeCombo_; }
    QLineEdit *FolderEdit() const { return folderEdit_; }
    QLineEdit *FileEdit() const { return fileEdit_; }
    QPushButton *SaveAsButton() const { return saveAsButton_; }
    QCheckBox *CropBox() const { return cropBox_; }
    QCheckBox *FitOriginalBox() const { return fitOriginalBox_; }
    QLabel *WidthLabel() const { return widthLabel_; }
    TNEIntegerEdit *WidthEdit() const { return widthEdit_; }
    TNEIncrementor *WidthSpin() const { return widthSpin_; }
    TNEIntegerEdit *HeightEdit() const { return heightEdit_; }
    QLabel *QualityLabel() const { return qualityLabel_; }
    TNEIntegerEdit *QualityEdit() const { return qualityEdit_; }
    TNEIncrementor *QualitySpin() const { return qualitySpin_; }
    QLabel *CompressionLabel() const { return compressionLabel_; }
    TNEIntegerEdit *CompressionEdit() const { return compressionEdit_; }
    TNEIncrementor *CompressionSpin() const { return compressionSpin_; }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void AddLabelled(QLabel *&label, const QString &caption, QWidget *control, int top,
                     int labelRight);
    TNEIntegerEdit *AddNumberEdit(int left, int top, qint64 min, qint64 max, TNEIncrementor **spin);
    bool CropUsed() const;
    bool CropFlipped() const;
    TNEImageAttr CurrentAttr() const;
    void TakeSnapshot();
    void UpdateTypeControls();
    void UpdateFileDisplay();
    void FitClicked();
    bool WidthValidate(qint64 value);
    // The height edit shows the height a file of that width gets.
    void ShowHeightFor(qint64 width);
    void Step(TNEIntegerEdit *edit, int delta);
    void OkClicked();
    void SaveAsClicked();
    void Save();

    QImage bitmap_;
    TNEImageModel *model_ = nullptr;
    TNEImageOverlay *overlay_ = nullptr;
    // What Execute saves, read from the library and the overlay when it starts: a picture the
    // view displays while the dialog is open (a page shown late, a preparation handed back)
    // changes nothing of it.
    struct Snapshot {
        TNEImageAttr attr;
        bool cropActive = false;
        bool flipped = false;
        TNERectF crop;  // the frame in the shown picture's units
        TNESizeF shown; // the shown picture's size at zoom 1
    };
    std::optional<Snapshot> snapshot_;
    QString targetFolder_;
    QString targetName_;
    QString savedPath_;
    bool accepted_ = false;

    TNEHorzRuler *fileRuler_;
    QLabel *typeLabel_;
    QComboBox *typeCombo_;
    QLabel *folderLabel_;
    QLineEdit *folderEdit_;
    QLabel *fileLabel_;
    QLineEdit *fileEdit_;
    QPushButton *saveAsButton_;
    TNEHorzRuler *imageRuler_;
    QCheckBox *cropBox_;
    QCheckBox *fitOriginalBox_;
    QLabel *widthLabel_;
    TNEIntegerEdit *widthEdit_;
    TNEIncrementor *widthSpin_;
    QLabel *heightLabel_;
    TNEIntegerEdit *heightEdit_;
    TNEHorzRuler *specialRuler_;
    QLabel *qualityLabel_;
    TNEIntegerEdit *qualityEdit_;
    TNEIncrementor *qualitySpin_;
    QLabel *compressionLabel_;
    TNEIntegerEdit *compressionEdit_;
    TNEIncrementor *compressionSpin_;
    QPushButton *okButton_;
    QPushButton *cancelButton_;
};
