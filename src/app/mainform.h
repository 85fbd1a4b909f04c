// TMainForm, the program's main window: the tool strip along the top, the command menu on the
// left, the information panel and the image view on the right. It registers the commands, routes
// the keys, wires the image library to the view, chooses the neighbour the view prefetches, and
// follows the view's progress from the application's idle handler.
#pragma once

#include "app/mainlayout.h"
#include "app/viewersettings.h"
#include "app/viewprogress.h"
#include "files/formats.h"
#include "ui/actionlock.h"
#include "ui/shortcut.h"
#include "ui/windowpixels.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class TNEActionController;
class TNEActionView;
class TNEEditBars;
class TNEImageInformer;
class TNEImageModel;
class TNEImageOutline;
class TNEImageToolStrip;
class TNEImageView;
class TNEOutlinePanel;
class TNEPanelSplitter;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // Builds the window and opens the first of parameters (a folder, or a file whose folder
    // becomes the library with the file selected), as a program started with them does. The
    // window takes the default window box, or size when it is valid; settings are what the
    // user chose in an earlier run (the defaults unless given).
    explicit TMainForm(const QStringList &parameters = {}, QSize size = {},
                       QWidget *parent = nullptr, const ViewerSettings &settings = {});
    ~TMainForm() override;

    // Margins everywhere, the least window size, the information panel's height.
    static constexpr int Margin = 8;
    static constexpr int MinimumSide = 400;
    static constexpr int InformerHeight = 50;

    // The command handlers (run through the action lock by the menu, the keys and the bars).
    void OpenCommand(QObject *sender);
    void SetupCommand(QObject *sender);
    void BrowseCommand(QObject *sender);
    void ClearCommand(QObject *sender);
    void RefreshCommand(QObject *sender);
    void FirstCommand(QObject *sender);
    void PreviousCommand(QObject *sender);
    void NextCommand(QObject *sender);
    void LastCommand(QObject *sender);
    void FitSizeCommand(QObject *sender);
    void FitWidthCommand(QObject *sender);
    void RotateCommand(QObject *sender);
    void TurnLeftCommand(QObject *sender);
    void TurnRightCommand(QObject *sender);
    void ZoomCommand(QObject *sender);
    void SaveCommand(QObject *sender);
    void ExitCommand(QObject *sender);
    void ToggleMenu(QObject *sender);
    void ToggleInformation(QObject *sender);
    void StopPreparing(QObject *sender);
    void VisitWebSite(QObject *sender);
    void PlayVideoClip(QObject *sender);
    // The keys of the picture: "+" and "-" zoom a step in and out around the view's middle
    // (from a fit mode into zoom mode at the shown scale), "1" shows one picture pixel per
    // screen pixel.
    void ZoomInKey(QObject *sender);
    void ZoomOutKey(QObject *sender);
    void ActualSizeKey(QObject *sender);
    // F (the picture focused) and F10: the picture alone on a black screen, and back (also Esc).
    void ToggleFullScreen(QObject *sender);
    bool IsFullScreen() const { return fullScreen_; }
    // Delete: the shown file to the trash after a confirmation; Ctrl+C: the shown picture to
    // the clipboard; the desktop's file manager on the shown file.
    void TrashCommand(QObject *sender);
    void CopyCommand(QObject *sender);
    void ShowInFolderCommand(QObject *sender);
    // The view's right-click menu: the menu's commands and the file actions (the caller owns
    // it).
    QMenu *BuildContextMenu();
    // How an empty window tells the user to open a picture (shown over the view).
    QLabel *EmptyHint() const { return emptyHint_; }

    // Opens a folder or file the way the command line does, then shows its image (a file or
    // folder dropped on the window).
    void OpenPath(const QString &path);

    // The full path of the picture a program parameter opens when it names a file (as the
    // view will ask for it); empty for a folder or anything else.
    static QString FileOfParameter(const QString &parameter);

    // What the program parameter named and was not found (empty when all was found); the
    // user is told once the window is shown.
    const QString &StartNotice() const { return startNotice_; }

    // True once the shown picture is on screen and no preparation or prefetch is running.
    bool IsSettled() const;

    // What is to be remembered for the next run.
    ViewerSettings CurrentSettings() const;

    // The parts, for the program's entry and the tests.
    TNEActionController *Controller() const { return controller_; }
    TNEActionLock *ActionLock() const { return actionLock_; }
    TNEImageModel *Model() const { return model_.get(); }
    TNEImageView *ImageView() const { return imageView_; }
    TNEImageInformer *Informer() const { return informer_; }
    TNEImageToolStrip *ToolStrip() const { return toolStrip_; }
    TNEImageOutline *ImageOutline() const { return imageOutline_; }
    TNEOutlinePanel *MenuPanel() const { return menuPanel_; }
    TNEActionView *MenuView() const { return menuView_; }
    TNEPanelSplitter *MenuSplitter() const { return menuSplitter_; }
    TNEPanelSplitter *InfoSplitter() const { return infoSplitter_; }
    TNEEditBars *EditBars() const { return editBars_; }
    bool ZoomActive() const { return zoomActive_; }
    const TNEImageAttr &NeighbourAttr() const { return neighbourAttr_; }
    bool ProgressActive() const;

    // The angle after a quarter turn left or right: the next multiple of 90 degrees in that
    // direction; a full turn comes back to 0.
    static double TurnedLeft(double angle);
    static double TurnedRight(double angle);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate(const QStringList &parameters, QSize size, const ViewerSettings &settings);
    void ApplySettings(const ViewerSettings &settings);
    void FormDestroy();
    void FormKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers modifiers);
    void FocusDefault();
    void UpdateCommands();
    void ShowCurrentImage();
    void ShowFirstImage();
    void FirstImageProgress();
    void EndFirstImageWait();
    void HoldFirstPaint();
    void ReleaseFirstPaint();
    void ChooseNeighbour(int index);
    void LibraryReordered();
    void OpenCommandLine(const QStringList &parameters);
    void OpenParameter(const QString &parameter);
    void OpenDropped(QObject *sender);
    MainLayoutInput LayoutState() const;
    void ApplyLayout();
    void EnterFullScreen();
    void ShowContextMenu(QPoint where);
    void LeaveFullScreen();
    void SetViewBackground(const QColor &colour);
    void SetShownIndex(int index);

    void AppIdle(bool &done);
    void ViewStarting(QObject *sender);
    void ViewNeedsRefresh(QObject *sender);
    void ImageInfoChanged(const TNEImageAttr &attr, int width, int height);
    void ViewClick(QObject *sender);
    void ZoomChanged(QObject *sender);
    void EditBarsVisibleChanged(QObject *sender);
    void LiveResizeSettled();
    void ViewPage(QObject *sender, int steps, QPoint at);
    void ViewZoomStep(QObject *sender, int steps, QPoint at);
    void ZoomStepCommand(QObject *sender);
    void ZoomBySteps(int steps, std::optional<QPoint> at);
    void ZoomTo(double factor, std::optional<QPoint> at);
    void EnterZoom(double factor);
    bool HandleViewKey(int key, Qt::KeyboardModifiers modifiers);

    TNEActionController *controller_ = nullptr;
    TNEActionLock *actionLock_ = nullptr;
    TNEOutlinePanel *menuPanel_ = nullptr;
    TNEPanelSplitter *menuSplitter_ = nullptr;
    TNEActionView *menuView_ = nullptr;
    TNEEditBars *editBars_ = nullptr;
    TNEImageInformer *informer_ = nullptr;
    TNEPanelSplitter *infoSplitter_ = nullptr;
    std::unique_ptr<TNEImageModel> model_;
    TNEImageOutline *imageOutline_ = nullptr;
    TNEImageToolStrip *toolStrip_ = nullptr;
    TNEImageView *imageView_ = nullptr;
    bool zoomActive_ = false;
    int lastShownIndex_ = -1;
    QString lastShownPath_; // the picture the overlay belongs to
    TNEImageAttr neighbourAttr_;
    QString neighbourFolder_;
    ViewProgress progress_;

    bool showPending_ = false; // a paging command's show waits for the presses queued behind it
    bool created_ = false;
    bool destroyed_ = false;
    QTimer liveResizeTimer_; // live resizing is off until resize events stop coming
    QString droppedPath_;
    int wheelZoomSteps_ = 0; // the wheel's zoom request, run under the action lock
    QPoint wheelZoomAt_;
    QString startNotice_; // what the command line named and was not found, told once shown
    QLabel *emptyHint_ = nullptr; // how to open a picture, over the view of an empty library
    bool fullScreen_ = false;
    TNESizeMode lastFitMode_ = smFitSize; // the fit mode before zoom mode, as it is remembered
    Qt::WindowStates stateBeforeFullScreen_;
    QRect geometryBeforeFullScreen_;
    QString firstPath_; // the first picture, shown once its preload has ended
    // The window's first paint waits for the first picture (see HoldFirstPaint); set on the GUI
    // thread, read by the view's progress report on any thread.
    std::atomic<bool> firstPaintHeld_{false};
    std::unique_ptr<WindowPixels> pixels_; // the backing store mapped while the window is built
};
