#pragma once

#include "Version.h"

#include <QString>

// The taskbar's and the error boxes' name for the program; the title bar
// shows it with a space for the underscore, from the window layout.
inline QString applicationTitle()
{
    return QString::fromLatin1(version::kTitle);
}
