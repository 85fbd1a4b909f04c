// The tool strip along the top of the main window: "Preparing image:" with a progress bar and
// a Stop button while the view prepares a picture, and the button that opens the web site.
#pragma once

#include "ui/toolstrip.h"

#include <QRect>

class TNEProgressBar;

// The progress member of the strip: the caption "Preparing image:" (while the position is
// above 0) and a framed progress bar filling the rest of its width.
class TNEImageToolStripProgressBar : public TNEToolStripControl {
    Q_OBJECT
public:
    explicit TNEImageToolStripProgressBar(QWidget *parent = nullptr);

    TNEProgressBar *ProgressBar() const { return progressBar_; }
    // Where the bar's frame is drawn.
    QRect BarFrame() const { return barFrame_; }

protected:
    void paint(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutBar();

    TNEProgressBar *progressBar_;
    QRect barFrame_;
};

class TNEImageToolStrip : public TNEToolStrip {
    Q_OBJECT
public:
    explicit TNEImageToolStrip(QWidget *parent = nullptr);

    TNEToolStripButton *SiteButton() const { return siteButton_; }
    TNEToolStripSplitter *StripSplitter() const { return stripSplitter_; }
    TNEImageToolStripProgressBar *ProgressControl() const { return progressControl_; }
    TNEToolStripButton *StopButton() const { return stopButton_; }

    // Pass the value on to the bar when it differs, then show the progress and the Stop
    // button exactly while the bar's position and maximum are both above 0.
    void SetPosition(int value);
    void SetMax(int value);

    // The base strip's shortcuts, then Backspace (stop preparing) and F1 (web site).
    bool HandleShortCut(TShortCut shortCut) override;

    // What the Stop button and Backspace run, and what the site button and F1 run.
    NotifyEvent OnStopPreparing;
    NotifyEvent OnVisitWebSite;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void StopClick(QObject *sender);
    void SiteClick(QObject *sender);
    void UpdateVisibility();
    void SizeProgress();

    TNEToolStripButton *siteButton_;
    TNEToolStripSplitter *stripSplitter_;
    TNEImageToolStripProgressBar *progressControl_;
    TNEToolStripButton *stopButton_;
    bool windowMade_ = false;
};
