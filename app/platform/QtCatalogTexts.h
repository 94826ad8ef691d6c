#pragma once

#include <QString>

// Qt's Japanese translation catalog, installed whatever the session's
// locale: the user reads Japanese, and Qt's own dialogs and questions
// then speak it too.
void installQtJapaneseCatalog();

// Qt's own words for its widgets (its file dialog's by default), read from
// that catalog under the contexts Qt files them in, so that the program's
// dialogs say what Qt's own dialogs say. Where the catalog is installed
// but holds none for `source`, that is said under pellorin.platform.
QString qtText(const char* source, const char* context = "QFileDialog", const char* disambiguation = nullptr);
