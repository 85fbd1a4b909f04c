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

TNEImageView::TNEImageView(QWidget *parent)
    : QAbstractScrollArea(parent),
      prefetchManager_(std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNEPrefetchImageThread>())),
      transformManager_(std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNETransformImageThread>()))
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
    // The jobs point at the bitmaps: they go first (cancel, then wait for them).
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

TNEImageView::ShownSize TNEImageView::CalcShownSize(const TNEImageAttr &attr, QSize source) const
{
    const qreal ratio = PixelRatio();
    const TNESizeF space = SizeF(FullClientWidth() * ratio, FullClientHeight() * ratio);
    const TNESizeF pixels = SizeF(source.width(), source.height());
    ShownSize size;
    size.clip = space;
    TransformSize(attr, fitMode_, pixels, size.clip, size.rotated, zoomFactor_);
    // A picture taller than the view brings the vertical scroll bar: fit the width beside it.
    if (fitMode_ == smFitWidth && space.Height < size.clip.Height) {
        size.clip = SizeF(space.Width - scrollBarExtent() * ratio, space.Height);
        TransformSize(attr, fitMode_, pixels, size.clip, size.rotated, zoomFactor_);
    }
    size.pixels = RoundSize(size.clip);
    return size;
}

void TNEImageView::ShowImage(const QString &folder, const TNEImageAttr &attr)
{
    ORBEL_ASSERT_GUI_THREAD();
    StopTransform();
    StopPrefetch();
    if (OnStarting)
        OnStarting(this);
    if (++pendingShows_ >= 2)
        clearForPendingShow();
    requestFolder_ = folder;
    requestName_ = attr.FileName;
    bool loaded = false;
    if (showFromPrevious(folder, attr, loaded) || showFromPrefetch(folder, attr))
        return;
    showFromSource(folder, attr, loaded);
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
    if (!(previousSettings_ == currentSettings()) ||
        !sameFile(folder, attr, previousFolder_, previousAttr_) || previousLoaded_.isNull() ||
        previousResult_.isNull() ||
        !stillFresh(previousFolder_ + previousAttr_.FileName, previousStamp_))
        return false;
    if (OnImageInfo)
        OnImageInfo(previousAttr_, previousLoaded_.width(), previousLoaded_.height());
    const ShownSize size = CalcShownSize(attr, previousLoaded_.size());
    workSource_ = previousLoaded_;
    workStamp_ = previousStamp_;
    if (previousResult_.size() != size.pixels) {
        loaded = true;
        return false;
    }
    workResult_ = previousResult_;
    DisplayResult(folder, attr);
    reportEnd();
    return true;
}

bool TNEImageView::showFromPrefetch(const QString &folder, const TNEImageAttr &attr)
{
    if (prefetchRow_ < 0 || !(prefetchSettings_ == currentSettings()) ||
        !sameFile(folder, attr, prefetchFolder_, prefetchAttr_) || prefetchLoaded_.isNull() ||
        prefetchResult_.isNull() ||
        !stillFresh(prefetchFolder_ + prefetchAttr_.FileName, prefetchStamp_))
        return false;
    if (OnImageInfo)
        OnImageInfo(prefetchAttr_, prefetchLoaded_.width(), prefetchLoaded_.height());
    const ShownSize size = CalcShownSize(attr, prefetchLoaded_.size());
    if (prefetchResult_.size() != size.pixels)
        return false;
    workSource_ = prefetchLoaded_;
    workStamp_ = prefetchStamp_;
    workResult_ = prefetchResult_;
    if (prefetchRow_ == size.pixels.height()) {
        DisplayResult(folder, attr);
        reportEnd();
    } else {
        // The rows the prefetch finished stay; the transform computes the rest.
        startTransform(folder, attr, size, prefetchRow_);
    }
    return true;
}

void TNEImageView::showFromSource(const QString &folder, const TNEImageAttr &attr, bool loaded)
{
    if (!loaded) {
        if (sameFile(folder, attr, folder_, attr_) && !loaded_.isNull() &&
            stillFresh(folder + attr.FileName, loadedStamp_)) {
            workSource_ = loaded_;
            workStamp_ = loadedStamp_;
        } else {
            loadWorkSource(folder, attr);
        }
        if (OnImageInfo)
            OnImageInfo(attr, workSource_.width(), workSource_.height());
    }
    const ShownSize size = CalcShownSize(attr, workSource_.size());
    workResult_ = QImage();
    if (workSource_.isNull()) {
        DisplayResult(folder, attr); // an empty picture
        reportEnd();
        return;
    }
    startTransform(folder, attr, size, 0);
}

// A file that is missing or cannot be read leaves the work source empty; nobody is told.
void TNEImageView::loadWorkSource(const QString &folder, const TNEImageAttr &attr)
{
    workSource_ = QImage();
    const QString path = folder + attr.FileName;
    // Taken before the read: a file that changes meanwhile is read again when next asked for.
    workStamp_ = StampOfFile(path);
    if (!workStamp_.exists)
        return;
    WaitCursor wait;
    // Always a fresh bitmap: a clip whose frame cannot be captured leaves the bitmap it is
    // given as it was.
    QImage fresh;
    if (!TakePreloadedImage(path, fresh)) {
        try {
            ImageHandler().LoadImage(path, fresh);
        } catch (const std::exception &) {
            fresh = QImage();
        }
    }
    workSource_ = fresh;
}

void TNEImageView::startTransform(const QString &folder, const TNEImageAttr &attr, const ShownSize &size, int startRow)
{
    auto *job = transformManager_->AcquireAs<TNETransformImageThread>();
    if (!job)
        return;
    job->Attr = attr;
    job->Folder = folder;
    job->Quality = quality_;
    job->LowpassLocus = lowpassLocus_;
    job->SamplingRadius = samplingRadius_;
    job->RotatedSize = size.rotated;
    job->ClipSize = size.clip;
    job->HandBack = HandBackEvent(this, &TNEImageView::handBack);
    job->Fail = FailEvent(this, &TNEImageView::prepareFailed);
    job->Progress = [this](int row, int rowCount, bool &stop) { forwardProgress(row, rowCount, stop); };
    job->Source = &workSource_;
    job->StartRow = startRow;
    job->Destination = &workResult_;
    job->PixelRatio = PixelRatio();
    job->Start();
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
    StopPrefetch();
    prefetchAttr_ = attr;
    prefetchFolder_ = folder;
    StartPrefetch();
}

void TNEImageView::StartPrefetch()
{
    prefetchRow_ = -1;
    prefetchLoaded_ = QImage();
    prefetchResult_ = QImage();
    if (IsEmptyImageAttr(prefetchAttr_))
        return;
    auto *job = prefetchManager_->AcquireAs<TNEPrefetchImageThread>();
    if (!job)
        return;
    prefetchSettings_ = currentSettings();
    prefetchStamp_ =
        StampOfFile(prefetchFolder_ + prefetchAttr_.FileName); // before the job reads it
    const qreal ratio = PixelRatio();
    job->Attr = prefetchAttr_;
    job->FitMode = fitMode_;
    job->Folder = prefetchFolder_;
    job->Quality = quality_;
    job->LowpassLocus = lowpassLocus_;
    job->SamplingRadius = samplingRadius_;
    job->Source = &prefetchLoaded_;
    job->View = this;
    job->ZoomFactor = zoomFactor_;
    job->Space = SizeF(FullClientWidth() * ratio, FullClientHeight() * ratio);
    job->ScrollBarWidth = scrollBarExtent() * ratio;
    job->Destination = &prefetchResult_;
    job->PixelRatio = ratio;
    job->Watch = OnPrefetchProgress;
    job->Start();
}

void TNEImageView::StopPrefetch()
{
    WaitCursor wait;
    prefetchManager_->Cancel();
    if (!prefetchManager_->WaitIdle(stopLimit_))
        throw ENELockedThreadErr(QStringLiteral("Image thread is locked (P)"));
}

void TNEImageView::StopTransform()
{
    {
        WaitCursor wait;
        transformManager_->Cancel();
        if (!transformManager_->WaitIdle(stopLimit_))
            throw ENELockedThreadErr(QStringLiteral("Image thread is locked (T)"));
    }
    reportEnd();
}

void TNEImageView::StopThreads()
{
    ORBEL_ASSERT_GUI_THREAD();
    StopPrefetch();
    StopTransform();
    prefetchRow_ = -1;
    prefetchLoaded_ = QImage();
    prefetchResult_ = QImage();
    previousLoaded_ = QImage();
    previousResult_ = QImage();
    workSource_ = QImage();
    workResult_ = QImage();
}

void TNEImageView::StopAndClear()
{
    StopThreads();
    picture_->ClearBitmap();
    overlay_->ClearVideoPlayer(); // nothing is left to play
    keptCentre_.reset();
}

bool TNEImageView::ForgetFile(const QString &path)
{
    ORBEL_ASSERT_GUI_THREAD();
    const QString shown = folder_ + attr_.FileName;
    const QString prefetched = prefetchFolder_ + prefetchAttr_.FileName;
    const QString previous = previousFolder_ + previousAttr_.FileName;
    const bool exact = path == shown || path == prefetched || path == previous;
    const QString lower = path.toLower();
    const auto matches = [&](const QString &cached) {
        return exact ? cached == path : cached.toLower() == lower;
    };
    bool result = false;
    if (matches(shown)) {
        loaded_ = QImage();
        StopTransform();
        workSource_ = QImage();
        workResult_ = QImage();
        result = true;
    }
    if (matches(prefetched)) {
        StopPrefetch();
        prefetchRow_ = -1;
        prefetchLoaded_ = QImage();
        prefetchResult_ = QImage();
    }
    if (matches(previous)) {
        previousLoaded_ = QImage();
        previousResult_ = QImage();
    }
    return result;
}

void TNEImageView::CopyLoaded(QImage *bitmap) const
{
    if (bitmap)
        *bitmap = loaded_;
}

QImage TNEImageView::SourceOf(const QString &folder, const TNEImageAttr &attr) const
{
    ORBEL_ASSERT_GUI_THREAD();
    if (IsEmptyImageAttr(attr))
        return QImage();
    const QString path = folder + attr.FileName;
    // While a request waits for its picture, workSource_ is its source (the job only reads it).
    if (pendingShows_ > 0)
        return folder == requestFolder_ && attr.FileName == requestName_ && stillFresh(path, workStamp_)
                   ? workSource_
                   : QImage();
    return folder == folder_ && attr.FileName == attr_.FileName && stillFresh(path, loadedStamp_) ? loaded_
                                                                                                : QImage();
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
    {
        WaitCursor wait;
        offset = centreOffset();
        keptCentre_.reset();
        resetScroll_ = false;
        overlay_->ResetOverlay(false);
        busy_ = true;
        // What was on screen becomes the previous picture, unless it belonged to a request
        // that was never displayed.
        previousResult_ = pendingShows_ == 1 ? picture_->Bitmap() : QImage();
        pendingShows_ = 0;
        if (workResult_.isNull())
            picture_->ClearBitmap();
        else
            picture_->SetBitmap(std::exchange(workResult_, QImage()), PixelRatio());
        setPictureSize(PictureBox::LogicalSize(picture_->Bitmap().size(), PixelRatio()));
        previousAttr_ = attr_;
        previousFolder_ = folder_;
        previousSettings_ = currentSettings();
        previousLoaded_ = loaded_;
        previousStamp_ = loadedStamp_;
        attr_ = attr;
        loaded_ = workSource_;
        loadedStamp_ = workStamp_;
        folder_ = folder;
        shownZoom_ = zoomFactor_;
        shownScale_ = preparedScale(attr, loaded_.size(), picture_->Bitmap().size());
        workSource_ = QImage();
        workResult_ = QImage();
        busy_ = false;
        CheckShownSize();
    }
    placeScroll(offset, attr);
    StartMark("picture displayed");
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

// The viewport's middle on the shown picture, as centreOffset gives it.
QPointF TNEImageView::pictureCentre() const
{
    const qreal ratio = PixelRatio();
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    // The exact position we set last, unless the user has scrolled since.
    const double px = RoundHalfEven(scrollX_) == h ? scrollX_ : h;
    const double py = RoundHalfEven(scrollY_) == v ? scrollY_ : v;
    const QSize shown = picture_->Bitmap().size();
    // A fitted picture never needs the bar across its fitted side: one shown now belongs to a
    // picture prepared for another view size and goes with the new one, so it is no part of
    // the middle (counted, it would move the middle by half its width at every resize).
    QSize client = client_;
    if (fitMode_ != smZoom)
        client.setHeight(FullClientHeight());
    if (fitMode_ == smFitSize)
        client.setWidth(FullClientWidth());
    const QPointF offset(((client.width() / 2.0 + px) * ratio - shown.width() / 2.0) / shownScale_,
                         ((client.height() / 2.0 + py) * ratio - shown.height() / 2.0) /
                             shownScale_);
    if (offset.isNull())
        return {};
    return turned(offset, -attr_.Angle);
}

// Scrolls so that offset (from centreOffset) lies in the middle of the viewport, turned with
// the new picture; then tells the overlay.
void TNEImageView::placeScroll(QPointF offset, const TNEImageAttr &attr)
{
    const QPointF point = offset.isNull() ? QPointF() : turned(offset, attr.Angle);
    const qreal ratio = PixelRatio();
    const QSize shown = picture_->Bitmap().size();
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    const QPoint old(hbar->value(), vbar->value());
    const double h =
        (point.x() * shownScale_ + shown.width() / 2.0) / ratio - client_.width() / 2.0;
    const double v =
        (point.y() * shownScale_ + shown.height() / 2.0) / ratio - client_.height() / 2.0;
    scrollX_ = std::max(h, 0.0);
    scrollY_ = std::max(v, 0.0);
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
    const QSize full = maximumViewportSize();
    const int vExtent = verticalScrollBar()->sizeHint().width();
    const int hExtent = horizontalScrollBar()->sizeHint().height();
    bool needH = content.width() > full.width();
    bool needV = content.height() > full.height();
    if (needH && !needV)
        needV = content.height() > full.height() - hExtent;
    if (needV && !needH)
        needH = content.width() > full.width() - vExtent;
    client_ = QSize(full.width() - (needV ? vExtent : 0), full.height() - (needH ? hExtent : 0));
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - client_.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client_.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - client_.height()));
    verticalScrollBar()->setPageStep(std::max(1, client_.height()));
}

void TNEImageView::CheckShownSize()
{
    if (fitMode_ == smZoom || picture_->IsEmpty() || !liveResize_ || loaded_.isNull() || busy_)
        return;
    const ShownSize size = CalcShownSize(attr_, loaded_.size());
    if (picture_->Bitmap().size() == size.pixels)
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
    // The play control reads the picture's scale factor to find the pixels beneath it.
    QImage bitmap = picture->Bitmap();
    if (attr.Format == ifVideo && fitMode != smZoom && bitmap.devicePixelRatio() != PixelRatio())
        bitmap.setDevicePixelRatio(PixelRatio());
    overlay_->ImageShown(picture->geometry(), bitmap, fitMode, scrollDelta, attr);
}

OverlayQueryResult TNEImageView::OverlayQuery() const
{
    OverlayQueryResult query;
    query.Aspect = loaded_.isNull() ? 1.0 : double(loaded_.width()) / loaded_.height();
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
    RunGuarded([this] { CheckShownSize(); });
}

void TNEImageView::scrollContentsBy(int dx, int dy)
{
    // Every child of the client area moves: the picture, the overlay, the crop frame and the
    // play control stay on their picture points.
    viewport()->scroll(dx, dy);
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
