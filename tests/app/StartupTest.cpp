/*
 * Starts the start-up probe, or the program itself, as a child process and checks how each way of
 * ending comes out: exit status and code, standard error and, after a signal, what is left in a
 * private home folder. run() waits for a child and returns its code, status and standard error as
 * one Run. offscreen() keeps the test's own environment but selects Qt's offscreen platform, so no
 * display is needed. The probe mode goes in as the only argument.
 */
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
    // A child still running after 30 s is killed so the suite cannot hang. A killed child reports
    // CrashExit, which the callers' NormalExit checks then reject.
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
    void windowThatCannotBeBuiltOrShownEndsWithCodeOne_data();
    void windowThatCannotBeBuiltOrShownEndsWithCodeOne();
    void endOfSessionSignalsEndLikeACloseRequest_data();
    void endOfSessionSignalsEndLikeACloseRequest();
    void noDisplayEndsWithCodeOneAndAReason();
};

void StartupTest::everyCloseEndsWithCodeZero_data()
{
    QTest::addColumn<QString>("mode");
    // The probe puts unsaved text in Memo1 before either close, so both must end with 0 even with
    // that text not saved.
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

void StartupTest::windowThatCannotBeBuiltOrShownEndsWithCodeOne_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // fail throws the program's Failure before the window exists, and showfail throws from the
    // window's first Show event. kind is the exception's class as it must be printed.
    QTest::newRow("built") << "fail" << "pellorin::Failure" << "メモリが足りません";
    QTest::newRow("shown") << "showfail" << "std::runtime_error" << "no native window";
}

void StartupTest::windowThatCannotBeBuiltOrShownEndsWithCodeOne()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const Run r = run(QStringLiteral(PELLORIN_STARTUP_PROBE), {mode}, offscreen());
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    // Written in one piece: the kind, module and address line, the message
    // with its full stop, and a final line break.
    const QRegularExpression text(QStringLiteral("(^|\\n)%1 がモジュール startup_probe の [0-9A-F]{8,16} で発生しました。\\n%2\\.\\n")
                                      .arg(QRegularExpression::escape(kind), QRegularExpression::escape(message)));
    // The report may open standard error or follow a line break. kind and message are escaped so
    // their colons and dots match literally, and the address takes 8 to 16 upper-case hex digits.
    QVERIFY2(text.match(r.stderrText).hasMatch(), qPrintable(r.stderrText));
}

void StartupTest::endOfSessionSignalsEndLikeACloseRequest_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("signal");
    // Nine rows: the three waiting modes (window alone, save dialog open, error box open), each
    // crossed with SIGTERM, SIGHUP and SIGINT.
    for (const char* state : {"wait", "dialog", "box"})
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            QTest::addRow("%s, signal %d", state, signal) << QString::fromLatin1(state) << signal;
}

// The program runs in a folder and home of its own; when the signal ends
// it, it has asked nothing and written nothing there.
void StartupTest::endOfSessionSignalsEndLikeACloseRequest()
{
    QFETCH(QString, state);
    QFETCH(int, signal);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("HOME"), home.path());
    // With the XDG variables gone, settings, cache, data and state fall back to folders under
    // HOME, so anything the program writes lands in the temporary home.
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(xdg));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    process.start(QStringLiteral(PELLORIN_STARTUP_PROBE), {state});
    QVERIFY(process.waitForStarted());
    // The probe prints ready only once its state is on screen, so the signal does not land mid
    // start-up. If nothing comes within 30 s, the next comparison fails.
    process.waitForReadyRead(30000);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("ready\n"));
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Walks the home recursively, hidden and system entries included. The first entry found, if
    // any, is named in the failure message.
    QDirIterator written(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
}

void StartupTest::noDisplayEndsWithCodeOneAndAReason()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no X11 or Wayland display and xcb forced, Qt cannot open its platform. The program
    // itself must then end with 1 and give its reason on standard error.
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
