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
    const QPoint centre = owner->frameGeometry().center();
    form->move(centre.x() - form->width() / 2, centre.y() - form->height() / 2);
}
