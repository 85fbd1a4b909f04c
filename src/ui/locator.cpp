/*
 * Runs a modal dialog that browses folders and returns one file path, or an empty string when no
 * file was accepted. The place on screen is held in root_, folder_ and mask_; navigation changes
 * these fields and then calls ReadFolder, which rebuilds the rows and selects one. That selection
 * comes back through ItemSelectChanged, which fills in the file name when opening, and
 * UpdateOkEnabled then decides whether OK is available. The location setters only store their
 * values, since the folder is read when the form is shown. Rows own their entries, so no entry
 * pointer survives a ReadFolder.
 */
#include "ui/locator.h"

#include "base/assist.h"
#include "base/delimit.h"
#include "model/attributes.h"
#include "ui/actionbars.h"
#include "ui/actioncontroller.h"
#include "ui/application.h"
#include "ui/formkeys.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/locatorfolder.h"
#include "ui/picker.h"
#include "ui/prompts.h"
#include "ui/prompttext.h"
#include "ui/shortcut.h"
#include "ui/sortheader.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr int EditHeight = 21;

// One row of the list: the entry it stands for and the image it shows.
class LocatorItem : public QTreeWidgetItem {
public:
    // The row takes the entry over, so both are freed together when the list is cleared.
    explicit LocatorItem(LocatorEntry entry) : Entry(std::move(entry)) {}
    LocatorEntry Entry;
    int Image = TNELocator::imOther;
};

// Packs red into the lowest byte and blue into the third, dropping alpha: red 255, green 128, blue
// 0 gives 0x0080FF.
TColor colorOf(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace

// --- TNELocatorController ---

TNELocatorController::TNELocatorController(TNEListView *view, TNELocator *locator)
    : TNEListController(view), locator_(locator)
{}

void TNELocatorController::ViewEntered()
{
    // Announces the current row again, so coming back to the list restores the file name and the
    // OK state that belong to that row.
    TNEListController::ViewEntered();
    if (View() && View()->currentItem())
        RunGuarded([this] { locator_->ItemSelectChanged(View()->currentItem(), true); });
}

void TNELocatorController::ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    // The base class goes first and may change the key; the switch works on what it leaves.
    // Modifiers are part of the shortcut, so Ctrl+Return does not match vkReturn here.
    TNEListController::ViewKeyDown(key, modifiers);
    switch (ShortCutFromKey(key, modifiers)) {
    case vkReturn:
    case vkSpace:
        // Zeroed before the action runs, so the view treats the key as consumed whatever the
        // action does.
        key = 0;
        RunGuarded([this] { locator_->OpenFocusedItem(); });
        break;
    case vkRight:
        // While OK is enabled the key stays with the list. Otherwise Right could accept a selected
        // file and close the dialog, where it is meant to step into folders.
        if (!locator_->IsActionEnabled(&TNELocator::Accept)) {
            key = 0;
            RunGuarded([this] { locator_->OpenFocusedItem(); });
        }
        break;
    case vkLeft:
        key = 0;
        RunGuarded([this] {
            locator_->ActionController()->ExecuteAction(View(),
                                                        NotifyEvent(locator_, &TNELocator::GoUp));
        });
        break;
    default: break;
    }
}

void TNELocatorController::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers,
                                         const QPoint &pos)
{
    // The view handles the press before calling this, so the current item is already the clicked
    // one and a single click opens it. Clicks on the empty area below the rows are ignored.
    if (button == Qt::LeftButton && View() && View()->itemAt(pos))
        RunGuarded([this] { locator_->OpenFocusedItem(); });
}

// --- TNELocator ---

TNELocator::TNELocator(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Locating"));
    form->setMinimumSize(400, 400);

    actionController_ = new TNEActionController(this);
    actionLock_ = new TNEActionLock(actionController_);
    actionController_->SetActionLock(actionLock_);

    commandPanel_ = new TNEOutlinePanel(form);
    commandPanel_->move(8, 8);
    commandView_ = new TNEActionView;
    pathEdit_ = new QLineEdit(form);
    pathEdit_->setObjectName(QStringLiteral("PathEdit"));
    pathEdit_->move(0, 8);
    pathEdit_->resize(pathEdit_->width(), EditHeight);
    listPanel_ = new TNEListPanel(form);
    listPanel_->move(0, EditHeight + 16);
    fileNameEdit_ = new QLineEdit(form);
    fileNameEdit_->setObjectName(QStringLiteral("FileNameEdit"));
    fileNameEdit_->resize(fileNameEdit_->width(), EditHeight);
    fileNameEdit_->setEnabled(false);

    listView_ = new TNEListView;
    listView_->setColumnCount(4);
    listView_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Time"),
                                QStringLiteral("Size"), QStringLiteral("Attributes")});
    listView_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int widths[] = {120, 120, 100, 100};
    for (int column = 0; column < 4; ++column)
        listView_->setColumnWidth(column, widths[column]);
    listView_->setIconSize(QSize(images_.width(), images_.height()));
    const TColor back = colorOf(listView_->palette().color(QPalette::Base));
    // SetItemImage later fetches these pictures by im number, so this order and those constants
    // must agree.
    for (int glyph : {glFolder, glAcceptedFile, glSelectedFile, glFile})
        AddCentredGlyph(images_, glyph, back, true);
    listController_ = std::make_unique<TNELocatorController>(listView_, this);
    listView_->header()->setSectionsClickable(true);
    listPanel_->AttachList(listView_);

    using L = TNELocator;
    // An action is found again by its handler, which is how SetActionEnabled and IsActionEnabled
    // address it, so a handler should stand for one action only. The shortcuts given here are the
    // ones FormKeyDown runs.
    actionController_->AddAction(glUp, QStringLiteral("Up"), true,
                                 QStringLiteral("Up to the folder one level above"), vkBack,
                                 NotifyEvent(this, &L::GoUp));
    actionController_->AddAction(glBrowse, QStringLiteral("&Drives..."), true,
                                 QStringLiteral("Pick drive"), vkF4,
                                 NotifyEvent(this, &L::PickDrive));
    actionController_->AddAction(
        glHome, QStringLiteral("Desktop"), true, QStringLiteral("Change to desktop"),
        MakeShortCut(vkHome, scShift | scAlt), NotifyEvent(this, &L::GoDesktop));
    actionController_->AddAction(glHome, QStringLiteral("Home"), true,
                                 QStringLiteral("Change to home folder"),
                                 MakeShortCut(vkHome, scAlt), NotifyEvent(this, &L::GoHome));
    actionController_->AddAction(glNewFolder, QStringLiteral("New &Folder..."), true,
                                 QStringLiteral("Create a new folder"),
                                 MakeShortCut(vkInsert, scShift), NotifyEvent(this, &L::NewFolder));
    actionController_->AddAction(glRefresh, QStringLiteral("Refresh"), true,
                                 QStringLiteral("Refresh the file list"), vkF5,
                                 NotifyEvent(this, &L::RefreshList));
    actionController_->AddAction(glOK, QStringLiteral("OK"), false,
                                 QStringLiteral("Accept and close the window"),
                                 MakeShortCut(vkReturn, scCtrl), NotifyEvent(this, &L::Accept));
    actionController_->AddAction(glCancel, QStringLiteral("Cancel"), false,
                                 QStringLiteral("Discard changes and close the window"), vkEscape,
                                 NotifyEvent(this, &L::Cancel));
    actionController_->AttachView(commandView_);
    // The panel takes the view's width as the view made itself after its buttons.
    const int viewWidth = commandView_->width();
    commandPanel_->setInnerControl(commandView_);
    commandPanel_->setInnerWidth(viewWidth);

    connect(listView_, &TNEListView::itemSelectChanged, this,
            [this](QTreeWidgetItem *item, bool selected) {
                RunGuarded([&] { ItemSelectChanged(item, selected); });
            });
    connect(listView_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { HeaderClicked(column); }); });
    connect(fileNameEdit_, &QLineEdit::textChanged, this, Guarded([this] { UpdateOkEnabled(); }));
    // Qt sends textEdited for the user's own edits but not for setText, so the path that
    // ReadFolder writes back does not count as a modification.
    connect(pathEdit_, &QLineEdit::textEdited, this, [this] { pathModified_ = true; });
    SetFormKeyPreview(form, true);
    SetFormKeyDown(form, KeyEvent(this, &L::FormKeyDown));
    form->installEventFilter(this);
    pathEdit_->installEventFilter(this);
    // In a scroll area the mouse events arrive at the viewport, so a filter on the list itself
    // would miss the presses.
    listView_->viewport()->installEventFilter(this);

    // Key 1 is column 0 with direction 1: by name, ascending.
    SetSortKey(1);
    listView_->setFocus();
    // Comes last because the layout is computed from the panel width and the control heights set
    // above.
    LayoutForm();
}

TNELocator::~TNELocator()
{
    // The form and its controls outlive this part of the object: nothing of theirs may call
    // back into it any more.
    if (QDialog *form = Form()) {
        SetFormKeyDown(form, KeyEvent());
        form->removeEventFilter(this);
    }
    pathEdit_->removeEventFilter(this);
    listView_->viewport()->removeEventFilter(this);
    // Cut before ClearItems, whose deselection would otherwise call ItemSelectChanged on an object
    // already being destroyed.
    for (QObject *sender :
         {static_cast<QObject *>(listView_), static_cast<QObject *>(listView_->header()),
          static_cast<QObject *>(fileNameEdit_), static_cast<QObject *>(pathEdit_)})
        sender->disconnect(this);
    ClearItems();
    // The controller tells the panel it goes while both still exist.
    listController_.reset();
}

void TNELocator::LayoutForm()
{
    // Keeps margins of 8 around and between the controls. For a 400 by 400 form, a panel 100 wide
    // and edits 21 high, the right side starts at 116 and is 276 wide; the list runs from 37 to
    // 363 and the file name from 371 to 392.
    const QDialog *form = Form();
    const int w = form->width(), h = form->height();
    const int p = commandPanel_->width();
    commandPanel_->resize(p, h - 16);
    pathEdit_->setGeometry(p + 16, 8, w - p - 24, pathEdit_->height());
    listPanel_->setGeometry(p + 16, pathEdit_->height() + 16, w - p - 24,
                            h - pathEdit_->height() - fileNameEdit_->height() - 32);
    fileNameEdit_->setGeometry(p + 16, h - fileNameEdit_->height() - 8, w - p - 24,
                               fileNameEdit_->height());
}

bool TNELocator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Form()) {
        if (event->type() == QEvent::Resize)
            RunGuarded([this] { LayoutForm(); });
        else if (event->type() == QEvent::Show)
            RunGuarded([this] { FormShown(); });
    } else if (watched == pathEdit_ &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus that only comes and goes with the window (a message box, another window) is
        // no move between the controls.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn)
                RunGuarded([this] { PathEditEntered(); });
            else
                RunGuarded([this, reason] { PathEditLeft(reason); });
        }
    } else if (watched == listView_->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                    event->type() == QEvent::MouseButtonDblClick)) {
        // Returning true keeps the press from the list, so neither the selection nor the
        // controller reacts to it.
        if (ConsumesListMouse(static_cast<QMouseEvent *>(event)))
            return true;
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

void TNELocator::SetFileName(const QString &name)
{
    fileNameEdit_->setText(name);
}

void TNELocator::SetLocation(const QString &folder, const QString &mask)
{
    ApplyPath(LocatorFolderPath(folder, mask, QDir::currentPath()));
}

void TNELocator::SetPath(const QString &text)
{
    // The folder on screen is handed over as the base for the typed text. Only the fields change;
    // the caller has to read the folder afterwards.
    ApplyPath(ParseLocatorPath(text, ShownFolder()));
}

QString TNELocator::ShownFolder() const
{
    // Until a location has been set, the process's current directory stands in.
    return root_.isEmpty() ? QDir::currentPath() : root_ + folder_;
}

void TNELocator::ApplyPath(const LocatorPath &path)
{
    root_ = path.Root;
    folder_ = path.Folder;
    mask_ = path.Mask;
}

void TNELocator::SetSortKey(int key)
{
    // One number holds both parts of the order: the column is key / 2 and the direction is the low
    // bit, 1 for ascending. Key 5 is column 2 ascending, key 4 the same column descending.
    sortKey_ = key;
    listView_->SetSortColumn(key / 2);
    listView_->SetSortDirection(quint8(key & 1));
}

void TNELocator::AddExtension(const QString &extension)
{
    // Extensions are kept trimmed and in lower case, and blank ones are dropped, so " TXT " is
    // stored as txt.
    const QString text = extension.trimmed().toLower();
    if (!text.isEmpty())
        AppendItem(extensions_, EncodeFileNameText(text));
}

void TNELocator::SetExtensions(const QString &list)
{
    extensions_.clear();
    // The escape never writes the delimiter, so every ";" ends an item (empty ones too).
    for (const QString &item : list.split(NEDelimiter))
        AddExtension(UnescapeItem(item));
}

void TNELocator::SetExtensions(const QStringList &extensions)
{
    extensions_.clear();
    for (const QString &extension : extensions) {
        const QString text = extension.trimmed();
        // This overload also takes extensions with a leading dot and removes one: ".Txt" becomes
        // txt.
        AddExtension(text.startsWith(QLatin1Char('.')) ? text.mid(1) : text);
    }
}

QString TNELocator::Execute()
{
    // Emptied first, so that cancelling, or accepting with no name, returns an empty string
    // instead of the previous result.
    resultPath_.clear();
    SetActionEnabled(saveMode_, &TNELocator::NewFolder);
    fileNameEdit_->setEnabled(saveMode_);
    FocusInput();
    // Frees the rows on the way out even if ShowModal throws. The return value is copied before
    // the destructor runs, and the deselection it causes does not touch resultPath_.
    struct Cleanup {
        TNELocator *locator;
        ~Cleanup() { locator->ClearItems(); }
    } cleanup{this};
    ShowModal();
    return resultPath_;
}

void TNELocator::FormShown()
{
    ClearItems();
    // The fields are a folder already; read as typed text, a ";" in a name would cut it.
    if (root_.isEmpty())
        SetLocation(QString(), mask_);
    ReadFolder(fileNameEdit_->text());
    // In an empty folder no row is selected, so nothing has replaced a name preset by SetFileName;
    // it is removed here because opening needs a listed file. When saving, the name may be new and
    // stays.
    if (!saveMode_) {
        const LocatorEntry *focused = EntryOf(listView_->currentItem());
        if (!focused || focused->Name.toLower() != fileNameEdit_->text().toLower())
            fileNameEdit_->clear();
    }
    UpdateOkEnabled();
}

void TNELocator::ClearItems()
{
    // The selection goes first, so that no selection change reaches an item being freed.
    listView_->clearSelection();
    listView_->clear();
}

void TNELocator::ReadFolder(const QString &selectName)
{
    WaitCursor wait;
    // There is nothing above an empty folder_, and while the path is being edited Up stays off
    // until PathEditLeft restores it.
    SetActionEnabled(!pathEdit_->hasFocus() && !folder_.isEmpty(), &TNELocator::GoUp);
    ClearItems();
    std::vector<LocatorEntry> entries = ReadLocatorFolder(root_ + folder_, mask_);
    const int key = sortKey_;
    // A stable sort leaves entries that compare equal in the order in which they were read.
    std::stable_sort(entries.begin(), entries.end(),
                     [key](const LocatorEntry &a, const LocatorEntry &b) {
                         return CompareLocatorEntries(a, b, key) < 0;
                     });
    listView_->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(entries.size()));
    int widest = 0, widestTime = 0;
    const QFontMetrics metrics = listView_->fontMetrics();
    for (LocatorEntry &entry : entries) {
        auto *item = new LocatorItem(std::move(entry));
        // The loop's entry has been moved from, so from here on the data must be read from the
        // row.
        const LocatorEntry &e = item->Entry;
        item->setText(0, e.Name);
        item->setText(1, EntryTimeText(e.Time));
        item->setText(2, EntrySizeText(e));
        item->setText(3, AttributeLetters(e.Attributes));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Rows start with their unselected image; selecting one below swaps it through
        // ItemSelectChanged.
        SetItemImage(item, e.IsFolder() ? imFolder : (IsAcceptedFile(e) ? imAccepted : imOther));
        widest = std::max(widest, metrics.horizontalAdvance(e.Name));
        widestTime = std::max(widestTime, metrics.horizontalAdvance(item->text(1)));
        items.append(item);
    }
    // The tree takes ownership of the rows here; items keeps only plain pointers for the search
    // below.
    listView_->addTopLevelItems(items);
    // A widest name of 200 pixels with images 16 wide gives 226; a widest name of 50 gives 76,
    // which is raised to 120.
    listView_->setColumnWidth(0, std::max(120, widest + images_.width() + 10));
    // The time column is never narrower than its texts in the font at hand (a date and a long
    // time do not fit 120 pixels in every font).
    listView_->setColumnWidth(1, std::max(120, widestTime + 14));
    listView_->setUpdatesEnabled(true);
    if (!items.isEmpty()) {
        QTreeWidgetItem *focused = nullptr;
        if (!selectName.isEmpty()) {
            // The exact name wins over one that differs only in case.
            for (QTreeWidgetItem *item : items)
                if (item->text(0) == selectName) {
                    focused = item;
                    break;
                }
            // The loop stops at its first hit, so among names differing only in case the topmost
            // row wins.
            for (int i = 0; !focused && i < items.size(); ++i)
                if (items[i]->text(0).toLower() == selectName.toLower())
                    focused = items[i];
        }
        // With no match focused is still null, and SelectItem falls back to the first row.
        SelectItem(listView_, focused);
    }
    // Shows the normalised location in place of whatever was typed; folder_ carries its own
    // trailing delimiter, so the parts simply join.
    pathEdit_->setText(root_ + folder_ + mask_);
}

const LocatorEntry *TNELocator::EntryOf(const QTreeWidgetItem *item)
{
    // The cast gives null for a null item and for one that is not a list row, so callers need just
    // one test. The pointer returned is valid until the next ClearItems.
    const auto *row = dynamic_cast<const LocatorItem *>(item);
    return row ? &row->Entry : nullptr;
}

int TNELocator::ImageOf(const QTreeWidgetItem *item)
{
    const auto *row = dynamic_cast<const LocatorItem *>(item);
    return row ? row->Image : -1;
}

void TNELocator::SetItemImage(QTreeWidgetItem *item, int image)
{
    if (auto *row = dynamic_cast<LocatorItem *>(item)) {
        row->Image = image;
        row->setIcon(0, images_.pixmap(image));
    }
}

// Orders two rows by the same key that ReadFolder sorts with; items without an entry compare as
// equal.
int TNELocator::CompareItems(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const
{
    const LocatorEntry *a = EntryOf(item1), *b = EntryOf(item2);
    if (!a || !b)
        return 0;
    return CompareLocatorEntries(*a, *b, sortKey_);
}

bool TNELocator::IsAcceptedFile(const LocatorEntry &entry) const
{
    return !entry.IsFolder() && HasAcceptedExtension(entry.Name, extensions_);
}

void TNELocator::ItemSelectChanged(QTreeWidgetItem *item, bool selected)
{
    const LocatorEntry *entry = EntryOf(item);
    if (!entry)
        return;
    {
        // While updating_ is set, the textChanged signal from the edit makes UpdateOkEnabled
        // return at once. The destructor resets it even on an exception, and the call after this
        // block then evaluates OK once, with the final text.
        struct Flag {
            bool &value;
            ~Flag() { value = false; }
        } flag{updating_};
        updating_ = true;
        if (selected && IsAcceptedFile(*entry)) {
            SetItemImage(item, imAcceptedSelected);
            if (!saveMode_)
                fileNameEdit_->setText(entry->Name);
        } else {
            // Only an accepted file carries the selected image, so folders and other files keep
            // theirs. This branch also serves selected rows that are not accepted files.
            if (ImageOf(item) == imAcceptedSelected)
                SetItemImage(item, imAccepted);
            if (!saveMode_)
                fileNameEdit_->clear();
        }
    }
    UpdateOkEnabled();
}

void TNELocator::HeaderClicked(int column)
{
    const int direction = sortKey_ & 1;
    // A click on the sorted column flips its direction, while another column takes over the
    // current one. From key 1, clicking column 2 gives 5, and clicking it again gives 4.
    SetSortKey(column == sortKey_ / 2 ? column * 2 + (direction ^ 1) : column * 2 + direction);
    ReadFolder();
    listController_->ResetFind();
}

void TNELocator::OpenFocusedItem()
{
    const LocatorEntry *entry = EntryOf(listView_->currentItem());
    if (!entry)
        return;
    if (entry->IsFolder()) {
        // The name is copied into folder_ before ReadFolder frees the row that entry points into.
        // The added delimiter keeps folder_ ready for joining, and GoUp relies on it.
        folder_ += entry->Name + NEPathDelimiter;
        ReadFolder();
        listController_->ResetFind();
        listView_->setFocus();
    } else if (IsAcceptedFile(*entry)) {
        // When saving, an existing file only lends its name and the dialog stays open; when
        // opening, the file is the result and ends the dialog.
        if (saveMode_) {
            fileNameEdit_->setText(entry->Name);
        } else {
            resultPath_ = root_ + folder_ + entry->Name;
            Form()->accept();
        }
    }
}

void TNELocator::UpdateOkEnabled()
{
    if (updating_)
        return;
    const QString name = fileNameEdit_->text();
    // OK needs the focus outside the path edit, since an edited path has not been read yet, and a
    // name that is acceptable and does not belong to an existing folder.
    const bool ok = !pathEdit_->hasFocus() && IsAcceptableFileName(name, extensions_) &&
                    !QFileInfo(root_ + folder_ + name).isDir();
    SetActionEnabled(ok, &TNELocator::Accept);
}

void TNELocator::SetActionEnabled(bool value, void (TNELocator::*handler)(QObject *))
{
    actionController_->SetActionEnabled(value, NotifyEvent(this, handler));
}

bool TNELocator::IsActionEnabled(void (TNELocator::*handler)(QObject *)) const
{
    // The cast only serves to build the same event that AddAction was given, so that the lookup
    // matches.
    return actionController_->IsActionEnabled(NotifyEvent(const_cast<TNELocator *>(this), handler));
}

// --- commands ---

void TNELocator::GoUp(QObject *)
{
    // Removes the last part of folder_ and then selects the folder just left: "a/b/" becomes "a/"
    // with b selected, and "a/" becomes empty with a selected. An empty folder_ stays empty, so
    // the root is merely read again.
    QString parent = folder_;
    parent.chop(1);
    const qsizetype slash = parent.lastIndexOf(NEPathDelimiter);
    const QString left = parent.mid(slash + 1);
    folder_ = parent.left(slash + 1);
    ReadFolder(left);
    listController_->ResetFind();
}

void TNELocator::PickDrive(QObject *)
{
    std::vector<MountPoint> mounts;
    QString items;
    {
        // The block ends the wait cursor before the picker opens.
        WaitCursor wait;
        QFile file(QStringLiteral("/proc/self/mounts"));
        // If the mount table cannot be opened, it is treated as empty text.
        mounts = RealMountPoints(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        for (const MountPoint &mount : mounts)
            AppendItem(items, MountPointText(mount));
    }
    TNEPicker picker(this);
    picker.Form()->setWindowTitle(QStringLiteral("Pick Drive"));
    // The picker must keep the given order, because the index it returns is used directly in
    // mounts.
    picker.SetSorted(false);
    const int index = picker.Execute(-1, items);
    if (index >= 0 && index < int(mounts.size()))
        ChangeTo(mounts[size_t(index)].Path);
}

void TNELocator::GoDesktop(QObject *)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        ChangeTo(desktop);
}

void TNELocator::GoHome(QObject *)
{
    // The documents folder; where the user has none, the home folder stands in for it.
    QString home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (home.isEmpty() || !QFileInfo(home).isDir())
        home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (!home.isEmpty() && QFileInfo(home).isDir())
        ChangeTo(home);
}

void TNELocator::ChangeTo(const QString &folder)
{
    // The mask is kept, so changing the folder does not alter which files are listed.
    SetLocation(folder, mask_);
    ReadFolder();
    listController_->ResetFind();
    Form()->raise();
    Form()->activateWindow();
    FocusInput();
}

void TNELocator::NewFolder(QObject *)
{
    TNEPromptText prompt(this);
    prompt.SetPrompt(QStringLiteral("New Folder Name"));
    QString answer;
    if (!prompt.Execute(answer))
        return;
    const QString name = ExtractFileName(answer.trimmed());
    // The checks run left to right, so mkpath is not called for an empty name or one starting with
    // a dot. It also succeeds for a folder that already exists, which is then simply opened.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) ||
        !QDir().mkpath(root_ + folder_ + name)) {
        ReportMessage(QStringLiteral("Unable to create folder: \"%1\"").arg(name), mkError, true);
        return;
    }
    // Reading with the new name makes it the current row, which the next call steps into.
    ReadFolder(name);
    OpenFocusedItem();
}

void TNELocator::RefreshList(QObject *)
{
    // Only text the user changed is read as typed text; else the folder on screen is read
    // again as it is.
    if (pathModified_) {
        ParseAndRead();
    } else {
        ReadFolder();
        listController_->ResetFind();
    }
    FocusInput();
}

void TNELocator::Accept(QObject *)
{
    // With an empty name the result stays empty, although the dialog closes as accepted.
    if (!fileNameEdit_->text().isEmpty())
        resultPath_ = root_ + folder_ + fileNameEdit_->text();
    Form()->accept();
}

void TNELocator::Cancel(QObject *)
{
    Form()->reject();
}

// --- keys and focus ---

void TNELocator::FocusInput()
{
    if (saveMode_)
        fileNameEdit_->setFocus();
    else
        listView_->setFocus();
}

void TNELocator::ParseAndRead()
{
    // Parsed before ReadFolder overwrites the edit with the new location. A file name within the
    // typed text ends up as the selected row.
    const LocatorPath path = ParseLocatorPath(pathEdit_->text(), ShownFolder());
    ApplyPath(path);
    ReadFolder(path.Name);
    listController_->ResetFind();
    // Cleared so that the focus change which usually follows does not make PathEditLeft read the
    // folder a second time.
    pathModified_ = false;
}

void TNELocator::FormKeyDown(QObject *, int &key, Qt::KeyboardModifiers modifiers)
{
    const TShortCut shortCut = ShortCutFromKey(key, modifiers);
    if (shortCut == 0)
        return;
    const QWidget *focus = QApplication::focusWidget();
    // Backspace edits the file name instead of going up.
    const bool editing = shortCut == vkBack && focus == fileNameEdit_;
    // Action shortcuts are tried first, so the branches below see only keys that no action took.
    // Zeroing the key marks it as handled.
    if (!editing && actionController_->ExecuteShortCut(shortCut)) {
        key = 0;
    } else if (shortCut == vkF6 || shortCut == MakeShortCut(vkF6, scShift)) {
        key = 0;
        CycleFocus(shortCut == vkF6);
    } else if (saveMode_ && focus == fileNameEdit_ && shortCut == vkReturn) {
        // Enter after typing a name saves, as Ctrl+Enter does anywhere in the dialog.
        key = 0;
        // Goes through the OK action's shortcut instead of calling Accept directly.
        actionController_->ExecuteShortCut(MakeShortCut(vkReturn, scCtrl));
    } else if (focus == pathEdit_ && shortCut == vkReturn) {
        key = 0;
        // Enter reads the path even if it was not changed, and does so before the focus moves to
        // the list.
        ParseAndRead();
        listView_->setFocus();
    } else if (focus == pathEdit_ && shortCut == vkDown) {
        key = 0;
        // Reads nothing itself: losing the focus brings PathEditLeft, which reads the path if it
        // was modified.
        listView_->setFocus();
    }
}

void TNELocator::CycleFocus(bool forward)
{
    // The path edit must stay first, as the test for position 0 below relies on it. The file name
    // joins only when saving, being disabled otherwise.
    QList<QWidget *> ring{pathEdit_, listView_};
    if (saveMode_)
        ring.append(fileNameEdit_);
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < ring.size(); ++i)
        if (focus && (focus == ring[i] || ring[i]->isAncestorOf(focus)))
            at = i;
    const qsizetype n = ring.size();
    // Stepping back adds n - 1 instead of subtracting 1, so the result never goes negative: with
    // three controls, back from 0 gives (0 + 2) % 3 = 2. If none of them has the focus, forward
    // starts at the first and backward at the last.
    const qsizetype next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    if (at == 0)
        ParseAndRead();
    ring[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TNELocator::PathEditEntered()
{
    // Up and OK both work on the folder last read, which the text being edited may no longer
    // describe.
    SetActionEnabled(false, &TNELocator::GoUp);
    SetActionEnabled(false, &TNELocator::Accept);
    pathModified_ = false;
}

void TNELocator::PathEditLeft(Qt::FocusReason reason)
{
    // Undoes what PathEditEntered switched off; at the root Up stays disabled.
    SetActionEnabled(!folder_.isEmpty(), &TNELocator::GoUp);
    if (pathModified_) {
        ParseAndRead();
        // A click on the list moves the focus before its press arrives: the press was aimed
        // at the rows that were on screen, not at the ones just read. Should it never reach
        // the list (a click on the header), the mark ends with this round of events.
        if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == listView_) {
            pressAimedElsewhere_ = true;
            QMetaObject::invokeMethod(
                this, [this] { pressAimedElsewhere_ = false; }, Qt::QueuedConnection);
        }
    }
    // Needed even when nothing was read, as OK was switched off on entry and the focus has now
    // left the edit.
    UpdateOkEnabled();
}

bool TNELocator::ConsumesListMouse(QMouseEvent *event)
{
    // Qt hands a widget the second press of a double click as the double-click event alone,
    // and the list answers it with a press on whatever row is now under the pointer: the
    // first press has already done what the double click means.
    const bool consumed = event->type() == QEvent::MouseButtonDblClick || pressAimedElsewhere_;
    // The mark covers a single press, so it is dropped whether or not it was the reason for
    // consuming this one.
    pressAimedElsewhere_ = false;
    if (consumed)
        event->accept();
    return consumed;
}
