// Renders every control of the toolkit in each of its states and the whole glyph set into one
// picture, gallery.png beside the test executable, so that the toolkit can be looked at in
// one place. Fails when a control paints nothing.
#include "actionrecorder.h"
#include "gallery.h"
#include "guisupport.h"
#include "listgallery.h"
#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/bars.h"
#include "ui/controlbroker.h"
#include "ui/glyphs.h"
#include "ui/incrementor.h"
#include "ui/panels.h"
#include "ui/splitter.h"
#include "ui/toolstrip.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One pixel that differs from the sentinel is enough. An empty picture has no pixels to visit and
// gives false.
bool paintedSomething(const QImage &picture)
{
    const QRgb sentinel = GallerySentinel().rgb();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != sentinel)
                return true;
    return false;
}

// Grabs the widget after focusing it (the focused state).
QImage grabFocused(QWidget *widget)
{
    // A hidden widget cannot hold the focus, so it is shown first. The focus may arrive only after
    // some event processing, hence the wait of up to a second; if it fails the test is marked
    // failed, but the grab is still taken.
    widget->show();
    widget->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }, 1000));
    QImage picture = GalleryGrab(widget);
    // Gives the focus up again, so that later grabs of this widget or of its host do not show it.
    widget->clearFocus();
    return picture;
}

// The action buttons of one host in every state: each button of the host shows one state.
GalleryRow actionButtonRow(const QString &name, ActionHost *host, TNEActionController &controller,
                           const std::vector<NotifyEvent> &handlers)
{
    // The host needs at least four buttons, in the order of handlers, because buttons[i] and
    // handlers[i] are taken to be the same action.
    const auto &buttons = host->Buttons();
    GalleryRow row{name, {}};
    for (TNEActionButton *button : buttons)
        button->SetHot(false); // whatever the pointer happens to be over
    row.cells.push_back({"normal", GalleryGrab(buttons[0])});
    buttons[1]->SetHot(true);
    row.cells.push_back({"hot", GalleryGrab(buttons[1])});
    // Checked and disabled are set through the controller, which finds the action by its handler,
    // so these cells also depend on the controller passing the state on to the attached button.
    // Hot is set on the button itself.
    controller.SetActionChecked(true, handlers[2]);
    row.cells.push_back({"checked", GalleryGrab(buttons[2])});
    buttons[2]->SetHot(true);
    row.cells.push_back({"checked hot", GalleryGrab(buttons[2])});
    buttons[2]->SetHot(false);
    controller.SetActionEnabled(false, handlers[3]);
    row.cells.push_back({"disabled", GalleryGrab(buttons[3])});
    // The first button is used again because nothing above has changed its state, so the cell
    // shows the focus alone.
    row.cells.push_back({"focused", grabFocused(buttons[0])});
    return row;
}

// Four actions on one controller, ready to be attached to a host. The lock is declared before the
// controller that is given its address, so it is destroyed after it.
struct ActionFixture {
    TNEActionLock lock;
    TNEActionController controller;
    ActionRecorder rec;
    std::vector<NotifyEvent> handlers;
    ActionFixture()
    {
        controller.SetActionLock(&lock);
        // Must list the handlers in the order of the AddAction calls below: actionButtonRow pairs
        // them with the buttons by index.
        handlers = {rec.A(), rec.B(), rec.C(), rec.D()};
        controller.AddAction(glOpen, "Open...", true, "Open image", 0, rec.A());
        controller.AddAction(glSave, "Save...", true, "Save image", 0, rec.B());
        controller.AddAction(glFitSize, "Fit S&ize", true, "Fit size", 0, rec.C());
        controller.AddAction(glRotate, "Rotate...", true, "Rotate", 0, rec.D());
    }
};

std::vector<GalleryRow> actionSection(QWidget *host)
{
    // Each host has its own controller, so checking and disabling actions for the bar leaves the
    // view's buttons in their normal state for their own row.
    static ActionFixture barActions, viewActions; // live as long as the gallery's controls
    auto *bar = new TNEActionToolBar(host);
    barActions.controller.AttachToolBar(bar);
    auto *view = new TNEActionView(host);
    viewActions.controller.AttachView(view);
    std::vector<GalleryRow> rows;
    rows.push_back(actionButtonRow("action button (bar)", bar, barActions.controller, barActions.handlers));
    rows.push_back(actionButtonRow("action button (view)", view, viewActions.controller, viewActions.handlers));
    // Grabbed after the two rows above, which have set the second button hot, the third checked
    // and the fourth disabled, so the whole bar and view are pictured with mixed states.
    rows.push_back({"action tool bar / view", {{"bar", GalleryGrab(bar)}, {"view", GalleryGrab(view)}}});
    return rows;
}

std::vector<GalleryRow> toolStripSection(QWidget *host)
{
    std::vector<GalleryRow> rows;
    GalleryRow buttons{"tool strip button", {}};
    // Makes a new button for each cell, so no state has to be undone between grabs. The host is
    // the parent and deletes them.
    auto makeButton = [host](const QString &caption) {
        auto *b = new TNEToolStripButton(host);
        b->SetCaption(caption);
        b->SetGlyphIndex(glNext);
        return b;
    };
    buttons.cells.push_back({"normal", GalleryGrab(makeButton(""))});
    TNEToolStripButton *hot = makeButton("");
    hot->SetHot(true);
    buttons.cells.push_back({"hot", GalleryGrab(hot)});
    TNEToolStripButton *inactive = makeButton("");
    inactive->SetActive(false);
    buttons.cells.push_back({"disabled", GalleryGrab(inactive)});
    buttons.cells.push_back({"caption", GalleryGrab(makeButton("Orbel"))});
    TNEToolStripButton *captionHot = makeButton("Orbel");
    captionHot->SetHot(true);
    buttons.cells.push_back({"caption hot", GalleryGrab(captionHot)});
    TNEToolStripButton *captionOff = makeButton("Orbel");
    captionOff->SetActive(false);
    buttons.cells.push_back({"caption disabled", GalleryGrab(captionOff)});
    rows.push_back(buttons);

    auto *strip = new TNEToolStrip(host);
    strip->resize(200, 30);
    auto *stop = new TNEToolStripButton;
    stop->SetGlyphIndex(glFile);
    strip->AddControl(stop);
    strip->AddControl(new TNEToolStripSplitter);
    auto *site = new TNEToolStripButton;
    site->SetGlyphIndex(glNext);
    site->SetCaption("Orbel");
    strip->AddControl(site);
    strip->show();
    // Sets the size once more, so that the grab is 200 by 30 whatever adding the controls and
    // showing the strip did to it.
    strip->resize(200, 30);
    rows.push_back({"tool strip", {{"normal", GalleryGrab(strip)}}});

    auto *horz = new TNEToolBarHorz(host);
    horz->resize(120, 29);
    auto *separator = new TNEToolStripSplitter(host);
    // One pixel wide, so the separator has just 26 pixels in which to show that it paints.
    separator->resize(1, 26);
    rows.push_back({"bar / separator", {{"bar", GalleryGrab(horz)}, {"separator", GalleryGrab(separator)}}});
    return rows;
}

std::vector<GalleryRow> splitterSection(QWidget *host)
{
    GalleryRow row{"panel splitter button", {}};
    // Returns only the button, since that is what gets pictured; the splitter around it stays
    // alive as a child of the host.
    auto make = [host](bool vertical, bool collapsed) {
        auto *s = new TNEPanelSplitter(host);
        s->SetVertical(vertical);
        s->SetCollapsed(collapsed);
        return s->Button();
    };
    // The labels name the arrow for each pair of flags: a vertical splitter points left while open
    // and right once collapsed, a horizontal one up and then down. The test checks only that
    // something is painted, so the direction has to be judged in the picture.
    row.cells.push_back({"left", GalleryGrab(make(true, false))});
    row.cells.push_back({"right", GalleryGrab(make(true, true))});
    row.cells.push_back({"up", GalleryGrab(make(false, false))});
    row.cells.push_back({"down", GalleryGrab(make(false, true))});
    TNEPanelSplitterButton *hot = make(true, false);
    hot->SetHot(true);
    row.cells.push_back({"hot", GalleryGrab(hot)});
    row.cells.push_back({"focused", grabFocused(make(true, true))});
    return {row};
}

std::vector<GalleryRow> panelSection(QWidget *host)
{
    std::vector<GalleryRow> rows;
    auto *base = new TNEBasePanel(host);
    base->resize(40, 24);
    auto *outline = new TNEOutlinePanel(host);
    outline->resize(40, 24);
    auto *partial = new TNEOutlinePanel(host);
    partial->setSides(osTop | osBottom);
    partial->resize(40, 24);
    rows.push_back({"panels",
                    {{"base", GalleryGrab(base)}, {"outline", GalleryGrab(outline)}, {"top+bottom", GalleryGrab(partial)}}});

    // The ruler is transparent: it is shown on a panel.
    auto *rulerPanel = new TNEBasePanel(host);
    rulerPanel->resize(140, 21);
    auto *ruler = new TNEHorzRuler(rulerPanel);
    ruler->setText("Details");
    ruler->resize(140, 21);
    auto *plainPanel = new TNEBasePanel(host);
    plainPanel->resize(80, 21);
    auto *plainRuler = new TNEHorzRuler(plainPanel);
    plainRuler->resize(80, 21);
    // The cells below picture the panel with the ruler on it, and the panel's background alone
    // would pass the paint check. The rulers are therefore grabbed and checked by themselves here.
    EXPECT_TRUE(paintedSomething(GalleryGrab(ruler)));
    EXPECT_TRUE(paintedSomething(GalleryGrab(plainRuler)));
    auto *grid = new TNEGridPanel(host);
    // Rows are added between BeginGrid and EndGrid, with one text for each of the two columns: the
    // captions align right, the values left.
    grid->BeginGrid(2, {Qt::AlignRight, Qt::AlignLeft});
    grid->AddRow({"Width:", "1024"});
    grid->AddRow({"Height:", "768"});
    grid->EndGrid();
    rows.push_back({"ruler / grid",
                    {{"ruler", GalleryGrab(rulerPanel)}, {"no text", GalleryGrab(plainPanel)}, {"grid", GalleryGrab(grid)}}});

    auto *edit = new TNEOpaqueEdit(host);
    edit->setText("1,024");
    edit->resize(80, 21);
    auto *disabledEdit = new TNEOpaqueEdit(host);
    disabledEdit->setText("768");
    disabledEdit->resize(80, 21);
    disabledEdit->setEnabled(false);
    auto *inc = new TNEIncrementor(host);
    auto *disabledInc = new TNEIncrementor(host);
    disabledInc->setEnabled(false);
    // The cells of a braced list are evaluated from left to right, so the edit is grabbed as
    // normal before grabFocused gives it the focus.
    rows.push_back({"edit / incrementor",
                    {{"normal", GalleryGrab(edit)},
                     {"disabled", GalleryGrab(disabledEdit)},
                     {"focused", grabFocused(edit)},
                     {"arrows", GalleryGrab(inc)},
                     {"disabled", GalleryGrab(disabledInc)}}});

    QPushButton *ok = CreateGlyphButton(glOK, "OK", host);
    QPushButton *cancel = CreateGlyphButton(glCancel, "Cancel", host);
    cancel->setEnabled(false);
    rows.push_back({"glyph button", {{"normal", GalleryGrab(ok)}, {"disabled", GalleryGrab(cancel)}, {"focused", grabFocused(ok)}}});
    return rows;
}

// Every glyph, normal and disabled half, at its size and three times enlarged, on the panel
// colour and on the command column colour.
std::vector<GalleryRow> glyphSection(QWidget *)
{
    std::vector<GalleryRow> rows;
    GalleryRow row{"glyphs", {}};
    for (int n : GlyphNumbers()) {
        QImage glyph;
        ControlBroker().GetGlyph(n, glyph);
        // Holds a 64 pixel wide area for the glyph at its own size, a gap of 2 and the enlargement
        // of 96, together 162 by 48.
        QImage cell(2 * 32 + 2 + 3 * 32, 3 * 16, QImage::Format_RGB32);
        cell.fill(uicolors::Panel);
        // Both halves of a glyph lie side by side, 16 pixels each, which makes 32 by 16.
        QImage onPanel(32, 16, QImage::Format_BGR888), onColumn(32, 16, QImage::Format_BGR888);
        onPanel.fill(uicolors::Panel);
        onColumn.fill(uicolors::Column);
        DrawGlyph(onPanel, 0, 0, glyph);
        DrawGlyph(onColumn, 0, 0, glyph);
        QPainter painter(&cell);
        painter.drawImage(0, 0, onPanel);
        painter.drawImage(0, 16, onColumn);
        // Starts at 66 = 2 * 32 + 2 and scales 32 by 16 to 96 by 48, which ends exactly at the
        // cell's right and bottom edges.
        painter.drawImage(QRect(66, 0, 96, 48), onPanel);
        row.cells.push_back({QString::number(n), cell});
        // Breaks the glyphs into rows of seven to limit the sheet's width. The row is copied into
        // the result and only its cells are cleared, so the next one keeps the name. Sixteen
        // glyphs, for example, give rows of 7, 7 and 2.
        if (row.cells.size() == 7) {
            rows.push_back(row);
            row.cells.clear();
        }
    }
    // With a multiple of seven the last row has already been added, and an empty one would only
    // leave a blank band.
    if (!row.cells.empty())
        rows.push_back(row);
    return rows;
}

// The sections of the gallery, top to bottom. Other parts of the toolkit add theirs here.
const std::vector<GallerySection> &sections()
{
    // The order here is also the order in which the sections create their controls on the shared
    // host.
    static const std::vector<GallerySection> list = {actionSection, toolStripSection, splitterSection, panelSection,
                                                     ListGallerySection, glyphSection};
    return list;
}

// Lays the rows out: the control's name on the left, then each state under its label.
QImage compose(const std::vector<GalleryRow> &rows)
{
    // The same font is used for measuring and for painting; otherwise the labels could outgrow the
    // columns computed for them.
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int nameWidth = 150, gap = 10, labelHeight = metrics.height();
    // This first pass only measures. Its steps in x and y must stay the same as those of the
    // drawing pass below, or cells would overlap or fall off the sheet.
    int width = 0, height = gap;
    for (const GalleryRow &row : rows) {
        int x = nameWidth, rowHeight = 0;
        for (const GalleryCell &cell : row.cells) {
            // A cell is as wide as the wider of picture and label, so the one pixel separator
            // still gets room for its name.
            x += std::max(cell.picture.width(), metrics.horizontalAdvance(cell.state)) + gap;
            rowHeight = std::max(rowHeight, cell.picture.height());
        }
        width = std::max(width, x);
        height += labelHeight + rowHeight + gap;
    }
    QImage sheet(width + gap, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(font);
    int y = gap;
    for (const GalleryRow &row : rows) {
        int x = nameWidth, rowHeight = 0;
        painter.setPen(Qt::black);
        // Text is placed by its baseline, hence the ascent; the extra label height brings the name
        // level with the top of the pictures.
        painter.drawText(gap, y + labelHeight + metrics.ascent(), row.control);
        for (const GalleryCell &cell : row.cells) {
            painter.setPen(Qt::darkGray);
            painter.drawText(x, y + metrics.ascent(), cell.state);
            // What a control left unpainted shows as white in the sheet.
            QImage shown = cell.picture;
            // The first setPixel detaches this copy from the cell's image, so the picture in rows
            // keeps its sentinel pixels.
            for (int py = 0; py < shown.height(); ++py)
                for (int px = 0; px < shown.width(); ++px)
                    if (shown.pixel(px, py) == GallerySentinel().rgb())
                        shown.setPixel(px, py, qRgb(255, 255, 255));
            painter.drawImage(x, y + labelHeight, shown);
            x += std::max(cell.picture.width(), metrics.horizontalAdvance(cell.state)) + gap;
            rowHeight = std::max(rowHeight, cell.picture.height());
        }
        y += labelHeight + rowHeight + gap;
    }
    return sheet;
}

} // namespace

// Runs all sections on one host, checks every cell and then writes the sheet. The host has to be
// shown and active first because the focused cells need a window that can take the focus. The
// controls belong to the host, while the rows hold finished images.
TEST(Gallery, EveryControlInEveryStatePaints)
{
    QWidget host;
    host.setGeometry(300, 300, 1200, 900); // away from the pointer at the screen's corner
    ASSERT_TRUE(testsupport::showAndActivate(&host));

    std::vector<GalleryRow> rows;
    for (const GallerySection &section : sections())
        for (GalleryRow &row : section(&host))
            rows.push_back(std::move(row));
    for (const GalleryRow &row : rows)
        for (const GalleryCell &cell : row.cells) {
            // Names the control and state in a failure message, since the checks are the same for
            // each cell.
            SCOPED_TRACE(testing::Message() << row.control.toStdString() << " / " << cell.state.toStdString());
            ASSERT_FALSE(cell.picture.isNull());
            // Not fatal, unlike the null check before it: the sheet is still written, and a
            // control that painted nothing appears there as a white area under its label.
            EXPECT_TRUE(paintedSomething(cell.picture));
        }

    // The file name's suffix makes QImage::save choose PNG. Each run that gets this far replaces
    // the picture of the run before.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("gallery.png");
    ASSERT_TRUE(compose(rows).save(path)) << path.toStdString();
}
