#include "view/imageview.h"

#include "base/check.h"
#include "base/startmarks.h"
#include "files/imagehandler.h"
#include "files/preload.h"
#include "threads/threadmanager.h"
#include "ui/application.h"
#include "ui/colors.h"
#include "ui/waitcursor.h"
#include "view/imagejobs.h"
#include "view/picturebox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QThread>
#include <QTransform>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Caches match a request only for exactly the same file: two names that differ only in case
// are two files here, so the case-blind record comparison alone is not enough.
bool sameFile(const QString &folderA, const TNEImageAttr &a, const QString &folderB, const TNEImageAttr &b)
{
    return folderA == folderB && a.FileName == b.FileName && SameImageAttr(a, b);
}

// A picture read from a file stands for it while the file is unchanged. A file that is gone
// cannot be read again: what was read of it is all there is.
bool stillFresh(const QString &path, const FileStamp &stamp)
{
    const FileStamp now = StampOfFile(path);
    return !now.exists || now == stamp;
}

// Turns p by angle degrees (positive clockwise on the screen, y pointing down).
QPointF turned(QPointF p, double angle)
{
    const double theta = angle * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    return {p.x() * c - p.y() * s, p.x() * s + p.y() * c};
}

// Pixels of the prepared picture per pixel of the loaded one: the zoom factor in zoom mode, the
// fitted scale in the fit modes. Measured on the pictures, so it is the scale that is shown,
// whatever the mode and the view's size were when it was prepared.
double preparedScale(const TNEImageAttr &attr, QSize loaded, QSize prepared)
{
    if (loaded.isEmpty() || prepared.isEmpty())
        return 1.0;
    const TNESizeF source = SizeF(loaded.width(), loaded.height());
    TNESizeF box = source, rotated;
    TransformSize(attr, smZoom, source, box, rotated, 1.0); // the turned picture, unscaled
    return prepared.width() >= prepared.height() ? prepared.width() / box.Width
                                                 : prepared.height() / box.Height;
}

} // namespace

bool TNEImageView::Held::Holds(const QString &folderOf, const TNEImageAttr &attrOf,
                               const PrepareSettings &settingsOf) const
{
    return settings == settingsOf && sameFile(folderOf, attrOf, folder, attr) && !source.isNull() &&
           !prepared.IsNull() && stillFresh(folder + attr.FileName, stamp);
}

TNEImageView::TNEImageView(QWidget *parent)
    : QAbstractScrollArea(parent),
      prefetchManager_(std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNEPrefetchImageThread>())),
      transformManager_(std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNETransformImageThread>())),
      tileManager_(std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNETileThread>()))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setSingleStep(ScrollStep);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, uicolors::ViewBack);
    palette.setColor(QPalette::Window, uicolors::ViewBack);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    picture_ = new PictureBox(viewport());
    picture_->setGeometry(0, 0, 0, 0);
    overlay_ = new TNEImageOverlay(viewport());
    overlay_->setGeometry(0, 0, 0, 0);
    overlay_->SetHost(this);
    overlay_->installEventFilter(this); // a drag that starts on the picture pans it
    pan_ = DragPan(QApplication::startDragDistance());
    OnImageShown = ImageShownEvent(this, &TNEImageView::showOnOverlay);
}

TNEImageView::~TNEImageView()
{
    // The jobs point at the pictures and the view: they go first (cancel, then wait for them).
    tileManager_.reset();
    prefetchManager_.reset();
    transformManager_.reset();
    overlay_->SetHost(nullptr);
}

void TNEImageView::SetFitMode(TNESizeMode mode)
{
    fitMode_ = mode;
    resetScroll_ = true;
}

void TNEImageView::SetZoomFactor(double factor)
{
    zoomFactor_ = factor > 0 ? factor : 1.0;
}

void TNEImageView::SetLiveResize(bool value)
{
    liveResize_ = value;
    CheckShownSize();
}

qreal TNEImageView::PixelRatio() const
{
    return devicePixelRatioF();
}

int TNEImageView::scrollBarExtent() const
{
    return verticalScrollBar()->sizeHint().width();
}

int TNEImageView::FullClientWidth() const
{
    return maximumViewportSize().width();
}

int TNEImageView::FullClientHeight() const
{
    return maximumViewportSize().height();
}

bool TNEImageView::PrefetchIdle() const
{
    return prefetchManager_->IsIdle();
}

bool TNEImageView::TransformIdle() const
{
    return transformManager_->IsIdle();
}

bool TNEImageView::TilesIdle() const
{
    return tileManager_->IsIdle();
}

// The view's full client size in device pixels: what pictures are prepared for.
TNESizeF TNEImageView::deviceSpace() const
{
    const qreal ratio = PixelRatio();
    return SizeF(FullClientWidth() * ratio, FullClientHeight() * ratio);
}

ShownSize TNEImageView::CalcShownSize(const TNEImageAttr &attr, QSize source) const
{
    return ShownSizeOf(attr, source, fitMode_, zoomFactor_, deviceSpace(), scrollBarExtent() * PixelRatio());
}

void TNEImageView::ShowImage(const QString &folder, const TNEImageAttr &attr)
{
    ORBEL_ASSERT_GUI_THREAD();
    StopTransform();
    // Paging quicker than pictures load: the prefetch may be preparing this very picture
    // already, and goes on for it.
    const bool adopt = prefetchServes(folder, attr);
    if (!adopt)
        StopPrefetch();
    awaitsPrefetch_ = false;
    ++showCount_;
    StopTiles();
    if (OnStarting)
        OnStarting(this);
    if (++pendingShows_ >= 2)
        clearForPendingShow();
    requestFolder_ = folder;
    requestAttr_ = attr;
    bool loaded = false;
    if (showFromPrevious(folder, attr, loaded))
        return;
    if (adopt && !loaded) {
        awaitsPrefetch_ = true;
        return;
    }
    if (!adopt && showFromPrefetch(folder, attr))
        return;
    showFromSource(folder, attr, loaded);
}

// The prefetch job is running for exactly this picture, with the settings and the view size a
// show needs now.
bool TNEImageView::prefetchServes(const QString &folder, const TNEImageAttr &attr) const
{
    const TNESizeF space = deviceSpace();
    return !prefetchManager_->IsIdle() && sameFile(folder, attr, prefetch_.folder, prefetch_.attr) &&
           SameImageAttr(attr, prefetch_.attr) && prefetch_.settings == currentSettings() &&
           prefetchSpace_.Width == space.Width && prefetchSpace_.Height == space.Height;
}

// The prefetch job's end, while it waits: a request waiting for it is shown once the job is
// idle (from the prefetch, or loaded after all when the prefetch could not serve it).
void TNEImageView::prefetchEnded()
{
    if (!awaitsPrefetch_)
        return;
    const int show = showCount_;
    QMetaObject::invokeMethod(this, [this, show] { RunGuarded([&] { showAwaited(show); }); },
                              Qt::QueuedConnection);
}

void TNEImageView::showAwaited(int show)
{
    if (!awaitsPrefetch_ || show != showCount_)
        return;
    awaitsPrefetch_ = false;
    StopPrefetch(); // it has ended: this waits for its thread to become idle
    if (!showFromPrefetch(requestFolder_, requestAttr_))
        showFromSource(requestFolder_, requestAttr_, false);
}

// An earlier request was never displayed: what is on screen belongs to no request now, so it
// goes, and the play control over it. The picture's place, the scroll position and the crop
// frame stay: the display that ends the requests keeps the picture point in the middle and the
// frame where they were, as it does after a single request.
void TNEImageView::clearForPendingShow()
{
    if (!keptCentre_ && !picture_->IsEmpty())
        keptCentre_ = pictureCentre();
    picture_->ClearBitmap();
    overlay_->ClearVideoPlayer();
}

bool TNEImageView::showFromPrevious(const QString &folder, const TNEImageAttr &attr, bool &loaded)
{
    if (!previous_.Holds(folder, attr, currentSettings()))
        return false;
    if (OnImageInfo)
        OnImageInfo(previous_.attr, previous_.source.width(), previous_.source.height());
    const ShownSize size = CalcShownSize(attr, previous_.source.size());
    work_ = previous_;
    if (previous_.prepared.Size() != size.pixels) {
        work_.prepared = PreparedPicture();
        loaded = true;
        return false;
    }
    return showPrepared(folder, attr, size, previous_.prepared.Size().height());
}

bool TNEImageView::showFromPrefetch(const QString &folder, const TNEImageAttr &attr)
{
    if (prefetchRow_ < 0 || !prefetch_.Holds(folder, attr, currentSettings()))
        return false;
    if (OnImageInfo)
        OnImageInfo(prefetch_.attr, prefetch_.source.width(), prefetch_.source.height());
    const ShownSize size = CalcShownSize(attr, prefetch_.source.size());
    if (prefetch_.prepared.Size() != size.pixels)
        return false;
    work_ = prefetch_;
    return showPrepared(folder, attr, size, prefetchRow_);
}

// The work record holds a picture prepared at the size now needed: shown at once when it is
// complete where it will be seen, else completed first by the transform job (a whole picture
// from the first row not done, a tiled one with the tiles it lacks there).
bool TNEImageView::showPrepared(const QString &folder, const TNEImageAttr &attr, const ShownSize &size,
                                int doneRows)
{
    if (work_.prepared.IsTiled()) {
        const QRect area = areaAfterDisplay(attr, size.pixels, work_.source.size());
        std::vector<QPoint> missing = work_.prepared.MissingIn(area, area.center());
        if (!missing.empty()) {
            // With the sizes its other tiles were prepared with, so that they fit together.
            startTransform(folder, attr, work_.prepared.Shown(), 0, std::move(missing));
            return true;
        }
    } else if (doneRows < size.pixels.height()) {
        startTransform(folder, attr, size, doneRows);
        return true;
    }
    DisplayResult(folder, attr);
    reportEnd();
    return true;
}

void TNEImageView::showFromSource(const QString &folder, const TNEImageAttr &attr, bool loaded)
{
    work_.folder = folder;
    work_.attr = attr;
    work_.settings = currentSettings();
    work_.prepared = PreparedPicture();
    if (!loaded) {
        work_.source = QImage();
        if (sameFile(folder, attr, shown_.folder, shown_.attr) && !shown_.source.isNull() &&
            stillFresh(folder + attr.FileName, shown_.stamp)) {
            work_.source = shown_.source;
            work_.stamp = shown_.stamp;
        } else if (!IsEmptyImageAttr(attr) && !takePreloaded(folder + attr.FileName)) {
            startLoad(folder, attr);
            return;
        }
        if (OnImageInfo)
            OnImageInfo(attr, work_.source.width(), work_.source.height());
    }
    auto *job = transformManager_->AcquireAs<TNETransformImageThread>();
    if (job && planTransform(*job))
        job->Start();
}

// The program's first picture, decoded since the program started: taken when it is the one
// asked for (waiting for it only when it has not ended). A file that is missing leaves the
// work source empty; nobody is told.
bool TNEImageView::takePreloaded(const QString &path)
{
    work_.source = QImage();
    // Taken before the read: a file that changes meanwhile is read again when next asked for.
    work_.stamp = StampOfFile(path);
    if (!work_.stamp.exists)
        return true;
    QImage fresh;
    if (!TakePreloadedImage(path, fresh))
        return false;
    work_.source = fresh;
    return true;
}

// The transform job loads the picture first, off the GUI thread: paging and the window stay
// answered meanwhile, and the next request cancels the load.
void TNEImageView::startLoad(const QString &folder, const TNEImageAttr &attr)
{
    auto *job = transformManager_->AcquireAs<TNETransformImageThread>();
    if (!job)
        return;
    configureTransform(*job, folder, attr, ShownSize(), 0);
    job->Source = nullptr; // read first; sourceLoaded sets it
    job->LoadPath = folder + attr.FileName;
    job->Loaded = LoadedEvent(this, &TNEImageView::sourceLoaded);
    job->Start();
}

// The transform job's loaded picture, while the job waits: kept as the work source, and the job
// told what to prepare of it. An empty picture is displayed at once.
bool TNEImageView::sourceLoaded(TNETransformImageThread &job, QImage loaded)
{
    const QScopedValueRollback<bool> inHandBack(handingBack_, true);
    work_.source = std::move(loaded);
    if (OnImageInfo)
        OnImageInfo(work_.attr, work_.source.width(), work_.source.height());
    return planTransform(job);
}

// Fills the transform job with what the work record's picture needs at the view's present
// size: the whole picture, or the tiles seen first. False when there is nothing to prepare (an
// empty picture, displayed as such).
bool TNEImageView::planTransform(TNETransformImageThread &job)
{
    const QString folder = work_.folder;
    const TNEImageAttr attr = work_.attr;
    const ShownSize size = CalcShownSize(attr, work_.source.size());
    if (work_.source.isNull()) {
        DisplayResult(folder, attr); // an empty picture
        reportEnd();
        return false;
    }
    if (PreparesInTiles(size.pixels, RoundSize(deviceSpace()))) {
        work_.prepared = PreparedPicture::Tiled(size);
        const QRect area = areaAfterDisplay(attr, size.pixels, work_.source.size());
        configureTransform(job, folder, attr, size, 0, work_.prepared.MissingIn(area, area.center()));
    } else {
        configureTransform(job, folder, attr, size, 0);
    }
    return true;
}

void TNEImageView::startTransform(const QString &folder, const TNEImageAttr &attr, const ShownSize &size,
                                  int startRow, std::vector<QPoint> tiles)
{
    auto *job = transformManager_->AcquireAs<TNETransformImageThread>();
    if (!job)
        return;
    configureTransform(*job, folder, attr, size, startRow, std::move(tiles));
    job->Start();
}

void TNEImageView::configureTransform(TNETransformImageThread &job, const QString &folder,
                                      const TNEImageAttr &attr, const ShownSize &size, int startRow,
                                      std::vector<QPoint> tiles)
{
    job.Attr = attr;
    job.Folder = folder;
    job.Quality = quality_;
    job.LowpassLocus = lowpassLocus_;
    job.SamplingRadius = samplingRadius_;
    job.RotatedSize = size.rotated;
    job.ClipSize = size.clip;
    job.HandBack = HandBackEvent(this, &TNEImageView::handBack);
    job.Fail = FailEvent(this, &TNEImageView::prepareFailed);
    job.Progress = [this](int row, int rowCount, bool &stop) { forwardProgress(row, rowCount, stop); };
    job.Source = &work_.source;
    job.StartRow = startRow;
    job.Destination = &work_.prepared;
    job.Tiles = std::move(tiles);
    job.PixelRatio = PixelRatio();
}

// Worker thread (and the GUI thread at the end).
void TNEImageView::forwardProgress(int row, int rowCount, bool &stop)
{
    if (OnProgress)
        OnProgress(row, rowCount, stop);
}

void TNEImageView::reportEnd()
{
    bool stop = true;
    if (OnProgress)
        OnProgress(0, 0, stop);
}

void TNEImageView::ShowStandIn(const TNEImageAttr &attr, const QImage &frame, QSize fullSize)
{
    ORBEL_ASSERT_GUI_THREAD();
    if (!picture_->IsEmpty() || pendingShows_ > 0 || frame.isNull() ||
        std::fmod(attr.Angle, 90) != 0)
        return;
    const QSize logical =
        PictureBox::LogicalSize(CalcShownSize(attr, fullSize).pixels, PixelRatio());
    if (logical.isEmpty() || logical.width() > FullClientWidth() ||
        logical.height() > FullClientHeight())
        return;
    setPictureSize(logical);
    picture_->SetStandIn(attr.Angle == 0 ? frame
                                         : frame.transformed(QTransform().rotate(attr.Angle)));
}

void TNEImageView::PrefetchImage(const QString &folder, const TNEImageAttr &attr)
{
    ORBEL_ASSERT_GUI_THREAD();
    if (awaitsPrefetch_)
        return; // the prefetch prepares the picture a show waits for
    StopPrefetch();
    prefetch_.Clear();
    prefetch_.attr = attr;
    prefetch_.folder = folder;
    StartPrefetch();
}

void TNEImageView::StartPrefetch()
{
    prefetchRow_ = -1;
    prefetch_.source = QImage();
    prefetch_.prepared = PreparedPicture();
    if (IsEmptyImageAttr(prefetch_.attr))
        return;
    auto *job = prefetchManager_->AcquireAs<TNEPrefetchImageThread>();
    if (!job)
        return;
    prefetch_.settings = currentSettings();
    prefetch_.stamp = StampOfFile(prefetch_.folder + prefetch_.attr.FileName); // before the job reads it
    const qreal ratio = PixelRatio();
    job->Attr = prefetch_.attr;
    job->FitMode = fitMode_;
    job->Folder = prefetch_.folder;
    job->Quality = quality_;
    job->LowpassLocus = lowpassLocus_;
    job->SamplingRadius = samplingRadius_;
    job->Source = &prefetch_.source;
    job->View = this;
    job->ZoomFactor = zoomFactor_;
    job->Space = deviceSpace();
    job->ScrollBarWidth = scrollBarExtent() * ratio;
    job->FullClient = maximumViewportSize();
    job->VerticalBar = verticalScrollBar()->sizeHint().width();
    job->HorizontalBar = horizontalScrollBar()->sizeHint().height();
    job->Destination = &prefetch_.prepared;
    job->PixelRatio = ratio;
    job->Watch = OnPrefetchProgress;
    job->Ended = Method<void()>(this, &TNEImageView::prefetchEnded);
    prefetchSpace_ = job->Space;
    job->Start();
}

// The wait cursor shows only when a job is still running: setting it costs the X server a round
// of cursor changes on every page, and the first one loads the cursor theme.
void TNEImageView::StopPrefetch()
{
    awaitsPrefetch_ = false; // a request waiting for it stays undisplayed, as after a stopped transform
    prefetchManager_->Cancel();
    if (prefetchManager_->IsIdle())
        return;
    WaitCursor wait;
    if (!prefetchManager_->WaitIdle(stopLimit_))
        throw ENELockedThreadErr(QStringLiteral("Image thread is locked (P)"));
}

void TNEImageView::StopTransform()
{
    transformManager_->Cancel();
    if (!transformManager_->IsIdle()) {
        WaitCursor wait;
        if (!transformManager_->WaitIdle(stopLimit_))
            throw ENELockedThreadErr(QStringLiteral("Image thread is locked (T)"));
    }
    reportEnd();
}

// Ends the tile job: the tiles it has not handed over are no longer wanted.
void TNEImageView::StopTiles()
{
    ++tileGeneration_;
    tileQueue_.clear();
    tileManager_->Cancel();
    if (tileManager_->IsIdle())
        return;
    WaitCursor wait;
    if (!tileManager_->WaitIdle(stopLimit_))
        throw ENELockedThreadErr(QStringLiteral("Image thread is locked (R)"));
}

void TNEImageView::StopThreads()
{
    ORBEL_ASSERT_GUI_THREAD();
    StopPrefetch();
    StopTransform();
    StopTiles();
    prefetchRow_ = -1;
    prefetch_.Clear();
    previous_.Clear();
    work_.Clear();
}

void TNEImageView::StopAndClear()
{
    StopThreads();
    picture_->ClearBitmap();
    shown_.prepared = PreparedPicture();
    overlay_->ClearVideoPlayer(); // nothing is left to play
    keptCentre_.reset();
}

bool TNEImageView::ForgetFile(const QString &path)
{
    ORBEL_ASSERT_GUI_THREAD();
    const QString shown = shown_.folder + shown_.attr.FileName;
    const QString prefetched = prefetch_.folder + prefetch_.attr.FileName;
    const QString previous = previous_.folder + previous_.attr.FileName;
    const bool exact = path == shown || path == prefetched || path == previous;
    const QString lower = path.toLower();
    const auto matches = [&](const QString &cached) {
        return exact ? cached == path : cached.toLower() == lower;
    };
    bool result = false;
    if (matches(shown)) {
        shown_.source = QImage();
        StopTransform();
        StopTiles();
        work_.Clear();
        result = true;
    }
    if (matches(prefetched)) {
        StopPrefetch();
        prefetchRow_ = -1;
        prefetch_.Clear();
    }
    if (matches(previous))
        previous_.Clear();
    return result;
}

void TNEImageView::CopyLoaded(QImage *bitmap) const
{
    if (bitmap)
        *bitmap = shown_.source;
}

QImage TNEImageView::SourceOf(const QString &folder, const TNEImageAttr &attr) const
{
    ORBEL_ASSERT_GUI_THREAD();
    if (IsEmptyImageAttr(attr))
        return QImage();
    const QString path = folder + attr.FileName;
    // While a request waits for its picture, the work record holds its source (the job only
    // reads it).
    if (pendingShows_ > 0)
        return folder == requestFolder_ && attr.FileName == requestAttr_.FileName && stillFresh(path, work_.stamp)
                   ? work_.source
                   : QImage();
    return folder == shown_.folder && attr.FileName == shown_.attr.FileName && stillFresh(path, shown_.stamp)
               ? shown_.source
               : QImage();
}

QImage TNEImageView::ReadSource(const QString &folder, const TNEImageAttr &attr) const
{
    QImage source = SourceOf(folder, attr);
    if (!source.isNull() || IsEmptyImageAttr(attr))
        return source;
    WaitCursor wait;
    try {
        ImageHandler().LoadImage(folder + attr.FileName, source);
    } catch (const std::exception &) {
        source = QImage();
    }
    return source;
}

// The transform job's hand-back: the job waits in its synchronous call meanwhile.
void TNEImageView::handBack(const QString &folder, const TNEImageAttr &attr)
{
    const QScopedValueRollback<bool> inHandBack(handingBack_, true);
    DisplayResult(folder, attr);
}

// The transform job's report that its preparation raised, while the job waits for it.
// Preparing has ended, as after a stop; the error is shown like any failing command's, once
// the event loop runs again, so that the job is not held while the message is open.
void TNEImageView::prepareFailed(std::exception_ptr error)
{
    reportEnd();
    QMetaObject::invokeMethod(
        this, [error] { RunGuarded([&error] { std::rethrow_exception(error); }); },
        Qt::QueuedConnection);
}

void TNEImageView::DisplayResult(const QString &folder, const TNEImageAttr &attr)
{
    ORBEL_ASSERT_GUI_THREAD();
    QPointF offset;
    bool fresh = false;
    {
        fresh = opensFresh();
        offset = centreOffset();
        keptCentre_.reset();
        resetScroll_ = false;
        overlay_->ResetOverlay(false);
        busy_ = true;
        ++tileGeneration_; // tiles still on their way belong to the picture that goes
        tileQueue_.clear();
        // What was on screen becomes the previous picture, unless it belonged to a request
        // that was never displayed.
        if (pendingShows_ == 1 && !picture_->IsEmpty()) {
            previous_ = std::move(shown_);
            previous_.prepared = picture_->Picture();
            // Shown again it opens at its centre: only the tiles seen there are worth keeping.
            previous_.prepared.KeepOnly(OpeningArea(previous_.prepared.Size(), PixelRatio(), maximumViewportSize(),
                                                    verticalScrollBar()->sizeHint().width(),
                                                    horizontalScrollBar()->sizeHint().height(), fitMode_ == smFitWidth));
        } else {
            previous_.Clear();
        }
        pendingShows_ = 0;
        shown_ = std::exchange(work_, Held());
        shown_.folder = folder;
        shown_.attr = attr;
        shown_.settings = currentSettings();
        if (shown_.source.isNull())
            shown_.prepared = PreparedPicture();
        picture_->SetPicture(shown_.prepared, PixelRatio());
        setPictureSize(PictureBox::LogicalSize(shown_.prepared.Size(), PixelRatio()));
        shownZoom_ = zoomFactor_;
        shownScale_ = preparedScale(attr, shown_.source.size(), shown_.prepared.Size());
        busy_ = false;
        CheckShownSize();
    }
    placeScroll(offset, attr, fresh);
    StartMark("picture displayed");
    requestTiles();
}

// Where the picture of a request will lie once displayed (device pixels of its prepared
// picture of pixels): the picture point now in the middle stays there, a new picture opens at
// its centre. Scrolling before the display moves it; the tile job then fills what is missing.
QRect TNEImageView::areaAfterDisplay(const TNEImageAttr &attr, QSize pixels, QSize source) const
{
    const qreal ratio = PixelRatio();
    const QSize logical = PictureBox::LogicalSize(pixels, ratio);
    const QSize client = ClientSizeFor(logical, maximumViewportSize(), verticalScrollBar()->sizeHint().width(),
                                       horizontalScrollBar()->sizeHint().height());
    const QPointF offset = centreOffset();
    const QPointF point = offset.isNull() ? QPointF() : turned(offset, attr.Angle);
    QPointF scroll = scrollFor(point, pixels, preparedScale(attr, source, pixels), client);
    if (opensFresh() && fitMode_ == smFitWidth)
        scroll.setY(0); // a picture fitted to the width opens at its top
    const QPoint bars(std::clamp(RoundHalfEven(scroll.x()), 0, std::max(0, logical.width() - client.width())),
                      std::clamp(RoundHalfEven(scroll.y()), 0, std::max(0, logical.height() - client.height())));
    // A pixel more on each side covers the rounding of a fractional scale factor.
    return VisibleArea(pixels, ratio, bars, client).adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), pixels);
}

// The scroll position (toolkit units, before the bars' limits) that puts point (relative to
// the centre of a prepared picture of pixels, in pixels of the loaded picture turned by the
// picture's angle) in the middle of a client area of client units.
QPointF TNEImageView::scrollFor(QPointF point, QSize pixels, double scale, QSize client) const
{
    const qreal ratio = PixelRatio();
    const double h = (point.x() * scale + pixels.width() / 2.0) / ratio - client.width() / 2.0;
    const double v = (point.y() * scale + pixels.height() / 2.0) / ratio - client.height() / 2.0;
    return {std::max(h, 0.0), std::max(v, 0.0)};
}

QRect TNEImageView::VisiblePart() const
{
    return VisibleArea(shown_.prepared.Size(), PixelRatio(),
                       QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), client_);
}

QImage TNEImageView::ShownPicture() const
{
    const PreparedPicture &shown = picture_->Picture();
    return shown.IsTiled() ? shown.Compose(VisiblePart(), uicolors::ViewBack) : shown.WholeImage();
}

// The tiles the shown picture needs where the viewport now is (what is seen and a margin
// around it), nearest to the middle first; the tile job prepares them one by one. Tiles far
// from there are let go, so memory stays with the screen.
void TNEImageView::requestTiles()
{
    if (!shown_.prepared.IsTiled() || busy_ || shown_.source.isNull())
        return;
    const QRect seen = VisiblePart();
    const int margin = PreparedPicture::Margin;
    const QRect wanted = seen.adjusted(-margin, -margin, margin, margin);
    const QRect kept = wanted.adjusted(-margin, -margin, margin, margin);
    shown_.prepared.KeepOnly(kept);
    picture_->KeepOnly(kept);
    tileQueue_ = shown_.prepared.MissingIn(wanted, seen.center());
    if (tileQueue_.empty() || !tileManager_->IsIdle())
        return;
    auto *job = tileManager_->AcquireAs<TNETileThread>();
    if (!job)
        return;
    const ShownSize &size = shown_.prepared.Shown();
    job->View = this;
    job->Generation = tileGeneration_;
    job->Source = shown_.source;
    job->Attr = shown_.attr;
    job->Quality = shown_.settings.quality;
    job->LowpassLocus = shown_.settings.lowpassLocus;
    job->SamplingRadius = shown_.settings.samplingRadius;
    job->ClipSize = size.clip;
    job->RotatedSize = size.rotated;
    job->PixelRatio = PixelRatio();
    job->Start();
}

bool TNEImageView::nextTile(int generation, QPoint &tile, QRect &area)
{
    if (generation != tileGeneration_)
        return false;
    while (!tileQueue_.empty()) {
        tile = tileQueue_.front();
        tileQueue_.erase(tileQueue_.begin());
        if (!shown_.prepared.HasTile(tile)) {
            area = shown_.prepared.TileRect(tile);
            return true;
        }
    }
    return false;
}

void TNEImageView::tileReady(int generation, QPoint tile, const QImage &pixels)
{
    if (generation != tileGeneration_)
        return;
    shown_.prepared.SetTile(tile, pixels);
    picture_->SetTile(tile, pixels);
}

// The point of the shown picture in the middle of the viewport, relative to the picture's
// centre, in pixels of the unturned loaded picture; (0, 0) when the next picture is to be
// centred.
QPointF TNEImageView::centreOffset() const
{
    if (resetScroll_ || overlay_->ResetFlag())
        return {};
    if (keptCentre_)
        return *keptCentre_;
    if (picture_->IsEmpty())
        return {};
    return pictureCentre();
}

// The next display shows a picture anew (a new picture, another fit mode), not the same picture
// again at another size: it opens at its centre, or at its top when fitted to the width.
bool TNEImageView::opensFresh() const
{
    return resetScroll_ || overlay_->ResetFlag() || (picture_->IsEmpty() && !keptCentre_);
}

// The viewport's middle on the shown picture, as centreOffset gives it.
QPointF TNEImageView::pictureCentre() const
{
    const qreal ratio = PixelRatio();
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    // The exact position we set last, unless the user has scrolled since.
    const double px = RoundHalfEven(scrollX_) == h ? scrollX_ : h;
    const double py = RoundHalfEven(scrollY_) == v ? scrollY_ : v;
    const QSize shown = picture_->PictureSize();
    // A fitted picture never needs the bar across its fitted side: one shown now belongs to a
    // picture prepared for another view size and goes with the new one, so it is no part of
    // the middle (counted, it would move the middle by half its width at every resize).
    QSize client = client_;
    if (fitMode_ != smZoom)
        client.setHeight(FullClientHeight());
    if (fitMode_ == smFitSize)
        client.setWidth(FullClientWidth());
    // A picture smaller than the client lies centred in it (PictureOrigin).
    const QPoint origin = PictureOrigin(picture_->size(), client, ratio);
    const QPointF offset(((client.width() / 2.0 + px - origin.x()) * ratio - shown.width() / 2.0) / shownScale_,
                         ((client.height() / 2.0 + py - origin.y()) * ratio - shown.height() / 2.0) /
                             shownScale_);
    if (offset.isNull())
        return {};
    return turned(offset, -shown_.attr.Angle);
}

// Scrolls so that offset (from centreOffset) lies in the middle of the viewport, turned with
// the new picture; then tells the overlay.
void TNEImageView::placeScroll(QPointF offset, const TNEImageAttr &attr, bool fresh)
{
    const QPointF point = offset.isNull() ? QPointF() : turned(offset, attr.Angle);
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    const QPoint old(hbar->value(), vbar->value());
    const QPointF scroll = scrollFor(point, picture_->PictureSize(), shownScale_, client_);
    scrollX_ = scroll.x();
    scrollY_ = fresh && fitMode_ == smFitWidth ? 0.0 : scroll.y(); // fitted to the width: at its top
    hbar->setValue(RoundHalfEven(scrollX_));
    vbar->setValue(RoundHalfEven(scrollY_));
    const QPoint delta = QPoint(hbar->value(), vbar->value()) - old;
    if (OnImageShown)
        OnImageShown(picture_, fitMode_, delta, picture_->pos(), attr);
}

void TNEImageView::setPictureSize(QSize logical)
{
    picture_->resize(logical);
    updateScrollBars();
}

// The scroll range covers the picture; a bar is shown only where the picture does not fit
// (the other bar's space counted when it is shown). The client size follows at once, before
// Qt lays out the viewport.
void TNEImageView::updateScrollBars()
{
    const QSize content = picture_->size();
    client_ = ClientSizeFor(content, maximumViewportSize(), verticalScrollBar()->sizeHint().width(),
                            horizontalScrollBar()->sizeHint().height());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - client_.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client_.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - client_.height()));
    verticalScrollBar()->setPageStep(std::max(1, client_.height()));
    placePicture();
}

// Keeps the picture where PictureOrigin puts it in the client area: centred where it is
// smaller. Every child of the client area moves with it, as when scrolling, so the overlay, the
// crop frame and the play control stay on their picture points. The children are moved one by
// one: a scroll of the client area moves nothing while the view is hidden.
void TNEImageView::placePicture()
{
    const QPoint origin = PictureOrigin(picture_->size(), client_, PixelRatio());
    const QPoint delta = origin - origin_;
    origin_ = origin;
    if (delta.isNull())
        return;
    for (QObject *child : viewport()->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            widget->move(widget->pos() + delta);
}

void TNEImageView::CheckShownSize()
{
    if (fitMode_ == smZoom || picture_->IsEmpty() || !liveResize_ || shown_.source.isNull() || busy_)
        return;
    const ShownSize size = CalcShownSize(shown_.attr, shown_.source.size());
    if (picture_->PictureSize() == size.pixels)
        return;
    if (handingBack_) {
        // The transform job waits for its hand-back to finish: a new show request now would
        // wait for that job in vain. Ask again once the event loop runs.
        if (!refreshQueued_) {
            refreshQueued_ = true;
            QMetaObject::invokeMethod(this, [this] {
                refreshQueued_ = false;
                RunGuarded([this] { CheckShownSize(); });
            }, Qt::QueuedConnection);
        }
        return;
    }
    if (OnNeedsRefresh)
        OnNeedsRefresh(this);
}

void TNEImageView::showOnOverlay(PictureBox *picture, TNESizeMode fitMode, QPoint scrollDelta, QPoint,
                                 const TNEImageAttr &attr)
{
    // The play control reads the picture's scale factor to find the pixels beneath it; it sits
    // at the top left, inside the first tile of a tiled picture.
    const PreparedPicture &prepared = picture->Picture();
    QImage bitmap = prepared.IsTiled() ? prepared.Tile(QPoint(0, 0)) : prepared.WholeImage();
    if (attr.Format == ifVideo && fitMode != smZoom && bitmap.devicePixelRatio() != PixelRatio())
        bitmap.setDevicePixelRatio(PixelRatio());
    overlay_->ImageShown(picture->geometry(), bitmap, fitMode, scrollDelta, attr);
}

OverlayQueryResult TNEImageView::OverlayQuery() const
{
    OverlayQueryResult query;
    query.Aspect = shown_.source.isNull() ? 1.0 : double(shown_.source.width()) / shown_.source.height();
    query.Scroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    query.Zoom = zoomFactor_ / PixelRatio();
    return query;
}

void TNEImageView::OverlayClick()
{
    if (!dragged_)
        Click();
}

void TNEImageView::Click()
{
    if (busy_)
        return;
    setFocus(Qt::MouseFocusReason);
    if (OnClick)
        OnClick(this);
}

void TNEImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    RunGuarded([this] {
        CheckShownSize();
        requestTiles();
    });
}

void TNEImageView::scrollContentsBy(int dx, int dy)
{
    // Every child of the client area moves: the picture, the overlay, the crop frame and the
    // play control stay on their picture points.
    viewport()->scroll(dx, dy);
    RunGuarded([this] { requestTiles(); });
}

bool TNEImageView::viewportEvent(QEvent *event)
{
    if (panEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressed_ = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = pressed_ && !dragged_ && mouse->button() == Qt::LeftButton &&
                           viewport()->rect().contains(mouse->position().toPoint());
        pressed_ = false;
        if (click)
            RunGuarded([this] { Click(); });
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TNEImageView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool sidewaysFixed = fitMode_ != smZoom && hbar->maximum() == 0;
    switch (event->key()) {
    case Qt::Key_Left:
        if (sidewaysFixed)
            page(-1);
        else
            hbar->setValue(hbar->value() - ScrollStep);
        break;
    case Qt::Key_Right:
        if (sidewaysFixed)
            page(1);
        else
            hbar->setValue(hbar->value() + ScrollStep);
        break;
    case Qt::Key_Up:
        vbar->setValue(vbar->value() - ScrollStep);
        break;
    case Qt::Key_Down:
        vbar->setValue(vbar->value() + ScrollStep);
        break;
    case Qt::Key_Space:
        if (event->modifiers() == Qt::ShiftModifier && sidewaysFixed) {
            page(-1);
            break;
        }
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            return QAbstractScrollArea::keyPressEvent(event);
        RunGuarded([this] { Click(); });
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void TNEImageView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (OnFocusChange)
        RunGuarded([this] { OnFocusChange(this); });
}

void TNEImageView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (OnFocusChange)
        RunGuarded([this] { OnFocusChange(this); });
}
