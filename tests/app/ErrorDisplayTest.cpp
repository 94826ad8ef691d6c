/*
 * Tests the error box shown by showFailure and by runCommand's handling of exceptions. Each test
 * arms pressOkOnNextBox before the call that shows the box, and checks the recorded SeenBox once
 * that call returns. The tests cover the caption, the full stop added to the message, the icon,
 * the single button, modality and what assistive technology is told. They also check that markup
 * stays plain text, that open popups close and focus comes back, and that a thrown Failure or
 * bad_alloc becomes a message while later commands still run.
 */
#include "ErrorDisplay.h"

#include "Command.h"
#include "ErrorBoxWatcher.h"

#include <QApplication>

#include <cerrno>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class ErrorDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void boxShowsTheMessageWithItsFullStop();
    void markupInAMessageIsShownAsText();
    void focusReturnsAndPopupsCloseFirst();
    void failureOfACommandReachesTheBoxAndTheProgramGoesOn();
};

void ErrorDisplayTest::boxShowsTheMessageWithItsFullStop()
{
    const std::unique_ptr<SeenBox> seen(pressOkOnNextBox());
    showFailure(QStringLiteral("ファイル \"/tmp/x.asx\". そのようなファイルやディレクトリはありません は開けません"));
    QCOMPARE(seen->caption, QStringLiteral("Pellorin_v1201"));
    // The box shows the message with a "." appended: "…は開けません" becomes "…は開けません.".
    QCOMPARE(seen->text, QStringLiteral("ファイル \"/tmp/x.asx\". そのようなファイルやディレクトリはありません は開けません."));
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QCOMPARE(seen->buttons, 1);
    QVERIFY(seen->modal);
    QCOMPARE(seen->role, QAccessible::AlertMessage);
    // A screen reader reads an alert's labels, then its description: the
    // message is heard once.
    QCOMPARE(seen->description, QString());
}

void ErrorDisplayTest::markupInAMessageIsShownAsText()
{
    const std::unique_ptr<SeenBox> seen(pressOkOnNextBox());
    showFailure(QStringLiteral("ファイル \"/tmp/<b>bold</b>.asx\"!"));
    QCOMPARE(seen->format, Qt::PlainText);
    // This message ends in "!", and the box shows it with no "." added.
    QCOMPARE(seen->text, QStringLiteral("ファイル \"/tmp/<b>bold</b>.asx\"!"));
}

void ErrorDisplayTest::focusReturnsAndPopupsCloseFirst()
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();

    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    popup.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));

    const std::unique_ptr<SeenBox> seen(pressOkOnNextBox());
    // showFailure returns only after the watcher has clicked OK, so the SeenBox is already filled
    // in here.
    showFailure(QStringLiteral("x"));
    QVERIFY(!seen->popupOpen);
    // QTRY_COMPARE keeps the event loop running until focus is back, since focus may return only
    // after the box has closed.
    QTRY_COMPARE(QApplication::focusWidget(), second);
    Q_UNUSED(first);
}

void ErrorDisplayTest::failureOfACommandReachesTheBoxAndTheProgramGoesOn()
{
    const std::unique_ptr<SeenBox> seen(pressOkOnNextBox());
    bool after = false;
    runCommand([] { throw pellorin::Failure(pellorin::FailureKind::Write, ENOSPC, "/tmp/x.asx"); });
    // A Write failure with ENOSPC shows a general write-error message that does not include the
    // path.
    QCOMPARE(seen->text, QStringLiteral("ストリームへの書き込みエラー."));

    // A new watcher is needed here, because the first one deleted its timer after answering one
    // box.
    const std::unique_ptr<SeenBox> memory(pressOkOnNextBox());
    runCommand([] { throw std::bad_alloc(); });
    QCOMPARE(memory->text, QStringLiteral("メモリが足りません."));

    // This command does not throw, so it shows no box; it runs only to show that commands still
    // work after two failures.
    runCommand([&after] { after = true; });
    QVERIFY(after);
}

QTEST_MAIN(ErrorDisplayTest)
#include "ErrorDisplayTest.moc"
