#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <string>

class QAbstractItemModel;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QListView;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The look-in list: shows the whole path of the folder shown, cut in its
// middle where it is too long, as Qt's own; filled as it opens.
class LookInBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A file dialog's widgets, as the user meets them: Qt's public widgets in
// the places, sizes and Tab order of Qt's own file dialog. What they do is
// the dialog's (ByteNameDialog).
struct FileDialogParts {
    LookInBox* lookIn = nullptr;
    QToolButton* back = nullptr;
    QToolButton* forward = nullptr;
    QToolButton* toParent = nullptr;
    QToolButton* newFolder = nullptr;
    QToolButton* listMode = nullptr;
    QToolButton* detailMode = nullptr;
    QListWidget* sidebar = nullptr; // each place's folder as bytes under Qt::UserRole
    QStackedWidget* views = nullptr;
    QListView* list = nullptr;
    QTreeView* details = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* fileTypes = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

// Lays the parts out in `dialog`, both views over `rows`, the detail view
// shown.
FileDialogParts layOutFileDialog(QDialog& dialog, QAbstractItemModel& rows, bool save, const QStringList& fileTypes);

// A folder's whole path as it reads, each of its names read as the list
// reads it.
QString shownPath(const std::string& folder);
