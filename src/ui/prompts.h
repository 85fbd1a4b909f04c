// Every message to the user and every question goes through these functions; each also
// passes the log (ui/log.h).
#pragma once

#include "ui/log.h"

#include <QString>
#include <exception>

class QMessageBox;

// Trims the text, logs it with its kind (kinds 0-2 only) and, when show is true, shows a
// message box titled and iconed by kind with an OK button.
void ReportMessage(const QString &text, TNEMessageKind kind, bool show);

// Asks a Yes/No question ("Confirm", Yes the default button) when ask is true, else takes
// defaultAnswer without showing anything. Logs the question and then the answer as warnings:
// the text, " ", "Yes" or "No", " (selected)" or " (defaulted)", ".".
bool AskConfirmation(const QString &text, bool ask, bool defaultAnswer);

// Builds the error report (lines joined by CR): the trimmed text; "ClassName: message" of the
// exception when it has a message; "@" and the number of this report point; the system error
// of the failure when there is one. Passes it to ReportMessage as an error.
// The system error is systemError when not 0 (the caller passes the errno it saw at the failing
// call), else the one the exception carries (Error::systemError). errno itself is never
// read here: at report time it holds whatever some earlier call left behind.
void ReportError(const QString &text, const std::exception *error, bool show, int systemError = 0);

// Gives the box's buttons the glyphs of the program's own dialogs: OK and Yes the OK glyph,
// Cancel and No the Cancel glyph (the style's icons, where it has any, are another set).
void SetBoxButtonGlyphs(QMessageBox &box);

// The number that ReportError prints after "@".
constexpr int ReportErrorPoint = 1;

// The class name an error report gives an exception.
QString ExceptionClassName(const std::exception &error);
