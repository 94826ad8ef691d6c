#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Run {
    int exitCode;
    QProcess::ExitStatus status;
    QString stderrText;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardError())};
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void everyCloseEndsWithCodeZero_data();
    void everyCloseEndsWithCodeZero();
    void windowThatCannotBeBuiltEndsWithCodeOne();
    void noDisplayEndsWithCodeOneAndAReason();
};

void StartupTest::everyCloseEndsWithCodeZero_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("close request") << QStringLiteral("close");
    QTest::newRow("menu command") << QStringLiteral("menu");
}

void StartupTest::everyCloseEndsWithCodeZero()
{
    QFETCH(QString, mode);
    const Run r = run(QStringLiteral(PELLORIN_STARTUP_PROBE), {mode}, offscreen());
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
}

void StartupTest::windowThatCannotBeBuiltEndsWithCodeOne()
{
    const Run r = run(QStringLiteral(PELLORIN_STARTUP_PROBE), {QStringLiteral("fail")}, offscreen());
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    // Written in one piece: the kind, module and address line, the message
    // with its full stop, and a final line break.
    const QRegularExpression text(QStringLiteral(
        "(^|\\n)pellorin::Failure がモジュール startup_probe の [0-9A-F]{8,16} で発生しました。\\nメモリが足りません\\.\\n"));
    QVERIFY2(text.match(r.stderrText).hasMatch(), qPrintable(r.stderrText));
}

void StartupTest::noDisplayEndsWithCodeOneAndAReason()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const Run r = run(QStringLiteral(PELLORIN_EXECUTABLE), {}, env);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.stderrText.contains(QStringLiteral("pellorin:")), qPrintable(r.stderrText));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
