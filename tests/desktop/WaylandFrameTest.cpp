// The window on a Wayland compositor (run by wayland_frame.sh under a
// headless weston): the compositor is asked to make it fullscreen, as a
// fullscreen key does, and the window keeps its size and comes back to its
// normal state.
#include "../app/FormFixture.h"

#include <QWindow>

class WaylandFrameTest : public FormTestCase {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }
    void keepsItsSize_data();
    void keepsItsSize();
};

void WaylandFrameTest::keepsItsSize_data()
{
    QTest::addColumn<Qt::WindowState>("asked");
    // Not a maximize request: Qt 6.4 answers weston's maximized configure
    // of a fixed-size window with the fixed size, which weston takes, now
    // and then, as a protocol error that ends the program, whatever the
    // program then does (seen in about one run of three).
    QTest::newRow("fullscreen") << Qt::WindowFullScreen;
}

void WaylandFrameTest::keepsItsSize()
{
    QFETCH(Qt::WindowState, asked);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize size = form->size();
    QCOMPARE(size, form->minimumSize());
    QCOMPARE(size, form->maximumSize());
    form->windowHandle()->setWindowStates(asked);
    QTRY_COMPARE_WITH_TIMEOUT(form->windowState(), Qt::WindowNoState, 5000);
    QCOMPARE(form->size(), size);
    QTest::qWait(300); // the compositor's late answers change nothing
    QCOMPARE(form->windowState(), Qt::WindowNoState);
    QCOMPARE(form->size(), size);
}

QTEST_MAIN(WaylandFrameTest)
#include "WaylandFrameTest.moc"
