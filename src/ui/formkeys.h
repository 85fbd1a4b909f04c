// The key-down handler and key-preview setting of a window. With key preview on, the window's
// handler sees every key press meant for one of its widgets before the widget does; without
// it, only key presses that reach the window itself (unhandled by its widgets). A handler that
// sets the key to 0 consumes it.
#pragma once

#include "base/method.h"

#include <QObject>
#include <Qt>

class QWidget;

using KeyEvent = Method<void(QObject *sender, int &key, Qt::KeyboardModifiers modifiers)>;

KeyEvent FormKeyDown(const QWidget *form);
void SetFormKeyDown(QWidget *form, const KeyEvent &handler);
bool FormKeyPreview(const QWidget *form);
void SetFormKeyPreview(QWidget *form, bool value);
