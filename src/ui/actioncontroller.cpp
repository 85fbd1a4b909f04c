/*
 * Keeps the action records in display order and copies their enabled and checked states to the
 * attached hosts. Records may be added or cleared only while no host is attached, because every
 * button built by attach holds a plain pointer to its record. The handler is the key: a state
 * change reaches all records that share it, then is passed on to the hosts. Handlers run through
 * ExecuteLocked, so a lock has to be set before the first execution.
 */
#include "ui/actioncontroller.h"

#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/colors.h"
#include "ui/controlbroker.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace {

constexpr TColor MaskOlive = 0x008080; // RGB 128,128,0 as 0x00BBGGRR

// The hint text with blanks and control characters trimmed from both ends.
QString trimHint(const QString &hint)
{
    // The range [b, e) shrinks from both ends: "  Open" plus a line feed gives b = 2, e = 6 and
    // mid(2, 4). For an all-blank hint b reaches e, the second loop does not run and the result is
    // empty.
    int b = 0, e = int(hint.size());
    while (b < e && hint[b].unicode() <= ' ')
        ++b;
    while (e > b && hint[e - 1].unicode() <= ' ')
        --e;
    return hint.mid(b, e - b);
}

} // namespace

QString ActionHintText(const QString &hint, TShortCut shortCut)
{
    if (shortCut == 0)
        return hint;
    return hint + QStringLiteral(" (") + ShortCutToText(shortCut) + QLatin1Char(')');
}

TNEActionController::TNEActionController(QObject *owner) : QObject(owner), freeHotKeys_(DefaultHotKeys()) {}

TNEActionController::~TNEActionController()
{
    // Hosts outlive no controller; those still attached forget it.
    for (auto *list : {&toolBars_, &views_})
        for (ActionHost *host : *list) {
            for (TNEActionButton *button : host->Buttons())
                button->SetController(nullptr);
            host->SetController(nullptr);
        }
    // ClearActions calls checkOpen, which throws while the count is above 0; an exception leaving
    // a destructor would end the program.
    activeCount_ = 0;
    ClearActions();
}

void TNEActionController::SetActionLock(TNEActionLock *lock)
{
    ReplaceActionLock(lock_, lock);
}

void TNEActionController::checkOpen() const
{
    // Attached buttons were created one per record and point into actions_, so the list has to
    // stay fixed until the last host detaches.
    if (IsActive())
        throw ENEActiveActionControllerErr();
}

void TNEActionController::AddAction(int glyphIndex, const QString &caption, bool autoHotKey, const QString &hint,
                                    TShortCut shortCut, NotifyEvent onExecute)
{
    checkOpen();
    auto rec = std::make_unique<TNEActionRec>();
    rec->OnExecute = onExecute;
    // Hot keys are taken only once the record is complete, so a failure leaves the set as it was.
    HotKeySet hotKeys = freeHotKeys_;
    // Without autoHotKey the caption is stored as given, and a marker it already contains takes
    // nothing from the set.
    rec->Caption = autoHotKey ? AssignHotKey(caption, hotKeys) : caption;
    rec->Enabled = true;
    rec->GlyphIndex = glyphIndex;
    rec->Hint = trimHint(hint);
    QImage normal, disabled;
    LoadGlyphHalf(glyphIndex, normal, true);
    LoadGlyphHalf(glyphIndex, disabled, false);
    // Both lists receive one image per action, in the same order, because a single ImageIndex,
    // read from the enabled list, serves for both.
    enabledImages_.add(normal, MaskOlive);
    disabledImages_.add(disabled, MaskOlive);
    rec->ImageIndex = enabledImages_.count() - 1;
    rec->Checked = false;
    rec->ShortCut = shortCut;
    actions_.push_back(std::move(rec));
    freeHotKeys_ = hotKeys;
}

void TNEActionController::ClearActions()
{
    checkOpen();
    actions_.clear();
    freeHotKeys_ = DefaultHotKeys();
    enabledImages_.clear();
    disabledImages_.clear();
}

void TNEActionController::attach(ActionHost *host, bool glyphOnly)
{
    WaitCursor hourglass;
    host->SetController(this);
    (glyphOnly ? toolBars_ : views_).push_back(host);
    ++activeCount_;
    int widest = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        TNEActionRec *rec = actions_[i].get();
        auto *button = new TNEActionButton(host, host->buttonParent());
        button->SetController(this);
        button->setText(rec->Caption);
        button->SetAction(rec);
        button->setToolTip(ActionHintText(rec->Hint, rec->ShortCut));
        button->SetGlyphOnly(glyphOnly);
        // Stacks the buttons 27 pixels apart at 26 high, which leaves one free row between them:
        // the third (i = 2) starts at 1 + 54 = 55.
        button->setGeometry(1, 1 + 27 * int(i), glyphOnly ? 26 : 150, 26);
        host->addButton(button);
        // A new button starts enabled; the state pass below brings it in step.
        host->SetActionEnabled(rec->Enabled, rec->OnExecute);
        host->SetActionChecked(rec->Checked, rec->OnExecute);
        // Tool bars show no captions, so they pass 0 to finishLayout, as does a view without
        // actions. The caption is measured as stored, "&" included.
        if (!glyphOnly)
            widest = std::max(widest, QFontMetrics(button->font()).horizontalAdvance(rec->Caption));
        button->show();
    }
    host->finishLayout(widest);
}

void TNEActionController::AttachToolBar(TNEActionToolBar *bar)
{
    if (bar)
        attach(bar, true);
}

void TNEActionController::AttachView(TNEActionView *view)
{
    if (view)
        attach(view, false);
}

void TNEActionController::Detach(ActionHost *host)
{
    // The caller does not say which kind of host it is, so both lists are searched. The count
    // drops only for an entry really found, which makes a call for an unattached host harmless; at
    // 0 the action list may change again.
    for (auto *list : {&toolBars_, &views_}) {
        auto it = std::find(list->begin(), list->end(), host);
        if (it != list->end()) {
            list->erase(it);
            if (activeCount_ > 0)
                --activeCount_;
        }
    }
}

void TNEActionController::SetActionEnabled(bool value, const NotifyEvent &onExecute)
{
    // The records are updated even when nothing is attached, since attach later reads the state
    // from them.
    for (auto &rec : actions_)
        if (rec->OnExecute == onExecute)
            rec->Enabled = value;
    for (ActionHost *host : toolBars_)
        host->SetActionEnabled(value, onExecute);
    for (ActionHost *host : views_)
        host->SetActionEnabled(value, onExecute);
}

void TNEActionController::SetActionChecked(bool value, const NotifyEvent &onExecute)
{
    for (auto &rec : actions_)
        if (rec->OnExecute == onExecute)
            rec->Checked = value;
    for (ActionHost *host : toolBars_)
        host->SetActionChecked(value, onExecute);
    for (ActionHost *host : views_)
        host->SetActionChecked(value, onExecute);
}

bool TNEActionController::IsActionEnabled(const NotifyEvent &onExecute) const
{
    // The first record with this handler answers. False can also mean that no record has it.
    for (const auto &rec : actions_)
        if (rec->OnExecute == onExecute)
            return rec->Enabled;
    return false;
}

bool TNEActionController::IsActionChecked(const NotifyEvent &onExecute) const
{
    for (const auto &rec : actions_)
        if (rec->OnExecute == onExecute)
            return rec->Checked;
    return false;
}

bool TNEActionController::ExecuteShortCut(TShortCut shortCut)
{
    // Records without a shortcut hold 0, so without this test a 0 would match the first of them
    // and run it.
    if (shortCut == 0)
        return false;
    for (const auto &rec : actions_) {
        if (rec->ShortCut != shortCut)
            continue;
        if (!rec->Enabled)
            return false; // the first match decides
        const NotifyEvent handler = rec->OnExecute; // the record may go while it runs
        ExecuteAction(this, handler);
        // True means that an enabled action matched; a request that ExecuteLocked drops because
        // the lock is held gives true as well.
        return true;
    }
    return false;
}

void TNEActionController::ExecuteAction(QObject *sender, const NotifyEvent &onExecute)
{
    ExecuteLocked(lock_, onExecute, sender);
}

void TNEActionController::GetActionGlyph(bool enabled, int imageIndex, QImage &bitmap) const
{
    const QImage image = (enabled ? enabledImages_ : disabledImages_).image(imageIndex);
    // Sized before the image is looked at, so the caller gets a prepared bitmap even when the list
    // yields a null image.
    SetBitmapSize24(bitmap, 16, 16);
    if (!image.isNull())
        bitmap = image.convertToFormat(QImage::Format_BGR888);
}
