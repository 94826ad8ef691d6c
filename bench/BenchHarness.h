#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace bench {

// A program under measurement: its main window, the editor that files go
// into, and its own load and save of a Shift-JIS file.
struct Subject {
    QWidget* window = nullptr;
    QPlainTextEdit* editor = nullptr;
    std::function<void(const QString& path)> load;
    std::function<void(const QString& path)> save;
};

// Sets up the measurement that `args` names, to run once the window is
// shown and the event loop runs; figures go to stdout as "name value" lines.
// Modes:
//   startup            close the window once it has been painted
//   idle               wait a second after the first paint, print memory
//   load FILE          load FILE into the editor, time until painted
//   reload FIRST FILE  load FIRST, then time loading FILE over it
//   undo FILE          load FILE, then time Ctrl+Z and Ctrl+Y, each until
//                      painted
//   save FILE OUT      load FILE, then time saving the editor to OUT
//   type FILE [COUNT]  load FILE, post COUNT key presses (200), time each
//                      until the editor has painted it
// Returns false, after printing why, when `args` names no mode.
bool armMode(const QStringList& args, Subject& subject);

// Milliseconds since the process's main() began (bench::markStart).
double sinceStartMs();
void markStart();

} // namespace bench
