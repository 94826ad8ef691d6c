#include "Startup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// A key of the menu entry's [Desktop Entry] group.
QString entryKey(const QString& key)
{
    QFile file(QStringLiteral(PELLORIN_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

// The names under which the program shows itself to the desktop are those
// of its menu entry, whatever the executable file is called (this test's is
// not "pellorin").
class IdentityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(QStringLiteral(PELLORIN_FONTS_DIR)); }

    void windowClassIsStartupWMClass()
    {
        const QString wmClass = entryKey(QStringLiteral("StartupWMClass"));
        QVERIFY(!wmClass.isEmpty());
        // Qt's xcb plugin takes WM_CLASS's class from the application name.
        QCOMPARE(QCoreApplication::applicationName(), wmClass);
    }

    void desktopFileNameIsTheEntrysName()
    {
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(QStringLiteral(PELLORIN_DESKTOP_ENTRY)).fileName());
    }
};

QTEST_MAIN(IdentityTest)
#include "IdentityTest.moc"
