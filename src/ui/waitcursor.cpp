/*
 * Pushes and pops Qt's override cursor, which is a stack, so guards can nest.
 */
#include "ui/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

TNEWaitCursor::TNEWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TNEWaitCursor::~TNEWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
