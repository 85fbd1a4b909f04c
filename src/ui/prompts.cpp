/*
 * Brings messages and questions to the user and leaves a trace of them in the log. An error report
 * is first built up as one text and then takes the same way as a plain message: trim, log, show. A
 * question is logged before its box opens and once more with the answer. Boxes need a
 * QApplication; without one, messages go to stderr.
 */
#include "ui/prompts.h"

#include "base/error.h"
#include "ui/glyphs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <utility>

namespace {

QString titleOf(TNEMessageKind kind)
{
    switch (kind) {
    case mkError: return QStringLiteral("Error");
    case mkWarning: return QStringLiteral("Warning");
    case mkInformation: return QStringLiteral("Information");
    }
    return QString();
}

QMessageBox::Icon iconOf(TNEMessageKind kind)
{
    switch (kind) {
    case mkError: return QMessageBox::Critical;
    case mkWarning: return QMessageBox::Warning;
    case mkInformation: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Relies on the three kinds being consecutive, from mkError up to mkInformation. A kind outside
// them can still be shown, with an empty title and no icon.
bool isLogged(TNEMessageKind kind) { return kind >= mkError && kind <= mkInformation; }

// The box belongs to the active window while the application runs; once it is closing down
// it is a plain box without owner.
QWidget *boxOwner()
{
    if (QCoreApplication::closingDown())
        return nullptr;
    return QApplication::activeWindow();
}

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication, which cannot carry widgets.
bool canShowBoxes() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

int runBox(QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, boxOwner());
    box.setDefaultButton(defaultButton);
    SetBoxButtonGlyphs(box);
    return box.exec();
}

} // namespace

void SetBoxButtonGlyphs(QMessageBox &box)
{
    // box.button returns null for a button the box lacks, so one table serves boxes with different
    // button sets.
    const std::pair<QMessageBox::StandardButton, GlyphId> glyphs[] = {
        {QMessageBox::Ok, glOK},
        {QMessageBox::Yes, glOK},
        {QMessageBox::Cancel, glCancel},
        {QMessageBox::No, glCancel},
    };
    for (const auto &[which, glyph] : glyphs)
        if (QAbstractButton *button = box.button(which))
            if (auto *push = qobject_cast<QPushButton *>(button))
                SetButtonGlyph(glyph, push);
}

void ReportMessage(const QString &text, TNEMessageKind kind, bool show)
{
    const QString s = TrimBlanks(text);
    if (isLogged(kind))
        WriteLog(kind, s);
    if (!show)
        return;
    if (!canShowBoxes()) {
        // No window system to show it on: the standard error stream stands in for the box.
        std::fprintf(stderr, "%s\n", qPrintable(s));
        return;
    }
    runBox(iconOf(kind), titleOf(kind), s, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskConfirmation(const QString &text, bool ask, bool defaultAnswer)
{
    const QString s = TrimBlanks(text);
    WriteLog(mkWarning, s);
    bool result = defaultAnswer;
    QString suffix = QStringLiteral(" (defaulted)");
    if (ask) {
        // Whatever is not Yes counts as No. Without a QApplication the && stops before the box,
        // and the answer is No even if defaultAnswer is true.
        result = canShowBoxes() && runBox(QMessageBox::Question, QStringLiteral("Confirm"), s,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
        suffix = QStringLiteral(" (selected)");
    }
    WriteLog(mkWarning, s + u' ' + (result ? QStringLiteral("Yes") : QStringLiteral("No")) + suffix + u'.');
    return result;
}

QString ExceptionClassName(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return QString::fromLatin1(own->className());
    const char *mangled = typeid(error).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free; if it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
}

void ReportError(const QString &text, const std::exception *error, bool show, int systemError)
{
    // A null error is allowed: dynamic_cast of a null pointer gives null, and the exception line
    // is then left out.
    const auto *own = dynamic_cast<const Error *>(error);
    if (systemError == 0 && own)
        systemError = own->systemError();
    const QString lastError = SystemErrorText(systemError);
    QString s = TrimBlanks(text);
    if (error) {
        const QString message = own ? own->message() : QString::fromLocal8Bit(error->what());
        // The CR is added only after earlier text, so a report without text starts with the
        // exception. "Save failed" and an Error of class EDisk saying "full", with no system
        // error, give the lines "Save failed", "EDisk: full" and "@1".
        if (!message.isEmpty()) {
            if (!s.isEmpty())
                s += u'\r';
            s += ExceptionClassName(*error) + QStringLiteral(": ") + message;
        }
    }
    if (!s.isEmpty())
        s += u'\r';
    s += u'@' + QString::number(ReportErrorPoint);
    if (!lastError.isEmpty())
        s += u'\r' + lastError;
    ReportMessage(s, mkError, show);
}
