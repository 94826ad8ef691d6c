#pragma once

#include <QString>

// Shows a failure in the program's error box and returns when the user has
// pressed OK, with focus back where it was.
void showFailure(const QString& message);
