/*
 * Places controls in a row on an inner panel and runs a button's handler on the press. The strip
 * keeps the controls in the order they were added, and that order fixes their places. A button's
 * first show sets its width and makes the strip lay out the row again; a resize of the strip does
 * so too. The strip and its buttons share one action lock, handed on when a button is added and
 * when the lock changes.
 */
#include "ui/toolstrip.h"

#include "ui/application.h"
#include "ui/glyphs.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

TNEToolStripControl::TNEToolStripControl(QWidget *parent) : TNEBasePanel(parent) {}

// --- TNEToolStrip ---

TNEToolStrip::TNEToolStrip(QWidget *parent)
    : TNEBasePanel(parent), innerPanel_(new TNEOutlinePanel(this)), buttonPanel_(new TNEBasePanel)
{
    resize(width(), 30);
    innerPanel_->setGeometry(rect());
    innerPanel_->setInnerControl(buttonPanel_);
}

void TNEToolStrip::SetActionLock(TNEActionLock *lock)
{
    // First, because it raises while the current lock is held: the buttons then keep the old lock
    // too.
    ReplaceActionLock(lock_, lock);
    for (TNEToolStripControl *control : controls_)
        if (auto *button = qobject_cast<TNEToolStripButton *>(control))
            button->SetActionLock(lock);
}

void TNEToolStrip::AddControl(TNEToolStripControl *control)
{
    if (!control)
        return;
    control->SetStrip(this);
    control->setParent(buttonPanel_);
    if (auto *button = qobject_cast<TNEToolStripButton *>(control))
        button->SetActionLock(lock_);
    // Leaves no gap until LayoutControls runs: two 26-pixel controls stand at 1 and 27 here, then
    // at 1 and 28.
    const int left = controls_.empty() ? 1 : controls_.back()->x() + controls_.back()->width();
    control->move(left, 1);
    controls_.push_back(control);
    // Last, since showing a button may run MeasureWidth, which lays out the strip: the button must
    // know its strip and be in the list by then.
    control->show();
}

TNEToolStripControl *TNEToolStrip::GetControl(int index) const
{
    return index >= 0 && index < ControlCount() ? controls_[size_t(index)] : nullptr;
}

void TNEToolStrip::LayoutControls()
{
    int left = 1;
    for (TNEToolStripControl *control : controls_) {
        control->move(left, control->y());
        left += control->width() + 1;
    }
}

bool TNEToolStrip::HandleShortCut(TShortCut)
{
    return false;
}

void TNEToolStrip::resizeEvent(QResizeEvent *event)
{
    TNEBasePanel::resizeEvent(event);
    innerPanel_->setGeometry(rect());
    LayoutControls();
}

// --- TNEToolStripButton ---

TNEToolStripButton::TNEToolStripButton(QWidget *parent) : TNEToolStripControl(parent)
{
    resize(26, 26);
    setParentColor(true);
    setAttribute(Qt::WA_Hover);
}

void TNEToolStripButton::SetActionLock(TNEActionLock *lock)
{
    ReplaceActionLock(lock_, lock);
}

void TNEToolStripButton::SetCaption(const QString &text)
{
    caption_ = text;
    MeasureWidth();
    update();
}

void TNEToolStripButton::loadGlyph()
{
    LoadGlyphHalf(glyphIndex_, glyph_, active_);
}

void TNEToolStripButton::SetGlyphIndex(int index)
{
    glyphIndex_ = index;
    loadGlyph();
    update();
}

void TNEToolStripButton::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    // glyph_ holds one half at a time, so the other must be loaded.
    loadGlyph();
    update();
}

void TNEToolStripButton::SetHot(bool value)
{
    if (hot_ == value)
        return;
    hot_ = value;
    update();
}

void TNEToolStripButton::MeasureWidth()
{
    // showEvent sets the flag and calls here at once, so the width is measured at the first show;
    // a caption set later changes the text but not the width.
    if (!widthPending_)
        return;
    widthPending_ = false;
    // A 40-pixel caption gives 40 + 8 + 26 = 74, no caption 26. The button is never made narrower.
    int w = QFontMetrics(font()).horizontalAdvance(caption_);
    if (w > 0)
        w += 8;
    w += 26;
    if (width() < w)
        resize(w, height());
    if (Strip())
        Strip()->LayoutControls();
}

void TNEToolStripButton::showEvent(QShowEvent *event)
{
    TNEToolStripControl::showEvent(event);
    // The window is made once, at the first show: the width follows the caption then.
    if (!windowMade_) {
        windowMade_ = true;
        widthPending_ = true;
        MeasureWidth();
    }
}

bool TNEToolStripButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !active_) {
        event->ignore(); // hints are shown only while active
        return true;
    }
    return TNEToolStripControl::event(event);
}

void TNEToolStripButton::Click()
{
    ExecuteLocked(lock_, onClick_, this);
}

void TNEToolStripButton::paint(QPainter &painter)
{
    paintBackground(painter);
    // hot_ follows the pointer while the button is inactive too, so activating it under the
    // pointer shows the frame at once.
    if (active_ && hot_) {
        painter.setPen(uicolors::Line);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.fillRect(rect().adjusted(1, 1, -1, -1), uicolors::HotFill);
    }
    // A 16-pixel glyph starts at 5; one larger than 26 starts at 0.
    const int gx = std::max(0, (26 - glyph_.width()) / 2), gy = std::max(0, (26 - glyph_.height()) / 2);
    DrawGlyph(painter, gx, gy, glyph_);
    if (!caption_.isEmpty()) {
        painter.setPen(active_ ? QColor(Qt::black) : uicolors::DisabledText);
        const int th = QFontMetrics(font()).height();
        painter.drawText(QRect(26, (26 - th) / 2, std::max(0, width() - 26), th),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, caption_);
    }
}

void TNEToolStripButton::mousePressEvent(QMouseEvent *event)
{
    TNEToolStripControl::mousePressEvent(event);
    // Without a handler the press never reaches Click, which needs a lock.
    if (event->button() == Qt::LeftButton && active_ && onClick_)
        RunGuarded([this] { Click(); }); // on the press
}

void TNEToolStripButton::enterEvent(QEnterEvent *event)
{
    TNEToolStripControl::enterEvent(event);
    SetHot(true);
}

void TNEToolStripButton::leaveEvent(QEvent *event)
{
    TNEToolStripControl::leaveEvent(event);
    SetHot(false);
}

// --- TNEToolStripSplitter ---

TNEToolStripSplitter::TNEToolStripSplitter(QWidget *parent) : TNEToolStripControl(parent)
{
    setParentColor(true);
    setFixedWidth(1);
    resize(1, 26);
}

void TNEToolStripSplitter::paint(QPainter &painter)
{
    paintBackground(painter);
    // At height 7 the line is one point at y = 3; at 26 it runs from 3 to 22.
    if (height() >= 7) {
        painter.setPen(uicolors::Line);
        painter.drawLine(0, 3, 0, height() - 4); // the end point y = height - 3 is excluded
    }
}
