#include "view/imagejobs.h"

#include "view/imageview.h"

#include <QFileInfo>

void TagPixelRatio(QImage &picture, qreal ratio)
{
    if (picture.devicePixelRatio() != ratio && picture.isDetached())
        picture.setDevicePixelRatio(ratio);
}

TNETransformImageThread::~TNETransformImageThread()
{
    StopWorker(); // Execute uses the transformer and the fields
}

void TNETransformImageThread::Execute()
{
    // Without a source the job reads LoadPath first (and the view sets the source then).
    const bool loads = !Source;
    if (IsEmptyImageAttr(Attr) || !HandBack || !Progress || !Destination)
        return;
    if (loads ? LoadPath.isEmpty() || !Loaded : Source->isNull())
        return;
    Done = false;
    if (IsCancelled())
        return;
    // A preparation that raises (no memory, a failing hand-back) still ends: the view is told,
    // so that preparing stops and the user learns why.
    std::exception_ptr error;
    try {
        if (loads && !load())
            return;
        if (Source && !Source->isNull())
            prepare();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && !Done && !IsCancelled())
        Synchronize([this, error] { fail(error); });
}

// Loads the picture off the GUI thread, so that paging stays answered while a large file
// decodes; a newer request cancels it at its next rows (the user's stop comes with the first
// rows prepared: the progress protocol counts prepared rows only). A file that cannot be read
// comes as an empty picture, which the view shows as such. True when the view wants it
// prepared.
bool TNETransformImageThread::load()
{
    // A clip whose frame cannot be captured leaves the bitmap it is given as it was: a fresh one.
    QImage loaded;
    try {
        transformer_.LoadImage(LoadPath, loaded, [this] { return IsCancelled(); });
    } catch (const LoadCancelledError &) {
        Done = true;
        return false;
    } catch (const std::exception &) {
        loaded = QImage();
    }
    if (IsCancelled())
        return false;
    bool goOn = false;
    Synchronize([&] {
        if (!Done)
            goOn = Loaded(*this, std::move(loaded));
    });
    if (!goOn)
        Done = true;
    return goOn && !IsCancelled();
}

void TNETransformImageThread::prepare()
{
    transformer_.SetBackColor(ViewBackColor);
    transformer_.SetQuality(Quality);
    transformer_.SetFilter(LowpassLocus, SamplingRadius);
    if (Destination->IsTiled()) {
        prepareTiles();
    } else {
        transformer_.SetOnProgress([this](int row, int rowCount, bool &stop) { forward(row, rowCount, stop); });
        QImage &whole = Destination->WholeImage();
        transformer_.Transform(*Source, whole, Attr, ClipSize, RotatedSize, StartRow);
        TagPixelRatio(whole, PixelRatio);
        Destination->SetWhole(std::move(whole));
    }
    if (Done || IsCancelled())
        return;
    Synchronize([this] { handBack(); });
}

// The tiles the view will show first; progress counts tiles.
void TNETransformImageThread::prepareTiles()
{
    transformer_.SetOnProgress([this](int, int, bool &stop) { stop = stop || IsCancelled(); });
    const int count = int(Tiles.size());
    int done = 0;
    bool stop = false;
    if (count > 0)
        forward(0, count, stop);
    for (const QPoint tile : Tiles) {
        if (Done)
            return;
        if (!Destination->HasTile(tile)) {
            QImage pixels;
            transformer_.TransformPart(*Source, pixels, Attr, ClipSize, RotatedSize, Destination->TileRect(tile), 0);
            if (transformer_.Aborted() || IsCancelled()) {
                Done = true;
                return;
            }
            TagPixelRatio(pixels, PixelRatio);
            Destination->SetTile(tile, std::move(pixels));
        }
        forward(++done, count, stop);
    }
}

void TNETransformImageThread::forward(int row, int rowCount, bool &stop)
{
    stop = stop || IsCancelled();
    Progress(row, rowCount, stop);
    Done = Done || stop;
}

// GUI thread, while the worker waits in Synchronize.
void TNETransformImageThread::handBack()
{
    if (Done)
        return;
    HandBack(Folder, Attr);
    Done = true;
    bool stop = Done;
    Progress(0, 0, stop);
}

// GUI thread, while the worker waits in Synchronize.
void TNETransformImageThread::fail(std::exception_ptr error)
{
    if (Done)
        return;
    Done = true;
    if (Fail)
        Fail(std::move(error));
}

TNEPrefetchImageThread::~TNEPrefetchImageThread()
{
    StopWorker();
}

void TNEPrefetchImageThread::Execute()
{
    run();
    if (Ended && !IsCancelled())
        Synchronize([this] { Ended(); });
}

void TNEPrefetchImageThread::run()
{
    if (!View || View->prefetchRow_ != -1)
        return;
    if (IsEmptyImageAttr(Attr) || !Source || !Destination || IsCancelled())
        return;
    const QString path = Folder + Attr.FileName;
    if (!QFileInfo::exists(path))
        return;
    // A clip whose frame cannot be captured leaves the bitmap it is given as it was: load into
    // a fresh one so that nothing of an earlier picture survives.
    // A cancel stops the load at its next rows: a large neighbour must not hold up the page
    // key that no longer wants it.
    QImage loaded;
    try {
        transformer_.LoadImage(path, loaded, [this] { return IsCancelled(); });
    } catch (const LoadCancelledError &) {
        return;
    }
    *Source = loaded;
    if (Source->isNull() || IsCancelled())
        return;
    const ShownSize size = ShownSizeOf(Attr, Source->size(), FitMode, ZoomFactor, Space, ScrollBarWidth);
    transformer_.SetBackColor(ViewBackColor);
    transformer_.SetQuality(Quality);
    transformer_.SetFilter(LowpassLocus, SamplingRadius);
    if (PreparesInTiles(size.pixels, RoundSize(Space))) {
        prepareTiles(size);
        return;
    }
    transformer_.SetOnProgress([this](int row, int rowCount, bool &stop) { progress(row, rowCount, stop); });
    QImage &whole = Destination->WholeImage();
    transformer_.Transform(*Source, whole, Attr, size.clip, size.rotated, 0);
    TagPixelRatio(whole, PixelRatio);
    Destination->SetWhole(std::move(whole));
}

// The tiles seen where the picture will open (its centre in the middle of the view); the
// finished row count is the number of tiles done.
void TNEPrefetchImageThread::prepareTiles(const ShownSize &size)
{
    *Destination = PreparedPicture::Tiled(size);
    const std::vector<QPoint> tiles =
        Destination->TilesIn(OpeningArea(size.pixels, PixelRatio, FullClient, VerticalBar, HorizontalBar,
                                         FitMode == smFitWidth));
    transformer_.SetOnProgress([this](int, int, bool &stop) { stop = stop || IsCancelled(); });
    const int count = int(tiles.size());
    bool stop = false;
    if (count > 0)
        progress(0, count, stop);
    int done = 0;
    for (const QPoint tile : tiles) {
        QImage pixels;
        transformer_.TransformPart(*Source, pixels, Attr, size.clip, size.rotated, Destination->TileRect(tile), 0);
        if (stop || transformer_.Aborted() || IsCancelled())
            return;
        TagPixelRatio(pixels, PixelRatio);
        Destination->SetTile(tile, std::move(pixels));
        progress(++done, count, stop);
        if (stop)
            return;
    }
}

void TNEPrefetchImageThread::progress(int row, int rowCount, bool &stop)
{
    View->prefetchRow_ = row;
    stop = stop || IsCancelled();
    if (Watch)
        Watch(row, rowCount, stop);
}

TNETileThread::~TNETileThread()
{
    StopWorker();
}

void TNETileThread::Execute()
{
    if (!View || Source.isNull() || IsCancelled())
        return;
    // A tile that cannot be prepared (no memory) stays missing: the view shows its background
    // there and asks again when the picture is next scrolled.
    try {
        run();
    } catch (const std::exception &) {
    }
}

void TNETileThread::run()
{
    transformer_.SetBackColor(ViewBackColor);
    transformer_.SetQuality(Quality);
    transformer_.SetFilter(LowpassLocus, SamplingRadius);
    transformer_.SetOnProgress([this](int, int, bool &stop) { stop = stop || IsCancelled(); });
    QPoint finished, next;
    QImage pixels;
    for (;;) {
        bool more = false;
        QRect area;
        const bool called = Synchronize([&] {
            if (!pixels.isNull())
                View->tileReady(Generation, finished, pixels);
            more = View->nextTile(Generation, next, area);
        });
        pixels = QImage();
        if (!called || !more || IsCancelled())
            return;
        transformer_.TransformPart(Source, pixels, Attr, ClipSize, RotatedSize, area, 0);
        if (transformer_.Aborted() || IsCancelled())
            return;
        TagPixelRatio(pixels, PixelRatio);
        finished = next;
    }
}
