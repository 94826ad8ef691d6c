#include "dialogs/PathCompleter.h"

#include "files/TypedName.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

PathCompleter::PathCompleter(FolderModel& shown, QLineEdit& field) : QCompleter(&field), shown_(shown), field_(field)
{
    setModel(&shown_);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionColumn(0);
    // A key's text before the field asks for the names that fit it; a
    // text set otherwise as well.
    connect(&field_, &QLineEdit::textEdited, this, &PathCompleter::follow);
    connect(&field_, &QLineEdit::textChanged, this, &PathCompleter::follow);
    connect(&typedFolder_, &FolderModel::listed, this, &PathCompleter::offerListed);
}

bool PathCompleter::shownRow(const QModelIndex& picked, QModelIndex& row) const
{
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(picked.model());
    if (!proxy || proxy->sourceModel() != &shown_)
        return false;
    row = proxy->mapToSource(picked);
    return true;
}

bool PathCompleter::eventFilter(QObject* watched, QEvent* event)
{
    // QCompleter hands Enter to the field alone, past the dialog's default
    // button: with nothing chosen from a list that came up late, under
    // the user's typing, the key would be lost.
    // popup() makes the list when there is none: asked only of a key.
    if (event->type() == QEvent::KeyPress && watched == popup()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !popup()->currentIndex().isValid()) {
            popup()->hide();
            emit enteredAsTyped();
            return true;
        }
    }
    return QCompleter::eventFilter(watched, event);
}

QStringList PathCompleter::splitPath(const QString& path) const
{
    return {path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)};
}

QString PathCompleter::pathFromIndex(const QModelIndex& index) const
{
    return typedPath_ + QCompleter::pathFromIndex(index);
}

void PathCompleter::follow(const QString& text)
{
    const QString path = text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (path == typedPath_)
        return;
    typedPath_ = path;
    if (path.isEmpty()) {
        setModel(&shown_);
        return;
    }
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    typedFolder_.setFilter(shown_.filter());
    typedFolder_.show(pellorin::typedPath(path.toStdU16String(), shown_.folder(), home));
    setModel(&typedFolder_);
}

// Rows read after the text was typed: offered as they would have been
// had they been there at once.
void PathCompleter::offerListed()
{
    if (!field_.isVisible() || !field_.hasFocus() || typedPath_.isEmpty() || !field_.text().startsWith(typedPath_))
        return;
    setCompletionPrefix(field_.text());
    if (completionCount() > 0)
        complete();
}
