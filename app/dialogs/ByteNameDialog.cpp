#include "dialogs/ByteNameDialog.h"

#include "dialogs/ByteNameRows.h"
#include "dialogs/NameOnlyIcons.h"
#include "files/FilePaths.h"
#include "files/FolderNames.h"
#include "files/SpecialFiles.h"
#include "text/NameText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>

namespace {

// Marks the look-in list's rows made here, against Qt's own.
constexpr int kFilledHereRole = Qt::UserRole + 64;

QString shown(const std::string& name) { return QString::fromStdU16String(pellorin::nameText(name)); }

bool isFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

QString hexOf(const std::string& bytes)
{
    QString hex;
    for (const char b : bytes)
        hex += QStringLiteral("%1 ").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    return hex.trimmed();
}

// A name that reads like another in its folder, told apart by its bytes.
QString distinctName(const std::string& path)
{
    const std::string name = pellorin::nameOf(path);
    const std::vector<std::string> entries = pellorin::folderEntries(pellorin::folderOf(path));
    if (pellorin::findTypedNames(pellorin::nameText(name), entries).size() < 2)
        return shown(name);
    return QStringLiteral("%1（%2 の名前: %3）")
        .arg(shown(name), pellorin::isUtf8(name) ? QStringLiteral("UTF-8") : QStringLiteral("Shift-JIS"), hexOf(name));
}

// Qt opens every new dialog in the folder the last one was in; where that
// was a folder Qt cannot hold, it was given the nearest one above it.
std::string& lastByteFolder()
{
    static std::string folder;
    return folder;
}

std::string nearestUtf8Folder(std::string folder)
{
    while (!pellorin::isUtf8(folder))
        folder = pellorin::folderOf(folder);
    return folder;
}

} // namespace

namespace {

QFileDialog& withOwnWidgets(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

ByteNameDialog::ByteNameDialog(QWidget* parent)
    : QFileDialog(parent), parts_(withOwnWidgets(*this)), rows_(new ByteNameRows(this)), watcher_(new QFileSystemWatcher(this))
{
    setIconProvider(&NameOnlyIcons::instance());
    setProxyModel(rows_);
    connect(this, &QFileDialog::filterSelected, rows_, &ByteNameRows::refresh);
    // Files made, removed or renamed while the dialog is open.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, rows_, &ByteNameRows::refresh);
    if (auto* files = qobject_cast<QFileSystemModel*>(rows_->sourceModel()))
        connect(files, &QFileSystemModel::rootPathChanged, this, &ByteNameDialog::folderShown);
    connect(rows_, &ByteNameRows::skippedGivenBack, this, &ByteNameDialog::keepShowingFolder);

    // Qt would take the path of a row, or go up or into a folder, by its
    // model's text: the added rows and the folders in /proc/self/fd need
    // the bytes instead.
    for (QAbstractItemView* view : {parts_.listView, static_cast<QAbstractItemView*>(parts_.treeView)}) {
        if (!view)
            continue;
        if (QtFileDialogParts::takeOver(view, &QAbstractItemView::activated, *this))
            connect(view, &QAbstractItemView::activated, this, &ByteNameDialog::activate);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // A click on a row that Qt had already selected, for the name in the
        // field, changes no selection: it points at that row all the same.
        connect(view, &QAbstractItemView::pressed, this, &ByteNameDialog::pointAtSelection);
    }
    if (QtFileDialogParts::takeOver(parts_.toParentButton, &QToolButton::clicked, *this))
        connect(parts_.toParentButton, &QToolButton::clicked, this, &ByteNameDialog::goToParent);
    if (QComboBox* lookIn = parts_.lookInCombo) {
        if (QtFileDialogParts::takeOver(lookIn, &QComboBox::textActivated, *this))
            connect(lookIn, &QComboBox::textActivated, this, &ByteNameDialog::goToLookInEntry);
        lookIn->installEventFilter(this);
        lookIn->view()->installEventFilter(this);
        connect(lookIn->model(), &QAbstractItemModel::dataChanged, this, &ByteNameDialog::nameShownFolder, Qt::QueuedConnection);
    }
    // Qt writes the names of the rows selected into the name field, those it
    // selects by itself for a name set there too, cutting that name to the
    // row's once the folder is read: the name set is kept as set instead.
    if (parts_.listView) {
        QItemSelectionModel* selection = parts_.listView->selectionModel();
        echoesSelection_ = !QtFileDialogParts::takeOver(selection, &QItemSelectionModel::selectionChanged, *this);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &ByteNameDialog::userSelected);
    }
    if (parts_.fileNameEdit)
        connect(parts_.fileNameEdit, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    // The added rows come in after Qt's, the proposed one among them.
    connect(rows_, &QAbstractItemModel::rowsInserted, this, &ByteNameDialog::keepProposalSelected, Qt::QueuedConnection);
    connect(rows_, &QAbstractItemModel::layoutChanged, this, &ByteNameDialog::keepProposalSelected, Qt::QueuedConnection);

    if (!lastByteFolder().empty() && directory().absolutePath() == QString::fromStdString(nearestUtf8Folder(lastByteFolder())))
        showFolder(lastByteFolder());
    else
        folderShown();
}

ByteNameDialog::~ByteNameDialog() = default;

std::string ByteNameDialog::shownFolder() const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(rows_->sourceModel());
    const QString root = files ? files->rootPath() : QString();
    return root.isEmpty() ? std::string("/") : folders_.systemPath(root);
}

bool ByteNameDialog::showingByteFolder() const { return !pellorin::isUtf8(shownFolder()); }

void ByteNameDialog::showFolder(const std::string& folder)
{
    const QString qtPath = folders_.qtPath(folder);
    if (!qtPath.isEmpty())
        setDirectory(qtPath);
}

// As Qt enters a folder: shown, and said so.
void ByteNameDialog::enter(std::string folder)
{
    showFolder(folder);
    emit directoryEntered(QString::fromStdString(pellorin::displayPath(folder)));
}

// Each time another folder shows: what was pointed at in the last one is
// gone, the added rows follow this one, and no descriptor's path stays in
// the look-in list's history.
void ByteNameDialog::folderShown()
{
    pointed_.reset();
    typed_ = false;
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    const auto* files = qobject_cast<const QFileSystemModel*>(rows_->sourceModel());
    if (files && !files->rootPath().isEmpty())
        watcher_->addPath(files->rootPath());
    keepRealFoldersInHistory(Existence::Unchecked);
    nameShownFolder();
}

// A folder shown whose row Qt 6.8's model dropped (its listing of the
// folder above stopped at a name that is no UTF-8) leaves the views on no
// folder at all once the row is given back.
void ByteNameDialog::keepShowingFolder()
{
    const auto* files = qobject_cast<const QFileSystemModel*>(rows_->sourceModel());
    if (!files || files->rootPath().isEmpty())
        return;
    const QModelIndex shown = rows_->mapFromSource(files->index(files->rootPath()));
    if (!shown.isValid())
        return;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(parts_.listView), static_cast<QAbstractItemView*>(parts_.treeView)})
        if (view && view->rootIndex() != shown)
            view->setRootIndex(shown);
}

// A folder gone since is seen only by a stat, which may hang on a stale
// network mount: made only when the user closes the dialog, as Qt's own
// look-in list makes it only when opened.
void ByteNameDialog::keepRealFoldersInHistory(Existence existence)
{
    const QStringList before = history();
    QStringList real;
    for (const QString& path : before) {
        const QString clean = QDir::cleanPath(path);
        if (!DescriptorFolders::isDescriptorPath(clean) && !real.contains(clean)
            && (existence == Existence::Unchecked || QFileInfo(clean).isDir()))
            real.append(clean);
    }
    if (real != before)
        setHistory(real);
}

std::optional<ByteNameDialog::Pointed> ByteNameDialog::rowAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return std::nullopt;
    const QModelIndex name = index.sibling(index.row(), 0);
    Pointed row{{}, false, shownFolder(), parts_.fileNameEdit ? parts_.fileNameEdit->text() : QString()};
    if (const ByteNameRows::Entry* entry = rows_->entry(name)) {
        row.path = inFolder(row.in, entry->name);
        row.folder = entry->folder;
        return row;
    }
    const QString qtPath = name.data(QFileSystemModel::FilePathRole).toString();
    if (qtPath.isEmpty())
        return std::nullopt;
    row.path = folders_.systemPath(qtPath);
    row.folder = isFolder(row.path);
    return row;
}

void ByteNameDialog::setName(const QString& text)
{
    if (!parts_.fileNameEdit)
        return;
    settingName_ = true;
    parts_.fileNameEdit->setText(text);
    settingName_ = false;
}

void ByteNameDialog::propose(const std::string& path)
{
    showFolder(pellorin::folderOf(path));
    const std::string name = pellorin::nameOf(path);
    setName(shown(name));
    proposal_ = Pointed{path, false, shownFolder(), shown(name)};
    if (!parts_.listView)
        return;
    // Not the row Qt selected for the name, which may be a twin's.
    settingName_ = true;
    parts_.listView->selectionModel()->clearSelection();
    if (const QModelIndex row = rows_->indexOf(name); row.isValid())
        parts_.listView->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settingName_ = false;
}

std::string ByteNameDialog::chosenPath() const
{
    if (!chosen_.empty())
        return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : folders_.systemPath(files.constFirst());
}

// A row chosen by mouse or keys in the list; not one that Qt selects by
// itself, for a name being typed or proposed: the name field shows its
// name, as Qt's own rows do.
void ByteNameDialog::userSelected(const QItemSelection& selected)
{
    // Rows going away (the folder read again) choose nothing.
    if (selected.isEmpty() || settingName_)
        return;
    if (userInList_)
        pointAtSelection();
    else
        keepProposalSelected();
}

// Qt selects the row that the name field's text names once the folder is
// read: for a proposed Shift-JIS file, its UTF-8 twin's. The row selected
// is the proposed file's until the user points or types elsewhere.
void ByteNameDialog::keepProposalSelected()
{
    if (!proposal_ || pointed_ || typed_ || !parts_.listView || !parts_.fileNameEdit || proposal_->in != shownFolder()
        || proposal_->text != parts_.fileNameEdit->text())
        return;
    const QModelIndex row = rows_->indexOf(pellorin::nameOf(proposal_->path));
    QItemSelectionModel* selection = parts_.listView->selectionModel();
    if (!row.isValid() || selection->selectedRows() == QModelIndexList{row})
        return;
    settingName_ = true;
    selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settingName_ = false;
}

void ByteNameDialog::pointAtSelection()
{
    if (settingName_ || !userInList_ || !parts_.listView)
        return;
    const QModelIndexList rows = parts_.listView->selectionModel()->selectedRows();
    // The row chosen, read before the name field changes: Qt reads the name
    // written there into its model, which may move the added rows down.
    std::optional<Pointed> row = rows.size() == 1 ? rowAt(rows.constFirst()) : std::nullopt;
    const QPersistentModelIndex chosen = rows.size() == 1 ? rows.constFirst() : QModelIndex();
    // As Qt names the files chosen: a folder's row leaves the field as it is.
    if (!echoesSelection_) {
        QStringList names;
        for (const QModelIndex& index : rows)
            if (const std::optional<Pointed> each = rowAt(index); each && !each->folder)
                names.append(index.data().toString());
        if (names.size() > 1)
            setName(QLatin1Char('"') + names.join(QLatin1String("\" \"")) + QLatin1Char('"'));
        else if (names.size() == 1)
            setName(names.constFirst());
    }
    if (!row)
        return;
    if (const ByteNameRows::Entry* entry = rows_->entry(chosen); entry && !entry->folder) {
        setName(entry->shown);
        // Qt selects the row its name field's text names, a UTF-8 twin's.
        settingName_ = true;
        parts_.listView->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settingName_ = false;
    }
    row->text = parts_.fileNameEdit ? parts_.fileNameEdit->text() : QString();
    pointed_ = std::move(row);
    typed_ = false;
}

void ByteNameDialog::goToParent()
{
    const std::string folder = shownFolder();
    if (folder != "/")
        enter(pellorin::folderOf(folder));
}

void ByteNameDialog::goToLookInEntry()
{
    QComboBox* lookIn = parts_.lookInCombo;
    const int row = lookIn->currentIndex();
    if (lookIn->itemData(row, kFilledHereRole).toBool() && row >= 0 && row < static_cast<int>(lookInFolders_.size())) {
        enter(lookInFolders_[static_cast<std::size_t>(row)]);
        return;
    }
    const QString folder = QtFileDialogParts::lookInFolder(*lookIn, row);
    enter(folder.isEmpty() ? std::string("/") : folders_.systemPath(folder));
}

// The look-in list, made here rather than by Qt: the folder shown and each
// one above it up to the root, then the folders of the history, each once,
// as they read.
void ByteNameDialog::fillLookIn()
{
    QComboBox* lookIn = parts_.lookInCombo;
    auto* model = qobject_cast<QStandardItemModel*>(lookIn->model());
    if (!model)
        return;
    lookInFolders_.clear();
    for (std::string folder = shownFolder();; folder = pellorin::folderOf(folder)) {
        lookInFolders_.push_back(folder);
        if (folder == "/" || folder == ".")
            break;
    }
    for (const QString& path : history()) {
        const std::string folder = folders_.systemPath(QDir::cleanPath(path));
        if (!DescriptorFolders::isDescriptorPath(path) && isFolder(folder)
            && std::ranges::find(lookInFolders_, folder) == lookInFolders_.end())
            lookInFolders_.push_back(folder);
    }
    const QIcon icon = iconProvider() ? iconProvider()->icon(QAbstractFileIconProvider::Folder) : QIcon();
    model->removeRows(0, model->rowCount());
    for (const std::string& folder : lookInFolders_) {
        auto* item = new QStandardItem(icon, folder == "/" ? QStringLiteral("/") : shown(pellorin::nameOf(folder)));
        item->setToolTip(QString::fromStdString(pellorin::displayPath(folder)));
        item->setData(true, kFilledHereRole);
        model->appendRow(item);
    }
    lookIn->setCurrentIndex(0);
}

// Qt names the folder shown by its path's last part, for a folder in
// /proc/self/fd its descriptor's number: it reads as the folder it is.
void ByteNameDialog::nameShownFolder()
{
    QComboBox* lookIn = parts_.lookInCombo;
    if (!lookIn || !showingByteFolder())
        return;
    const QSignalBlocker quiet(lookIn->model());
    for (int i = 0; i < lookIn->count(); ++i) {
        const QString path = QtFileDialogParts::lookInFolder(*lookIn, i);
        if (!DescriptorFolders::isDescriptorPath(path))
            continue;
        const std::string folder = folders_.systemPath(path);
        if (folder == folders_.systemPath(QString()) || DescriptorFolders::isDescriptorPath(QString::fromStdString(folder)))
            continue;
        lookIn->setItemText(i, shown(pellorin::nameOf(folder)));
        lookIn->setItemData(i, QString::fromStdString(pellorin::displayPath(folder)), Qt::ToolTipRole);
    }
    lookIn->update();
}

void ByteNameDialog::activate(const QModelIndex& index)
{
    const std::optional<Pointed> row = rowAt(index);
    if (!row)
        return;
    if (row->folder)
        enter(row->path);
    else if (index.flags().testFlag(Qt::ItemIsEnabled))
        finish(row->path);
}

void ByteNameDialog::accept()
{
    if (!parts_.fileNameEdit || !parts_.listView) {
        QFileDialog::accept();
        return;
    }
    const QString text = parts_.fileNameEdit->text();
    const std::string folder = shownFolder();
    // What the user pointed at last, while the name field still shows it.
    if (!typed_) {
        for (const std::optional<Pointed>* pointed : {&pointed_, &proposal_}) {
            if (!*pointed || (*pointed)->in != folder || (*pointed)->text != text)
                continue;
            if ((*pointed)->folder)
                enter((*pointed)->path);
            else
                finish((*pointed)->path);
            return;
        }
    }
    // Where Qt still writes the rows it selected for a name set into the
    // name field (which it cuts to the row's name, or quotes where the name
    // selected more rows), its own rule: the first row selected wins. Else
    // the name set is taken as typed, however far Qt has read the folder.
    const QModelIndexList selected = parts_.listView->selectionModel()->selectedRows();
    const QString first = selected.isEmpty() ? QString() : selected.constFirst().data().toString();
    if (echoesSelection_ && !typed_ && !selected.isEmpty()
        && (text == first || text.startsWith(QLatin1Char('"') + first + QLatin1Char('"')))) {
        if (const std::optional<Pointed> row = rowAt(selected.constFirst())) {
            if (row->folder)
                enter(row->path);
            else
                finish(row->path);
            return;
        }
    }
    if (!text.isEmpty())
        acceptTyped(text);
}

// The name typed, in the folder shown (TypedName.h); where it reads as more
// than one name, the one the user says.
void ByteNameDialog::acceptTyped(const QString& text)
{
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const pellorin::TypedName meant =
        pellorin::resolveTypedName(text.toStdU16String(), shownFolder(), home, defaultSuffix().toStdU16String());
    const std::optional<pellorin::TypedChoice> choice =
        meant.choices.size() == 1 ? meant.choices.front() : whichOf(meant.choices, QString::fromStdU16String(meant.named));
    if (!choice)
        return;
    if (choice->folder) {
        enter(choice->path);
        setName(QString());
        return;
    }
    finish(choice->path);
}

// Two names that read alike, such as a UTF-8 name and its Shift-JIS twin,
// or NEC's and IBM's codes of one character: the user says which is meant.
std::optional<pellorin::TypedChoice> ByteNameDialog::whichOf(const std::vector<pellorin::TypedChoice>& choices,
                                                             const QString& typed)
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("「%1」と読める名前が %2 つあります. どれを使いますか?").arg(typed).arg(choices.size()), QMessageBox::Cancel, this);
    std::vector<QAbstractButton*> buttons;
    for (const pellorin::TypedChoice& choice : choices)
        buttons.push_back(box.addButton(distinctName(choice.path), QMessageBox::AcceptRole));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i];
    return std::nullopt;
}

void ByteNameDialog::finish(std::string path)
{
    struct stat st {};
    // A folder, FIFO, socket or device is refused by the load or save; it
    // is no file to replace.
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
        && !pellorin::isSpecialFile(st)) {
        const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(distinctName(path));
        if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    chosen_ = path;
    QDialog::accept();
}

// Qt keeps the folder last shown and the look-in history for the next
// dialog: real folders only.
void ByteNameDialog::done(int result)
{
    const std::string folder = shownFolder();
    lastByteFolder() = pellorin::isUtf8(folder) ? std::string() : folder;
    if (!pellorin::isUtf8(folder))
        setDirectory(QString::fromStdString(nearestUtf8Folder(folder)));
    keepRealFoldersInHistory(Existence::Checked);
    QFileDialog::done(result);
}

void ByteNameDialog::showEvent(QShowEvent* event)
{
    // The file type may have changed since the folder was read.
    rows_->refresh();
    QFileDialog::showEvent(event);
}

bool ByteNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The user's own input to the list, up to the end of its handling.
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick
         || type == QEvent::MouseMove || type == QEvent::KeyPress)
        && !userInList_) {
        for (QAbstractItemView* view : {parts_.listView, static_cast<QAbstractItemView*>(parts_.treeView)}) {
            if (view && (watched == view || watched == view->viewport())) {
                userInList_ = true;
                QMetaObject::invokeMethod(this, [this] { userInList_ = false; }, Qt::QueuedConnection);
            }
        }
    }
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    // Qt's views go up by Backspace through their model's text.
    if (key && key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier && qobject_cast<QAbstractItemView*>(watched)
        && watched != (parts_.lookInCombo ? parts_.lookInCombo->view() : nullptr)) {
        goToParent();
        return true;
    }
    if (parts_.lookInCombo && watched == parts_.lookInCombo) {
        const bool opens = (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                           || (key && (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space
                                       || ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() & Qt::AltModifier)));
        if (opens) {
            fillLookIn();
            // The base's popup, without Qt's refilling of the list.
            parts_.lookInCombo->QComboBox::showPopup();
            return true;
        }
    }
    if (event->type() == QEvent::Show && parts_.lookInCombo && watched == parts_.lookInCombo->view())
        nameShownFolder();
    return QFileDialog::eventFilter(watched, event);
}
