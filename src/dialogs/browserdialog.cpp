/*
 * Runs the modal library browser: a sortable list of images beside a preview and a details table.
 * Filling the list reads the records, sorts their indexes and builds rows that remember their
 * library index. Selecting a row only notes that index; the idle handler later hands it to the
 * worker thread, whose result is displayed through ShowPreview. Accepting stores the chosen index,
 * and Execute applies it to the model after the dialog closes. The idle handler that was installed
 * before is chained while the dialog exists and restored when it goes.
 */
#include "dialogs/browserdialog.h"

#include "dialogs/browserthread.h"
#include "model/imagemodel.h"
#include "threads/threadmanager.h"
#include "ui/columnsizer.h"
#include "ui/dialogplacement.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/panels.h"
#include "ui/shortcut.h"
#include "ui/waitcursor.h"

#include <QSet>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr int PreviewBox = TNEImageBrowserThread::PreviewBox;

// A row of the list. Its texts, its image (the selection mark), the size column's alignment
// and the library index are answered here rather than stored as item data one value at a
// time: a list of thousands of pictures fills in half the time.
class BrowserItem : public QTreeWidgetItem {
public:
    // The icons are held by reference, so the array must outlive the rows; the dialog passes its
    // own itemIcons_.
    BrowserItem(QStringList texts, int libraryIndex, const QIcon (&icons)[2])
        : QTreeWidgetItem(UserType), LibraryIndex(libraryIndex), texts_(std::move(texts)), icons_(icons)
    {
    }

    const int LibraryIndex;

    void SetImage(int image)
    {
        if (image == image_)
            return;
        // Set before the base class announces the change, because data() answers the decoration
        // from image_ and not from the stored icon.
        image_ = image;
        // Stored as well, so that the list repaints just this cell (a change of the whole
        // row repaints the whole list).
        QTreeWidgetItem::setData(0, Qt::DecorationRole, icons_[image]);
    }

    QVariant data(int column, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < texts_.size())
            return texts_[column];
        if (column == 0 && role == Qt::DecorationRole)
            return icons_[image_];
        if (column == bcSize && role == Qt::TextAlignmentRole)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return QTreeWidgetItem::data(column, role);
    }

    // Texts are set once, at creation.
    void setData(int column, int role, const QVariant &value) override
    {
        // Text writes are dropped: data() answers texts from texts_, so a stored value would never
        // be seen.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            QTreeWidgetItem::setData(column, role, value);
    }

private:
    const QStringList texts_;
    const QIcon (&icons_)[2];
    int image_ = 0;
};

BrowserItem *AsBrowserItem(QTreeWidgetItem *item)
{
    // The type test is what makes the cast valid: BrowserItem is created with UserType, and a
    // plain row has another type.
    return item && item->type() == QTreeWidgetItem::UserType ? static_cast<BrowserItem *>(item) : nullptr;
}

const BrowserItem *AsBrowserItem(const QTreeWidgetItem *item)
{
    return item && item->type() == QTreeWidgetItem::UserType ? static_cast<const BrowserItem *>(item) : nullptr;
}

TColor colorOf(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// Camera metadata is not read while the guard lives.
class MetaSuspension {
public:
    explicit MetaSuspension(TNEImageModel *model) : model_(model) { model_->SuspendMeta(true); }
    // Runs on an exception too, so a failed read cannot leave the model suspended.
    ~MetaSuspension() { model_->SuspendMeta(false); }
    MetaSuspension(const MetaSuspension &) = delete;
    MetaSuspension &operator=(const MetaSuspension &) = delete;

private:
    TNEImageModel *model_;
};

// The shape of a text: its characters with every digit taken as '0', as a 64-bit hash.
// Digits are equally wide in the fonts of a desktop (tabular figures), so texts of one shape
// are equally wide and one of them is measured.
quint64 DigitShape(const QString &text)
{
    // "12.05" and "98.76" both hash as "00.00", while "112.05" has a shape of its own. Should two
    // shapes ever share a hash, the second goes unmeasured, which can only affect a column's
    // width.
    quint64 hash = 14695981039346656037ULL ^ quint64(text.size());
    for (const QChar c : text) {
        const char16_t unit = c >= u'1' && c <= u'9' ? u'0' : c.unicode();
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}

// Lets through the items that show a text shape no earlier item showed in its column.
class ShapeFilter {
public:
    bool IsNew(const QStringList &texts)
    {
        bool fresh = false;
        // Goes through every column even after one proved new, so that all the row's shapes are
        // recorded. Stopping early would have later rows measured again for shapes this row
        // already covers.
        for (int column = 0; column < BrowserColumnCount && column < texts.size(); ++column) {
            QSet<quint64> &seen = shapes_[column];
            const qsizetype before = seen.size();
            seen.insert(DigitShape(texts[column]));
            fresh = fresh || seen.size() != before;
        }
        return fresh;
    }

private:
    QSet<quint64> shapes_[BrowserColumnCount];
};

} // namespace

// The controller ----------------------------------------------------------------------------

TNEImageBrowserCtrl::TNEImageBrowserCtrl(TNEListView *view, TNEImageBrowserDlg *dialog)
    : TNEListController(view), dialog_(dialog)
{
    // The browser sorts by any column the user clicks.
    view->header()->setSectionsClickable(true);
}

void TNEImageBrowserCtrl::ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    // The base class goes first, and since key is a reference it can change the key before the
    // switch looks at it.
    TNEListController::ViewKeyDown(key, modifiers);
    switch (ShortCutFromKey(key, modifiers)) {
    case vkReturn:
    case vkSpace:
        key = 0;
        dialog_->AcceptChoice();
        break;
    case vkF5:
        key = 0;
        // Refilling deletes all rows and with them the selection, so one has to be made again
        // afterwards.
        dialog_->FillList();
        SelectItem(View(), nullptr);
        break;
    default: break;
    }
}

void TNEImageBrowserCtrl::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos)
{
    // A press on the empty area below the rows hits no item and accepts nothing.
    if (button == Qt::LeftButton && View() && View()->itemAt(pos))
        dialog_->AcceptChoice();
}

// The preview ------------------------------------------------------------------------------

BrowserPreview::BrowserPreview(QWidget *parent) : QWidget(parent)
{
    // Qt then does not erase the background, so paintEvent has to cover the whole widget itself,
    // also when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BrowserPreview::SetPicture(const QImage &picture)
{
    picture_ = picture;
    update();
}

QRectF BrowserPreview::PictureRect() const
{
    if (picture_.isNull())
        return {};
    // Pixels become logical units: 300 pixels at a ratio of 2 take 150 units. Centring by raw
    // pixels would misplace the picture on a scaled screen.
    const QSizeF size = QSizeF(picture_.size()) / picture_.devicePixelRatio();
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void BrowserPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), uicolors::Panel);
    if (!picture_.isNull())
        painter.drawImage(PictureRect().topLeft(), picture_);
}

// The dialog -------------------------------------------------------------------------------

TNEImageBrowserDlg::TNEImageBrowserDlg(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Browse Image Library"));
    SetFormPosition(form, poOwnerFormCenter);
    BuildList();
    BuildPreview();
    BuildButtons();
    listView_->setFocus();
    threadManager_ = std::make_unique<TNESimpleThreadManager>(ThreadClassOf<TNEImageBrowserThread>());
    // Kept both to be called from BrowserIdle and to be put back by the destructor.
    savedIdle_ = CurrentIdleHandler();
    SetIdleHandler([this](bool &done) { BrowserIdle(done); });
    listPanel_->AttachList(listView_);
    ConstrainSize();
    // Installed only once the controls exist, because a resize event runs LayoutControls, which
    // uses both panels and both buttons.
    form->installEventFilter(this);
    LayoutControls();
}

void TNEImageBrowserDlg::BuildList()
{
    listPanel_ = new TNEListPanel(Form());
    listPanel_->move(8, 8);
    listView_ = new TNEListView;
    listView_->setIconSize(QSize(images_.width(), images_.height()));
    const TColor back = colorOf(listView_->palette().color(QPalette::Base));
    // The order of the two glyphs fixes their numbers: 0 is the plain mark and 1 the selected one,
    // as SetImage expects.
    AddCentredGlyph(images_, glAcceptedFile, back, true);
    AddCentredGlyph(images_, glSelectedFile, back, true);
    itemIcons_[0] = QIcon(images_.pixmap(0));
    itemIcons_[1] = QIcon(images_.pixmap(1));
    browserCtrl_ = std::make_unique<TNEImageBrowserCtrl>(listView_, this);
    browserCtrl_->Observers().Subscribe(TNEObservationPoint::Listener(this, &TNEImageBrowserDlg::ControllerNotify));
    connect(listView_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { ColumnClick(column); }); });
    connect(listView_, &TNEListView::itemSelectChanged, this, [this](QTreeWidgetItem *item, bool selected) {
        RunGuarded([&] { ItemSelected(item, selected); });
    });
    listView_->setColumnCount(BrowserColumnCount);
    listView_->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Size"), QStringLiteral("Attributes")});
    listView_->headerItem()->setTextAlignment(bcSize, Qt::AlignRight | Qt::AlignVCenter);
    for (int column = 0; column < BrowserColumnCount; ++column)
        listView_->setColumnWidth(column, 50);
}

void TNEImageBrowserDlg::BuildPreview()
{
    previewPanel_ = new TNEOutlinePanel(Form());
    previewPanel_->move(0, 8);
    previewPanel_->setInnerWidth(PreviewBox);
    previewPanel_->setInnerHeight(PreviewBox);
    previewImage_ = new BrowserPreview;
    previewPanel_->setInnerControl(previewImage_);

    detailsPanel_ = new TNEOutlinePanel(Form());
    // Needs the preview panel's final height, so the inner height above has to be set first.
    detailsPanel_->move(0, previewPanel_->height() + 16);
    detailsPanel_->setInnerWidth(PreviewBox);
    detailsScroll_ = new QScrollArea;
    detailsScroll_->setFrameShape(QFrame::NoFrame);
    // A table narrower than the panel is centred: left = (inner width - table width) / 2.
    detailsScroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette colors = detailsScroll_->viewport()->palette();
    colors.setColor(QPalette::Window, uicolors::Panel);
    detailsScroll_->viewport()->setPalette(colors);
    detailsScroll_->viewport()->setAutoFillBackground(true);
    detailsPanel_->setInnerControl(detailsScroll_);
    detailsGrid_ = new TNEGridPanel;
    detailsGrid_->setParentColor(true);
    detailsGrid_->resize(0, 0);
    detailsScroll_->setWidget(detailsGrid_);
}

void TNEImageBrowserDlg::BuildButtons()
{
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), Form());
    okButton_->setDefault(true);
    // Stays off until a row is selected; AcceptChoice relies on this state for keys and mouse as
    // well.
    okButton_->setEnabled(false);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), Form());
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { AcceptChoice(); }));
    connect(cancelButton_, &QPushButton::clicked, Form(), &QDialog::reject);
}

TNEImageBrowserDlg::~TNEImageBrowserDlg()
{
    // Restored before anything is torn down, since the installed handler captures this dialog and
    // uses its members.
    SetIdleHandler(savedIdle_);
    // The thread first: a hand-back it still has pending is dropped, never run on a dialog
    // that is going.
    threadManager_.reset();
    // Unsubscribed before the controller is destroyed, so that its last notices do not reach a
    // dialog that is being destroyed.
    if (browserCtrl_)
        browserCtrl_->Observers().Unsubscribe(TNEObservationPoint::Listener(this, &TNEImageBrowserDlg::ControllerNotify));
    // The controller tells the panel it goes while both still exist.
    browserCtrl_.reset();
}

int TNEImageBrowserDlg::LibraryIndex(const QTreeWidgetItem *item)
{
    const BrowserItem *row = AsBrowserItem(item);
    // No row, or a row of another kind, gives -1, which is never a valid index.
    return row ? row->LibraryIndex : -1;
}

bool TNEImageBrowserDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Form()) {
        if (event->type() == QEvent::Resize) {
            RunGuarded([this] { LayoutControls(); });
        } else if (event->type() == QEvent::KeyPress && !cancelIsEscape_ &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // While the find bar is open, Esc is the bar's and never closes the dialog.
            event->accept();
            return true;
        }
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

void TNEImageBrowserDlg::ConstrainSize()
{
    const QStyle *style = Form()->style();
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Form());
    // Qt's minimum size is the client area's; the frame is the window system's.
    Form()->setMinimumSize(409 + 4 * bar, 443 + 4 * bar);
}

void TNEImageBrowserDlg::LayoutControls()
{
    const QDialog *form = Form();
    const int w = form->width(), h = form->height();
    // The 24 units are three gaps of 8: left edge, middle and right edge. At a width of 800 with a
    // preview panel of 300 the list gets 476, the panel starts at 492 and ends at 792.
    listPanel_->setGeometry(8, 8, qMax(0, w - previewPanel_->width() - 24), qMax(0, h - 50));
    const int right = listPanel_->width() + 16;
    previewPanel_->move(right, 8);
    // Its lower edge falls at h - 42, the same as the list's (8 + h - 50), leaving one strip below
    // both for the buttons.
    detailsPanel_->setGeometry(right, previewPanel_->height() + 16, detailsPanel_->width(),
                               qMax(0, h - previewPanel_->height() - 58));
    PlaceDialogButtons(form->size(), okButton_, cancelButton_);
}

void TNEImageBrowserDlg::Execute()
{
    const BrowserSort sort = SortOfOrder(model_ ? model_->SortOrder() : DefaultSortOrder);
    listView_->SetSortColumn(sort.Column);
    listView_->SetSortDirection(sort.Direction);
    // Empties the list on every way out, exceptions included. This also drops a pending index, so
    // the idle handler starts no preview for a closed dialog.
    struct Cleanup {
        TNEImageBrowserDlg *dialog;
        ~Cleanup() { dialog->ClearList(); }
    } cleanup{this};
    sortChanged_ = false;
    FillList();
    // Rows exist only if FillList found a model, so model_ needs no test inside.
    if (listView_->topLevelItemCount() > 0) {
        QTreeWidgetItem *current = nullptr;
        const int index = model_->CurrentIndex();
        // Row numbers follow the list's sort and not the library's, so the current image is
        // searched for by its library index.
        for (int i = 0; i < listView_->topLevelItemCount() && !current; ++i)
            if (LibraryIndex(listView_->topLevelItem(i)) == index)
                current = listView_->topLevelItem(i);
        listView_->setFocus();
        SelectItem(listView_, current);
    }
    listView_->setFocus();
    // Remains -1 unless AcceptChoice runs, so cancelling leaves the current image alone.
    resultIndex_ = -1;
    ShowModal();
    // Tested again because the modal loop has handled other events since the list was filled.
    if (!model_)
        return;
    // The index counts in the order the library had when the list was filled, so it is used before
    // SetSortOrder can rearrange the images. A changed sort is stored even when the dialog was
    // cancelled.
    if (resultIndex_ >= 0)
        model_->SetCurrent(resultIndex_);
    if (sortChanged_)
        model_->SetSortOrder(OrderOfSort(BrowserSort{listView_->SortColumn(), listView_->SortDirection()}));
}

void TNEImageBrowserDlg::ClearList()
{
    listView_->clear();
    // A refresh may renumber the images, so an index noted for the old rows must not survive them.
    pendingIndex_ = -1;
    okButton_->setEnabled(false);
}

// Rereads the library and rebuilds all rows in the view's sort order. It makes no selection;
// callers do that afterwards.
void TNEImageBrowserDlg::FillList()
{
    WaitCursor wait;
    ClearList();
    if (!model_ || model_->Count() == 0)
        return;
    TNEImageAttr current;
    {
        MetaSuspension suspended(model_);
        model_->GetCurrentAttr(current);
    }
    // The current image is remembered by name, since Refresh can shift indexes, and is selected
    // again when the function ends, normally or by an exception. The exception is caught inside
    // because one leaving a destructor would end the program.
    struct Reselect {
        TNEImageModel *model;
        QString name;
        ~Reselect()
        {
            try {
                model->SelectByName(name);
            } catch (...) {
                // The fill's own failure is the one to report.
            }
        }
    } reselect{model_, current.FileName};
    model_->Refresh();
    // Sized after Refresh, which may have changed the count.
    std::vector<TNEImageAttr> records(size_t(model_->Count()));
    {
        MetaSuspension suspended(model_);
        for (int i = 0; i < model_->Count(); ++i)
            model_->GetAttr(i, records[size_t(i)]);
    }
    // Indexes are sorted, not records, so each row knows its library position: an order of 2, 0, 1
    // puts image 2 in the first row with LibraryIndex 2.
    std::vector<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    const BrowserSort sort{listView_->SortColumn(), listView_->SortDirection()};
    // Stable, so records equal in every column keep their library order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareBrowserRecords(records[size_t(a)], records[size_t(b)], sort) < 0;
    });
    TNEColumnSizer sizer(listView_);
    ShapeFilter shapes;
    const BrowserTextFormats formats;
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(order.size()));
    for (const int index : order) {
        QStringList texts = BrowserRowTexts(records[size_t(index)], formats);
        // Asked before the texts are moved into the item, which leaves this list unspecified.
        const bool measure = shapes.IsNew(texts);
        auto *item = new BrowserItem(std::move(texts), index, itemIcons_);
        if (measure)
            sizer.MeasureItem(item);
        items.append(item);
    }
    listView_->addTopLevelItems(items);
    sizer.ApplyWidths();
    listView_->FitSortColumn();
}

void TNEImageBrowserDlg::FocusFirstItem()
{
    listView_->setFocus();
    SelectItem(listView_, nullptr);
}

void TNEImageBrowserDlg::ColumnClick(int column)
{
    sortChanged_ = true;
    // A second click on the sorted column turns its direction; a click on another column keeps the
    // direction in force. FillList then reads both from the view.
    if (column == listView_->SortColumn())
        listView_->SetSortDirection(listView_->SortDirection() ? 0 : 1);
    else
        listView_->SetSortColumn(column);
    FillList();
    FocusFirstItem();
    browserCtrl_->ResetFind();
}

void TNEImageBrowserDlg::ItemSelected(QTreeWidgetItem *item, bool selected)
{
    if (!item)
        return;
    if (selected) {
        // Only noted here. Stepping quickly through the list overwrites the index each time, so
        // images passed over before the worker is free are never loaded.
        pendingIndex_ = LibraryIndex(item);
        // The running job serves an earlier selection; cancelling it frees the worker sooner for
        // this one.
        threadManager_->Cancel();
        if (BrowserItem *row = AsBrowserItem(item))
            row->SetImage(1);
        okButton_->setEnabled(true);
    } else {
        if (BrowserItem *row = AsBrowserItem(item))
            row->SetImage(0);
        pendingIndex_ = -1;
        // The list reports a lost selection before the new one, and by then already holds
        // the new one: the button then stays enabled rather than going off and on (and being
        // painted again) on every step through the list.
        if (!listView_->selectionModel()->hasSelection())
            okButton_->setEnabled(false);
    }
}

void TNEImageBrowserDlg::AcceptChoice()
{
    // Return, Space and mouse presses arrive here without passing through the button, so its state
    // is checked for them.
    if (!okButton_->isEnabled())
        return;
    // Without a current row resultIndex_ keeps its -1 and the dialog closes with no change of
    // image.
    if (QTreeWidgetItem *focused = listView_->currentItem())
        resultIndex_ = LibraryIndex(focused);
    Form()->accept();
}

void TNEImageBrowserDlg::BrowserIdle(bool &done)
{
    // While a cancelled job is still finishing, the index simply stays pending for a later idle
    // call.
    if (pendingIndex_ >= 0 && model_ && threadManager_->IsIdle()) {
        if (auto *job = threadManager_->AcquireAs<TNEImageBrowserThread>()) {
            const int index = pendingIndex_;
            // Taken before the record is read: a failing read must not be retried every tick.
            pendingIndex_ = -1;
            // The job's fields are filled in before Start, since the worker may read them as soon
            // as it runs.
            job->Dialog = this;
            model_->GetAttr(index, job->Attr);
            job->Folder = model_->Folder();
            job->PixelRatio = Form()->devicePixelRatioF();
            job->Start();
            ++jobsStarted_;
        }
    }
    done = true;
    if (savedIdle_)
        savedIdle_(done);
    // Reports unfinished work while an index is pending, even if the chained handler is done;
    // otherwise the idle calls could stop before the preview was started.
    done = done && pendingIndex_ < 0;
}

bool TNEImageBrowserDlg::PreviewIdle() const { return threadManager_->IsIdle(); }

void TNEImageBrowserDlg::JobEnded()
{
    RunGuarded([this] {
        // The job has returned from its work; only the worker's own hand-over is left.
        if (pendingIndex_ >= 0)
            threadManager_->WaitIdle(1000);
    });
}

void TNEImageBrowserDlg::ShowPreview(const QImage &preview, const TNEImageAttr &attr, int width, int height)
{
    previewImage_->SetPicture(preview);
    ShowDetails(attr, width, height);
    // Sent last, so that a listener finds both picture and details already updated.
    emit previewShown(attr.FileName);
}

void TNEImageBrowserDlg::ShowDetails(const TNEImageAttr &attr, int width, int height)
{
    // The three columns match the rows' label, value and unit.
    detailsGrid_->BeginGrid(3, {Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft});
    for (const QStringList &row : BrowserDetailRows(attr, width, height))
        detailsGrid_->AddRow(row);
    detailsGrid_->EndGrid();
}

void TNEImageBrowserDlg::ControllerNotify(Object *)
{
    switch (browserCtrl_->Notification()) {
    // Makes eventFilter swallow Esc until the find bar closes or the controller goes.
    case lcFindOpen: cancelIsEscape_ = false; break;
    case lcFindClose:
    case lcDestroying: cancelIsEscape_ = true; break;
    default: break;
    }
}
