#pragma once

#include <QString>

// The taskbar's and the error boxes' name for the program; the title bar
// shows "Pellorin v1201" from the window layout.
inline QString applicationTitle()
{
    return QStringLiteral("Pellorin_v1201");
}
