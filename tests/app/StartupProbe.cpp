// Runs the program's start-up with an injected main window, for the start-up
// tests: "fail" cannot build its window, "close" is closed as by the window
// manager, "menu" is closed by its menu command.
#include "Failure.h"
#include "Startup.h"
#include "MemoEdit.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstring>

namespace {

const char* mode = "";

std::unique_ptr<QWidget> injectedWindow()
{
    if (std::strcmp(mode, "fail") == 0) {
        // Whoever sits at the screen presses OK.
        QTimer::singleShot(50, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        throw pellorin::Failure(pellorin::FailureKind::OutOfMemory);
    }
    auto form = createForm1();
    QWidget* f = form.get();
    if (std::strcmp(mode, "menu") == 0)
        QTimer::singleShot(0, f, [f] { f->findChild<QAction*>(QStringLiteral("N2"))->trigger(); });
    else
        QTimer::singleShot(0, f, &QWidget::close);
    f->findChild<MemoEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("unsaved"));
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        mode = argv[1];
    return runPellorin(injectedWindow);
}
