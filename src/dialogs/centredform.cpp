/*
 * Centres a dialog by hand on its owner's frame: a 300 wide form over a 1000 wide frame at x 100
 * lands at 450.
 */
#include "dialogs/centredform.h"

#include "ui/baseframe.h"

#include <QDialog>

void CentreOnOwnerForm(QDialog *form)
{
    if (!form)
        return;
    SetFormPosition(form, poOwnerFormCenter);
    const QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    form->move(frame.x() + (frame.width() - form->width()) / 2, frame.y() + (frame.height() - form->height()) / 2);
}
