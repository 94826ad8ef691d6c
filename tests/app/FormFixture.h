#pragma once

#include "dialogs/FileDialog.h"
#include "editor/MemoEdit.h"
#include "Startup.h"
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

// A freshly built main window, shown and active, as at start.
std::unique_ptr<TForm1> showNewForm();

// A part of the window found by its layout name, as assistive technology
// and the user see it; a missing part ends the test run.
template <typename Part>
Part* part(const QObject& form, const char* name)
{
    Part* found = form.findChild<Part*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s named %s", Part::staticMetaObject.className(), name);
    return found;
}

// A test case whose every test function starts with a freshly shown window.
class FormTestCase : public QObject {
    Q_OBJECT

private slots:
    void init() { form = showNewForm(); }
    void cleanup() { form.reset(); }

protected:
    std::unique_ptr<TForm1> form;
};
