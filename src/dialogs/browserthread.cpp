#include "dialogs/browserthread.h"

#include "dialogs/browserdialog.h"
#include "files/geometry.h"

#include <QDialog>
#include <QFileInfo>

TNEImageBrowserThread::TNEImageBrowserThread()
{
    // The transformer asks after every row whether to go on.
    Transformer.SetOnProgress([this](int, int, bool &abort) { abort = abort || IsCancelled(); });
}

TNEImageBrowserThread::~TNEImageBrowserThread()
{
    StopWorker(); // Execute uses the transformer and the fields
}

void TNEImageBrowserThread::Execute()
{
    struct Release {
        TNEImageBrowserThread *job;
        ~Release()
        {
            job->Preview = QImage();
            job->Loaded = QImage();
            // Wakes the GUI thread, whose idle handler then starts a selection that waited
            // for this job at once rather than at its next poll.
            if (TNEImageBrowserDlg *dialog = job->Dialog)
                QMetaObject::invokeMethod(dialog, [dialog] { dialog->JobEnded(); }, Qt::QueuedConnection);
        }
    } release{this};
    if (IsCancelled() || IsEmptyImageAttr(Attr))
        return;
    const QString path = Folder + Attr.FileName;
    if (!QFileInfo::exists(path))
        return;
    Transformer.LoadImage(path, Loaded);
    if (Loaded.isNull() || IsCancelled())
        return;
    Transformer.SetBackColor(PreviewBackColor);
    Transformer.SetQuality(iqFast);
    const double side = PreviewBox * PixelRatio;
    TNESizeF box = SizeF(side, side), rotated;
    TransformSize(Attr, smFitSize, SizeF(Loaded.width(), Loaded.height()), box, rotated, 1);
    Transformer.Transform(Loaded, Preview, Attr, box, rotated, 0);
    if (IsCancelled() || Preview.isNull())
        return;
    Preview.setDevicePixelRatio(PixelRatio);
    Synchronize([this] { ShowResult(); });
}

void TNEImageBrowserThread::ShowResult()
{
    if (!Dialog || !Dialog->Form() || !Dialog->Form()->isVisible())
        return;
    Dialog->ShowPreview(Preview, Attr, Loaded.width(), Loaded.height());
}
