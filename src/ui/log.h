// The program's log file and the text of the last system error. Every message the user sees
// passes WriteLog; only the kinds the log level admits reach the file (errors, at level 0).
#pragma once

#include <QString>

enum TNEMessageKind : int { mkError = 0, mkWarning = 1, mkInformation = 2 };

// Start-up: clears the last system error (errno) and sets the log file name from the
// environment (DefaultLogFileName). Runs once when the program loads; tests call it again
// after changing ORBEL_LOG.
void InitLog();
// Shutdown: forgets the log file name (later lines are dropped).
void DoneLog();

// ORBEL_LOG when set, else $XDG_STATE_HOME/orbel/orbel.log, else ~/.local/state/orbel/orbel.log.
QString DefaultLogFileName();
QString LogFileName();
void SetLogFileName(const QString &path);

// The program never changes these (always on, level 0); they are settable for tests.
bool LogEnabled();
void SetLogEnabled(bool enabled);
int LogLevel();
void SetLogLevel(int level);

// Text without leading and trailing blanks and control characters (code units up to 32).
QString TrimBlanks(const QString &text);

// The line as it is written: prefix by kind, short date, long time, the text with tabs and
// line breaks turned to blanks and trimmed. No line end.
QString FormatLogLine(TNEMessageKind kind, const QString &text);

// Appends one line when the log is enabled and kind <= LogLevel. Never throws; a line that
// cannot be written is lost.
void WriteLog(TNEMessageKind kind, const QString &text) noexcept;

// "Last system error: (#n) <text>" for the code; empty for 0.
QString SystemErrorText(int code);
// SystemErrorText of the current errno. Only meaningful right after the call that failed:
// errno keeps whatever an earlier, unrelated call left in it.
QString GetLastApiErrorText();
