// TNEImageBrowserThread: the library browser's preview job. For one selected image it loads
// the file, makes the fast-quality preview that fits the preview box and hands both back to
// the browser on the GUI thread. A stop request (a newer selection) ends it at the next row
// and it hands back nothing.
#pragma once

#include "files/formats.h"
#include "files/transformer.h"
#include "threads/simplethread.h"

#include <QImage>
#include <QString>

class TNEImageBrowserDlg;

class TNEImageBrowserThread : public TNESimpleThread {
public:
    // The side of the square preview box, in toolkit units.
    static constexpr int PreviewBox = 385;
    // RGB(208, 216, 224), the panels' colour, around a turned picture.
    static constexpr TColor PreviewBackColor = 0xE0D8D0;

    TNEImageBrowserThread();
    ~TNEImageBrowserThread() override;

    // Parameters, set on the GUI thread while the job is idle.
    TNEImageBrowserDlg *Dialog = nullptr; // receives the result; not owned
    TNEImageAttr Attr;                     // the image to show
    QString Folder;                        // its folder, ending with "/"
    qreal PixelRatio = 1.0;                // the screen's scale factor: the box in device pixels

    // During a run only (the GUI thread reads them in the hand-back).
    QImage Loaded;
    QImage Preview;

protected:
    void Execute() override;

private:
    // GUI thread, while the worker waits in Synchronize.
    void ShowResult();

    TNEImageTransformer Transformer;
};
