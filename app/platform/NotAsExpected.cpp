/*
 * Logs each distinct complaint about Qt once under lcPlatform; with PELLORIN_PLATFORM_CHECKED=1 it
 * then ends the program.
 */
#include "platform/NotAsExpected.h"

#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcPlatform, "pellorin.platform")

void qtNotAsExpected(const char* reach, const QString& what)
{
    static QMutex saying;
    static QSet<QString> said;
    const QString sentence = QLatin1String(reach) + QLatin1String(": ") + what + QLatin1String("; Qt's own behaviour stays");
    {
        // The mutex lets threads share said. The whole sentence is the key, so one reach with
        // different words is said again.
        const QMutexLocker locked(&saying);
        if (said.contains(sentence))
            return;
        said.insert(sentence);
    }
    qCWarning(lcPlatform).noquote() << sentence;
    if (qEnvironmentVariableIntValue("PELLORIN_PLATFORM_CHECKED") == 1)
        qFatal("pellorin.platform: %s (PELLORIN_PLATFORM_CHECKED=1)", qPrintable(sentence));
}
