// TNEPicker: a modal dialog that lets the user pick one entry from a list of texts. The
// result is the entry's position in the offered list, whatever order the list shows.
#pragma once

#include "ui/baseframe.h"
#include "ui/glyphs.h"

#include <QString>
#include <memory>

class QPushButton;
class QTreeWidgetItem;
class TNEListPanel;
class TNEListView;
class TNEPickerController;

class TNEPicker : public TNEBaseFrame {
    Q_OBJECT
public:
    explicit TNEPicker(QObject *owner = nullptr);
    ~TNEPicker() override;

    // Shows the texts of items (a delimited list) with the one at list position selected
    // focused; returns the chosen entry's 0-based position in items, or -1.
    int Execute(int selected, const QString &items);

    // Sorting by caption text is on at creation; callers may switch it off before Execute.
    void SetSorted(bool value) { sorted_ = value; }
    bool Sorted() const { return sorted_; }

    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }
    TNEListView *ListView() const { return listView_; }
    TNEListPanel *ListPanel() const { return listPanel_; }
    TNEPickerController *ListController() const { return listController_.get(); }
    int ResultIndex() const { return resultIndex_; }
    QString Items() const { return items_; }
    int Selected() const { return selected_; }
    void SetSelected(int value) { selected_ = value; }

    // Empties and fills the list from Items, sized to its texts, focusing position Selected.
    void Refill();
    // OK: when enabled, takes the focused item and closes the dialog.
    void ChooseFocused();
    // The layout of the form's client area.
    void LayoutForm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ItemSelectChanged(QTreeWidgetItem *item, bool selected);

    QPushButton *cancelButton_;
    int resultIndex_ = -1;
    std::unique_ptr<TNEPickerController> listController_;
    TNEListPanel *listPanel_;
    TNEListView *listView_;
    QString items_;
    int selected_ = -1;
    QPushButton *okButton_;
    GlyphList images_{16, 17};
    bool sorted_ = true;
};
