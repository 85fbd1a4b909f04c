// The image view's three background jobs. TNETransformImageThread prepares the picture that is
// to be shown now (whole, or the tiles of it that will be seen), after loading it when it is
// not loaded yet, and hands it back to the view on the GUI thread; TNEPrefetchImageThread
// loads and prepares one other image into the view's prefetch record and hands nothing back;
// TNETileThread prepares the tiles of the shown picture that scrolling needs, one at a time,
// asking the view for each. The view fills a job's fields while it is idle, starts it, and
// reads what it wrote only after it is idle again (after Cancel and WaitIdle, or inside a
// hand-back while the job waits for it).
#pragma once

#include "base/method.h"
#include "files/formats.h"
#include "files/geometry.h"
#include "files/transformer.h"
#include "threads/simplethread.h"
#include "view/preparedpicture.h"

#include <QImage>
#include <QString>

#include <exception>

class TNEImageView;

// Tags a finished picture with the screen's scale factor, unless that would copy it (a picture
// that shares its pixels with the loaded one).
void TagPixelRatio(QImage &picture, qreal ratio);

// The colour that rotations leave around the picture: the view's background.
inline constexpr TColor ViewBackColor = 0xF6F3F1; // RGB(241, 243, 246) as 0x00BBGGRR

// The view's DisplayResult: (folder, attribute record).
using HandBackEvent = Method<void(const QString &folder, const TNEImageAttr &attr)>;

// The view's report of a preparation that raised: (the exception).
using FailEvent = Method<void(std::exception_ptr error)>;

// The view's step once the transform job has loaded its picture (empty when the file could not
// be read): the view keeps the picture and fills in the job what to prepare of it. Answers
// whether the job goes on to prepare it.
class TNETransformImageThread;
using LoadedEvent = Method<bool(TNETransformImageThread &job, QImage loaded)>;

class TNETransformImageThread : public TNESimpleThread {
public:
    TNETransformImageThread() = default;
    ~TNETransformImageThread() override;

    TNEImageAttr Attr;
    QString Folder;
    TNEImageQuality Quality = iqFast;
    double LowpassLocus = 1.0;
    int SamplingRadius = 3;
    TNESizeF ClipSize;          // size of the finished picture
    bool Done = false;          // the job has ended: stopped, or handed back
    HandBackEvent HandBack;  // runs on the GUI thread
    FailEvent Fail; // runs on the GUI thread instead when the preparation raised
    TNERowProgressEvent Progress; // runs on the worker, and once on the GUI thread at the end
    TNESizeF RotatedSize;       // size of the rotated picture's bounding box
    const QImage *Source = nullptr; // not owned
    // Without a Source the picture is not loaded yet: the job loads LoadPath first and hands it
    // to Loaded, which sets Source and what to prepare (runs on the GUI thread).
    QString LoadPath;
    LoadedEvent Loaded;
    int StartRow = 0;           // rows before it are already computed in a whole Destination
    // Whole, or tiled with Tiles to prepare (those it holds already are kept). Not owned.
    PreparedPicture *Destination = nullptr;
    std::vector<QPoint> Tiles;
    qreal PixelRatio = 1.0;         // the screen's scale factor, tagged on the result

protected:
    void Execute() override;

private:
    bool load();
    void prepare();
    void prepareTiles();
    void forward(int row, int rowCount, bool &stop);
    void handBack();
    void fail(std::exception_ptr error);

    TNEImageTransformer transformer_;
};

class TNEPrefetchImageThread : public TNESimpleThread {
public:
    TNEPrefetchImageThread() = default;
    ~TNEPrefetchImageThread() override;

    TNEImageAttr Attr;
    TNESizeMode FitMode = smZoom;
    QString Folder;
    TNEImageQuality Quality = iqFast;
    double LowpassLocus = 1.0;
    int SamplingRadius = 3;
    TNEImageView *View = nullptr; // receives the finished row count; not owned
    double ZoomFactor = 1.0;
    TNESizeF Space;             // the view's full client size at start, in device pixels
    double ScrollBarWidth = 0;  // the vertical scroll bar's width, in device pixels
    // Where a new picture opens (in toolkit units): the client area without scroll bars and
    // the bars' extents.
    QSize FullClient;
    int VerticalBar = 0;
    int HorizontalBar = 0;
    QImage *Source = nullptr;   // the bitmap to load into; not owned
    PreparedPicture *Destination = nullptr; // not owned
    qreal PixelRatio = 1.0;        // the screen's scale factor, tagged on the result
    // Watches the rows as they are finished, on the worker; may stop the prefetch.
    TNERowProgressEvent Watch;
    // The view's step once the prefetch has ended unstopped (GUI thread, the job waiting).
    Method<void()> Ended;

protected:
    void Execute() override;

private:
    void run();
    void progress(int row, int rowCount, bool &stop);
    void prepareTiles(const ShownSize &size);

    TNEImageTransformer transformer_;
};

// The tiles of the shown picture that the view wants next, prepared one after the other: in
// one call on the GUI thread the view takes the tile just finished and names the next (the
// nearest missing one to what is seen now), so a scroll changes the order at once.
class TNETileThread : public TNESimpleThread {
public:
    TNETileThread() = default;
    ~TNETileThread() override;

    TNEImageView *View = nullptr; // not owned
    int Generation = 0;           // the view's shown picture the tiles belong to
    QImage Source;                // the loaded picture (shared)
    TNEImageAttr Attr;
    TNEImageQuality Quality = iqFast;
    double LowpassLocus = 1.0;
    int SamplingRadius = 3;
    TNESizeF ClipSize;
    TNESizeF RotatedSize;
    qreal PixelRatio = 1.0;

protected:
    void Execute() override;

private:
    void run();

    TNEImageTransformer transformer_;
};
