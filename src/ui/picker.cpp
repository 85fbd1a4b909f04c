/*
 * Builds the dialog once in the constructor and lets each Execute run it modally over a new list.
 * Execute only stores the items and the wanted selection; the form's Show event, caught in
 * eventFilter, fills the list through Refill, and its Resize event lays the controls out again.
 * The OK button and the list controller both end in ChooseFocused, which stores the shown row and
 * accepts the dialog. Execute then turns that row back into the entry's place in the offered list.
 */
#include "ui/picker.h"

#include "base/delimit.h"
#include "ui/application.h"
#include "ui/columnsizer.h"
#include "ui/dialogplacement.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/pickercontroller.h"
#include "ui/waitcursor.h"

#include <QCollator>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

namespace {

// Holds the entry's 0-based position in the offered list, which sorting leaves untouched.
constexpr int ItemRole = Qt::UserRole;

// Items sort by their captions as the user reads them: locale order, ignoring case.
class PickerItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Built once, at the first comparison, so a later change of the system locale does not
        // reach it.
        static const QCollator collator = [] {
            QCollator c(QLocale::system());
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(text(0), other.text(0)) < 0;
    }
};

// Red goes in the lowest byte and blue in the third: 208, 216, 224 gives 0xE0D8D0.
TColor colorOf(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

} // namespace

TNEPicker::TNEPicker(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowTitle(QStringLiteral("Pick"));
    listPanel_ = new TNEListPanel(form);
    listPanel_->move(8, 8);
    listView_ = new TNEListView;
    listView_->setColumnCount(1);
    listView_->setIconSize(QSize(images_.width(), images_.height()));
    const TColor back = colorOf(listView_->palette().color(QPalette::Base));
    // The order matters: Refill and ItemSelectChanged take picture 0 for an unselected item and
    // picture 1 for a selected one.
    AddCentredGlyph(images_, glAcceptedFile, back, true);
    AddCentredGlyph(images_, glSelectedFile, back, true);
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    okButton_->setDefault(true);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { ChooseFocused(); }));
    connect(cancelButton_, &QPushButton::clicked, form, &QDialog::reject);
    listController_ = std::make_unique<TNEPickerController>(listView_, this);
    listView_->setHeaderHidden(true);
    listPanel_->AttachList(listView_);
    connect(listView_, &TNEListView::itemSelectChanged, this,
            [this](QTreeWidgetItem *item, bool selected) {
                RunGuarded([&] { ItemSelectChanged(item, selected); });
            });
    listView_->setFocus();
    // The smallest client area still shows the buttons and a line of the list.
    const int panelFrame = listPanel_->height() - listPanel_->innerHeight();
    // LayoutForm takes 50 of the height for margins and buttons, so 82 leaves 32 pixels inside the
    // panel's frame.
    form->setMinimumSize(212, panelFrame + 82);
    // Installed only now because the filter can call LayoutForm, which needs the panel and both
    // buttons.
    form->installEventFilter(this);
    LayoutForm();
}

TNEPicker::~TNEPicker()
{
    // The controller tells the panel it goes while both still exist.
    listController_.reset();
}

void TNEPicker::LayoutForm()
{
    const QDialog *form = Form();
    const int w = form->width(), h = form->height();
    listPanel_->setGeometry(8, 8, w - 16, h - 50);
    PlaceDialogButtons(form->size(), okButton_, cancelButton_);
}

bool TNEPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Form()) {
        if (event->type() == QEvent::Resize)
            LayoutForm();
        else if (event->type() == QEvent::Show)
            Refill();
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

int TNEPicker::Execute(int selected, const QString &items)
{
    QDialog *form = Form();
    if (QWidget *owner = FindOwnerForm(parent())) {
        SetFormPosition(form, poOwnerFormCenter);
        // Three quarters of a tall owner, in whole quarters: 600 gives 450, and 536 gives 402,
        // just above the fixed 400.
        const int height = owner->height() > 535 ? owner->height() / 4 * 3 : 400;
        form->resize(400, height);
    }
    items_ = items;
    selected_ = selected;
    listView_->setFocus();
    // Stays -1 unless ChooseFocused runs, so a cancelled dialog finds no item below and returns
    // -1.
    resultIndex_ = -1;
    // Runs after the return value has been read from the chosen item, and also when ShowModal
    // throws; clearing earlier would delete that item.
    struct Cleanup {
        TNEPicker *picker;
        ~Cleanup()
        {
            picker->listView_->clear();
            picker->items_.clear();
        }
    } cleanup{this};
    ShowModal();
    QTreeWidgetItem *chosen = listView_->topLevelItem(resultIndex_);
    return chosen ? chosen->data(0, ItemRole).toInt() : -1;
}

void TNEPicker::Refill()
{
    WaitCursor wait;
    listView_->setUpdatesEnabled(false);
    // Off while filling, so the items stay in offered order until the single sort below.
    listView_->setSortingEnabled(false);
    listView_->clear();
    TNEColumnSizer sizer(listView_);
    int position = 0;
    int i = 0;
    for (QString text = NextItem(position, items_); !text.isEmpty(); text = NextItem(position, items_), ++i) {
        auto *item = new PickerItem(listView_, QStringList{text});
        item->setIcon(0, images_.pixmap(0));
        // Stored before sorting: with b, a offered, a is shown in row 0 but carries 1, and Execute
        // returns 1.
        item->setData(0, ItemRole, i);
        sizer.MeasureItem(item);
    }
    if (sorted_)
        listView_->sortItems(0, Qt::AscendingOrder);
    sizer.ApplyWidths();
    listView_->setUpdatesEnabled(true);
    const int count = listView_->topLevelItemCount();
    okButton_->setEnabled(count > 0);
    if (count == 0)
        return;
    QTreeWidgetItem *focused = listView_->topLevelItem(selected_ >= 0 && selected_ < count ? selected_ : 0);
    SelectItem(listView_, focused);
}

void TNEPicker::ItemSelectChanged(QTreeWidgetItem *item, bool selected)
{
    if (!item)
        return;
    item->setIcon(0, images_.pixmap(selected ? 1 : 0));
    // Disabling OK also stops the keys and clicks, since ChooseFocused checks the button.
    okButton_->setEnabled(selected);
}

void TNEPicker::ChooseFocused()
{
    if (!okButton_->isEnabled() || !listView_->currentItem())
        return;
    resultIndex_ = listView_->IndexOfItem(listView_->currentItem());
    Form()->accept();
}
