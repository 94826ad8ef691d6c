#pragma once

#include <QFileDialog>
#include <QStringList>

class QAbstractItemView;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QToolButton;
class QTreeView;

// Qt's file dialog offers no API to its own widgets: they are found here by
// the object names of its form, and the look-in list's folders by the role
// its model keeps them under. Names and role have held from Qt 6.4 to 6.8
// but are no promise. Each reach is checked where it is made: a part not
// found is null, and the dialog then does what plain Qt does there.
class QtFileDialogParts {
public:
    explicit QtFileDialogParts(const QFileDialog& dialog);

    QAbstractItemView* listView = nullptr;
    QTreeView* treeView = nullptr;
    QToolButton* toParentButton = nullptr;
    QComboBox* lookInCombo = nullptr;
    QLineEdit* fileNameEdit = nullptr;
    QComboBox* fileTypeCombo = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // The object names of the parts this Qt does not have.
    QStringList missing() const;

    // The folder that the look-in list's entry `row` stands for, as Qt
    // keeps it; empty where it keeps none there.
    static QString lookInFolder(const QComboBox& lookIn, int row);

    // Drops the dialog's own handler of `signal` from `part`, so that the
    // caller's takes its place; false, and nothing dropped, where Qt does
    // not handle it so: the caller then leaves Qt's handling as it is.
    template <typename Part, typename Signal>
    static bool takeOver(Part* part, Signal signal, QFileDialog& dialog)
    {
        return part && QObject::disconnect(part, signal, &dialog, nullptr);
    }
};
