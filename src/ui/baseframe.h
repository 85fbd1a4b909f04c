// TNEBaseFrame, the base of every dialog: it owns one form (a QDialog) that starts in the
// default window box and is placed beside its owner's client area when shown.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

// How a form chooses its place when shown (PlaceForm): as designed beside its anchor, or centred
// on its owner; any other keeps Qt's placement.
enum FormPlacement : int { poDesigned = 0, poOwnerFormCenter = 1, poScreenCenter = 2 };

// The position setting of a form (poDesigned unless set).
FormPlacement FormPosition(const QWidget *form);
void SetFormPosition(QWidget *form, FormPlacement position);

class TNEBaseFrame : public QObject {
    Q_OBJECT
public:
    // Creates the form (owned by this frame; its parent window is the owner's form when there
    // is one): empty caption, sizeable, only the system menu, in the default window box.
    explicit TNEBaseFrame(QObject *owner = nullptr);
    ~TNEBaseFrame() override;

    QDialog *Form() const { return form_; }
    // PlaceForm(Form, owner), then the form runs modally; returns QDialog::exec's result.
    virtual int ShowModal();

private:
    QPointer<QDialog> form_;
};

// The window a component belongs to: a frame gives its form, a window gives itself, a
// widget continues with its parent widget, any other object with its parent; none at the end.
QWidget *FindOwnerForm(QObject *component);

// Places the form of form. One set to poOwnerFormCenter is centred on the window it belongs to
// (CentreOnOwner). One left poDesigned goes to the client origin of anchor's form, moved left
// and up so it fits the work area but never beyond 0; without an anchor form to the default
// box's left and top. Any other is left where it is.
void PlaceForm(QObject *form, QObject *anchor);
