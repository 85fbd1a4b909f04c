// The tool strip: a framed row of owner-drawn members (glyph buttons with optional captions,
// separators) whose clicks run under the window's action lock.
#pragma once

#include "ui/actionlock.h"
#include "ui/panels.h"
#include "ui/shortcut.h"

#include <QImage>
#include <vector>

class TNEToolStrip;

// Base of everything placed on a strip.
class TNEToolStripControl : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEToolStripControl(QWidget *parent = nullptr);
    TNEToolStrip *Strip() const { return strip_; }
    void SetStrip(TNEToolStrip *strip) { strip_ = strip; }

private:
    TNEToolStrip *strip_ = nullptr;
};

class TNEToolStrip : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEToolStrip(QWidget *parent = nullptr);

    TNEOutlinePanel *InnerPanel() const { return innerPanel_; }
    TNEBasePanel *ButtonPanel() const { return buttonPanel_; }
    TNEActionLock *ActionLock() const { return lock_; }
    // ENEInvalidActionLockErr when the current lock is held; passed on to every button.
    void SetActionLock(TNEActionLock *lock);

    // Parents the control to the button panel, hands a button the lock, places it after the
    // previous member (left 1 for the first, top 1) and appends it.
    void AddControl(TNEToolStripControl *control);
    int ControlCount() const { return int(controls_.size()); }
    // The member, or none for an index out of range.
    TNEToolStripControl *GetControl(int index) const;
    // Lays the members out from left 1, each one pixel after the previous.
    void LayoutControls();

    // A shortcut for the strip; none in this class.
    virtual bool HandleShortCut(TShortCut shortCut);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TNEActionLock *lock_ = nullptr;
    TNEOutlinePanel *innerPanel_;
    std::vector<TNEToolStripControl *> controls_;
    TNEBasePanel *buttonPanel_;
};

// A 26 x 26 glyph button, wider by its caption; acts on the press of the left button.
class TNEToolStripButton : public TNEToolStripControl {
    Q_OBJECT
public:
    explicit TNEToolStripButton(QWidget *parent = nullptr);

    TNEActionLock *ActionLock() const { return lock_; }
    void SetActionLock(TNEActionLock *lock);
    NotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const NotifyEvent &handler) { onClick_ = handler; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString &text);
    int GlyphIndex() const { return glyphIndex_; }
    // Loads the glyph's normal half while active, its disabled half otherwise.
    void SetGlyphIndex(int index);
    bool Active() const { return active_; }
    void SetActive(bool value);
    bool Hot() const { return hot_; }
    void SetHot(bool value);
    const QImage &Glyph() const { return glyph_; }

    // Widens the button to its caption once, when its window is made.
    void MeasureWidth();
    // Runs OnClick under the lock (ENEInvalidActionLockErr without one).
    virtual void Click();

protected:
    void paint(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void loadGlyph();

    TNEActionLock *lock_ = nullptr;
    NotifyEvent onClick_;
    QImage glyph_;
    QString caption_;
    int glyphIndex_ = -1;
    bool widthPending_ = false;
    bool windowMade_ = false;
    bool active_ = true;
    bool hot_ = false;
};

// A separator: one pixel wide, a vertical line when at least 7 high.
class TNEToolStripSplitter : public TNEToolStripControl {
    Q_OBJECT
public:
    explicit TNEToolStripSplitter(QWidget *parent = nullptr);

protected:
    void paint(QPainter &painter) override;
};
