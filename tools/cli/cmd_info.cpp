#include "commands.h"

int runInfo(const QStringList &)
{
    return usageError(QStringLiteral("the info command is not built yet"));
}
