#include "commands.h"

int runList(const QStringList &)
{
    return usageError(QStringLiteral("the list command is not built yet"));
}
