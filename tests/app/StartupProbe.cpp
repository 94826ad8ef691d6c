// Runs the program's start-up with an injected main window, for the start-up
// tests. Modes: "fail" cannot build its window; "showfail" fails while its
// window first shows; "close" is closed as by the window manager; "menu" is
// closed by its menu command. "wait", "dialog" and "box" run on, with the
// window alone, ASX-1's save dialog open or an error box open, and print
// "ready" once the user would see that.
#include "failures/Failure.h"
#include "editor/MemoEdit.h"
#include "Startup.h"

#include <QAction>
#include <QApplication>
#include "dialogs/ByteNameDialog.h"
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

const char* mode = "";

bool is(const char* name)
{
    return std::strcmp(mode, name) == 0;
}

void sayReady()
{
    std::puts("ready");
    std::fflush(stdout);
}

// Whoever sits at the screen presses OK.
void pressOkSoon()
{
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
}

class FailOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            throw std::runtime_error("no native window");
        return false;
    }
};

class ReadyWhenShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && (qobject_cast<ByteNameDialog*>(watched) || qobject_cast<QMessageBox*>(watched)))
            QTimer::singleShot(0, sayReady);
        return false;
    }
};

class FailOnTimer : public QObject {
public:
    using QObject::QObject;
    void timerEvent(QTimerEvent* event) override
    {
        killTimer(event->timerId());
        throw std::runtime_error("injected");
    }
};

std::unique_ptr<QWidget> injectedWindow()
{
    if (is("fail")) {
        pressOkSoon();
        throw pellorin::Failure(pellorin::FailureKind::OutOfMemory);
    }
    auto form = createForm1();
    QWidget* f = form.get();
    f->findChild<MemoEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("unsaved"));
    if (is("showfail")) {
        pressOkSoon();
        f->installEventFilter(new FailOnShow(f));
    } else if (is("menu")) {
        QTimer::singleShot(0, f, [f] { f->findChild<QAction*>(QStringLiteral("N2"))->trigger(); });
    } else if (is("close")) {
        QTimer::singleShot(0, f, &QWidget::close);
    } else if (is("wait")) {
        QTimer::singleShot(0, sayReady);
    } else if (is("dialog")) {
        qApp->installEventFilter(new ReadyWhenShown(f));
        QTimer::singleShot(0, f, [f] { f->findChild<QAction*>(QStringLiteral("ASX11"))->trigger(); });
    } else if (is("box")) {
        qApp->installEventFilter(new ReadyWhenShown(f));
        (new FailOnTimer(f))->startTimer(0);
    }
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        mode = argv[1];
    return runPellorin(injectedWindow);
}
