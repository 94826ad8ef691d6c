#pragma once


#include <memory>

class QString;
class QWidget;

// The program from start to end: application object, faces, the main window
// made by `createMainWindow`, the event loop. Returns the exit code: 0 after
// any close, 1 when the main window cannot be built.
int runPellorin(std::unique_ptr<QWidget> (*createMainWindow)());

// What the application needs before its window is built: version, style,
// icon, and the layout's face (the derived one from `fontsDir` if needed).
void prepareApplication(const QString& fontsDir);

std::unique_ptr<QWidget> createForm1();
