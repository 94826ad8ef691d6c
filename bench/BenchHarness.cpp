/*
 * Drives one benchmark run against the program's window and editor, printing "name value" lines to
 * standard output. armMode checks the mode and its arguments, then waits for the editor viewport's
 * first paint. From that paint, afterFirstPaint chains the mode's steps as callbacks, and
 * PaintWatch resumes each one after a paint that follows the step. One heap-allocated Run is
 * shared by pointer across all these callbacks. Failures go to standard error and end the event
 * loop with exit code 3.
 */
#include "BenchHarness.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
// Set during static initialisation, so sinceStartMs counts from then until markStart resets it.
Clock::time_point gStart = Clock::now();

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A field of /proc/self/status in kB (VmRSS: resident now, VmHWM: peak).
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    // std::stol skips the spaces after the key and stops at " kB", so "VmHWM:   123456 kB" gives
    // 123456; a missing field or unreadable file gives -1.
    while (std::getline(status, line))
        if (line.starts_with(key))
            return std::stol(line.substr(key.size()));
    return -1;
}

void print(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

void fail(const char* what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::fflush(stderr);
    // This only asks the event loop to return; the caller goes on, so each caller returns right
    // after.
    QCoreApplication::exit(3);
}

// Runs a callback once the watched widget has painted: the paint event
// arrives before the widget paints, so the callback waits for the event
// loop's next turn, after the painting and its flush to the screen.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }

    // Only one callback waits at a time; a second call replaces the first.
    void afterNextPaint(std::function<void()> then) { pending_ = std::move(then); }
    // Paints seen before this call do not count: only those after an event
    // of `type` reached `target`.
    void countPaintsAfter(QObject* target, QEvent::Type type)
    {
        gateTarget_ = target;
        gateType_ = type;
        gateOpen_ = false;
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == gateTarget_ && event->type() == gateType_)
            gateOpen_ = true;
        // Once taken, the gate is cleared, so later waits count any paint until countPaintsAfter
        // sets a gate again.
        if (watched == widget_ && event->type() == QEvent::Paint && pending_ && (!gateTarget_ || gateOpen_)) {
            // The callback is moved out and cleared before it runs, so it may arm the next wait,
            // as typeNext does, without that wait being wiped here.
            auto then = std::move(pending_);
            pending_ = nullptr;
            gateTarget_ = nullptr;
            QTimer::singleShot(0, this, std::move(then));
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> pending_;
    QObject* gateTarget_ = nullptr;
    QEvent::Type gateType_ = QEvent::None;
    bool gateOpen_ = false;
};

struct Run {
    Subject subject;
    PaintWatch* watch = nullptr;
    QStringList args;
    Clock::time_point t0;
    std::vector<double> latencies;
    int keys = 200;
};

void finish(Run* run)
{
    print("peak_rss_kb", static_cast<double>(statusKb("VmHWM")));
    run->subject.window->close();
}

// Loads the run's file and calls `then` once the editor has painted it.
void loadThen(Run* run, std::function<void()> then, int argument = 1)
{
    const QString path = run->args.value(argument);
    run->t0 = Clock::now();
    try {
        run->subject.load(path);
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    const auto loaded = Clock::now();
    run->watch->afterNextPaint([run, loaded, then] {
        const auto painted = Clock::now();
        print("load_call_ms", msBetween(run->t0, loaded));
        print("load_ms", msBetween(run->t0, painted));
        // characterCount includes the document's final paragraph separator; minus one gives the
        // text's length.
        print("chars", static_cast<double>(run->subject.editor->document()->characterCount() - 1));
        then();
    });
    // A text equal to the one shown leaves the editor untouched: no paint.
    run->subject.editor->viewport()->update();
}

// Posts a key press to the editor and prints the time until it has painted.
void timeKeyThen(Run* run, const char* name, Qt::Key key, std::function<void()> then)
{
    QPlainTextEdit* editor = run->subject.editor;
    // The watched widget is the viewport but the gate is the editor: viewport paints before the
    // editor receives the key press, such as a cursor blink, are not counted.
    run->watch->countPaintsAfter(editor, QEvent::KeyPress);
    run->watch->afterNextPaint([run, name, then] {
        print(name, msBetween(run->t0, Clock::now()));
        print("chars", static_cast<double>(run->subject.editor->document()->characterCount() - 1));
        then();
    });
    // t0 is taken before posting, so the time includes the event loop delivering the key events.
    run->t0 = Clock::now();
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, Qt::ControlModifier));
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, key, Qt::ControlModifier));
}

void typeNext(Run* run)
{
    // Percentiles are read from the sorted samples by index: with 200 keys, the median is
    // sorted[100] and p90 is sorted[180]; with one key, all three figures are that key's time.
    if (static_cast<int>(run->latencies.size()) == run->keys) {
        std::vector<double> sorted = run->latencies;
        std::sort(sorted.begin(), sorted.end());
        print("type_median_ms", sorted[sorted.size() / 2]);
        print("type_p90_ms", sorted[sorted.size() * 9 / 10]);
        print("type_worst_ms", sorted.back());
        finish(run);
        return;
    }
    QPlainTextEdit* editor = run->subject.editor;
    run->watch->countPaintsAfter(editor, QEvent::KeyPress);
    run->watch->afterNextPaint([run] {
        run->latencies.push_back(msBetween(run->t0, Clock::now()));
        typeNext(run);
    });
    run->t0 = Clock::now();
    // The key carries the text "a", so the editor inserts a character each time.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
}

void afterFirstPaint(Run* run)
{
    print("painted_ms", sinceStartMs());
    const QString mode = run->args.value(0);
    if (mode == QLatin1String("startup")) {
        // Startup mode closes without printing peak memory.
        run->subject.window->close();
    } else if (mode == QLatin1String("idle")) {
        QTimer::singleShot(1000, [run] {
            print("idle_rss_kb", static_cast<double>(statusKb("VmRSS")));
            finish(run);
        });
    } else if (mode == QLatin1String("load")) {
        loadThen(run, [run] { finish(run); });
    } else if (mode == QLatin1String("reload")) {
        // The second load reads the third argument, so the first file is shown before the timed
        // reload.
        loadThen(run, [run] { loadThen(run, [run] { finish(run); }, 2); });
    } else if (mode == QLatin1String("undo")) {
        loadThen(run, [run] {
            run->subject.window->activateWindow();
            run->subject.editor->setFocus(Qt::OtherFocusReason);
            QTimer::singleShot(200, [run] {
                timeKeyThen(run, "undo_ms", Qt::Key_Z, [run] { timeKeyThen(run, "redo_ms", Qt::Key_Y, [run] { finish(run); }); });
            });
        });
    } else if (mode == QLatin1String("save")) {
        loadThen(run, [run] {
            const auto t0 = Clock::now();
            try {
                run->subject.save(run->args.value(2));
            } catch (const std::exception& e) {
                fail(e.what());
                return;
            }
            print("save_ms", msBetween(t0, Clock::now()));
            finish(run);
        });
    } else if (mode == QLatin1String("type")) {
        // A count that is unparsable or below 1 becomes 1.
        if (run->args.size() > 2)
            run->keys = std::max(1, run->args.value(2).toInt());
        loadThen(run, [run] {
            run->subject.window->activateWindow();
            run->subject.editor->setFocus(Qt::OtherFocusReason);
            // Let the focus change paint first: it is not typing.
            QTimer::singleShot(200, [run] { typeNext(run); });
        });
    }
}

} // namespace

void markStart() { gStart = Clock::now(); }

double sinceStartMs() { return msBetween(gStart, Clock::now()); }

bool armMode(const QStringList& args, Subject& subject)
{
    static const QStringList withFile{QStringLiteral("load"), QStringLiteral("type"), QStringLiteral("undo")};
    static const QStringList withTwo{QStringLiteral("save"), QStringLiteral("reload")};
    const QString mode = args.value(0);
    const bool known = mode == QLatin1String("startup") || mode == QLatin1String("idle")
                       || (withFile.contains(mode) && args.size() >= 2)
                       || (withTwo.contains(mode) && args.size() >= 3);
    if (!known) {
        std::fprintf(stderr, "usage: startup | idle | load FILE | reload FIRST FILE | undo FILE | save FILE OUT | type FILE [COUNT]\n");
        return false;
    }
    // The subject is copied into the Run, which is shared with every later callback.
    auto* run = new Run{subject, nullptr, args, {}, {}, 200};
    run->watch = new PaintWatch(subject.editor->viewport());
    run->watch->afterNextPaint([run] { afterFirstPaint(run); });
    // Whatever happens, the benchmark does not hang.
    QTimer::singleShot(600'000, [] { fail("timed out"); });
    return true;
}

} // namespace bench
