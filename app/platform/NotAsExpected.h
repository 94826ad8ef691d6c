#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Says once, as a warning under "pellorin.platform", that the reach into
// Qt named `reach` (a file of this folder) found Qt other than it was made
// for; the caller then takes Qt's plain path. Where the environment has
// PELLORIN_PLATFORM_CHECKED=1, as every test has it, the program ends
// there instead: no test passes on the plain path unseen.
void qtNotAsExpected(const char* reach, const QString& what);
