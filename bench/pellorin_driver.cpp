// Pellorin's own start-up and main window, with the benchmark's modes: the
// window comes from the program's start-up sequence with a main-window
// factory that also sets up the measurement; files go through the real
// load and save of Memo1.
//
//   pellorin_driver MODE ...   (modes: BenchHarness.h)

#include "BenchHarness.h"

#include "editor/MemoEdit.h"
#include "Startup.h"
#include "TemplateCommands.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList gArgs;
bench::Subject gSubject;

std::unique_ptr<QWidget> benchForm1()
{
    std::unique_ptr<QWidget> form = createForm1();
    auto* memo = form->findChild<MemoEdit*>(QStringLiteral("Memo1"));
    gSubject = {form.get(), memo, [memo](const QString& path) { loadInto(*memo, QFile::encodeName(path).toStdString()); },
                [memo](const QString& path) { saveFrom(*memo, QFile::encodeName(path).toStdString()); }};
    if (!bench::armMode(gArgs, gSubject))
        std::exit(2);
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    bench::markStart();
    for (int i = 1; i < argc; ++i)
        gArgs << QString::fromLocal8Bit(argv[i]);
    return runPellorin(benchForm1);
}
