/*
 * Gives each frame one dialog and works out where windows appear. ShowModal places the form first,
 * with the frame's parent as anchor, and then runs it. FindOwnerForm climbs from any object to its
 * window, so PlaceForm accepts frames, widgets and plain objects alike. The placement setting is a
 * dynamic property of the widget, so a window needs no frame to have one.
 */
#include "ui/baseframe.h"

#include "ui/dialogplacement.h"
#include "ui/windowbox.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
const char *const PositionProperty = "orbelFormPosition";
}

FormPlacement FormPosition(const QWidget *form)
{
    const QVariant value = form ? form->property(PositionProperty) : QVariant();
    return value.isValid() ? static_cast<FormPlacement>(value.toInt()) : poDesigned;
}

void SetFormPosition(QWidget *form, FormPlacement position)
{
    if (form)
        form->setProperty(PositionProperty, int(position));
}

TNEBaseFrame::TNEBaseFrame(QObject *owner) : QObject(owner)
{
    form_ = new QDialog(FindOwnerForm(owner),
                        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form_->setWindowTitle(QString());
    form_->setSizeGripEnabled(false);
    form_->setGeometry(DefaultBoxLeft, DefaultBoxTop, DefaultBoxWidth, DefaultBoxHeight);
}

TNEBaseFrame::~TNEBaseFrame()
{
    // The form may be a child of the owner's window, which deletes it when it goes first; the
    // QPointer is then null and the delete does nothing.
    delete form_.data();
}

int TNEBaseFrame::ShowModal()
{
    if (!form_)
        return QDialog::Rejected;
    PlaceForm(form_, parent());
    return form_->exec();
}

QWidget *FindOwnerForm(QObject *component)
{
    for (QObject *o = component; o;) {
        if (auto *frame = qobject_cast<TNEBaseFrame *>(o))
            return frame->Form();
        if (auto *widget = qobject_cast<QWidget *>(o)) {
            if (widget->isWindow())
                return widget;
            o = widget->parentWidget();
        } else {
            o = o->parent();
        }
    }
    return nullptr;
}

namespace {

// The start of one side: the anchor's client origin, moved back so the form fits the work
// area, but never below 0.
int fitSide(int origin, int length, int workLength)
{
    // With a work length of 1200, a form of 400 at 900 would end at 1300, so it moves back to 800.
    // One of 1300 at 100 would come to -100 and is held at 0, overlapping the far end.
    if (origin + length > workLength)
        origin -= origin + length - workLength;
    return std::max(0, origin);
}

} // namespace

void PlaceForm(QObject *form, QObject *anchor)
{
    QWidget *f = FindOwnerForm(form);
    if (f && FormPosition(f) == poOwnerFormCenter)
        CentreOnOwner(f); // placed when shown, so that the form's final size counts
    // Also ends the centred case above; only poDesigned goes on to use the anchor.
    if (!f || FormPosition(f) != poDesigned)
        return;
    QWidget *a = FindOwnerForm(anchor);
    if (!a) {
        f->move(DefaultBoxLeft, DefaultBoxTop);
        return;
    }
    const QPoint origin = a->mapToGlobal(QPoint(0, 0));
    const QScreen *screen = a->screen() ? a->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    f->move(fitSide(origin.x(), f->width(), work.width()), fitSide(origin.y(), f->height(), work.height()));
}
