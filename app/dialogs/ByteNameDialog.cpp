#include "dialogs/ByteNameDialog.h"

#include "dialogs/ByteNameRows.h"
#include "files/FilePaths.h"
#include "files/FolderNames.h"
#include "text/NameText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDescriptors = QStringLiteral("/proc/self/fd/");
// The look-in list's role for an entry's folder (QUrlModel's UrlRole).
constexpr int kUrlRole = Qt::UserRole + 1;

QString shown(const std::string& name) { return QString::fromStdU16String(pellorin::nameText(name)); }

bool isFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Qt opens every new dialog in the folder the last one was in; where that
// was a folder under /proc/self/fd, its descriptor is closed by then.
std::string& lastByteFolder()
{
    static std::string folder;
    return folder;
}

int depthOf(const QString& qtPath) { return static_cast<int>(qtPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()); }

// Whether `folder` is `path` or lies above it.
bool holds(const QString& folder, const QString& path)
{
    return folder == QLatin1String("/") || (path + QLatin1Char('/')).startsWith(folder + QLatin1Char('/'));
}

} // namespace

ByteNameDialog::ByteNameDialog(QWidget* parent) : QFileDialog(parent), rows_(new ByteNameRows(this))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(rows_);
    connect(this, &QFileDialog::filterSelected, rows_, &ByteNameRows::refresh);
    if (auto* files = qobject_cast<QFileSystemModel*>(rows_->sourceModel()))
        connect(files, &QFileSystemModel::rootPathChanged, this, &ByteNameDialog::nameShownFolder);

    // Where Qt would take a path from its model, the added rows and the
    // folders under /proc/self/fd need the bytes instead.
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
            disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex)));
            connect(view, &QAbstractItemView::activated, this, &ByteNameDialog::activate);
            view->installEventFilter(this);
        }
    }
    if (auto* up = findChild<QToolButton*>(QStringLiteral("toParentButton"))) {
        disconnect(up, SIGNAL(clicked()), this, SLOT(_q_navigateToParent()));
        connect(up, &QToolButton::clicked, this, &ByteNameDialog::goToParent);
    }
    if (auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        disconnect(lookIn, SIGNAL(textActivated(QString)), this, SLOT(_q_goToDirectory(QString)));
        connect(lookIn, &QComboBox::textActivated, this, &ByteNameDialog::goToLookInEntry);
        lookIn->view()->installEventFilter(this);
        connect(lookIn->model(), &QAbstractItemModel::dataChanged, this, &ByteNameDialog::nameShownFolder,
                Qt::QueuedConnection);
    }
    if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ByteNameDialog::takeSelectedName);
    if (directory().absolutePath().startsWith(kDescriptors.chopped(1)) && !lastByteFolder().empty())
        showFolder(lastByteFolder());
}

ByteNameDialog::~ByteNameDialog()
{
    lastByteFolder() = showingByteFolder() ? shownFolder() : std::string();
    for (const auto& [descriptor, folder] : folders_)
        ::close(descriptor);
}

QLineEdit* ByteNameDialog::nameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

std::string ByteNameDialog::systemPath(const QString& qtPath) const
{
    if (qtPath.startsWith(kDescriptors)) {
        const qsizetype end = qtPath.indexOf(QLatin1Char('/'), kDescriptors.size());
        bool number = false;
        const int descriptor = qtPath.mid(kDescriptors.size(), end < 0 ? -1 : end - kDescriptors.size()).toInt(&number);
        if (const auto found = folders_.find(descriptor); number && found != folders_.end())
            return found->second + (end < 0 ? std::string() : QFile::encodeName(qtPath.mid(end)).toStdString());
    }
    return QFile::encodeName(qtPath).toStdString();
}

std::string ByteNameDialog::shownFolder() const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(rows_->sourceModel());
    const QString root = files ? files->rootPath() : QString();
    return root.isEmpty() ? std::string("/") : systemPath(root);
}

bool ByteNameDialog::showingByteFolder() const { return !pellorin::isUtf8(shownFolder()); }

void ByteNameDialog::showFolder(const std::string& folder)
{
    if (pellorin::isUtf8(folder)) {
        setDirectory(QString::fromStdString(folder));
        return;
    }
    int descriptor = -1;
    for (const auto& [d, f] : folders_)
        if (f == folder)
            descriptor = d;
    if (descriptor < 0) {
        descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return;
        folders_[descriptor] = folder;
    }
    setDirectory(kDescriptors + QString::number(descriptor));
}

void ByteNameDialog::propose(const std::string& path)
{
    const std::string folder = pellorin::folderOf(path);
    const std::string name = pellorin::nameOf(path);
    showFolder(folder);
    proposal_ = {shown(name), shownFolder(), path};
    if (const QModelIndex row = rows_->indexOf(name); row.isValid())
        if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
            view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    nameEdit()->setText(proposal_.text);
}

std::string ByteNameDialog::chosenPath() const
{
    if (!chosen_.empty())
        return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : systemPath(files.constFirst());
}

void ByteNameDialog::goToParent()
{
    if (showingByteFolder())
        showFolder(pellorin::folderOf(shownFolder()));
    else
        QMetaObject::invokeMethod(this, "_q_navigateToParent");
}

// The look-in list names a folder under /proc/self/fd by the folders above
// the descriptor; each stands for the folder as many steps up.
void ByteNameDialog::goToLookInEntry()
{
    auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    const QString chosen = lookIn->itemData(lookIn->currentIndex(), kUrlRole).toUrl().toLocalFile();
    const auto* files = qobject_cast<const QFileSystemModel*>(rows_->sourceModel());
    const QString root = files->rootPath();
    if (!showingByteFolder() || chosen.isEmpty() || !holds(chosen, root)) {
        QMetaObject::invokeMethod(this, "_q_goToDirectory", Q_ARG(QString, lookIn->currentText()));
        return;
    }
    // The root is the root, however deep the folder shown lies.
    std::string folder = chosen == QLatin1String("/") ? std::string("/") : shownFolder();
    for (int up = depthOf(root) - depthOf(chosen); up > 0; --up)
        folder = pellorin::folderOf(folder);
    showFolder(folder);
}

// In the look-in list, the folder shown under /proc/self/fd and those
// above it read as the folders they stand for.
void ByteNameDialog::nameShownFolder()
{
    auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (!lookIn || !showingByteFolder())
        return;
    const QString root = qobject_cast<const QFileSystemModel*>(rows_->sourceModel())->rootPath();
    const QSignalBlocker quiet(lookIn->model());
    for (int i = 0; i < lookIn->count(); ++i) {
        const QString path = lookIn->itemData(i, kUrlRole).toUrl().toLocalFile();
        if (path.isEmpty() || path == QLatin1String("/") || !holds(path, root))
            continue;
        std::string folder = shownFolder();
        for (int up = depthOf(root) - depthOf(path); up > 0; --up)
            folder = pellorin::folderOf(folder);
        const QString text = folder == "/" ? QStringLiteral("/") : shown(pellorin::nameOf(folder));
        lookIn->setItemText(i, text);
        lookIn->setItemData(i, QString::fromStdString(pellorin::displayPath(folder)), Qt::ToolTipRole);
    }
    lookIn->update();
}

void ByteNameDialog::activate(const QModelIndex& index)
{
    if (const ByteNameRows::Entry* entry = rows_->entry(index)) {
        const std::string folder = shownFolder();
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + entry->name;
        if (entry->folder)
            showFolder(path);
        else
            finish(path);
        return;
    }
    QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, index));
}

void ByteNameDialog::takeSelectedName()
{
    auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    if (selected.size() != 1 || nameEdit()->hasFocus())
        return;
    if (const ByteNameRows::Entry* entry = rows_->entry(selected.constFirst()); entry && !entry->folder)
        nameEdit()->setText(entry->shown);
}

void ByteNameDialog::accept()
{
    const QString text = nameEdit()->text();
    if (!proposal_.path.empty() && text == proposal_.text && shownFolder() == proposal_.folder) {
        finish(proposal_.path);
        return;
    }
    if (text.isEmpty()) {
        auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        if (selected.size() == 1 && rows_->entry(selected.constFirst()))
            activate(selected.constFirst());
        else if (!showingByteFolder())
            QFileDialog::accept();
        return;
    }
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    std::string path = pellorin::typedPath(text.toStdU16String(), shownFolder(), home);
    const QString suffix = defaultSuffix();
    // As Qt does: a name without a dot gets the default extension.
    if (!isFolder(path) && !suffix.isEmpty() && !text.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        path = pellorin::typedPath((text + QLatin1Char('.') + suffix).toStdU16String(), shownFolder(), home);
    if (!showingByteFolder() && pellorin::isUtf8(path)) {
        QFileDialog::accept();
        return;
    }
    if (isFolder(path)) {
        showFolder(path);
        nameEdit()->clear();
        return;
    }
    finish(path);
}

void ByteNameDialog::finish(const std::string& path)
{
    struct stat st {};
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && stat(path.c_str(), &st) == 0) {
        const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(shown(pellorin::nameOf(path)));
        if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    chosen_ = path;
    QDialog::accept();
}

void ByteNameDialog::showEvent(QShowEvent* event)
{
    // The file type may have changed since the folder was read.
    rows_->refresh();
    QFileDialog::showEvent(event);
}

bool ByteNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace
        && qobject_cast<QAbstractItemView*>(watched) && showingByteFolder()) {
        goToParent();
        return true;
    }
    if (event->type() == QEvent::Show && !qobject_cast<QDialog*>(watched))
        nameShownFolder();
    return QFileDialog::eventFilter(watched, event);
}
