// The commands of orbel-cli. Each takes the arguments after its name and returns the exit
// status: 0 success, 1 an error with a file, 2 a usage error.
#pragma once

#include <QStringList>

int runTransform(const QStringList &args);
int runInfo(const QStringList &args);
int runList(const QStringList &args);

// Prints "orbel-cli: FILE: message" on standard error.
void reportFileError(const QString &file, const QString &message);
// Prints "orbel-cli: message" and the usage on standard error; returns 2.
int usageError(const QString &message);
