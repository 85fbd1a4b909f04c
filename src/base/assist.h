// Small text, number and path helpers.
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// The path delimiter; folder strings end with it.
inline constexpr QChar NEPathDelimiter = QLatin1Char('/');

// Percent encoding usable inside a file name: code units below 32 and % / : < > ? \ | become
// "%" and two upper-case hex digits of their low byte; everything else is kept.
QString EncodeFileNameText(const QString &text);
// True when text holds none of / : < > ? \ | ("%" is allowed).
bool IsValidNameText(const QString &text);
// head := the part before the first delimiter, text := the part after it; without a
// delimiter head := text and text := "".
void SplitAt(QChar delimiter, QString &text, QString &head);
// Decimal digits grouped by threes with the user's thousands separator (QLocale::system()),
// "-" before negative values.
QString FormatThousands(qint64 value);
QString FormatThousands(qint64 value, const QString &separator);
// -1, 0 or +1; 0 also when either is not a number.
int CompareFloat(double a, double b);

// True for "/" alone, the only root.
bool IsDriveRoot(const QString &path);
// path with each component that does not exist as written but matches an entry of its parent
// folder ignoring case spelled as that entry; other components stay as written. Names are
// data: "*", "?" and "[" are literal.
QString TrueCasePath(const QString &path);
// path with a "/" at the end (unchanged when it has one; "" gives "/").
QString IncludeTrailingDelimiter(const QString &path);
// path without its trailing "/" (except the root "/").
QString ExcludeTrailingDelimiter(const QString &path);
// The folder part of path, ending with "/" ("" when path has no "/").
QString ExtractFilePath(const QString &path);
// The part after the last "/".
QString ExtractFileName(const QString &path);
// The extension with its dot ("" when the name has none).
QString ExtractFileExt(const QString &path);
