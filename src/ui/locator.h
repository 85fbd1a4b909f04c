// TNELocator: the program's own file dialog, to open a picture or to choose where one is
// saved. Left a column of commands; right the path edit, the sortable list of the current
// folder's sub-folders and files (with find bar) and the file name edit. It navigates by single
// clicks and keys, filters files by a list of extensions, sorts by any column, creates folders
// in save mode and returns one full path or nothing.
//
// Callers: create with themselves as owner; (SetSaveMode(true)); SetFileName; SetLocation; set
// the form's caption, position and size; SetSortKey; SetExtensions; Execute; read SortKey back.
// The program's own folders go in through SetLocation, as data; SetPath reads typed text.
#pragma once

#include "ui/baseframe.h"
#include "ui/glyphs.h"
#include "ui/listcontroller.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLineEdit;
class QMouseEvent;
class QTreeWidgetItem;
class TNEActionController;
class TNEActionLock;
class TNEActionView;
class TNEListPanel;
class TNEListView;
class TNELocator;
class TNEOutlinePanel;
struct LocatorEntry;
struct LocatorPath;

// The list controller of the locator: opens entries on Enter, Space, Right (while OK is
// disabled) and a left click, goes up on Left.
class TNELocatorController : public TNEListController {
public:
    TNELocatorController(TNEListView *view, TNELocator *locator);

    TNELocator *Locator() const { return locator_; }

    void ViewEntered() override;
    void ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       const QPoint &pos) override;

private:
    TNELocator *locator_;
};

class TNELocator : public TNEBaseFrame {
    Q_OBJECT
public:
    // Image indexes of the list items.
    enum ItemImage : int { imFolder = 0, imAccepted = 1, imAcceptedSelected = 2, imOther = 3 };

    // Builds the form with its commands, sort key 1 (name, ascending), the list focused.
    explicit TNELocator(QObject *owner = nullptr);
    ~TNELocator() override;

    bool SaveMode() const { return saveMode_; }
    void SetSaveMode(bool value) { saveMode_ = value; }
    // The text of the file name edit.
    void SetFileName(const QString &name);
    // Lists folder (a path as it is on disk, never read as typed text: ";", "*", "?" and "["
    // are parts of its names) with mask, a file mask of the program's own ("*.jpg"); a relative
    // or empty folder is below the working folder.
    void SetLocation(const QString &folder, const QString &mask = QStringLiteral("*.*"));
    // Parses text as the user types it into the path edit (ParseLocatorPath: a whole existing
    // path first, else folder and mask, a ";" ending the mask) into Root, Folder and Mask
    // ("/home/u/Pictures/*.jpg": "/", "home/u/Pictures/", "*.jpg"). Relative text is below the
    // folder on screen (the working folder while there is none).
    void SetPath(const QString &text);
    // The library's sort order: 2 x column + direction (columns 0 name, 1 time, 2 size,
    // 3 attributes; direction 1 ascending). Read back by the callers after Execute.
    void SetSortKey(int key);
    int SortKey() const { return sortKey_; }
    // The accepted extensions as a delimited list ("jpg;png;", as ImageExtensionList gives
    // them); items are trimmed and lower-cased, empty items skipped.
    void SetExtensions(const QString &list);
    // The same from single extensions, with or without their dot (".jpg" or "jpg").
    void SetExtensions(const QStringList &extensions);
    // Runs the dialog modally: the chosen full path, or the empty text when it was cancelled.
    QString Execute();

    QString Root() const { return root_; }
    QString Folder() const { return folder_; }
    QString Mask() const { return mask_; }
    // Lower case, without dot, as a delimited list.
    QString Extensions() const { return extensions_; }
    QString ResultPath() const { return resultPath_; }

    TNEActionController *ActionController() const { return actionController_; }
    TNEActionView *CommandView() const { return commandView_; }
    TNEOutlinePanel *CommandPanel() const { return commandPanel_; }
    QLineEdit *PathEdit() const { return pathEdit_; }
    QLineEdit *FileNameEdit() const { return fileNameEdit_; }
    TNEListPanel *ListPanel() const { return listPanel_; }
    TNEListView *ListView() const { return listView_; }
    TNELocatorController *ListController() const { return listController_.get(); }

    // Empties the list and reads Root + Folder again: sub-folders (never those whose names
    // begin with ".") and the files matching Mask. Focuses the item named selectName, else the
    // first one.
    void ReadFolder(const QString &selectName = QString());
    // Negative when item1 comes first under the sort key: folders before files, ties by name,
    // time, size and attributes.
    int CompareItems(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const;
    // The entry an item of the list stands for (null for none); its image index.
    static const LocatorEntry *EntryOf(const QTreeWidgetItem *item);
    static int ImageOf(const QTreeWidgetItem *item);

    // Enters the focused folder, or takes the focused accepted file (closing the dialog in open
    // mode).
    void OpenFocusedItem();
    void UpdateOkEnabled();

    // The commands.
    void GoUp(QObject *sender);
    void PickDrive(QObject *sender);
    void GoDesktop(QObject *sender);
    void GoHome(QObject *sender);
    void NewFolder(QObject *sender);
    void RefreshList(QObject *sender);
    void Accept(QObject *sender);
    void Cancel(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TNELocatorController;

    void LayoutForm();
    void ClearItems();
    void SetItemImage(QTreeWidgetItem *item, int image);
    bool IsAcceptedFile(const LocatorEntry &entry) const;
    void ItemSelectChanged(QTreeWidgetItem *item, bool selected);
    void HeaderClicked(int column);
    void FormKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers modifiers);
    void CycleFocus(bool forward);
    void ChangeTo(const QString &folder);
    // The folder on screen, against which typed relative text resolves.
    QString ShownFolder() const;
    void ApplyPath(const LocatorPath &path);
    void ParseAndRead();
    // True (and the event is consumed) for a press that would act on a list the user did not
    // see, and for Qt's double-click event.
    bool ConsumesListMouse(QMouseEvent *event);
    void FocusInput();
    void FormShown();
    void PathEditEntered();
    void PathEditLeft(Qt::FocusReason reason);
    void SetActionEnabled(bool value, void (TNELocator::*handler)(QObject *));
    bool IsActionEnabled(void (TNELocator::*handler)(QObject *)) const;
    void AddExtension(const QString &extension);

    TNEActionController *actionController_;
    TNEActionLock *actionLock_;
    TNEOutlinePanel *commandPanel_;
    TNEActionView *commandView_;
    bool saveMode_ = false;
    QString root_;
    QLineEdit *fileNameEdit_;
    bool updating_ = false;
    QString mask_;
    QString folder_;
    QString resultPath_;
    QLineEdit *pathEdit_;
    bool pathModified_ = false;
    // Set while the mouse press that moved the focus from the path edit to the list, and so
    // re-read the list, is still to come: it was aimed at the list before.
    bool pressAimedElsewhere_ = false;
    std::unique_ptr<TNELocatorController> listController_;
    TNEListPanel *listPanel_;
    int sortKey_ = 1;
    TNEListView *listView_;
    QString extensions_;
    GlyphList images_{16, 17};
};
