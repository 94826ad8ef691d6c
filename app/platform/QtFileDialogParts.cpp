/*
 * Finds the widgets inside Qt's own file dialog by object name, leaving null any part not found or
 * unusable, and reports the absent names in one warning. lookInFolder reads a look-in entry's
 * folder from its model role.
 */
#include "platform/QtFileDialogParts.h"

#include "platform/NotAsExpected.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace {

// The look-in list's model keeps an entry's folder as a URL under this
// role (QUrlModel::UrlRole in Qt's sources).
constexpr int kUrlRole = Qt::UserRole + 1;

template <typename Part>
Part* part(const QFileDialog& dialog, const char* name)
{
    // findChild searches recursively by default, so a part nested in the dialog's layouts is
    // found.
    return dialog.findChild<Part*>(QLatin1String(name));
}

} // namespace

QtFileDialogParts::QtFileDialogParts(const QFileDialog& dialog)
    : listView(part<QAbstractItemView>(dialog, "listView")),
      treeView(part<QTreeView>(dialog, "treeView")),
      toParentButton(part<QToolButton>(dialog, "toParentButton")),
      lookInCombo(part<QComboBox>(dialog, "lookInCombo")),
      fileNameEdit(part<QLineEdit>(dialog, "fileNameEdit")),
      fileTypeCombo(part<QComboBox>(dialog, "fileTypeCombo")),
      buttonBox(part<QDialogButtonBox>(dialog, "buttonBox"))
{
    // The list's selection is what Qt's dialog reads the chosen rows from.
    if (listView && !listView->selectionModel())
        listView = nullptr;
    // Runs after listView may have been cleared, so a list without a selection model is reported
    // as missing.
    if (const QStringList absent = missing(); !absent.isEmpty())
        qtNotAsExpected("QtFileDialogParts", QStringLiteral("Qt's file dialog has no ") + absent.join(QStringLiteral(", ")));
}

QStringList QtFileDialogParts::missing() const
{
    QStringList names;
    // The parts are compared only against null, so const void* holds pointers of every type in one
    // list.
    const std::pair<const void*, const char*> parts[] = {
        {listView, "listView"},         {treeView, "treeView"},         {toParentButton, "toParentButton"},
        {lookInCombo, "lookInCombo"},   {fileNameEdit, "fileNameEdit"}, {fileTypeCombo, "fileTypeCombo"},
        {buttonBox, "buttonBox"},
    };
    for (const auto& [found, name] : parts)
        if (!found)
            names.append(QLatin1String(name));
    return names;
}

QString QtFileDialogParts::lookInFolder(const QComboBox& lookIn, int row)
{
    const QVariant url = lookIn.itemData(row, kUrlRole);
    // An entry with no URL under that role, or a row out of range, gives a QVariant whose type
    // fails this check.
    if (url.metaType() != QMetaType::fromType<QUrl>())
        return {};
    return url.toUrl().toLocalFile();
}
