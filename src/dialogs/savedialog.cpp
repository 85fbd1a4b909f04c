/*
 * Lets the user choose type, place, size and compression, then renders the picture at high quality
 * and writes it. Execute first freezes the image's attributes and the crop frame in snapshot_,
 * from which the sizes, the name and the final save are worked out, then sets the starting values
 * and runs the form. The type drives the extension and the special parameters; the crop and fit
 * boxes drive the width, and the width drives the height. After OK, Save transforms on a worker
 * behind a progress window and writes the file. savedPath_ is filled only after the write, so an
 * empty result means nothing was saved.
 */
#include "dialogs/savedialog.h"

#include "dialogs/savegeometry.h"
#include "dialogs/versionedname.h"
#include "files/imagehandler.h"
#include "files/meta.h"
#include "files/transformer.h"
#include "model/imagemodel.h"
#include "threads/threadmanager.h"
#include "ui/application.h"
#include "ui/dialogplacement.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/integeredit.h"
#include "ui/locator.h"
#include "ui/panels.h"
#include "ui/progressor.h"
#include "ui/progressorthread.h"
#include "ui/prompts.h"
#include "ui/waitcursor.h"
#include "view/imageoverlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 361;
constexpr int ControlHeight = 21;
constexpr int NumberEditWidth = 78;

// The save worker: transforms the source into the target in the transformer's quality,
// reporting each row to the progress window. (The view's own transform worker is another
// class; this one lives only here.)
class TNETransformImageThread : public TNEProgressorThread {
public:
    // Stops the worker while this class's fields still exist, since ExecuteJob reads them; in the
    // base destructor they would already be gone.
    ~TNETransformImageThread() override { StopWorker(); }

    TNEImageAttr Attr = EmptyImageAttr();
    TNEImageTransformer *Transformer = nullptr;
    TNESizeF ClipSize;
    TNESizeF RotatedSize;
    // Source, Target and Transformer are borrowed: whoever sets them keeps them alive until the
    // job has ended.
    const QImage *Source = nullptr;
    QImage *Target = nullptr;

protected:
    void ExecuteJob() override
    {
        if (!Transformer || !Source || Source->isNull() || !Target || IsCancelled())
            return;
        Transformer->SetOnProgress(ProgressCallback());
        // The transformer outlives the job, so the progress hook is removed however Transform
        // ends, by return or by exception.
        struct Unhook {
            TNEImageTransformer *t;
            ~Unhook() { t->SetOnProgress({}); }
        } unhook{Transformer};
        Transformer->Transform(*Source, *Target, Attr, ClipSize, RotatedSize, 0);
    }
};

// The caption without its hot-key marker.
QString Plain(const QString &caption)
{
    QString text = caption;
    return text.remove(u'&');
}

// A read-only edit in its parent's colour that Tab passes by.
void MakeDisplay(QLineEdit *edit, bool display)
{
    edit->setReadOnly(display);
    edit->setFocusPolicy(display ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette palette = edit->palette();
    const QWidget *parent = edit->parentWidget();
    // Worked out anew in both directions, because FitClicked switches the width edit between
    // display and input repeatedly.
    palette.setColor(QPalette::Base, display && parent
                                         ? parent->palette().color(QPalette::Window)
                                         : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}

// The order in the type box. Each item carries its format as data, so the order can change without
// touching SelectedType.
const TNEImageFormat SaveTypes[] = {ifBitmap, ifJpeg, ifPng};

QString TypeCaption(TNEImageFormat format)
{
    const QString ext = FormatExtension(format);
    switch (format) {
    case ifBitmap: return QStringLiteral("Bitmap (*.%1)").arg(ext);
    case ifJpeg: return QStringLiteral("JPEG Image (*.%1)").arg(ext);
    default: return QStringLiteral("PNG Image (*.%1)").arg(ext);
    }
}

} // namespace

QString &LastSaveFolder()
{
    // One folder for all dialogs, kept while the program runs; Save sets it once a file has been
    // written.
    static QString folder;
    return folder;
}

TNEImageSaverDlg::TNEImageSaverDlg(QObject *owner) : TNEBaseFrame(owner)
{
    BuildForm();
}

TNEImageSaverDlg::~TNEImageSaverDlg() = default;

void TNEImageSaverDlg::AddLabelled(QLabel *&label, const QString &caption, QWidget *control,
                                   int top, int labelRight)
{
    label = new QLabel(caption, Form());
    label->setBuddy(control);
    // The label must have its final width before it can be right-aligned on labelRight.
    label->adjustSize();
    label->move(labelRight - label->width(), top);
    CentreVertically(control, label);
}

// A null spin gives an edit without arrow buttons, as for the height. The event filter is
// installed either way, but it steps only the width, quality and compression edits.
TNEIntegerEdit *TNEImageSaverDlg::AddNumberEdit(int left, int top, qint64 min, qint64 max,
                                                TNEIncrementor **spin)
{
    auto *edit = new TNEIntegerEdit(Form());
    edit->setGeometry(left, top, NumberEditWidth, ControlHeight);
    edit->SetMaxValue(max);
    edit->SetMinValue(min);
    edit->installEventFilter(this);
    if (!spin)
        return edit;
    *spin = new TNEIncrementor(Form());
    (*spin)->setGeometry(left + NumberEditWidth, top, (*spin)->width(), ControlHeight);
    (*spin)->SetOnUp([this, edit](QObject *, bool &) { RunGuarded([&] { Step(edit, 1); }); });
    (*spin)->SetOnDown([this, edit](QObject *, bool &) { RunGuarded([&] { Step(edit, -1); }); });
    return edit;
}

void TNEImageSaverDlg::BuildForm()
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Save Image"));
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
    form->setFixedSize(ClientWidth, ClientHeight);
    SetFormPosition(form, poOwnerFormCenter);
    // The widest caption sets the label column. The edits start at a + 24 and are 266 - a wide, so
    // they end at 290 for any font, 8 units before the Save As button at 298.
    const int a =
        MaxTextWidth(form->fontMetrics(),
                     {QStringLiteral("Type:"), QStringLiteral("Folder:"), QStringLiteral("File:"),
                      QStringLiteral("Width:"), QStringLiteral("Height:")});
    const int labelRight = a + 16, left = a + 24, width = ClientWidth - a - 134;
    auto ruler = [form](const QString &text, int top) {
        auto *r = new TNEHorzRuler(form);
        r->setText(text);
        r->setGeometry(8, top, ClientWidth - 16, ControlHeight);
        return r;
    };

    fileRuler_ = ruler(QStringLiteral("File Options"), 8);
    typeCombo_ = new QComboBox(form);
    typeCombo_->setGeometry(left, 37, width, ControlHeight);
    for (TNEImageFormat format : SaveTypes)
        typeCombo_->addItem(TypeCaption(format), int(format));
    AddLabelled(typeLabel_, QStringLiteral("&Type:"), typeCombo_, 37, labelRight);
    folderEdit_ = new TNEOpaqueEdit(form);
    folderEdit_->setGeometry(left, 66, width, ControlHeight);
    MakeDisplay(folderEdit_, true);
    AddLabelled(folderLabel_, QStringLiteral("Folder:"), folderEdit_, 66, labelRight);
    fileEdit_ = new TNEOpaqueEdit(form);
    fileEdit_->setGeometry(left, 95, width, ControlHeight);
    MakeDisplay(fileEdit_, true);
    AddLabelled(fileLabel_, QStringLiteral("File:"), fileEdit_, 95, labelRight);
    saveAsButton_ = CreateGlyphButton(glBrowse, QStringLiteral("Save &As..."), form);
    saveAsButton_->move(ClientWidth - 102, 95);
    saveAsButton_->setAutoDefault(false);

    imageRuler_ = ruler(QStringLiteral("Image Options"), 124);
    cropBox_ = new QCheckBox(QStringLiteral("Use &crop frame"), form);
    cropBox_->setGeometry(left, 153, ClientWidth - 8 - left, ControlHeight);
    fitOriginalBox_ = new QCheckBox(QStringLiteral("Fit to &original image size"), form);
    fitOriginalBox_->setGeometry(left, 182, ClientWidth - 8 - left, ControlHeight);
    widthEdit_ = AddNumberEdit(left, 211, 2, 9999, &widthSpin_);
    AddLabelled(widthLabel_, QStringLiteral("&Width:"), widthEdit_, 211, labelRight);
    heightEdit_ = AddNumberEdit(left, 240, 2, ValueLimit, nullptr);
    MakeDisplay(heightEdit_, true);
    AddLabelled(heightLabel_, QStringLiteral("Height:"), heightEdit_, 240, labelRight);

    specialRuler_ = ruler(QStringLiteral("Special Parameters"), 269);
    // Quality and compression share the row at 298; UpdateTypeControls shows at most one of the
    // two groups.
    const int qualityLeft =
        form->fontMetrics().horizontalAdvance(QStringLiteral("Image Quality:")) + 24;
    qualityEdit_ = AddNumberEdit(qualityLeft, 298, 1, 100, &qualitySpin_);
    qualityEdit_->SetValue(100);
    // With labelRight 0 the label lands left of the form, at minus its own width; the move that
    // follows puts it at x = 16 and keeps the vertical position.
    AddLabelled(qualityLabel_, QStringLiteral("Image &Quality:"), qualityEdit_, 298, 0);
    qualityLabel_->move(16, qualityLabel_->y());
    const int compressionLeft =
        form->fontMetrics().horizontalAdvance(QStringLiteral("File Compression:")) + 24;
    compressionEdit_ = AddNumberEdit(compressionLeft, 298, 0, 9, &compressionSpin_);
    compressionEdit_->SetValue(9);
    AddLabelled(compressionLabel_, QStringLiteral("File Co&mpression:"), compressionEdit_, 298, 0);
    compressionLabel_->move(16, compressionLabel_->y());

    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    okButton_->setDefault(true);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    cancelButton_->setAutoDefault(false);
    PlaceDialogButtons(form->size(), okButton_, cancelButton_);

    widthEdit_->SetOnValidate(
        [this](TNEIntegerEdit *, qint64 value) { return WidthValidate(value); });
    // Connected only now because adding the first item to an empty combo box changes its current
    // index, and the handler needs the controls created after it.
    connect(typeCombo_, &QComboBox::currentIndexChanged, this,
            Guarded([this] { UpdateTypeControls(); }));
    connect(fitOriginalBox_, &QCheckBox::clicked, this, Guarded([this] { FitClicked(); }));
    // The crop frame changes both the natural width and the aspect, so its box runs the same
    // update as the fit box.
    connect(cropBox_, &QCheckBox::clicked, this, Guarded([this] { FitClicked(); }));
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
    connect(cancelButton_, &QPushButton::clicked, this, Guarded([this] { Form()->reject(); }));
    connect(saveAsButton_, &QPushButton::clicked, this, Guarded([this] { SaveAsClicked(); }));
    typeCombo_->setFocus();
}

bool TNEImageSaverDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress ||
        (watched != qualityEdit_ && watched != compressionEdit_ && watched != widthEdit_))
        return TNEBaseFrame::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int delta = key->key() == Qt::Key_Up ? 1 : key->key() == Qt::Key_Down ? -1 : 0;
    // Arrow keys from the keypad carry the keypad modifier, so it is ignored; with Shift, Ctrl or
    // Alt the key goes on to the edit.
    if (delta == 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // While the width is fitted to the original its spin is disabled, and the arrow keys must not
    // change the number either.
    if (watched == widthEdit_ && !widthSpin_->isEnabled())
        return false;
    RunGuarded([&] { Step(static_cast<TNEIntegerEdit *>(watched), delta); });
    return true;
}

void TNEImageSaverDlg::Step(TNEIntegerEdit *edit, int delta)
{
    edit->SetValue(edit->Value() + delta);
    edit->selectAll();
}

TNEImageFormat TNEImageSaverDlg::SelectedType() const
{
    // Reads the format stored with the item, not the item's position.
    return TNEImageFormat(typeCombo_->currentData().toInt());
}

QString TNEImageSaverDlg::TargetPath() const
{
    // A plain concatenation: targetFolder_ has to end with a slash, which SaveAsClicked makes sure
    // of for a chosen folder.
    return targetFolder_ + targetName_ + u'.' + FormatExtension(SelectedType());
}

bool TNEImageSaverDlg::CropUsed() const
{
    return cropBox_->isChecked();
}

bool TNEImageSaverDlg::CropFlipped() const
{
    // The snapshot wins over the live overlay, so the orientation stays the same from the opening
    // of the dialog to the end of the save.
    if (snapshot_)
        return snapshot_->flipped;
    return overlay_ && overlay_->FlipOrientation();
}

TNEImageAttr TNEImageSaverDlg::CurrentAttr() const
{
    // Once a snapshot exists the model is no longer asked; without snapshot and model the
    // attributes stay empty.
    if (snapshot_)
        return snapshot_->attr;
    TNEImageAttr attr = EmptyImageAttr();
    if (model_)
        model_->GetCurrentAttr(attr);
    return attr;
}

void TNEImageSaverDlg::TakeSnapshot()
{
    // Dropped first, as CurrentAttr would otherwise return the attributes of the previous run
    // instead of the model's.
    snapshot_.reset();
    Snapshot snapshot;
    snapshot.attr = CurrentAttr();
    if (overlay_ && overlay_->CropActive()) {
        const double s = overlay_->QueryZoom();
        snapshot.cropActive = true;
        snapshot.flipped = overlay_->FlipOrientation();
        snapshot.crop = overlay_->CropRectInPicture();
        // The overlay's size in picture units: 800 wide at zoom 2 shows 400. Save needs it
        // together with the crop rectangle to find the part to cut.
        snapshot.shown = SizeF(overlay_->width() / s, overlay_->height() / s);
    }
    snapshot_ = snapshot;
}

int TNEImageSaverDlg::NaturalWidth(int side) const
{
    // The leading :: reaches the free function, which the member of the same name hides.
    return ::NaturalWidth(CurrentAttr(), bitmap_.size(), {CropUsed(), CropFlipped()}, side);
}

bool TNEImageSaverDlg::WidthValidate(qint64 value)
{
    // The hook serves to follow the width, not to refuse it. The height is worked out from the
    // value handed in rather than read back from the edit.
    ShowHeightFor(value);
    return true;
}

void TNEImageSaverDlg::ShowHeightFor(qint64 width)
{
    heightEdit_->SetValue(
        CoupledHeight(CurrentAttr(), bitmap_.size(), {CropUsed(), CropFlipped()}, width));
}

void TNEImageSaverDlg::FitClicked()
{
    const bool fit = fitOriginalBox_->isChecked();
    widthLabel_->setText(fit ? QStringLiteral("Width:") : QStringLiteral("&Width:"));
    MakeDisplay(widthEdit_, fit);
    // The longer side is passed on, 4000 for a bitmap of 4000 x 3000; without a bitmap the width
    // is 0. When the box is unchecked the last width stays as the starting point for editing.
    if (fit)
        widthEdit_->SetValue(
            bitmap_.isNull() ? 0 : NaturalWidth(qMax(bitmap_.width(), bitmap_.height())));
    // The enabled state also tells eventFilter whether the arrow keys may change the width.
    widthSpin_->setEnabled(!fit);
    widthSpin_->setVisible(!fit);
    // The crop box changes the aspect while the width may stay: the height follows it.
    ShowHeightFor(widthEdit_->Value());
}

void TNEImageSaverDlg::UpdateTypeControls()
{
    const TNEImageFormat type = SelectedType();
    auto group = [](QLabel *label, const QString &caption, QWidget *edit, QWidget *spin, bool on) {
        // A group that is off loses its hot key along with its visibility. JPEG shows the quality,
        // PNG the compression and Bitmap neither.
        label->setText(on ? caption : Plain(caption));
        for (QWidget *w : {static_cast<QWidget *>(label), edit, spin}) {
            w->setEnabled(on);
            w->setVisible(on);
        }
    };
    group(qualityLabel_, QStringLiteral("Image &Quality:"), qualityEdit_, qualitySpin_,
          type == ifJpeg);
    group(compressionLabel_, QStringLiteral("File Co&mpression:"), compressionEdit_,
          compressionSpin_, type == ifPng);
    UpdateFileDisplay();
}

void TNEImageSaverDlg::UpdateFileDisplay()
{
    QString folder = targetFolder_;
    // Only the displayed text loses its last slash; targetFolder_ keeps it for TargetPath. The
    // size test leaves a bare "/" as it is.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    folderEdit_->setText(folder);
    fileEdit_->setText(targetName_ + u'.' + FormatExtension(SelectedType()));
}

QString TNEImageSaverDlg::Execute()
{
    if (bitmap_.isNull()) {
        ReportMessage(QStringLiteral("Nothing to save"), mkWarning, true);
        return QString();
    }
    savedPath_.clear();
    // Comes before the name, the crop box and the sizes, which are all derived from the snapshot.
    TakeSnapshot();
    const QString &last = LastSaveFolder();
    // The last folder is used only while it still exists; otherwise the model's folder is taken,
    // or an empty path without a model.
    targetFolder_ =
        !last.isEmpty() && QFileInfo(last).isDir() ? last : (model_ ? model_->Folder() : QString());
    targetName_ = VersionedNameIn(CurrentAttr().FileName, targetFolder_);
    const bool crop = snapshot_->cropActive;
    cropBox_->setText(crop ? QStringLiteral("Use &crop frame") : QStringLiteral("Use crop frame"));
    cropBox_->setEnabled(crop);
    cropBox_->setChecked(crop);
    typeCombo_->setCurrentIndex(typeCombo_->findData(int(ifJpeg)));
    // Called explicitly, because on a second run the box may already stand on JPEG; no signal
    // comes then, yet the new folder and name must be shown.
    UpdateTypeControls();
    fitOriginalBox_->setChecked(true);
    // setChecked emits no clicked signal, so the update is started by hand, after the crop box has
    // its state, on which the width depends.
    FitClicked();
    qualityEdit_->SetValue(90);
    compressionEdit_->SetValue(7);
    accepted_ = false;
    ShowModal();
    // The transform and the write begin only after the form has closed; any other way out leaves
    // savedPath_ empty.
    if (accepted_)
        Save();
    return savedPath_;
}

void TNEImageSaverDlg::OkClicked()
{
    // The question comes up only when the target exists. Declining it leaves the dialog open with
    // its settings, so another name can be chosen.
    if (!QFileInfo::exists(TargetPath()) ||
        AskConfirmation(QStringLiteral("Replace existing file?"), true, false)) {
        accepted_ = true;
        Form()->accept();
    }
}

void TNEImageSaverDlg::SaveAsClicked()
{
    const QString ext = FormatExtension(SelectedType());
    TNELocator locator(this);
    locator.SetSaveMode(true);
    // A folder that has disappeared is replaced by an empty location.
    const QString folder = QFileInfo(targetFolder_).isDir() ? targetFolder_ : QString();
    locator.SetFileName(targetName_ + u'.' + ext);
    locator.SetLocation(folder, QStringLiteral("*.") + ext);
    QDialog *form = locator.Form();
    form->setWindowTitle(QStringLiteral("Save Image As"));
    SetFormPosition(form, poOwnerFormCenter);
    form->resize(LargeDialogSize());
    if (model_)
        locator.SetSortKey(model_->SortOrder());
    locator.SetExtensions(QStringList{ext});
    const QString path = locator.Execute();
    // Written back before the path is tested, so a sort order changed in the locator is kept even
    // when no file was chosen.
    if (model_)
        model_->SetSortOrder(TNESortOrder(locator.SortKey()));
    if (path.isEmpty())
        return;
    const QFileInfo chosen(path);
    targetFolder_ = chosen.path();
    // QFileInfo::path() ends with a slash only for the root, so it is added where needed.
    if (!targetFolder_.endsWith(u'/'))
        targetFolder_ += u'/';
    // The typed extension is dropped, because TargetPath adds the one of the selected type.
    targetName_ = NameWithoutExtension(chosen.fileName());
    UpdateTypeControls();
}

void TNEImageSaverDlg::Save()
{
    QImage target;
    QImage source;
    TNEImageTransformer transformer;
    transformer.SetQuality(iqHigh);
    TNEProgressor progressor(parent());
    progressor.SetCaption(QStringLiteral("Saving Image"));
    progressor.SetCancelEnabled(true);
    // Declared after what the worker uses, so that it is stopped before those go.
    TNESimpleThreadManager manager(ThreadClassOf<TNETransformImageThread>(),
                                   ThreadPriority::Normal);
    auto *worker = manager.AcquireAs<TNETransformImageThread>();

    // A copy: the clip flags set below for a crop apply to this save alone and do not reach the
    // snapshot or the model.
    TNEImageAttr rec = CurrentAttr();
    const QSize size = bitmap_.size();
    if (CropUsed() && snapshot_->cropActive) {
        {
            WaitCursor hourglass;
            source = CutBitmap(bitmap_, CropCutRect(rec, size, snapshot_->crop, snapshot_->shown));
        }
        // The crop frame replaces the image's own clip settings: the margin is always clipped, in
        // the orientation the frame had when the dialog opened.
        rec.ClipMargin = true;
        rec.FlipClip = snapshot_->flipped;
    } else {
        // QImage shares its pixels, so this costs no copy of the picture.
        source = bitmap_;
    }
    // Gets the size of the whole bitmap, also when source is only the cut part.
    SaveSizes(rec, size, int(widthEdit_->Value()), worker->ClipSize, worker->RotatedSize);
    worker->Attr = rec;
    worker->Transformer = &transformer;
    worker->Source = &source;
    worker->Target = &target;

    progressor.SetThread(worker);
    progressor.Execute();
    // The worker uses the local source, target and transformer, so nothing below may run, nor the
    // method return, before it is idle.
    while (!manager.WaitIdle(1000)) {}
    // Leaves before anything is written, so a cancelled save keeps savedPath_ empty and an
    // existing file untouched.
    if (progressor.Cancelled())
        return;

    WaitCursor hourglass;
    const TNEImageAttr current = CurrentAttr();
    TNEImageMeta meta = EmptyImageMeta();
    // Of the source's metadata only the camera date is carried over; 0 means there is none and
    // leaves the record empty.
    if (current.CameraDate != 0)
        meta.CameraDate = current.CameraDate;
    const QString path = TargetPath();
    // The writer passes over a folder that is gone; the user must not be told it was saved.
    if (!QFileInfo(targetFolder_).isDir())
        throw ImageFileError(QStringLiteral("Folder not found: %1").arg(targetFolder_));
    // The edits' ranges, 1 to 100 and 0 to 9, fit into uint8_t, so the casts lose nothing.
    ImageHandler().SaveImage(target, SelectedType(), path, meta, uint8_t(qualityEdit_->Value()),
                             uint8_t(compressionEdit_->Value()));
    SetFileDate(path, current.FileDate); // a file without its source's date is still saved
    savedPath_ = path;
    LastSaveFolder() = targetFolder_;
}
