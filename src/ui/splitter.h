// The panel splitter: a thin bar beside a panel with a small arrow button that collapses or
// expands the panel. The click runs under the window's action lock.
#pragma once

#include "ui/actionlock.h"
#include "ui/panels.h"
#include "ui/shortcut.h"

#include <QImage>
#include <QPointer>

class TNEPanelSplitter;

// The arrow button of a splitter; a sibling of the splitter on the same parent.
class TNEPanelSplitterButton : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEPanelSplitterButton(TNEPanelSplitter *splitter, QWidget *parent);

    NotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const NotifyEvent &handler) { onClick_ = handler; }
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool value);
    bool Vertical() const { return vertical_; }
    // Vertical: 6 x 94; horizontal: 94 x 6. Redraws the arrow.
    void SetVertical(bool value);
    bool Hot() const { return hot_; }
    void SetHot(bool value);
    const QImage &Glyph() const { return glyph_; }
    TNEPanelSplitter *Splitter() const { return splitter_; }
    // Draws the arrow at twice the size and reduces it into Glyph (Reduce2x).
    void BuildArrow();
    // Runs OnClick through the splitter's lock with this button as sender.
    void Click();

protected:
    void paint(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    NotifyEvent onClick_;
    bool collapsed_ = true;
    QImage glyph_;
    bool hot_ = false;
    bool vertical_ = true;
    TNEPanelSplitter *splitter_;
};

// The arrow picture of a splitter button of the given size (n = the smaller side), built at
// twice the size and reduced with Reduce2x on the neutral grey.
QImage BuildSplitterArrow(int n, bool vertical, bool collapsed);

class TNEPanelSplitter : public QWidget {
    Q_OBJECT
public:
    // The button is made as soon as the splitter has a parent.
    explicit TNEPanelSplitter(QWidget *parent = nullptr);
    ~TNEPanelSplitter() override;

    TNEActionLock *ActionLock() const { return lock_; }
    void SetActionLock(TNEActionLock *lock);
    TNEPanelSplitterButton *Button() const { return button_; }
    void SetOnClick(const NotifyEvent &handler);
    void SetCollapsed(bool value);
    bool IsCollapsed() const;
    QString HintText() const { return hintText_; }
    void SetHintText(const QString &text);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut code);
    // The hint, a blank when it is not empty, and "(" shortcut text ")" for a shortcut.
    void UpdateHint();
    bool Vertical() const { return vertical_; }
    // A vertical splitter is 8 wide, a horizontal one 8 high.
    void SetVertical(bool value);
    // Runs the button's click when code is this splitter's shortcut; true then.
    bool ExecuteShortCut(TShortCut code);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void ensureButton();
    void placeButton();
    void applyConstraints();

    TNEActionLock *lock_ = nullptr;
    QString hintText_;
    TShortCut shortCut_ = 0;
    bool vertical_ = true;
    QPointer<TNEPanelSplitterButton> button_;
};
