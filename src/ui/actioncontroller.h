// TNEActionController: the registry of one group of commands. The owner registers its actions
// once, in display order, then attaches the bars and views that show them; the controller
// keeps their states in step, dispatches shortcuts and runs every handler under its lock.
#pragma once

#include "ui/actionhotkey.h"
#include "ui/actionlock.h"
#include "ui/glyphs.h"
#include "ui/shortcut.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TNEActionToolBar;
class TNEActionView;
class ActionHost;

// One registered action.
struct TNEActionRec {
    NotifyEvent OnExecute; // the handler, also the action's identity
    QString Caption;          // after hot-key assignment
    bool Enabled = true;
    int GlyphIndex = -1;
    QString Hint; // trimmed
    int ImageIndex = -1; // in the controller's two image lists
    bool Checked = false;
    TShortCut ShortCut = 0;
};

class TNEActionController : public QObject {
    Q_OBJECT
public:
    explicit TNEActionController(QObject *owner = nullptr);
    ~TNEActionController() override;

    TNEActionLock *ActionLock() const { return lock_; }
    // ENEInvalidActionLockErr when the current lock is held.
    void SetActionLock(TNEActionLock *lock);

    // Appends an action (ENEActiveActionControllerErr while active). With autoHotKey the
    // caption gets a unique hot key. The glyph's halves go to the two image lists.
    void AddAction(int glyphIndex, const QString &caption, bool autoHotKey, const QString &hint,
                   TShortCut shortCut, NotifyEvent onExecute);
    // Drops every action (ENEActiveActionControllerErr while active); all hot keys free again.
    void ClearActions();

    // Fills the bar with one glyph-only button per action; the controller becomes active.
    void AttachToolBar(TNEActionToolBar *bar);
    // Fills the view with one captioned button per action; the controller becomes active.
    void AttachView(TNEActionView *view);
    // Called by a bar or view that goes away.
    void Detach(ActionHost *host);

    void SetActionEnabled(bool value, const NotifyEvent &onExecute);
    void SetActionChecked(bool value, const NotifyEvent &onExecute);
    bool IsActionEnabled(const NotifyEvent &onExecute) const;
    bool IsActionChecked(const NotifyEvent &onExecute) const;

    // Runs the first action with this shortcut when it is enabled; true when it ran.
    bool ExecuteShortCut(TShortCut shortCut);
    // Runs the handler under the lock (see ExecuteLocked); ENEInvalidActionLockErr without one.
    void ExecuteAction(QObject *sender, const NotifyEvent &onExecute);

    bool IsActive() const { return activeCount_ > 0; }
    int ActiveCount() const { return activeCount_; }
    // A 16 x 16 24-bit copy of image imageIndex of the enabled or disabled list.
    void GetActionGlyph(bool enabled, int imageIndex, QImage &bitmap) const;

    int ActionCount() const { return int(actions_.size()); }
    const TNEActionRec &Action(int index) const { return *actions_[index]; }
    const HotKeySet &FreeHotKeys() const { return freeHotKeys_; }
    const GlyphList &EnabledImages() const { return enabledImages_; }
    const GlyphList &DisabledImages() const { return disabledImages_; }

private:
    void checkOpen() const;
    void attach(ActionHost *host, bool glyphOnly);

    TNEActionLock *lock_ = nullptr;
    std::vector<std::unique_ptr<TNEActionRec>> actions_;
    int activeCount_ = 0;
    GlyphList disabledImages_;
    GlyphList enabledImages_;
    HotKeySet freeHotKeys_;
    std::vector<ActionHost *> toolBars_;
    std::vector<ActionHost *> views_;
};

// The hint an action button shows: the hint, and for a shortcut " (" its text ")".
QString ActionHintText(const QString &hint, TShortCut shortCut);
