#include "commands.h"

int runTransform(const QStringList &)
{
    return usageError(QStringLiteral("the transform command is not built yet"));
}
