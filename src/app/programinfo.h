// The program's name as the user sees it: the window caption, the title of message boxes.
#pragma once

#include <QString>

inline QString ProgramTitle()
{
    return QStringLiteral("Orbel");
}
