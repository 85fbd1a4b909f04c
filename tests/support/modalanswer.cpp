/*
 * A timer polls for a modal message box from within the box's own event loop, then records its
 * contents and closes it.
 */
#include "modalanswer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button) : button_(button)
{
    connect(&timer_, &QTimer::timeout, this, &ModalAnswer::poll);
    timer_.start(5);
}

void ModalAnswer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Stopping before the click limits this object to one box.
    timer_.stop();
    seen_ = true;
    title_ = box->windowTitle();
    text_ = box->text();
    icon_ = box->icon();
    buttons_ = box->standardButtons();
    if (QPushButton *d = box->defaultButton())
        defaultButton_ = box->standardButton(d);
    // A box without the requested button is rejected, so the test does not hang.
    if (QAbstractButton *b = box->button(button_))
        b->click();
    else
        box->reject();
}
