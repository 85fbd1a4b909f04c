/*
 * A strip with a captioned progress bar, a stop button and a site button. Position and maximum
 * live in the progress bar itself; SetPosition and SetMax write them there and then let
 * UpdateVisibility show or hide the bar and the stop button. Clicks and shortcuts end in the same
 * two callbacks, OnStopPreparing and OnVisitWebSite, which may be unset. The progress control gets
 * the width the other members leave, so it is sized before the strip lays its members out.
 */
#include "app/imagetoolstrip.h"

#include "ui/application.h"
#include "ui/colors.h"
#include "ui/progressbar.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QString PreparingText = QStringLiteral("Preparing image:");
// The maker's web-site name: the site button's caption and hint.
const QString SiteName = QStringLiteral("Orbel");

} // namespace

// --- TNEImageToolStripProgressBar ---

TNEImageToolStripProgressBar::TNEImageToolStripProgressBar(QWidget *parent)
    : TNEToolStripControl(parent), progressBar_(new TNEProgressBar(this))
{
    setParentColor(true);
    progressBar_->SetBackColor(uicolors::Column);
}

void TNEImageToolStripProgressBar::layoutBar()
{
    const int t = QFontMetrics(font()).horizontalAdvance(PreparingText);
    // The caption has 8 pixels on either side, and the bar lies one pixel inside the frame. With t
    // = 100 in a control of 300 x 26, the frame is 184 x 20 at (116, 3) and the bar 182 x 18 at
    // (117, 4).
    barFrame_ = QRect(t + 16, 3, width() - t - 16, height() - 6);
    progressBar_->setGeometry(t + 17, 4, width() - t - 18, height() - 8);
}

void TNEImageToolStripProgressBar::showEvent(QShowEvent *event)
{
    TNEToolStripControl::showEvent(event);
    layoutBar();
}

void TNEImageToolStripProgressBar::resizeEvent(QResizeEvent *event)
{
    TNEToolStripControl::resizeEvent(event);
    layoutBar();
}

void TNEImageToolStripProgressBar::paint(QPainter &painter)
{
    paintBackground(painter);
    // A control narrower than the caption and its margins leaves the frame no width, and then no
    // frame is drawn.
    if (barFrame_.width() > 0 && barFrame_.height() > 0) {
        painter.fillRect(barFrame_, uicolors::Column);
        painter.setPen(uicolors::Line);
        // drawRect with a one-pixel pen reaches one pixel past the given width and height, so the
        // rectangle is made smaller to stay on the filled area.
        painter.drawRect(barFrame_.adjusted(0, 0, -1, -1));
    }
    if (progressBar_->Position() > 0) {
        painter.setFont(font());
        painter.setPen(uicolors::Text);
        painter.drawText(QRect(8, 0, std::max(0, width() - 8), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         PreparingText);
    }
}

// --- TNEImageToolStrip ---

TNEImageToolStrip::TNEImageToolStrip(QWidget *parent)
    : TNEToolStrip(parent), siteButton_(new TNEToolStripButton), stripSplitter_(new TNEToolStripSplitter),
      progressControl_(new TNEImageToolStripProgressBar), stopButton_(new TNEToolStripButton)
{
    progressControl_->resize(progressControl_->width(), 26);

    stopButton_->SetOnClick(NotifyEvent(this, &TNEImageToolStrip::StopClick));
    stopButton_->SetGlyphIndex(23);
    stopButton_->setToolTip(QStringLiteral("Stop (") + ShortCutToText(MakeShortCut(vkBack)) + u')');

    stripSplitter_->resize(1, 26);

    siteButton_->SetOnClick(NotifyEvent(this, &TNEImageToolStrip::SiteClick));
    siteButton_->SetCaption(SiteName);
    siteButton_->SetGlyphIndex(45);
    siteButton_->setToolTip(QStringLiteral("Visit ") + SiteName + QStringLiteral(" (") +
                            ShortCutToText(MakeShortCut(vkF1)) + u')');

    AddControl(progressControl_);
    AddControl(stopButton_);
    AddControl(stripSplitter_);
    AddControl(siteButton_);
    // Both end in UpdateVisibility, so the progress control and the stop button start hidden.
    SetPosition(0);
    SetMax(0);
}

void TNEImageToolStrip::SetPosition(int value)
{
    TNEProgressBar *bar = progressControl_->ProgressBar();
    if (bar->Position() != value) {
        bar->SetPosition(value);
        progressControl_->update(); // the caption follows the position
    }
    UpdateVisibility();
}

void TNEImageToolStrip::SetMax(int value)
{
    TNEProgressBar *bar = progressControl_->ProgressBar();
    if (bar->Max() != value)
        bar->SetMax(value);
    UpdateVisibility();
}

void TNEImageToolStrip::UpdateVisibility()
{
    const TNEProgressBar *bar = progressControl_->ProgressBar();
    // Both must be positive: a position set before its maximum shows nothing until SetMax follows.
    const bool visible = bar->Position() > 0 && bar->Max() > 0;
    // The two are equal exactly when the state has to change. isHidden tells the control's own
    // flag; isVisible would also be false while the window is not yet shown.
    if (progressControl_->isHidden() == visible)
        progressControl_->setVisible(visible);
    if (stopButton_->isHidden() == visible)
        stopButton_->setVisible(visible);
}

void TNEImageToolStrip::SizeProgress()
{
    // The stop button's width is taken off even while it is hidden, so the progress control keeps
    // its size when the button appears. With widths of 600, 24, 1 and 80, it gets 600 - 24 - 1 -
    // 80 - 7 = 488.
    const int w = width() - stopButton_->width() - stripSplitter_->width() - siteButton_->width() - 7;
    progressControl_->resize(std::max(0, w), progressControl_->height());
}

void TNEImageToolStrip::resizeEvent(QResizeEvent *event)
{
    SizeProgress();
    TNEToolStrip::resizeEvent(event); // lays the members out
}

void TNEImageToolStrip::showEvent(QShowEvent *event)
{
    TNEToolStrip::showEvent(event);
    // The window is made at the first show: the site button has its caption's width by now.
    if (!windowMade_) {
        // Later shows skip this; from then on resizeEvent keeps the width right.
        windowMade_ = true;
        SizeProgress();
        LayoutControls();
    }
}

bool TNEImageToolStrip::HandleShortCut(TShortCut shortCut)
{
    // The base strip gets the key first, so Backspace and F1 act here only when it has not used
    // them.
    if (TNEToolStrip::HandleShortCut(shortCut))
        return true;
    if (shortCut == MakeShortCut(vkBack)) {
        if (OnStopPreparing)
            OnStopPreparing(this);
        // The key counts as used even when no handler is set, and so goes no further.
        return true;
    }
    if (shortCut == MakeShortCut(vkF1)) {
        if (OnVisitWebSite)
            OnVisitWebSite(this);
        return true;
    }
    return false;
}

void TNEImageToolStrip::keyPressEvent(QKeyEvent *event)
{
    // Stays false unless HandleShortCut returns true, so a key that was not handled still reaches
    // the base class.
    bool taken = false;
    RunGuarded([&] { taken = HandleShortCut(ShortCutFromKeyEvent(event)); });
    if (taken)
        event->accept();
    else
        TNEToolStrip::keyPressEvent(event);
}

void TNEImageToolStrip::StopClick(QObject *)
{
    if (OnStopPreparing)
        OnStopPreparing(this);
}

void TNEImageToolStrip::SiteClick(QObject *)
{
    if (OnVisitWebSite)
        OnVisitWebSite(this);
}
