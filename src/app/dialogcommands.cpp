// The five commands of the main window that run a dialog: Open, Setup, Browse, Rotate, Save.
#include "app/mainform.h"

#include "dialogs/browserdialog.h"
#include "dialogs/rotatedialog.h"
#include "dialogs/savedialog.h"
#include "dialogs/setupdialog.h"
#include "files/geometry.h"
#include "model/imagemodel.h"
#include "ui/baseframe.h"
#include "ui/dialogplacement.h"
#include "ui/locator.h"
#include "view/imageview.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Where the first Open starts: the user's pictures folder, else the home folder.
QString picturesFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

void TMainForm::OpenCommand(QObject *)
{
    TNELocator locator(this);
    QString folder = model_->Folder();
    if (folder.isEmpty())
        folder = picturesFolder();
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    locator.SetFileName(attr.FileName);
    locator.SetLocation(folder);
    locator.Form()->setWindowTitle(QStringLiteral("Open Image"));
    SetFormPosition(locator.Form(), poOwnerFormCenter);
    locator.Form()->resize(LargeDialogSize());
    locator.SetSortKey(model_->SortOrder());
    locator.SetExtensions(ImageExtensionList());
    const TNESortOrder order = model_->SortOrder();
    const QString path = locator.Execute();
    // The sort order chosen in the dialog holds also when it was cancelled.
    model_->SetSortOrder(TNESortOrder(locator.SortKey()));
    if (path.isEmpty()) {
        if (model_->SortOrder() != order)
            LibraryReordered();
        return;
    }
    repaint();
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    model_->Open(path.left(slash + 1));
    model_->SelectByName(path.mid(slash + 1));
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::SetupCommand(QObject *)
{
    if (!RunSetup(*imageView_))
        return;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    if (!IsEmptyImageAttr(attr))
        imageView_->ShowImage(model_->Folder(), attr);
}

void TMainForm::RotateCommand(QObject *)
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    TNEImageRotaterDlg dialog(this);
    dialog.SetDegrees(attr.Angle);
    dialog.SetClipMargin(attr.ClipMargin);
    dialog.SetFlipClip(attr.FlipClip);
    dialog.Execute();
    const double degrees = dialog.Degrees();
    const bool clip = dialog.ClipMargin();
    const bool flip = dialog.FlipClip();
    if (degrees == attr.Angle && clip == attr.ClipMargin && flip == attr.FlipClip)
        return;
    const TNETransformKind kind = TransformKind(attr);
    const bool angleChanged = degrees != attr.Angle;
    attr.Angle = degrees;
    attr.ClipMargin = clip;
    attr.FlipClip = flip;
    model_->SetCurrentTransform(attr);
    if (!angleChanged && TransformKind(attr) == kind)
        return; // the picture looks the same: only the stored flags changed
    repaint();
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::BrowseCommand(QObject *)
{
    const TNESortOrder order = model_->SortOrder();
    const int index = model_->CurrentIndex();
    TNEImageBrowserDlg browser(this);
    browser.Form()->resize(LargeDialogSize());
    browser.SetModel(model_.get());
    browser.Execute();
    if (model_->SortOrder() == order && model_->CurrentIndex() == index)
        return;
    repaint();
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::SaveCommand(QObject *)
{
    // What is written is the current picture, turned and rotated as it is shown: a page show
    // that waits for queued presses runs now (not while the dialog is open), and a picture
    // that is not held (stopped before it was shown) is shown again for the save.
    if (showPending_)
        ShowCurrentImage();
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    QImage bitmap = imageView_->SourceOf(model_->Folder(), attr);
    if (bitmap.isNull() && !IsEmptyImageAttr(attr)) {
        ShowCurrentImage();
        // Still loading on the view's job: the dialog reads the file itself.
        bitmap = imageView_->ReadSource(model_->Folder(), attr);
    }
    const TNESortOrder order = model_->SortOrder();
    TNEImageSaverDlg dialog(this);
    dialog.SetBitmap(bitmap);
    dialog.SetModel(model_.get());
    dialog.SetOverlay(imageView_->Overlay());
    const QString written = dialog.Execute();
    if (written.isEmpty()) {
        // Save As may have sorted the library anew before it was cancelled.
        if (model_->SortOrder() != order)
            LibraryReordered();
        return;
    }
    model_->Refresh();
    model_->SelectByName(attr.FileName);
    if (imageView_->ForgetFile(written)) {
        UpdateCommands();
        ShowCurrentImage();
    } else {
        LibraryReordered();
    }
}
