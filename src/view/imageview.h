// TNEImageView: the scrolling view of the current image. It prepares pictures off the GUI
// thread (the transform job), keeps the picture shown before the current one and the
// prefetched neighbour so that paging back and forth costs little, and keeps the picture point
// in the middle of the viewport when the same image is prepared again (new zoom, turn or size).
//
// A picture prepared larger than a few views (a high zoom, a strip fitted to the width) is
// kept in tiles (PreparedPicture): the transform job prepares those that will be seen before
// the picture is shown, and the tile job those that scrolling reaches, nearest first, so
// memory follows the screen and not the zoom.
//
// Pictures are prepared in device pixels: on a screen scaled by 2, zoom 1.0 shows one picture
// pixel per screen pixel and a fitted picture fills the viewport at the screen's resolution.
// Scroll positions, the overlay and the client sizes are in toolkit units.
//
// GUI thread only. The jobs write only their destination bitmaps, the prefetch's loaded bitmap
// and its row count; the view reads them only after the job is idle.
#pragma once

#include "base/error.h"
#include "files/formats.h"
#include "files/geometry.h"
#include "files/filestamp.h"
#include "files/transformer.h"
#include "ui/actionlock.h"
#include "view/imageoverlay.h"
#include "view/preparedpicture.h"
#include "view/viewgestures.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class PictureBox;
class TNESimpleThreadManager;
class TNEPrefetchImageThread;
class TNETileThread;
class TNETransformImageThread;

// A job that did not become idle within the stop limit after a cancel.
ORBEL_ERROR_CLASS(ENELockedThreadErr, Error);

using ImageInfoEvent = Method<void(const TNEImageAttr &attr, int width, int height)>;
// (view, steps: positive forwards or in, negative backwards or out, the pointer in viewport
// coordinates or the viewport's middle for keys)
using ViewStepEvent = Method<void(QObject *sender, int steps, QPoint at)>;
// (picture control, fit mode, scroll delta = new - old position, picture origin, record)
using ImageShownEvent =
    Method<void(PictureBox *picture, TNESizeMode fitMode, QPoint scrollDelta, QPoint origin,
                   const TNEImageAttr &attr)>;

class TNEImageView : public QAbstractScrollArea, public OverlayHost {
    Q_OBJECT
public:
    // How far the arrow keys scroll.
    static constexpr int ScrollStep = 45;
    // How long a stop waits for a job before it gives up (milliseconds).
    static constexpr int ThreadStopLimit = 10000;

    explicit TNEImageView(QWidget *parent = nullptr);
    ~TNEImageView() override;

    // Settings. The fit mode setter makes the next display centre the picture; a zoom factor
    // of 0 or less stores 1.0; switching live resizing runs CheckShownSize.
    TNESizeMode FitMode() const { return fitMode_; }
    void SetFitMode(TNESizeMode mode);
    double ZoomFactor() const { return zoomFactor_; }
    void SetZoomFactor(double factor);
    bool LiveResize() const { return liveResize_; }
    void SetLiveResize(bool value);
    // The preferences of the setup dialog: apply to preparations started afterwards.
    TNEImageQuality Quality() const { return quality_; }
    void SetQuality(TNEImageQuality quality) { quality_ = quality; }
    double LowpassLocus() const { return lowpassLocus_; }
    void SetLowpassLocus(double value) { lowpassLocus_ = value; }
    int SamplingRadius() const { return samplingRadius_; }
    void SetSamplingRadius(int value) { samplingRadius_ = value; }

    // Shows Folder + attr.FileName (folder ends in "/"). May raise ENELockedThreadErr.
    void ShowImage(const QString &folder, const TNEImageAttr &attr);
    // Shows frame, a quick reduced decode of the image of attr whose picture has fullSize
    // pixels, scaled to the size its prepared picture will have, until a picture is displayed.
    // Only while the view shows no picture and no show request is pending, for an image
    // turned by quarter turns that fits the view. The frame is never the picture: nothing
    // caches, saves or prefetches it.
    void ShowStandIn(const TNEImageAttr &attr, const QImage &frame, QSize fullSize);
    // Stops the running prefetch and prefetches this image.
    void PrefetchImage(const QString &folder, const TNEImageAttr &attr);
    // Stops both jobs and drops every cached picture (the shown one stays).
    void StopThreads();
    // StopThreads, then empties the shown picture.
    void StopAndClear();
    // Drops what is cached of the file at path; true when it was the shown image. A cache
    // whose path equals path exactly is dropped; when none does, those equal ignoring case are
    // (they may be the same file on a file system that ignores case).
    bool ForgetFile(const QString &path);
    // bitmap (when given) becomes a copy of the shown image's loaded picture.
    void CopyLoaded(QImage *bitmap) const;
    // The loaded (unscaled) picture of folder + attr.FileName when the view holds it: that of
    // the shown image, or that of the latest show request while it is being prepared; a null
    // picture otherwise (another picture, a stopped request, a file that could not be read).
    QImage SourceOf(const QString &folder, const TNEImageAttr &attr) const;
    // As SourceOf, but a picture the view does not hold yet (still loading) is read from its
    // file now, on the calling thread: null when it cannot be read.
    QImage ReadSource(const QString &folder, const TNEImageAttr &attr) const;
    // Asks for a new preparation (OnNeedsRefresh) when the shown picture no longer has the
    // size the view needs; nothing in zoom mode, without a picture, without live resizing or
    // while a picture is being displayed.
    void CheckShownSize();
    // The client size with the space of any shown scroll bar (toolkit units).
    int FullClientWidth() const;
    int FullClientHeight() const;
    // The viewport's size once the scroll bars the picture needs are shown (toolkit units).
    QSize ClientSize() const { return client_; }

    // The shown image.
    const TNEImageAttr &Attr() const { return shown_.attr; }
    const QString &Folder() const { return shown_.folder; }
    const QImage &Loaded() const { return shown_.source; }
    PictureBox *Picture() const { return picture_; }
    double ShownZoom() const { return shownZoom_; }
    // Screen pixels of the shown picture per pixel of the loaded one, whatever the mode: 1.0
    // shows one picture pixel per screen pixel, as zoom factor 1.0 does.
    double ShownScale() const { return shownScale_; }
    bool Busy() const { return busy_; }
    int PendingShows() const { return pendingShows_; }
    TNEImageOverlay *Overlay() const { return overlay_; }
    // Rows of the prefetched picture that are finished (-1: none started). Read it only while
    // the prefetch is idle.
    int PrefetchRow() const { return prefetchRow_; }
    // The prefetched and the previous picture as prepared, and their whole pictures (null
    // when kept in tiles).
    const PreparedPicture &PrefetchPicture() const { return prefetch_.prepared; }
    const PreparedPicture &PreviousPicture() const { return previous_.prepared; }
    const QImage &PrefetchResult() const { return prefetch_.prepared.WholeImage(); }
    const QImage &PreviousResult() const { return previous_.prepared.WholeImage(); }
    // The prefetch job is idle (no prefetch runs).
    bool PrefetchIdle() const;
    // The latest show request waits for the running prefetch of its picture.
    bool AwaitsPrefetch() const { return awaitsPrefetch_; }
    bool TransformIdle() const;
    // No tile of the shown picture is being prepared.
    bool TilesIdle() const;
    // The part of the shown picture the viewport shows (device pixels of the whole prepared
    // picture).
    QRect VisiblePart() const;
    // The shown picture as prepared: the whole picture, or of a picture kept in tiles the part
    // on screen (the whole one may be larger than memory allows).
    QImage ShownPicture() const;
    // Screen pixels per toolkit unit: pictures are prepared at this factor.
    qreal PixelRatio() const;
    // Shortens the stop limit (tests of a job that does not stop).
    void SetThreadStopLimit(int milliseconds) { stopLimit_ = milliseconds; }

    // The overlay's questions.
    OverlayQueryResult OverlayQuery() const override;
    void OverlayClick() override;
    // The view's click: ignored while a picture is being displayed; otherwise the view takes
    // the focus and OnClick runs.
    void Click();

    NotifyEvent OnStarting;     // at the start of every ShowImage
    TNERowProgressEvent OnProgress; // worker thread per row; GUI thread with (0, 0, true) at the end
    ImageInfoEvent OnImageInfo; // the source of a show request and its pixel size
    NotifyEvent OnNeedsRefresh; // the shown picture no longer has the needed size
    ImageShownEvent OnImageShown; // after every display; the overlay's handler at start
    NotifyEvent OnFocusChange;  // after the view gained or lost the focus
    NotifyEvent OnClick;
    // Whole notches of the wheel: OnPage in the fit modes while there is nothing to scroll up
    // or down (positive: forwards, the wheel turned towards the user), OnZoomStep with Ctrl
    // held (positive: in). Left, Right and Shift+Space page too where nothing scrolls sideways.
    ViewStepEvent OnPage;
    ViewStepEvent OnZoomStep;
    // The prefetch job's rows as it finishes them (Row = rows done), on its worker thread;
    // setting Stop ends the prefetch after that row. Taken when a prefetch starts.
    TNERowProgressEvent OnPrefetchProgress;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TNEPrefetchImageThread;
    friend class TNETileThread;

    // The settings a cached picture was prepared with.
    struct PrepareSettings {
        TNEImageQuality quality = iqFast;
        double lowpassLocus = 1.0;
        int samplingRadius = 3;
        bool operator==(const PrepareSettings &) const = default;
    };
    PrepareSettings currentSettings() const { return {quality_, lowpassLocus_, samplingRadius_}; }

    // A picture the view holds: the file (folder + attr's name), the settings it was prepared
    // with, what was read of the file and what was prepared of it.
    struct Held {
        QString folder;
        TNEImageAttr attr;
        PrepareSettings settings;
        QImage source;
        FileStamp stamp; // of the file, taken before source was read from it
        PreparedPicture prepared;

        void Clear() { *this = Held(); }
        // The exact file, read and prepared, prepared with these settings, unchanged since.
        bool Holds(const QString &folder, const TNEImageAttr &attr, const PrepareSettings &settings) const;
    };

    TNESizeF deviceSpace() const;
    ShownSize CalcShownSize(const TNEImageAttr &attr, QSize source) const;
    bool showFromPrevious(const QString &folder, const TNEImageAttr &attr, bool &loaded);
    bool showFromPrefetch(const QString &folder, const TNEImageAttr &attr);
    void showFromSource(const QString &folder, const TNEImageAttr &attr, bool loaded);
    bool prefetchServes(const QString &folder, const TNEImageAttr &attr) const;
    void prefetchEnded();
    void showAwaited(int show);
    bool takePreloaded(const QString &path);
    void startLoad(const QString &folder, const TNEImageAttr &attr);
    bool sourceLoaded(TNETransformImageThread &job, QImage loaded);
    bool planTransform(TNETransformImageThread &job);
    void configureTransform(TNETransformImageThread &job, const QString &folder, const TNEImageAttr &attr,
                            const ShownSize &size, int startRow, std::vector<QPoint> tiles = {});
    void clearForPendingShow();
    bool showPrepared(const QString &folder, const TNEImageAttr &attr, const ShownSize &size, int doneRows);
    void startTransform(const QString &folder, const TNEImageAttr &attr, const ShownSize &size, int startRow,
                        std::vector<QPoint> tiles = {});
    QRect areaAfterDisplay(const TNEImageAttr &attr, QSize pixels, QSize source) const;
    QPointF scrollFor(QPointF offset, QSize pixels, double scale, QSize client) const;
    void requestTiles();
    void StopTiles();
    // The tile job's questions, on the GUI thread while it waits.
    bool nextTile(int generation, QPoint &tile, QRect &area);
    void tileReady(int generation, QPoint tile, const QImage &pixels);
    void StartPrefetch();
    void StopPrefetch();
    void StopTransform();
    void DisplayResult(const QString &folder, const TNEImageAttr &attr);
    void handBack(const QString &folder, const TNEImageAttr &attr);
    void prepareFailed(std::exception_ptr error);
    QPointF centreOffset() const;
    QPointF pictureCentre() const;
    void placeScroll(QPointF offset, const TNEImageAttr &attr, bool fresh = false);
    void placePicture();
    bool opensFresh() const;
    void setPictureSize(QSize logical);
    void updateScrollBars();
    void reportEnd();
    void forwardProgress(int row, int rowCount, bool &stop);
    int scrollBarExtent() const;
    bool panEvent(QEvent *event);
    void page(int steps);
    void showOnOverlay(PictureBox *picture, TNESizeMode fitMode, QPoint scrollDelta, QPoint origin,
                       const TNEImageAttr &attr);

    bool liveResize_ = true;
    Held shown_;    // the shown picture (its prepared picture is also the picture box's)
    Held previous_; // the picture shown before it
    Held prefetch_; // the prefetched neighbour, written by the prefetch job while it runs
    Held work_;     // the picture of the latest show request while it is prepared
    double shownZoom_ = 1.0;
    double shownScale_ = 1.0; // pixels of the shown picture per pixel of the loaded one
    PictureBox *picture_ = nullptr;
    TNEImageOverlay *overlay_ = nullptr;
    TNESizeMode fitMode_ = smFitSize;
    bool resetScroll_ = true;
    TNEImageQuality quality_ = iqFast;
    double lowpassLocus_ = 1.0;
    int samplingRadius_ = 3;
    double zoomFactor_ = 1.0;
    bool busy_ = false;
    // The picture point in the middle of the viewport when a newer request blanked the picture
    // before the earlier one was displayed; the display that ends the requests keeps it.
    std::optional<QPointF> keptCentre_;

    int prefetchRow_ = -1; // written by the prefetch job while it runs
    std::unique_ptr<TNESimpleThreadManager> prefetchManager_;

    double scrollX_ = 0;
    double scrollY_ = 0;
    int pendingShows_ = 0;
    QString requestFolder_; // the latest show request, displayed or not
    TNEImageAttr requestAttr_;
    // The latest show request waits for the prefetch job, which is preparing its picture
    // already (paging quicker than pictures load); counted so that a late step finds out.
    bool awaitsPrefetch_ = false;
    int showCount_ = 0;
    TNESizeF prefetchSpace_; // the view's size the running or finished prefetch prepares for
    std::unique_ptr<TNESimpleThreadManager> transformManager_;

    // The tiles of the shown picture still wanted, nearest to the middle of the view first,
    // and the shown picture they belong to.
    std::vector<QPoint> tileQueue_;
    int tileGeneration_ = 0;
    std::unique_ptr<TNESimpleThreadManager> tileManager_;

    int stopLimit_ = ThreadStopLimit;
    bool handingBack_ = false; // DisplayResult runs as the transform job's hand-back
    bool refreshQueued_ = false;
    bool pressed_ = false;
    bool dragged_ = false; // the last press of the left button panned the picture
    DragPan pan_;
    WheelNotches pageNotches_;
    WheelNotches zoomNotches_;
    QSize client_; // the viewport's size for the current scroll ranges
    QPoint origin_; // where the picture lies before scrolling (PictureOrigin)
};
