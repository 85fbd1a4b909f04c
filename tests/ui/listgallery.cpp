/*
 * Puts the list panel, the progress bar, the numeric edits and two small dialogs into fixed states
 * and collects a labelled picture of each state. Every control is built on the same host, and a
 * row function hides its control before returning, so that it does not stand in the way of the
 * next one. States are reached one after another on the same object, so the order of the steps
 * inside a row decides what a picture shows.
 */
#include "listgallery.h"

#include "base/delimit.h"
#include "ui/currencyedit.h"
#include "ui/integeredit.h"
#include "ui/listcontroller.h"
#include "ui/listpanel.h"
#include "ui/listview.h"
#include "ui/picker.h"
#include "ui/progressbar.h"
#include "ui/progressor.h"
#include "ui/prompttext.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Waits up to a second for the focus to arrive, because a window system may grant it late. If it
// never does, a warning is logged and the picture is taken without it. The focus is cleared again
// so that later pictures do not show it by accident.
QImage grabWithFocus(QWidget *widget, QWidget *focus)
{
    widget->show();
    focus->setFocus();
    if (!QTest::qWaitFor([&] { return focus->hasFocus(); }, 1000))
        qWarning("gallery: %s did not take the focus", focus->metaObject()->className());
    QImage picture = GalleryGrab(widget);
    focus->clearFocus();
    return picture;
}

GalleryRow listRow(QWidget *host)
{
    auto *panel = new TNEListPanel(host);
    panel->setGeometry(10, 10, 300, 120);
    auto *view = new TNEListView;
    view->setColumnCount(2);
    view->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    for (const auto &[name, size] : {std::pair{"beach.jpg", "1,204 KB"}, {"dunes.png", "880 KB"}, {"tide.bmp", "2,310 KB"}})
        new QTreeWidgetItem(view, {QString::fromLatin1(name), QString::fromLatin1(size)});
    view->setColumnWidth(0, 150);
    auto *controller = new TNEListController(view);
    panel->AttachList(view);
    // The controller goes with the view (a child of the view is freed after the view's own
    // destructor has told the controller).
    auto *owner = new QObject(view);
    QObject::connect(owner, &QObject::destroyed, [controller] { delete controller; });
    view->SetSortColumn(0);
    view->SetSortDirection(1);
    panel->show();
    GalleryRow row{QStringLiteral("TNEListPanel"), {}};
    row.cells.push_back({QStringLiteral("normal"), GalleryGrab(panel)});
    SelectItem(view, view->topLevelItem(1));
    row.cells.push_back({QStringLiteral("focused"), grabWithFocus(panel, view)});
    // Another sort direction makes this picture differ from the earlier ones. The key is sent
    // straight to the view, so it arrives although the focus was just cleared; of the rows only
    // "tide.bmp" contains a T.
    view->SetSortDirection(0);
    QTest::keyClick(view, Qt::Key_T);
    row.cells.push_back({QStringLiteral("find bar"), GalleryGrab(panel)});
    controller->ResetFind();
    panel->hide();
    return row;
}

GalleryRow progressRow(QWidget *host)
{
    auto *bar = new TNEProgressBar(host);
    bar->setGeometry(10, 140, 339, 19);
    bar->show();
    GalleryRow row{QStringLiteral("TNEProgressBar"), {}};
    for (int position : {0, 50, 100}) {
        bar->SetPosition(position);
        row.cells.push_back({QStringLiteral("%1 %").arg(position), GalleryGrab(bar)});
    }
    bar->hide();
    return row;
}

template <typename Edit>
GalleryRow editRow(QWidget *host, const QString &name, qint64 value)
{
    auto *edit = new Edit(host);
    edit->setGeometry(10, 170, 160, 21);
    edit->SetValue(value);
    edit->show();
    GalleryRow row{name, {}};
    row.cells.push_back({QStringLiteral("normal"), GalleryGrab(edit)});
    row.cells.push_back({QStringLiteral("focused"), grabWithFocus(edit, edit)});
    // Disabling comes last, since a disabled widget cannot take the focus.
    edit->setEnabled(false);
    row.cells.push_back({QStringLiteral("disabled"), GalleryGrab(edit)});
    edit->hide();
    return row;
}

GalleryRow dialogRow(QWidget *host)
{
    GalleryRow row{QStringLiteral("Dialogs"), {}};
    {
        // The window is shown, not run modally, so the grab can follow at once; the block destroys
        // it before the next dialog is built.
        TNEProgressor progressor(host);
        progressor.ProgressBar()->SetPosition(40);
        progressor.Form()->show();
        row.cells.push_back({QStringLiteral("progress"), GalleryGrab(progressor.Form())});
    }
    {
        TNEPromptText prompt(host);
        prompt.TextEdit()->setText(QStringLiteral("New folder"));
        prompt.Form()->show();
        row.cells.push_back({QStringLiteral("prompt"), GalleryGrab(prompt.Form())});
    }
    return row;
}

} // namespace

std::vector<GalleryRow> ListGallerySection(QWidget *host)
{
    std::vector<GalleryRow> rows;
    rows.push_back(listRow(host));
    rows.push_back(progressRow(host));
    rows.push_back(editRow<TNEIntegerEdit>(host, QStringLiteral("TNEIntegerEdit"), 1024));
    rows.push_back(editRow<TNECurrencyEdit>(host, QStringLiteral("TNECurrencyEdit"), 12345000));
    rows.push_back(dialogRow(host));
    return rows;
}
