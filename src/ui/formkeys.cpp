#include "ui/formkeys.h"

#include "ui/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// The settings of one window, kept as a child object of it.
class FormKeys : public QObject {
public:
    explicit FormKeys(QWidget *form) : QObject(form) { setObjectName(QStringLiteral("orbel_formkeys")); }
    KeyEvent handler;
    bool preview = false;
};

FormKeys *keysOf(const QWidget *form)
{
    for (QObject *child : form->children())
        if (auto *keys = dynamic_cast<FormKeys *>(child))
            return keys;
    return nullptr;
}

// One application-wide filter dispatches key presses to the windows' handlers.
class FormKeyFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *form = widget->window();
        const FormKeys *keys = keysOf(form);
        if (!keys || !keys->handler)
            return false;
        // A key press travels from its receiver up to the window; the handler sees it once:
        // at its first receiver with key preview, at the window itself without.
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const bool first = !isPropagation(keyEvent, widget);
        if (keys->preview ? !first : widget != form)
            return false;
        int key = keyEvent->key();
        const KeyEvent handler = keys->handler;
        // A command that fails ends here: the key counts as used.
        if (!RunGuarded([&] { handler(form, key, keyEvent->modifiers()); }))
            key = 0;
        if (key != 0)
            return false;
        keyEvent->accept();
        return true;
    }

private:
    // The same event handed on to a parent of the widget that had it last.
    bool isPropagation(const QKeyEvent *event, QWidget *widget)
    {
        const bool same = event == last_ && event->timestamp() == lastTime_ && event->key() == lastKey_ &&
                          lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_);
        last_ = event;
        lastTime_ = event->timestamp();
        lastKey_ = event->key();
        lastReceiver_ = widget;
        return same;
    }

    const QKeyEvent *last_ = nullptr;
    quint64 lastTime_ = 0;
    int lastKey_ = 0;
    QPointer<QWidget> lastReceiver_;
};

void ensureFilter()
{
    static QPointer<FormKeyFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new FormKeyFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}


FormKeys *makeKeys(QWidget *form)
{
    ensureFilter();
    FormKeys *keys = keysOf(form);
    return keys ? keys : new FormKeys(form);
}

} // namespace

KeyEvent FormKeyDown(const QWidget *form)
{
    const FormKeys *keys = form ? keysOf(form) : nullptr;
    return keys ? keys->handler : KeyEvent();
}

void SetFormKeyDown(QWidget *form, const KeyEvent &handler)
{
    if (form)
        makeKeys(form)->handler = handler;
}

bool FormKeyPreview(const QWidget *form)
{
    const FormKeys *keys = form ? keysOf(form) : nullptr;
    return keys && keys->preview;
}

void SetFormKeyPreview(QWidget *form, bool value)
{
    if (form)
        makeKeys(form)->preview = value;
}
