// A failure escaping any event handler, not only a menu command, reaches
// the one error box through the application object, and the program goes
// on with everything as the handler left it.
#include "Application.h"
#include "ErrorBoxWatcher.h"
#include "FormFixture.h"

#include "editor/MemoText.h"

#include <QTabBar>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

using Thrower = std::function<void()>;

// Throws once, from the handling of the first event of one type.
class FailOnce : public QObject {
public:
    FailOnce(QEvent::Type type, Thrower thrower) : type_(type), thrower_(std::move(thrower)) {}

    // done_ is set before the throw, so a second event of this type, for example one delivered
    // while the error box is up, is not thrown on again. Returning false lets every event reach
    // its target.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != type_ || done_)
            return false;
        done_ = true;
        thrower_();
        return false;
    }

private:
    QEvent::Type type_;
    Thrower thrower_;
    bool done_ = false;
};

class FailingTimer : public QObject {
public:
    // A zero-interval timer fires once the event loop is idle.
    explicit FailingTimer(Thrower thrower) : thrower_(std::move(thrower)) { startTimer(0); }

    void timerEvent(QTimerEvent* event) override
    {
        // The timer is killed before the throw, so the box's own event loop cannot fire it a
        // second time.
        killTimer(event->timerId());
        thrower_();
    }

private:
    Thrower thrower_;
};

} // namespace

class FailureAnywhereTest : public FormTestCase {
    Q_OBJECT

private slots:
    void failureInAnyHandlerShowsTheBoxAndTheLoopGoesOn_data();
    void failureInAnyHandlerShowsTheBoxAndTheLoopGoesOn();
};

void FailureAnywhereTest::failureInAnyHandlerShowsTheBoxAndTheLoopGoesOn_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<Thrower>("thrower");
    QTest::addColumn<QString>("shown");
    const Thrower outOfMemory = [] { throw std::bad_alloc(); };
    const Thrower other = [] { throw std::runtime_error("injected"); };
    // Builds six rows, one for each source and thrower. bad_alloc shows a fixed message. Any other
    // exception shows its what() text with "." appended, so "injected" becomes "injected.".
    for (const char* source : {"key", "mouse", "timer"}) {
        QTest::addRow("%s, out of memory", source) << QString::fromLatin1(source) << outOfMemory << QStringLiteral("メモリが足りません.");
        QTest::addRow("%s, other failure", source) << QString::fromLatin1(source) << other << QStringLiteral("injected.");
    }
}

void FailureAnywhereTest::failureInAnyHandlerShowsTheBoxAndTheLoopGoesOn()
{
    QFETCH(QString, source);
    QFETCH(Thrower, thrower);
    QFETCH(QString, shown);
    MemoEdit* memo = part<MemoEdit>(*form, "Memo1");
    QTabBar* tabs = part<QTabWidget>(*form, "PageControl1")->tabBar();
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);

    const std::unique_ptr<SeenBox> seen(pressOkOnNextBox());
    if (source == QLatin1String("key")) {
        // The filter is a local of this block, so it is destroyed, and so removed from the memo,
        // once the block ends.
        FailOnce failing(QEvent::KeyPress, thrower);
        memo->installEventFilter(&failing);
        QTest::keyClick(memo, Qt::Key_A);
    } else if (source == QLatin1String("mouse")) {
        FailOnce failing(QEvent::MouseButtonPress, thrower);
        tabs->installEventFilter(&failing);
        // The press lands on tab 1, so if the failed press had been handled, the current tab would
        // have moved away from 0.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    } else {
        FailingTimer failing(thrower);
        // Nothing delivers the timer's event until the event loop runs, so QTRY_VERIFY spins the
        // loop until the box has been recorded.
        QTRY_VERIFY(!seen->text.isEmpty());
    }
    QCOMPARE(seen->text, shown);
    QCOMPARE(seen->caption, QStringLiteral("Pellorin_v1201"));

    // The failed event did nothing; the next ones work as ever.
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    QTest::keyClick(memo, Qt::Key_X);
    // The cursor is at the start, so "x" comes first. A leading "x", and no "a", shows the failed
    // key press inserted nothing.
    QVERIFY(memo->toPlainText().startsWith(QLatin1String("x<ASX")));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
}

int main(int argc, char** argv)
{
    // Constructed here rather than through QTEST_MAIN, so the failures go through this Application
    // object.
    Application app(argc, argv);
    app.endStartup();
    FailureAnywhereTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FailureAnywhereTest.moc"
