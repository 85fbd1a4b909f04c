// TNEImageBrowserDlg: the library browser. A modal dialog that lists every image of the
// library (name, date, size, attributes), sortable by any column, with a preview and a table
// of details of the selected image, prepared on the browser's own thread one selection at a
// time. Closing it with a choice makes the chosen image the library's current one; a changed
// sort column or direction becomes the library's sort order.
//
// Use: construct with the owner, SetModel, size Form() as wanted, Execute().
#pragma once

#include "dialogs/browserdata.h"
#include "ui/baseframe.h"
#include "ui/application.h"
#include "ui/glyphs.h"
#include "ui/listcontroller.h"

#include <QIcon>
#include <QImage>
#include <QWidget>
#include <memory>

class QPushButton;
class QScrollArea;
class QTreeWidgetItem;
class TNEGridPanel;
class TNEImageBrowserDlg;
class TNEImageModel;
class TNEListPanel;
class TNEListView;
class TNEOutlinePanel;
class TNESimpleThreadManager;

// The browser's list behaviour: Enter or Space chooses the focused image, F5 fills the list
// anew, a left click on an image chooses it; column clicks sort.
class TNEImageBrowserCtrl : public TNEListController {
public:
    TNEImageBrowserCtrl(TNEListView *view, TNEImageBrowserDlg *dialog);

    TNEImageBrowserDlg *Dialog() const { return dialog_; }

    void ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos) override;

private:
    TNEImageBrowserDlg *dialog_;
};

// The preview: the picture centred on the panels' colour, drawn one picture pixel per device
// pixel (the picture carries its scale factor).
class BrowserPreview : public QWidget {
    Q_OBJECT
public:
    explicit BrowserPreview(QWidget *parent = nullptr);
    const QImage &Picture() const { return picture_; }
    void SetPicture(const QImage &picture);
    // Where the picture is drawn, in the widget's units.
    QRectF PictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};

class TNEImageBrowserDlg : public TNEBaseFrame {
    Q_OBJECT
public:
    // Builds the dialog and puts its idle handler in front of the application's.
    explicit TNEImageBrowserDlg(QObject *owner = nullptr);
    // Gives the application its idle handler back and stops the preview thread.
    ~TNEImageBrowserDlg() override;

    TNEImageModel *Model() const { return model_; }
    void SetModel(TNEImageModel *model) { model_ = model; }

    // Rescans the library's folder, lists it sorted as the library is, selects the current
    // image and runs the dialog. Afterwards the chosen image (if any) is current and a sort
    // the user changed is the library's order.
    void Execute();

    // Empties and fills the list from a new scan of the library's folder, sorted by the
    // list's sort state; the library's current image stays current.
    void FillList();
    // A click on a column header: the same column reverses the direction, another one
    // becomes the sort column; the list is filled anew with the first item focused.
    void ColumnClick(int column);
    // OK, Enter, Space, a click on an image: takes the focused image and closes the dialog,
    // only while OK is enabled.
    void AcceptChoice();
    // The application's idle handler while the dialog exists: starts the preview job of the
    // pending selection once the thread is free, then calls the saved handler.
    void BrowserIdle(bool &done);
    // The details table of a record whose picture is width x height, centred in its panel.
    void ShowDetails(const TNEImageAttr &attr, int width, int height);
    // The preview job's result (GUI thread): the picture and the details.
    void ShowPreview(const QImage &preview, const TNEImageAttr &attr, int width, int height);
    // Posted by the preview job as it ends: waits the moment until its thread is idle, so
    // that the idle handler, which runs next, can start a waiting selection.
    void JobEnded();
    // Places the controls in the form's client area.
    void LayoutControls();

    TNEListView *ListView() const { return listView_; }
    TNEListPanel *ListPanel() const { return listPanel_; }
    TNEImageBrowserCtrl *BrowserCtrl() const { return browserCtrl_.get(); }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }
    TNEOutlinePanel *PreviewPanel() const { return previewPanel_; }
    BrowserPreview *PreviewImage() const { return previewImage_; }
    TNEOutlinePanel *DetailsPanel() const { return detailsPanel_; }
    QScrollArea *DetailsScroll() const { return detailsScroll_; }
    TNEGridPanel *DetailsGrid() const { return detailsGrid_; }
    int ResultIndex() const { return resultIndex_; }
    int PendingIndex() const { return pendingIndex_; }
    bool SortChanged() const { return sortChanged_; }
    // True while Esc belongs to the dialog (closes it); false while the find bar has it.
    bool CancelIsEscape() const { return cancelIsEscape_; }
    // How many preview jobs were started since creation, and whether none runs now.
    int JobsStarted() const { return jobsStarted_; }
    bool PreviewIdle() const;

    // The library index an item stands for; -1 for none.
    static int LibraryIndex(const QTreeWidgetItem *item);

signals:
    // A preview and its details were shown for the file.
    void previewShown(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildList();
    void BuildPreview();
    void BuildButtons();
    void ItemSelected(QTreeWidgetItem *item, bool selected);
    void ControllerNotify(Object *sender);
    void ConstrainSize();
    void FocusFirstItem();
    void ClearList();

    IdleHandler savedIdle_;
    QPushButton *cancelButton_;
    int resultIndex_ = -1;
    TNEImageModel *model_ = nullptr;
    TNEOutlinePanel *detailsPanel_;
    TNEGridPanel *detailsGrid_;
    QScrollArea *detailsScroll_;
    std::unique_ptr<TNEImageBrowserCtrl> browserCtrl_;
    TNEListPanel *listPanel_;
    TNEListView *listView_;
    QPushButton *okButton_;
    int pendingIndex_ = -1;
    BrowserPreview *previewImage_;
    TNEOutlinePanel *previewPanel_;
    bool sortChanged_ = false;
    std::unique_ptr<TNESimpleThreadManager> threadManager_;

    GlyphList images_{16, 17};
    QIcon itemIcons_[2];
    bool cancelIsEscape_ = true;
    int jobsStarted_ = 0;
};
