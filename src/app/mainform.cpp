#include "app/mainform.h"

#include "app/fileactions.h"
#include "app/imageinformer.h"
#include "app/imageoutline.h"
#include "app/imagetoolstrip.h"
#include "app/programinfo.h"
#include "app/siteaddress.h"
#include "base/assist.h"
#include "base/check.h"
#include "dialogs/savedialog.h"
#include "files/geometry.h"
#include "files/preload.h"
#include "model/imagemodel.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/application.h"
#include "ui/baseframe.h"
#include "ui/colors.h"
#include "ui/formkeys.h"
#include "ui/log.h"
#include "ui/prompts.h"
#include "ui/splitter.h"
#include "ui/windowbox.h"
#include "view/editbars.h"
#include "view/imageoverlay.h"
#include "view/imageview.h"
#include "view/picturebox.h"
#include "view/viewgestures.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {

// How long the window waits after the last resize event before the view checks whether the
// shown picture must be prepared again at the new size.
constexpr int LiveResizePause = 150;

// The command table: registered in this order, which is also the order of the menu buttons.
struct CommandRow {
    int glyph;
    const char *caption;
    const char *hint;
    TShortCut shortCut;
    void (TMainForm::*handler)(QObject *);
};

const CommandRow Commands[] = {
    {glOpen, "Open...", "Open image", MakeShortCut(vkInsert, scCtrl), &TMainForm::OpenCommand},
    {glSetup, "Se&tup...", "Setup preferences", MakeShortCut(vkF2, scAlt), &TMainForm::SetupCommand},
    {glBrowse, "Browse...", "Browse image library", MakeShortCut(vkF3), &TMainForm::BrowseCommand},
    {glClear, "Cle&ar", "Clear image library", MakeShortCut(vkDelete, scCtrl), &TMainForm::ClearCommand},
    {glRefresh, "R&efresh", "Refresh image library", MakeShortCut(vkF5), &TMainForm::RefreshCommand},
    {glFirst, "First", "First image", MakeShortCut(vkHome), &TMainForm::FirstCommand},
    {glPrevious, "Pre&vious", "Previous image", MakeShortCut(vkPrior), &TMainForm::PreviousCommand},
    {glNext, "Next", "Next image", MakeShortCut(vkNext), &TMainForm::NextCommand},
    {glLast, "Last", "Last image", MakeShortCut(vkEnd), &TMainForm::LastCommand},
    {glFitSize, "Fit S&ize", "Fit image size", MakeShortCut(vkF11), &TMainForm::FitSizeCommand},
    {glFitWidth, "Fit &Width", "Fit image width", MakeShortCut(vkF12), &TMainForm::FitWidthCommand},
    {glRotate, "Rotate...", "Rotate image a specified number of degrees", MakeShortCut(0x52, scCtrl),
     &TMainForm::RotateCommand},
    {glTurnLeft, "Turn Left", "Turn image 90 degrees left", MakeShortCut(0x54, scShift | scCtrl),
     &TMainForm::TurnLeftCommand},
    {glTurnRight, "Turn Right", "Turn image 90 degrees right", MakeShortCut(0x54, scCtrl),
     &TMainForm::TurnRightCommand},
    {glZoom, "Zoom", "Zoom image", MakeShortCut(vkF2), &TMainForm::ZoomCommand},
    {glSave, "Save...", "Save image", MakeShortCut(0x53, scCtrl), &TMainForm::SaveCommand},
    {glExit, "E&xit", nullptr, MakeShortCut(vkEscape), &TMainForm::ExitCommand},
};

// What an empty window says in place of a picture.
QString EmptyHintText()
{
    return QStringLiteral(
               "No picture is open.\n\nOpen one with %1, or drop a picture or a folder here.")
        .arg(ShortCutToText(MakeShortCut(vkInsert, scCtrl)));
}

// The picture's own keys and gestures that do what a menu button does, added to its hint.
struct MoreKeysRow {
    void (TMainForm::*handler)(QObject *);
    const char *keys;
};

const MoreKeysRow MoreKeys[] = {
    {&TMainForm::NextCommand, "Right, Space, wheel down"},
    {&TMainForm::PreviousCommand, "Left, Shift+Space, wheel up"},
    {&TMainForm::FitSizeCommand, "0"},
    {&TMainForm::ZoomCommand, "1; +, - and Ctrl+wheel zoom by steps"},
};

} // namespace

TMainForm::TMainForm(const QStringList &parameters, QSize size, QWidget *parent,
                     const ViewerSettings &settings)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    FormCreate(parameters, size, settings);
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

// --- Construction and destruction ---

void TMainForm::FormCreate(const QStringList &parameters, QSize size,
                           const ViewerSettings &settings)
{
    setWindowTitle(ProgramTitle());
    SetFormKeyPreview(this, true);
    SetFormKeyDown(this, KeyEvent(this, &TMainForm::FormKeyDown));
    setMinimumSize(MinimumSide, MinimumSide);
    resize(DefaultBoxWidth, DefaultBoxHeight);
    PlaceForm(this, nullptr);
    if (size.isValid())
        resize(size.expandedTo(minimumSize()));
    else if (!settings.geometry.isEmpty())
        setGeometry(settings.geometry);
    // Mapped beside the building, unless a long decode runs there already: its picture comes
    // after the first paint anyway, and it needs the processor more.
    if (PreloadEndsSoon())
        pixels_ = std::make_unique<WindowPixels>(*this);
    setAcceptDrops(true);

    actionLock_ = new TNEActionLock(this);
    toolStrip_ = new TNEImageToolStrip(this);
    toolStrip_->SetActionLock(actionLock_);
    toolStrip_->OnStopPreparing = NotifyEvent(this, &TMainForm::StopPreparing);
    toolStrip_->OnVisitWebSite = NotifyEvent(this, &TMainForm::VisitWebSite);

    controller_ = new TNEActionController(this);
    controller_->SetActionLock(actionLock_);
    for (const CommandRow &row : Commands) {
        const QString hint = row.hint ? QString::fromUtf8(row.hint) : QStringLiteral("Exit %1").arg(ProgramTitle());
        controller_->AddAction(row.glyph, QString::fromUtf8(row.caption), true, hint, row.shortCut,
                               NotifyEvent(this, row.handler));
    }

    menuPanel_ = new TNEOutlinePanel(this);
    menuView_ = new TNEActionView(menuPanel_);
    controller_->AttachView(menuView_);
    for (TNEActionButton *button : menuView_->Buttons())
        for (const MoreKeysRow &row : MoreKeys)
            if (button->Action()->OnExecute == NotifyEvent(this, row.handler)) {
                QString hint = ActionHintText(button->Action()->Hint, button->Action()->ShortCut);
                hint.insert(hint.size() - 1, QStringLiteral(", ") + QString::fromUtf8(row.keys));
                button->setToolTip(hint);
            }
    menuPanel_->setInnerWidth(menuView_->width());
    menuPanel_->setInnerControl(menuView_);

    menuSplitter_ = new TNEPanelSplitter(this);
    menuSplitter_->SetOnClick(NotifyEvent(this, &TMainForm::ToggleMenu));
    menuSplitter_->SetCollapsed(false);
    menuSplitter_->SetHintText(QStringLiteral("Hide menu"));
    menuSplitter_->SetShortCut(MakeShortCut(vkF10, scShift));
    menuSplitter_->SetActionLock(actionLock_);

    model_ = std::make_unique<TNEImageModel>();
    model_->SetScanReport([](const QString &line) { WriteLog(mkWarning, line); });

    informer_ = new TNEImageInformer(this);
    informer_->resize(informer_->width(), InformerHeight);
    informer_->LayoutText();

    infoSplitter_ = new TNEPanelSplitter(this);
    infoSplitter_->SetOnClick(NotifyEvent(this, &TMainForm::ToggleInformation));
    infoSplitter_->SetCollapsed(false);
    infoSplitter_->SetHintText(QStringLiteral("Hide information"));
    infoSplitter_->SetShortCut(MakeShortCut(0x49, scCtrl));
    infoSplitter_->SetVertical(false);
    infoSplitter_->SetActionLock(actionLock_);

    imageOutline_ = new TNEImageOutline(this);

    // The view before the bars: they take its overlay. They never overlap, so the order of
    // stacking does not matter.
    QWidget *inner = imageOutline_->InnerPanel();
    imageView_ = new TNEImageView(inner);
    imageView_->OnClick = NotifyEvent(this, &TMainForm::ViewClick);
    imageView_->OnPage = ViewStepEvent(this, &TMainForm::ViewPage);
    imageView_->OnZoomStep = ViewStepEvent(this, &TMainForm::ViewZoomStep);
    imageView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imageView_, &QWidget::customContextMenuRequested, this,
            [this](QPoint) { RunGuarded([this] { ShowContextMenu(QCursor::pos()); }); });
    editBars_ = new TNEEditBars(imageView_->Overlay(), inner);
    editBars_->SetLock(actionLock_);

    zoomActive_ = false;
    lastShownIndex_ = -1;
    neighbourAttr_ = EmptyImageAttr();
    neighbourFolder_.clear();
    imageView_->Overlay()->OnPlay = NotifyEvent(this, &TMainForm::PlayVideoClip);

    if (imageView_->FitMode() != smZoom)
        editBars_->hide();
    imageOutline_->SetView(imageView_);
    editBars_->OnVisibleChanged = NotifyEvent(this, &TMainForm::EditBarsVisibleChanged);
    editBars_->ZoomBar()->OnChange = NotifyEvent(this, &TMainForm::ZoomChanged);
    imageView_->OnImageInfo = ImageInfoEvent(this, &TMainForm::ImageInfoChanged);

    SetIdleHandler([this](bool &done) { AppIdle(done); });
    imageView_->OnProgress = [this](int position, int max, bool &stop) {
        progress_.Report(position, max, stop);
        if (stop && firstPaintHeld_)
            QMetaObject::invokeMethod(this, Guarded([this] { ReleaseFirstPaint(); }), Qt::QueuedConnection);
    };
    imageView_->OnStarting = NotifyEvent(this, &TMainForm::ViewStarting);
    imageView_->OnNeedsRefresh = NotifyEvent(this, &TMainForm::ViewNeedsRefresh);

    liveResizeTimer_.setSingleShot(true);
    liveResizeTimer_.setInterval(LiveResizePause);
    connect(&liveResizeTimer_, &QTimer::timeout, this, Guarded([this] { LiveResizeSettled(); }));

    emptyHint_ = new QLabel(this);
    emptyHint_->setObjectName(QStringLiteral("EmptyHint"));
    emptyHint_->setText(EmptyHintText());
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyHint_->setAttribute(Qt::WA_TransparentForMouseEvents); // drops and clicks reach the window
    QPalette hintPalette = emptyHint_->palette();
    hintPalette.setColor(QPalette::WindowText, uicolors::Text);
    emptyHint_->setPalette(hintPalette);

    ApplySettings(settings);
    created_ = true;
    ApplyLayout();

    OpenCommandLine(parameters);
    UpdateCommands();
    ShowFirstImage();
}

// The view's mode and preferences and the save folder as an earlier run left them (the window's
// place is taken when the window is made).
void TMainForm::ApplySettings(const ViewerSettings &settings)
{
    imageView_->SetFitMode(settings.fitMode == smFitWidth ? smFitWidth : smFitSize);
    lastFitMode_ = imageView_->FitMode();
    imageView_->SetQuality(settings.quality);
    imageView_->SetLowpassLocus(settings.lowpassLocus);
    imageView_->SetSamplingRadius(settings.samplingRadius);
    if (!settings.saveFolder.isEmpty())
        LastSaveFolder() = settings.saveFolder;
}

ViewerSettings TMainForm::CurrentSettings() const
{
    ViewerSettings settings;
    const bool maximized =
        fullScreen_ ? bool(stateBeforeFullScreen_ & Qt::WindowMaximized) : isMaximized();
    settings.geometry = fullScreen_ ? geometryBeforeFullScreen_
                        : maximized ? normalGeometry()
                                    : geometry();
    settings.maximized = maximized;
    settings.fitMode = imageView_->FitMode() == smZoom ? lastFitMode_ : imageView_->FitMode();
    settings.quality = imageView_->Quality();
    settings.lowpassLocus = imageView_->LowpassLocus();
    settings.samplingRadius = imageView_->SamplingRadius();
    settings.saveFolder = LastSaveFolder();
    return settings;
}

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    EndFirstImageWait();
    RunGuarded([this] { imageView_->StopThreads(); });
    imageView_->OnProgress = nullptr;
    imageView_->OnStarting = {};
    imageView_->OnNeedsRefresh = {};
    imageView_->OnImageInfo = {};
    imageOutline_->SetView(nullptr);
    SetIdleHandler({});
    model_.reset();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The view's jobs end before the window goes: nothing runs behind a closed window.
    RunGuarded([this] { imageView_->StopThreads(); });
    QWidget::closeEvent(event);
}

// --- Layout ---

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!created_)
        return;
    RunGuarded([this] {
        // While the user drags the frame, resize events keep coming: the picture keeps its size
        // until they stop, then the view checks once.
        if (isVisible()) {
            if (imageView_->LiveResize())
                imageView_->SetLiveResize(false);
            liveResizeTimer_.start();
        }
        ApplyLayout();
    });
}

void TMainForm::LiveResizeSettled()
{
    imageView_->SetLiveResize(true);
}

MainLayoutInput TMainForm::LayoutState() const
{
    MainLayoutInput in;
    in.window = size();
    in.toolStripHeight = toolStrip_->height();
    in.menuWidth = menuPanel_->width();
    in.menuSplitterWidth = menuSplitter_->width();
    in.informerHeight = InformerHeight;
    in.infoSplitterHeight = infoSplitter_->height();
    in.editBarsSide = editBars_->width();
    in.toolBarWidth = editBars_->ToolBar()->width();
    in.zoomBarHeight = editBars_->ZoomBar()->height();
    in.menuShown = !menuSplitter_->IsCollapsed();
    in.informerShown = !infoSplitter_->IsCollapsed();
    in.editBarsShown = !editBars_->isHidden();
    in.fullScreen = fullScreen_;
    return in;
}

namespace {

// A part goes where the layout puts it, and is shown exactly when it has a place.
void place(QWidget *part, const QRect &where)
{
    if (where.isEmpty()) {
        part->hide();
        return;
    }
    part->setGeometry(where);
    part->show();
}

} // namespace

// Everything goes where the layout of the window's size and state says.
void TMainForm::ApplyLayout()
{
    const MainLayout layout = LayOutMainWindow(LayoutState());
    place(toolStrip_, layout.toolStrip);
    place(menuPanel_, layout.menuPanel);
    place(menuSplitter_, layout.menuSplitter);
    place(informer_, layout.informer);
    place(infoSplitter_, layout.infoSplitter);
    imageOutline_->setGeometry(layout.outline);
    editBars_->setGeometry(layout.editBars);
    editBars_->ToolBar()->setGeometry(layout.toolBar);
    editBars_->ZoomBar()->setGeometry(layout.zoomBar);
    imageView_->setGeometry(layout.view);
    emptyHint_->setGeometry(layout.viewInWindow.adjusted(Margin, Margin, -Margin, -Margin));
    emptyHint_->setVisible(model_ && model_->Count() == 0 && !fullScreen_);
    emptyHint_->raise();
}

void TMainForm::EditBarsVisibleChanged(QObject *)
{
    if (created_)
        ApplyLayout();
}

// --- Commands ---

void TMainForm::UpdateCommands()
{
    const int count = model_->Count();
    const int index = model_->CurrentIndex();
    const bool notEmpty = count > 0;
    for (auto handler : {&TMainForm::ClearCommand, &TMainForm::TurnLeftCommand, &TMainForm::BrowseCommand,
                         &TMainForm::RefreshCommand, &TMainForm::TurnRightCommand, &TMainForm::SaveCommand,
                         &TMainForm::RotateCommand, &TMainForm::FitSizeCommand, &TMainForm::FitWidthCommand,
                         &TMainForm::ZoomCommand})
        controller_->SetActionEnabled(notEmpty, NotifyEvent(this, handler));
    const TNESizeMode mode = imageView_->FitMode();
    if (mode != smZoom)
        lastFitMode_ = mode;
    controller_->SetActionChecked(mode == smFitSize, NotifyEvent(this, &TMainForm::FitSizeCommand));
    controller_->SetActionChecked(mode == smFitWidth, NotifyEvent(this, &TMainForm::FitWidthCommand));
    controller_->SetActionChecked(mode == smZoom, NotifyEvent(this, &TMainForm::ZoomCommand));
    controller_->SetActionEnabled(index > 0, NotifyEvent(this, &TMainForm::FirstCommand));
    controller_->SetActionEnabled(index > 0, NotifyEvent(this, &TMainForm::PreviousCommand));
    controller_->SetActionEnabled(index < count - 1, NotifyEvent(this, &TMainForm::LastCommand));
    controller_->SetActionEnabled(index < count - 1, NotifyEvent(this, &TMainForm::NextCommand));
    informer_->SetPlace(index + 1, count);
    emptyHint_->setVisible(count == 0 && !fullScreen_);
}

// The picture named on the command line decodes on its own thread from the program's start
// (the preload): the window does not wait for it. It is shown once the preload has ended, and
// the preload's quick stand-in of it before, when there is one.
void TMainForm::ShowFirstImage()
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    const QString path = IsEmptyImageAttr(attr) ? QString() : model_->Folder() + attr.FileName;
    if (!PreloadHolds(path) || PreloadEnded()) {
        const bool decoded = PreloadHolds(path); // the request takes the preload
        ShowCurrentImage();
        // Held after the request: the end it reports of the preparation it stopped is not the
        // end of its own.
        if (decoded && imageView_->PendingShows() > 0)
            HoldFirstPaint();
        return;
    }
    firstPath_ = path;
    // Called on the preload's thread: the step runs on this one.
    SetPreloadListener([this] {
        QMetaObject::invokeMethod(this, Guarded([this] { FirstImageProgress(); }),
                                  Qt::QueuedConnection);
    });
    FirstImageProgress(); // it may have ended before it had a listener
}

void TMainForm::FirstImageProgress()
{
    if (firstPath_.isEmpty())
        return;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    if (IsEmptyImageAttr(attr) || model_->Folder() + attr.FileName != firstPath_)
        return; // another picture is on its way
    JpegStandIn standIn;
    if (TakePreloadedStandIn(firstPath_, standIn))
        imageView_->ShowStandIn(attr, standIn.Frame, standIn.FullSize);
    if (PreloadEnded())
        ShowCurrentImage();
}

// The first picture decoded while the window was built is one preparation away from the screen:
// the window's first paint waits for it, so that one paint shows the window with its picture
// instead of an empty view first and the picture a paint later. Never longer than
// FirstPaintHold, and only before the window is first shown.
void TMainForm::HoldFirstPaint()
{
    constexpr int FirstPaintHold = 80; // ms
    if (isVisible() || firstPaintHeld_)
        return;
    firstPaintHeld_ = true;
    setUpdatesEnabled(false);
    QTimer::singleShot(FirstPaintHold, this, Guarded([this] { ReleaseFirstPaint(); }));
}

void TMainForm::ReleaseFirstPaint()
{
    if (!firstPaintHeld_.exchange(false))
        return;
    setUpdatesEnabled(true);
    if (isVisible())
        repaint(); // now, not at the next update the platform schedules
}

void TMainForm::EndFirstImageWait()
{
    if (firstPath_.isEmpty())
        return;
    firstPath_.clear();
    SetPreloadListener({});
}

void TMainForm::ShowCurrentImage()
{
    EndFirstImageWait();
    showPending_ = false;
    const int i = model_->CurrentIndex();
    int n = i + 1;
    if (n == lastShownIndex_)
        n = i - 1; // coming back from the next image: keep going backwards
    lastShownIndex_ = i;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    // The crop frame, its check and the scroll point belong to one picture: another picture
    // starts without them, whatever its index (an Open, a drop or the browser can land on
    // another picture at the same index).
    const QString path = IsEmptyImageAttr(attr) ? QString() : model_->Folder() + attr.FileName;
    if (path != lastShownPath_ || path.isEmpty()) {
        lastShownPath_ = path;
        imageView_->Overlay()->ResetOverlay(true);
    }
    setWindowTitle(IsEmptyImageAttr(attr) ? ProgramTitle() : ProgramTitle() + QStringLiteral(" - ") + attr.FileName);
    const bool quick = imageView_->PendingShows() > 0; // the picture before has not come yet
    imageView_->ShowImage(model_->Folder(), attr);
    ChooseNeighbour(n);
    // Paging quicker than pictures load: the next picture in the same direction loads beside
    // this one, so that a press that comes meanwhile finds it on its way.
    if (quick && imageView_->PendingShows() > 0 && !imageView_->AwaitsPrefetch() &&
        !IsEmptyImageAttr(neighbourAttr_))
        imageView_->PrefetchImage(neighbourFolder_, neighbourAttr_);
}

// The neighbour to prefetch once the shown picture is ready: index n, kept inside the library
// (a picture at either end prefetches the one beside it).
void TMainForm::ChooseNeighbour(int n)
{
    const int i = model_->CurrentIndex();
    const int count = model_->Count();
    if (n < 0 && i == 0)
        n = 1;
    if (n >= count && count == i + 1)
        n = count - 2;
    TNEImageAttr neighbour;
    model_->GetAttr(n, neighbour);
    if (!IsEmptyImageAttr(neighbour)) {
        neighbourAttr_ = neighbour;
        neighbourFolder_ = model_->Folder();
    }
}

// A new sort order without a new picture (a header click in a dialog that was then left): the
// current picture moved, so the paging commands and the neighbour follow it.
void TMainForm::LibraryReordered()
{
    lastShownIndex_ = model_->CurrentIndex();
    UpdateCommands();
    const TNEImageAttr before = neighbourAttr_;
    ChooseNeighbour(lastShownIndex_ + 1);
    const bool changed = !(neighbourAttr_.FileName == before.FileName && SameImageAttr(neighbourAttr_, before));
    if (changed && !progress_.Active() && !showPending_ && !IsEmptyImageAttr(neighbourAttr_))
        imageView_->PrefetchImage(neighbourFolder_, neighbourAttr_);
}

void TMainForm::ClearCommand(QObject *)
{
    model_->Clear();
    if (imageView_->FitMode() == smZoom) {
        zoomActive_ = false;
        editBars_->hide();
    }
    imageView_->SetFitMode(smFitSize);
    imageView_->StopThreads();
    UpdateCommands();
    ShowCurrentImage();
    FocusDefault();
}

void TMainForm::RefreshCommand(QObject *)
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    model_->Refresh();
    model_->SelectByName(attr.FileName);
    UpdateCommands();
    imageView_->StopThreads();
    ShowCurrentImage();
}

void TMainForm::SetShownIndex(int index)
{
    model_->SetCurrent(index);
    UpdateCommands();
    // Paging shows the picture once the presses that came in meanwhile are handled: ten quick
    // presses load the picture they end on, not every one on the way (none is lost: each moves
    // the index).
    if (!showPending_) {
        showPending_ = true;
        QTimer::singleShot(0, this, Guarded([this] {
            if (showPending_)
                ShowCurrentImage();
        }));
    }
}

void TMainForm::FirstCommand(QObject *)
{
    if (model_->CurrentIndex() != 0)
        SetShownIndex(0);
}

void TMainForm::PreviousCommand(QObject *)
{
    if (model_->CurrentIndex() > 0)
        SetShownIndex(model_->CurrentIndex() - 1);
}

void TMainForm::NextCommand(QObject *)
{
    if (model_->CurrentIndex() < model_->Count() - 1)
        SetShownIndex(model_->CurrentIndex() + 1);
}

void TMainForm::LastCommand(QObject *)
{
    if (model_->Count() != model_->CurrentIndex() + 1)
        SetShownIndex(model_->Count() - 1);
}

void TMainForm::FitSizeCommand(QObject *)
{
    if (imageView_->FitMode() == smZoom) {
        zoomActive_ = false;
        editBars_->hide();
    }
    if (imageView_->FitMode() == smFitSize)
        return;
    imageView_->SetFitMode(smFitSize);
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::FitWidthCommand(QObject *)
{
    if (imageView_->FitMode() == smZoom) {
        zoomActive_ = false;
        editBars_->hide();
    }
    if (imageView_->FitMode() == smFitWidth)
        return;
    imageView_->SetFitMode(smFitWidth);
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::ZoomCommand(QObject *)
{
    if (imageView_->FitMode() == smZoom)
        return;
    EnterZoom(1.0);
}

// Zoom mode at factor, with the edit bars.
void TMainForm::EnterZoom(double factor)
{
    imageView_->SetFitMode(smZoom);
    editBars_->ZoomBar()->SetZoom(factor);
    editBars_->show();
    UpdateCommands();
    ShowCurrentImage();
    zoomActive_ = true;
}

void TMainForm::ZoomChanged(QObject *)
{
    const double factor = editBars_->ZoomBar()->Zoom();
    if (factor == imageView_->ZoomFactor())
        return;
    imageView_->SetZoomFactor(factor);
    if (imageView_->FitMode() == smZoom && zoomActive_)
        ShowCurrentImage();
}

// The zoom at factor: into zoom mode from a fit mode; in zoom mode through the zoom bar, after
// scrolling so that the picture point at (viewport coordinates) stays where it is.
void TMainForm::ZoomTo(double factor, std::optional<QPoint> at)
{
    if (imageView_->FitMode() != smZoom) {
        EnterZoom(factor);
        return;
    }
    if (factor == imageView_->ZoomFactor())
        return;
    if (at) {
        const QWidget *viewport = imageView_->viewport();
        const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
        const QPointF by = ScrollToKeepPoint(*at, middle, imageView_->ZoomFactor(), factor);
        QScrollBar *hbar = imageView_->horizontalScrollBar();
        QScrollBar *vbar = imageView_->verticalScrollBar();
        hbar->setValue(hbar->value() + RoundHalfEven(by.x()));
        vbar->setValue(vbar->value() + RoundHalfEven(by.y()));
    }
    editBars_->ZoomBar()->SetZoom(factor);
}

// steps along the zoom ladder from the zoom shown now (a fit mode's scale too). A step that
// would not move the way it was asked (out from a fitted scale below the least zoom) does
// nothing.
void TMainForm::ZoomBySteps(int steps, std::optional<QPoint> at)
{
    if (model_->CurrentIndex() < 0 || steps == 0)
        return;
    const double from =
        imageView_->FitMode() == smZoom ? imageView_->ZoomFactor() : imageView_->ShownScale();
    const double to = ZoomStep(from, steps);
    if (steps > 0 ? to <= from : to >= from)
        return;
    ZoomTo(to, at);
}

void TMainForm::ZoomInKey(QObject *)
{
    ZoomBySteps(1, std::nullopt);
}

void TMainForm::ZoomOutKey(QObject *)
{
    ZoomBySteps(-1, std::nullopt);
}

void TMainForm::ActualSizeKey(QObject *)
{
    if (model_->CurrentIndex() >= 0)
        ZoomTo(1.0, std::nullopt);
}

void TMainForm::ViewPage(QObject *, int steps, QPoint)
{
    const auto handler = steps > 0 ? &TMainForm::NextCommand : &TMainForm::PreviousCommand;
    for (int i = 0; i < std::abs(steps); ++i)
        ExecuteLocked(actionLock_, NotifyEvent(this, handler), this);
}

void TMainForm::ViewZoomStep(QObject *, int steps, QPoint at)
{
    wheelZoomSteps_ = steps;
    wheelZoomAt_ = at;
    ExecuteLocked(actionLock_, NotifyEvent(this, &TMainForm::ZoomStepCommand), this);
}

void TMainForm::ZoomStepCommand(QObject *)
{
    ZoomBySteps(wheelZoomSteps_, wheelZoomAt_);
}

double TMainForm::TurnedLeft(double angle)
{
    const double q = angle / 90;
    double k = std::floor(q);
    if (k == q)
        k -= 1;
    if (k == -4)
        k = 0;
    return 90 * k;
}

double TMainForm::TurnedRight(double angle)
{
    const double q = angle / 90;
    double k = std::ceil(q);
    if (k == q)
        k += 1;
    if (k == 4)
        k = 0;
    return 90 * k;
}

void TMainForm::TurnLeftCommand(QObject *)
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    attr.Angle = TurnedLeft(attr.Angle);
    model_->SetCurrentTransform(attr);
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::TurnRightCommand(QObject *)
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    attr.Angle = TurnedRight(attr.Angle);
    model_->SetCurrentTransform(attr);
    UpdateCommands();
    ShowCurrentImage();
}

void TMainForm::ExitCommand(QObject *)
{
    close();
}

void TMainForm::ToggleMenu(QObject *)
{
    if (menuSplitter_->IsCollapsed()) {
        menuSplitter_->SetCollapsed(false);
        menuSplitter_->SetHintText(QStringLiteral("Hide menu"));
    } else {
        if (menuView_->HasFocusedButton())
            imageView_->setFocus(Qt::OtherFocusReason);
        menuSplitter_->SetCollapsed(true);
        menuSplitter_->SetHintText(QStringLiteral("Show menu"));
    }
    ApplyLayout();
}

void TMainForm::ToggleInformation(QObject *)
{
    if (infoSplitter_->IsCollapsed()) {
        infoSplitter_->SetCollapsed(false);
        infoSplitter_->SetHintText(QStringLiteral("Hide information"));
    } else {
        infoSplitter_->SetCollapsed(true);
        infoSplitter_->SetHintText(QStringLiteral("Show information"));
    }
    ApplyLayout();
}

void TMainForm::ToggleFullScreen(QObject *)
{
    if (fullScreen_)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

// The picture alone on a black screen. The window manager is asked for the full screen; the
// window also covers its screen itself, so that it does so where no window manager runs.
void TMainForm::EnterFullScreen()
{
    stateBeforeFullScreen_ = windowState() & ~Qt::WindowFullScreen;
    geometryBeforeFullScreen_ = geometry();
    fullScreen_ = true;
    SetViewBackground(Qt::black);
    ApplyLayout();
    imageView_->setFocus(Qt::OtherFocusReason);
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (QScreen *where = screen(); where && geometry() != where->geometry())
        setGeometry(where->geometry());
}

// Back to the window exactly as it was: its state, and as a plain window its place and size.
void TMainForm::LeaveFullScreen()
{
    fullScreen_ = false;
    SetViewBackground(uicolors::ViewBack);
    setWindowState(stateBeforeFullScreen_);
    if (!(stateBeforeFullScreen_ & Qt::WindowMaximized))
        setGeometry(geometryBeforeFullScreen_);
    ApplyLayout();
}

void TMainForm::SetViewBackground(const QColor &colour)
{
    QPalette palette = imageView_->viewport()->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    imageView_->viewport()->setPalette(palette);
}

// The shown file to the desktop's trash, after the user agreed; the library then shows the
// picture after it. A file system without a trash refuses, and then nothing is deleted.
void TMainForm::TrashCommand(QObject *)
{
    const int index = model_->CurrentIndex();
    if (index < 0)
        return;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    const QString path = model_->Folder() + attr.FileName;
    if (!AskConfirmation(QStringLiteral("Move \"%1\" to the trash?").arg(attr.FileName), true,
                         true))
        return;
    QString error;
    if (!MoveFileToTrash(path, error)) {
        ReportMessage(
            QStringLiteral("\"%1\" could not be moved to the trash (%2). Nothing was deleted.")
                .arg(path, error),
            mkWarning, true);
        return;
    }
    imageView_->ForgetFile(path);
    model_->Refresh();
    model_->SetCurrent(std::min(index, model_->Count() - 1));
    UpdateCommands();
    ShowCurrentImage();
}

// The shown picture as it is prepared on the screen (turned, rotated, scaled) to the clipboard;
// of a picture zoomed beyond what memory holds whole, the part on screen.
void TMainForm::CopyCommand(QObject *)
{
    const QImage shown = imageView_->ShownPicture();
    if (!shown.isNull())
        CopyPictureToClipboard(shown);
}

void TMainForm::ShowInFolderCommand(QObject *)
{
    if (model_->CurrentIndex() < 0)
        return;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    ShowFileInFolder(model_->Folder() + attr.FileName);
}

namespace {

// The context menu's entries beyond the menu's commands.
struct ExtraRow {
    const char *caption;
    TShortCut shortCut;
    void (TMainForm::*handler)(QObject *);
    bool needsPicture;
};

const ExtraRow ContextExtras[] = {
    {"Copy", MakeShortCut(0x43, scCtrl), &TMainForm::CopyCommand, true},
    {"Move to Trash...", MakeShortCut(vkDelete), &TMainForm::TrashCommand, true},
    {"Show in Folder", 0, &TMainForm::ShowInFolderCommand, true},
    {"Full Screen", MakeShortCut(vkF10), &TMainForm::ToggleFullScreen, false},
};

} // namespace

// The menu's commands (enabled and checked as in the menu) and the file actions; each entry
// runs under the window's action lock like a key does.
QMenu *TMainForm::BuildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ContextMenu"));
    const auto addEntry = [this, menu](const QString &caption, TShortCut shortCut,
                                       const NotifyEvent &handler) {
        QAction *action = menu->addAction(caption);
        if (shortCut != 0)
            action->setShortcut(QKeySequence(ShortCutToText(shortCut)));
        connect(action, &QAction::triggered, this, [this, handler] {
            RunGuarded([&] { ExecuteLocked(actionLock_, handler, this); });
        });
        return action;
    };
    for (int i = 0; i < controller_->ActionCount(); ++i) {
        const TNEActionRec &rec = controller_->Action(i);
        if (i == controller_->ActionCount() - 1)
            menu->addSeparator(); // Exit on its own
        QAction *action = addEntry(rec.Caption, rec.ShortCut, rec.OnExecute);
        action->setEnabled(rec.Enabled);
        if (rec.Checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (rec.OnExecute == NotifyEvent(this, &TMainForm::SaveCommand)) {
            menu->addSeparator();
            for (const ExtraRow &row : ContextExtras)
                addEntry(QString::fromUtf8(row.caption), row.shortCut,
                         NotifyEvent(this, row.handler))
                    ->setEnabled(!row.needsPicture || model_->CurrentIndex() >= 0);
        }
    }
    return menu;
}

void TMainForm::ShowContextMenu(QPoint where)
{
    QMenu *menu = BuildContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(where);
}

void TMainForm::StopPreparing(QObject *)
{
    progress_.RequestStop();
    imageView_->StopAndClear();
}

void TMainForm::VisitWebSite(QObject *)
{
    const QUrl address = SiteAddress();
    if (!QDesktopServices::openUrl(address))
        ReportMessage(QStringLiteral("Please visit ") + address.toDisplayString(QUrl::PreferLocalFile),
                      mkInformation, true);
}

void TMainForm::PlayVideoClip(QObject *)
{
    if (model_->CurrentIndex() < 0)
        return;
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    const QString path = model_->Folder() + attr.FileName;
    // The desktop's own player plays the clip; without one the user learns why nothing happens.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ReportMessage(QStringLiteral("No program to play \"%1\" was found").arg(path), mkWarning, true);
}

// --- Keys and focus ---

namespace {

// The window's own keys beside the commands of the menu.
struct WindowKeyRow {
    TShortCut shortCut;
    void (TMainForm::*handler)(QObject *);
};

const WindowKeyRow WindowKeys[] = {
    {MakeShortCut(vkF10), &TMainForm::ToggleFullScreen},
    {MakeShortCut(vkDelete), &TMainForm::TrashCommand},
    {MakeShortCut(0x43, scCtrl), &TMainForm::CopyCommand},
};

} // namespace

void TMainForm::FormKeyDown(QObject *, int &key, Qt::KeyboardModifiers modifiers)
{
    const TShortCut shortCut = ShortCutFromKey(key, modifiers);
    if (shortCut == 0) {
        if (HandleViewKey(key, modifiers))
            key = 0;
        return;
    }
    // Full screen ends with Esc, which quits only from the window as it was.
    if (fullScreen_ && shortCut == MakeShortCut(vkEscape)) {
        key = 0;
        ExecuteLocked(actionLock_, NotifyEvent(this, &TMainForm::ToggleFullScreen), this);
        return;
    }
    for (const WindowKeyRow &row : WindowKeys)
        if (shortCut == row.shortCut) {
            key = 0;
            ExecuteLocked(actionLock_, NotifyEvent(this, row.handler), this);
            return;
        }
    if (controller_->ExecuteShortCut(shortCut)) {
        key = 0;
        return;
    }
    if (menuSplitter_->ExecuteShortCut(shortCut) || infoSplitter_->ExecuteShortCut(shortCut)) {
        key = 0;
        return;
    }
    if (toolStrip_->HandleShortCut(shortCut)) {
        key = 0;
        return;
    }
    if (shortCut == MakeShortCut(vkF6)) {
        key = 0;
        bool moved = false;
        if (imageView_->hasFocus() && menuSplitter_ && !menuSplitter_->IsCollapsed())
            moved = menuView_->FocusEnabledButton({});
        if (!moved)
            imageView_->setFocus(Qt::TabFocusReason);
        return;
    }
    if (shortCut == MakeShortCut(vkF9) && imageView_->Overlay()->HasVideoPlayer()) {
        key = 0;
        ExecuteLocked(actionLock_, NotifyEvent(this, &TMainForm::PlayVideoClip), this);
        return;
    }
    if (HandleViewKey(key, modifiers))
        key = 0;
}

namespace {

// The keys that act on the picture while it has the focus (a menu button keeps its letters and
// digits).
struct ViewKeyRow {
    int key;
    void (TMainForm::*handler)(QObject *);
};

const ViewKeyRow ViewKeys[] = {
    {Qt::Key_Plus, &TMainForm::ZoomInKey},   {Qt::Key_Equal, &TMainForm::ZoomInKey},
    {Qt::Key_Minus, &TMainForm::ZoomOutKey}, {Qt::Key_1, &TMainForm::ActualSizeKey},
    {Qt::Key_0, &TMainForm::FitSizeCommand}, {Qt::Key_F, &TMainForm::ToggleFullScreen},
};

} // namespace

bool TMainForm::HandleViewKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift and the keypad are part of typing "+" on many keyboards; Ctrl and Alt make other keys.
    if (!imageView_->hasFocus() ||
        (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const ViewKeyRow &row : ViewKeys)
        if (row.key == key) {
            ExecuteLocked(actionLock_, NotifyEvent(this, row.handler), this);
            return true;
        }
    return false;
}

void TMainForm::FocusDefault()
{
    if (model_->Count() == 0 && !menuSplitter_->IsCollapsed() && menuView_->FocusEnabledButton({}))
        return;
    imageView_->setFocus(Qt::OtherFocusReason);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (startNotice_.isEmpty())
        return;
    // After the window is on screen, so that the message has an owner to stand in front of.
    QTimer::singleShot(0, this, Guarded([this] {
        const QString notice = std::exchange(startNotice_, QString());
        if (!notice.isEmpty())
            ReportMessage(notice, mkWarning, true);
    }));
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && created_ && !destroyed_)
        RunGuarded([this] {
            // Activation focuses the default control only when nothing of the window has it.
            if (!focusWidget() || focusWidget() == this)
                FocusDefault();
        });
}

// --- Opening ---

void TMainForm::OpenCommandLine(const QStringList &parameters)
{
    model_->Clear();
    if (!parameters.isEmpty())
        OpenParameter(parameters.first());
    if (model_->CurrentIndex() < 0 && model_->Count() > 0)
        model_->SetCurrent(0);
}

namespace {

// The full path a parameter names. Names are kept as they are on disk: a parameter is trimmed
// only when it does not name something as given.
QString fullPathOf(const QString &parameter)
{
    QString path = parameter;
    if (!QFileInfo::exists(path))
        path = path.trimmed();
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString TMainForm::FileOfParameter(const QString &parameter)
{
    const QString path = fullPathOf(parameter);
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir() ? TrueCasePath(path) : QString();
}

void TMainForm::OpenParameter(const QString &parameter)
{
    QString path = fullPathOf(parameter);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        model_->Open(TrueCasePath(path));
        return;
    }
    const QString full = TrueCasePath(path);
    const int slash = int(full.lastIndexOf(QLatin1Char('/')));
    const QString folder = full.left(slash + 1);
    // A picture that is gone (renamed, deleted since the shell listed it) still names its
    // folder: the folder opens. Anything else that is missing opens nothing. Either way the
    // user is told what was not found once the window is up.
    if (!info.exists()) {
        startNotice_ = QStringLiteral("File not found: \"%1\"").arg(full);
        if (FormatOfFile(full) == ifNone || !QFileInfo(folder).isDir())
            return;
    }
    model_->Open(folder);
    if (info.exists())
        model_->SelectByName(full.mid(slash + 1));
}

void TMainForm::OpenPath(const QString &path)
{
    model_->Clear();
    imageView_->StopThreads();
    OpenParameter(path);
    if (model_->CurrentIndex() < 0 && model_->Count() > 0)
        model_->SetCurrent(0);
    UpdateCommands();
    ShowCurrentImage();
    if (!startNotice_.isEmpty())
        ReportMessage(std::exchange(startNotice_, QString()), mkWarning, true);
}

void TMainForm::OpenDropped(QObject *)
{
    OpenPath(droppedPath_);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    droppedPath_ = urls.first().toLocalFile();
    RunGuarded([this] {
        activateWindow();
        ExecuteLocked(actionLock_, NotifyEvent(this, &TMainForm::OpenDropped), this);
    });
}

// --- The view's progress ---

void TMainForm::ViewStarting(QObject *)
{
    progress_.Start();
}

void TMainForm::AppIdle(bool &done)
{
    const ViewProgress::Poll poll = progress_.Take();
    done = !poll.active || poll.ended;
    if (!poll.active)
        return;
    toolStrip_->SetPosition(poll.position);
    toolStrip_->SetMax(poll.max);
    if (poll.ended)
        informer_->SetScale(imageView_->Picture()->IsEmpty() ? 0.0 : imageView_->ShownScale());
    if (poll.ended && !IsEmptyImageAttr(neighbourAttr_))
        imageView_->PrefetchImage(neighbourFolder_, neighbourAttr_);
}

bool TMainForm::ProgressActive() const
{
    return progress_.Active();
}

bool TMainForm::IsSettled() const
{
    return firstPath_.isEmpty() && !showPending_ && !ProgressActive() && !imageView_->Busy() &&
           imageView_->PendingShows() == 0 && imageView_->TransformIdle() &&
           imageView_->PrefetchIdle() && imageView_->TilesIdle();
}

void TMainForm::ViewNeedsRefresh(QObject *)
{
    TNEImageAttr attr;
    model_->GetCurrentAttr(attr);
    if (!IsEmptyImageAttr(attr))
        imageView_->ShowImage(model_->Folder(), attr);
}

void TMainForm::ImageInfoChanged(const TNEImageAttr &attr, int width, int height)
{
    informer_->SetImage(attr, width, height);
}

void TMainForm::ViewClick(QObject *)
{
    if (imageView_->FitMode() != smZoom)
        ExecuteLocked(actionLock_, NotifyEvent(this, &TMainForm::NextCommand), this);
}
