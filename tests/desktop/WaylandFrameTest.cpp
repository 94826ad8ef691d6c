// The window on a Wayland compositor (run by wayland_frame.sh under a
// headless weston): the compositor is asked to make it maximized or
// fullscreen, as the title bar's button and a fullscreen key do, and the
// window keeps its size and comes back to its normal state.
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
    QTest::newRow("maximized") << Qt::WindowMaximized;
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
