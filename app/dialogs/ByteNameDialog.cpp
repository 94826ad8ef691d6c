#include "dialogs/ByteNameDialog.h"

#include "Command.h"
#include "dialogs/FileDialogParts.h"
#include "dialogs/FolderModel.h"
#include "dialogs/PathCompleter.h"
#include "files/FolderNames.h"
#include "files/SpecialFiles.h"
#include "files/TypedName.h"
#include "platform/QtCatalogTexts.h"
#include "text/NameText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const std::string& name) { return QString::fromStdU16String(pellorin::nameText(name)); }

std::string currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// A name that reads like another in its folder, told apart by its bytes;
// `between` goes between the name and its bytes.
QString distinctName(const std::string& path, const QString& between = QStringLiteral("（"), const QString& after = QStringLiteral("）"))
{
    const std::string name = pellorin::nameOf(path);
    const std::vector<std::string> entries = pellorin::folderEntries(pellorin::folderOf(path));
    if (pellorin::findTypedNames(pellorin::nameText(name), entries).size() < 2)
        return shown(name);
    return QStringLiteral("%1%2%3 の名前: %4%5")
        .arg(shown(name), between, pellorin::isUtf8(name) ? QStringLiteral("UTF-8") : QStringLiteral("Shift-JIS"), QString::fromLatin1(pellorin::spacedHex(name)), after);
}

// Where the last dialog was, and the folders dialogs have shown, for the
// next one: while the program runs, as bytes.
std::string& lastFolder()
{
    static std::string folder;
    return folder;
}

std::vector<std::string>& visitedFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

} // namespace

ByteNameDialog::ByteNameDialog(QWidget* parent, Mode mode, std::vector<FileType> types, int fileType, QString defaultSuffix)
    : QDialog(parent), mode_(mode), types_(std::move(types)), defaultSuffix_(std::move(defaultSuffix)), rows_(new FolderModel(this))
{
    build();
    const int type = std::clamp(fileType, 0, std::max(0, static_cast<int>(types_.size()) - 1));
    parts_.fileTypes->setCurrentIndex(type);
    pellorin::RowFilter filter;
    if (!types_.empty())
        filter.patterns = types_[static_cast<std::size_t>(type)].patterns;
    rows_->setFilter(filter);
    connect(parts_.fileTypes, &QComboBox::currentIndexChanged, this, &ByteNameDialog::useFileType);
    const std::string start = !lastFolder().empty() && pellorin::systemFolderLook().isFolder(lastFolder()) ? lastFolder() : currentFolder();
    showFolder(start);
    parts_.nameEdit->setFocus(Qt::OtherFocusReason);
}

ByteNameDialog::~ByteNameDialog() = default;

// What the parts do.
void ByteNameDialog::build()
{
    QStringList typeNames;
    for (const FileType& type : types_)
        typeNames.append(type.shownAs);
    parts_ = layOutFileDialog(*this, *rows_, mode_ == Mode::Save, typeNames);
    parts_.lookIn->beforePopup = [this] { fillLookIn(); };
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(parts_.list), static_cast<QAbstractItemView*>(parts_.details)}) {
        view->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) { showMenu(view, at); });
        connect(view, &QAbstractItemView::activated, this, &ByteNameDialog::activate);
        // A click on a row already selected (by a name typed) points at it all the same.
        connect(view, &QAbstractItemView::pressed, this, &ByteNameDialog::pointAt);
    }
    // Each view its own selection, handed over as the view changes: a view
    // that is not shown says nothing of it to a screen reader.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(parts_.list), static_cast<QAbstractItemView*>(parts_.details)})
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ByteNameDialog::pointAtSelection);
    // The row's name is its cell that keys reach, whichever column Qt's
    // tree steps into first: a screen reader says that cell.
    connect(parts_.details->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && current.column() != 0)
            parts_.details->selectionModel()->setCurrentIndex(current.sibling(current.row(), 0), QItemSelectionModel::NoUpdate);
    });

    auto* completer = new PathCompleter(*rows_, *parts_.nameEdit);
    parts_.nameEdit->setCompleter(completer);
    // The row picked from the names that fit is the one meant, not a twin
    // that reads as its text. Pointed at before the key that picked it
    // goes on to the name field, where Enter confirms it.
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this, completer](const QModelIndex& picked) {
        QModelIndex row;
        pointAt(completer->shownRow(picked, row) ? row : QModelIndex());
    });
    connect(completer, &PathCompleter::enteredAsTyped, this, [this] {
        if (QPushButton* button = parts_.buttons->button(QDialogButtonBox::Ok); button && button->isEnabled())
            button->click();
    });
    connect(parts_.buttons, &QDialogButtonBox::accepted, this, &ByteNameDialog::accept);
    connect(parts_.buttons, &QDialogButtonBox::rejected, this, &ByteNameDialog::reject);

    connect(parts_.lookIn, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(lookInFolders_.size()) && !lookInFolders_[static_cast<std::size_t>(row)].empty())
            QMetaObject::invokeMethod(this, [this, folder = lookInFolders_[static_cast<std::size_t>(row)]] { enter(folder); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, &ByteNameDialog::resetLookIn, Qt::QueuedConnection);
    });
    connect(parts_.back, &QToolButton::clicked, this, &ByteNameDialog::goBack);
    connect(parts_.forward, &QToolButton::clicked, this, &ByteNameDialog::goForward);
    connect(parts_.toParent, &QToolButton::clicked, this, &ByteNameDialog::goToParent);
    connect(parts_.newFolder, &QToolButton::clicked, this, &ByteNameDialog::makeFolder);
    connect(parts_.listMode, &QToolButton::clicked, this, [this] { showView(parts_.list); });
    connect(parts_.detailMode, &QToolButton::clicked, this, [this] { showView(parts_.details); });
    const auto toPlace = [this](const QModelIndex& place) {
        if (place.isValid())
            enter(place.data(Qt::UserRole).toByteArray().toStdString());
    };
    connect(parts_.sidebar, &QAbstractItemView::clicked, this, toPlace);
    connect(parts_.sidebar, &QAbstractItemView::activated, this, toPlace);
    connect(parts_.nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        typed_ = true;
        pointed_.reset();
        selectTyped(text);
        updateAcceptButton();
    });
    connect(parts_.nameEdit, &QLineEdit::textChanged, this, &ByteNameDialog::updateAcceptButton);
    connect(rows_, &FolderModel::listed, this, &ByteNameDialog::keepProposalSelected);
    connect(rows_, &FolderModel::renamed, this, &ByteNameDialog::followRename);
    updateAcceptButton();
}

std::string ByteNameDialog::shownFolder() const { return rows_->folder(); }

int ByteNameDialog::fileType() const { return parts_.fileTypes->currentIndex(); }

bool ByteNameDialog::showsHidden() const { return rows_->filter().hidden; }

void ByteNameDialog::setShowHidden(bool hidden)
{
    pellorin::RowFilter filter = rows_->filter();
    filter.hidden = hidden;
    rows_->setFilter(std::move(filter));
}

void ByteNameDialog::useFileType(int index)
{
    pellorin::RowFilter filter = rows_->filter();
    filter.patterns = index >= 0 && index < static_cast<int>(types_.size()) ? types_[static_cast<std::size_t>(index)].patterns
                                                                            : std::vector<std::u16string>{};
    rows_->setFilter(std::move(filter));
}

void ByteNameDialog::showView(QAbstractItemView* view)
{
    const QModelIndex row = selectedRow();
    const QModelIndex current = shownView()->currentIndex();
    parts_.views->setCurrentWidget(view);
    parts_.listMode->setChecked(view == parts_.list);
    parts_.detailMode->setChecked(view == parts_.details);
    quiet_ = true;
    if (current.isValid())
        view->selectionModel()->setCurrentIndex(current.sibling(current.row(), 0), QItemSelectionModel::NoUpdate);
    view->selectionModel()->clearSelection();
    if (row.isValid())
        view->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    quiet_ = false;
}

QAbstractItemView* ByteNameDialog::shownView() const
{
    return parts_.views->currentWidget() == parts_.list ? static_cast<QAbstractItemView*>(parts_.list) : parts_.details;
}

// Each time another folder shows: what was pointed at in the last one is
// gone, and the look-in list names this one.
void ByteNameDialog::showFolder(const std::string& folder)
{
    pointed_.reset();
    typed_ = false;
    rows_->show(folder);
    std::vector<std::string>& visited = visitedFolders();
    std::erase(visited, folder);
    visited.push_back(folder);
    parts_.toParent->setEnabled(folder != "/");
    // The place shown, if it is one, selected among the places.
    {
        const QSignalBlocker quiet(parts_.sidebar);
        parts_.sidebar->clearSelection();
        for (int i = 0; i < parts_.sidebar->count(); ++i)
            if (parts_.sidebar->item(i)->data(Qt::UserRole).toByteArray().toStdString() == folder)
                parts_.sidebar->item(i)->setSelected(true);
    }
    parts_.back->setEnabled(!backward_.empty());
    parts_.forward->setEnabled(!forward_.empty());
    resetLookIn();
    updateAcceptButton();
}

// As the user goes into a folder: the way back remembered.
void ByteNameDialog::enter(std::string folder)
{
    if (folder == shownFolder())
        return;
    backward_.push_back(shownFolder());
    forward_.clear();
    showFolder(folder);
}

void ByteNameDialog::goToParent()
{
    const std::string folder = shownFolder();
    if (folder != "/")
        enter(pellorin::folderOf(folder));
}

void ByteNameDialog::goBack()
{
    if (backward_.empty())
        return;
    forward_.push_back(shownFolder());
    std::string folder = std::move(backward_.back());
    backward_.pop_back();
    showFolder(folder);
}

void ByteNameDialog::goForward()
{
    if (forward_.empty())
        return;
    backward_.push_back(shownFolder());
    std::string folder = std::move(forward_.back());
    forward_.pop_back();
    showFolder(folder);
}

// The look-in list closed: the folder shown alone, its whole path.
void ByteNameDialog::resetLookIn()
{
    QComboBox* lookIn = parts_.lookIn;
    const QSignalBlocker quiet(lookIn);
    lookIn->clear();
    lookInFolders_ = {shownFolder()};
    lookIn->addItem(QFileIconProvider().icon(QAbstractFileIconProvider::Folder), shownPath(shownFolder()));
    lookIn->setToolTip(shownPath(shownFolder()));
}

// As it opens: the folder shown and each one above it up to the root,
// then the folders shown before, latest first, each once, as they read.
void ByteNameDialog::fillLookIn()
{
    QComboBox* lookIn = parts_.lookIn;
    const QSignalBlocker quiet(lookIn);
    lookIn->clear();
    lookInFolders_.clear();
    const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    for (std::string folder = shownFolder();; folder = pellorin::folderOf(folder)) {
        lookInFolders_.push_back(folder);
        lookIn->addItem(icon, shownPath(folder));
        if (folder == "/" || folder == ".")
            break;
    }
    std::vector<std::string> recent;
    for (auto it = visitedFolders().rbegin(); it != visitedFolders().rend(); ++it)
        if (std::ranges::find(lookInFolders_, *it) == lookInFolders_.end() && pellorin::systemFolderLook().isFolder(*it))
            recent.push_back(*it);
    if (!recent.empty()) {
        lookInFolders_.emplace_back();
        lookIn->addItem(qtText("Recent Places"));
        if (auto* items = qobject_cast<QStandardItemModel*>(lookIn->model()))
            items->item(lookIn->count() - 1)->setEnabled(false);
    }
    for (const std::string& folder : recent) {
        lookInFolders_.push_back(folder);
        lookIn->addItem(icon, shownPath(folder));
    }
    lookIn->setCurrentIndex(0);
}

void ByteNameDialog::setName(const QString& text)
{
    quiet_ = true;
    parts_.nameEdit->setText(text);
    quiet_ = false;
}

QModelIndex ByteNameDialog::selectedRow() const
{
    const QModelIndexList rows = shownView()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.constFirst() : QModelIndex();
}

void ByteNameDialog::selectQuietly(const QModelIndex& index)
{
    quiet_ = true;
    QItemSelectionModel* selection = shownView()->selectionModel();
    if (index.isValid()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        shownView()->scrollTo(index);
    } else {
        selection->clearSelection();
    }
    quiet_ = false;
}

// As the name is typed, the row it names is shown selected: the UTF-8
// spelling where there is one. Not pointed at: the typed text decides.
void ByteNameDialog::selectTyped(const QString& text)
{
    const std::vector<std::string> names = rows_->names();
    const std::optional<std::size_t> found = text.isEmpty() ? std::nullopt : pellorin::findTypedName(text.toStdU16String(), names);
    selectQuietly(found ? rows_->indexOf(names[*found]) : QModelIndex());
}

// A row chosen by mouse or keys: a file's name goes into the name field.
void ByteNameDialog::pointAt(const QModelIndex& index)
{
    const pellorin::FolderRow* row = rows_->row(index);
    if (!row || quiet_)
        return;
    if (!row->folder)
        setName(QString::fromStdU16String(row->shown));
    pointed_ = Pointed{rows_->pathOf(*row), row->folder, shownFolder(), parts_.nameEdit->text()};
    typed_ = false;
    // Folders open where a save would otherwise take the name.
    if (mode_ == Mode::Save)
        parts_.buttons->button(QDialogButtonBox::Ok)->setText(qtText(row->folder ? "&Open" : "&Save"));
    updateAcceptButton();
}

void ByteNameDialog::pointAtSelection()
{
    if (quiet_)
        return;
    if (const QModelIndex row = selectedRow(); row.isValid())
        pointAt(row);
}

void ByteNameDialog::updateAcceptButton()
{
    QPushButton* ok = parts_.buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(!parts_.nameEdit->text().isEmpty() || (pointed_ && pointed_->folder));
    if (mode_ == Mode::Save && !(pointed_ && pointed_->folder && pointed_->text == parts_.nameEdit->text()))
        ok->setText(qtText("&Save"));
}

void ByteNameDialog::propose(const std::string& path)
{
    showFolder(pellorin::folderOf(path));
    const std::string name = pellorin::nameOf(path);
    setName(shown(name));
    proposal_ = Pointed{path, false, shownFolder(), shown(name)};
    keepProposalSelected();
}

// The proposed file's own row shown selected, not its twin's, until the
// user points or types elsewhere.
void ByteNameDialog::keepProposalSelected()
{
    if (!proposal_ || pointed_ || typed_ || proposal_->in != shownFolder() || proposal_->text != parts_.nameEdit->text())
        return;
    const QModelIndex row = rows_->indexOf(pellorin::nameOf(proposal_->path));
    if (row.isValid() && selectedRow() != row)
        selectQuietly(row);
}

void ByteNameDialog::activate(const QModelIndex& index)
{
    const pellorin::FolderRow* row = rows_->row(index);
    if (!row)
        return;
    if (row->folder)
        enter(rows_->pathOf(*row));
    else
        finish(rows_->pathOf(*row));
}

void ByteNameDialog::accept()
{
    const QString text = parts_.nameEdit->text();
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
    if (!text.isEmpty())
        acceptTyped(text);
}

// The name typed, in the folder shown (TypedName.h); where it reads as more
// than one name, the one the user says.
void ByteNameDialog::acceptTyped(const QString& text)
{
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const pellorin::TypedName meant =
        pellorin::resolveTypedName(text.toStdU16String(), shownFolder(), home, defaultSuffix_.toStdU16String());
    const std::optional<pellorin::TypedChoice> choice =
        meant.choices.size() == 1 ? meant.choices.front() : whichOf(meant.choices, QString::fromStdU16String(meant.named));
    if (!choice)
        return;
    if (choice->folder) {
        enter(choice->path);
        setName(QString());
        typed_ = false;
        updateAcceptButton();
        return;
    }
    finish(choice->path);
}

// Two names that read alike, such as a UTF-8 name and its Shift-JIS twin,
// or NEC's and IBM's codes of one character: the user says which is meant.
// Each button names its file on one line and its bytes on the next, so
// that no label needs more room than the box has.
std::optional<pellorin::TypedChoice> ByteNameDialog::whichOf(const std::vector<pellorin::TypedChoice>& choices, const QString& typed)
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("「%1」と読める名前が %2 つあります. どれを使いますか?").arg(typed).arg(choices.size()), QMessageBox::Cancel, this);
    std::vector<QAbstractButton*> buttons;
    for (const pellorin::TypedChoice& choice : choices)
        buttons.push_back(box.addButton(distinctName(choice.path, QStringLiteral("\n"), QString()), QMessageBox::AcceptRole));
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
    if (mode_ == Mode::Save && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !pellorin::isSpecialFile(st)) {
        const QString question = qtText("%1 already exists.\nDo you want to replace it?").arg(distinctName(path));
        if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    chosen_ = std::move(path);
    QDialog::accept();
}

// The next dialog opens where this one was.
void ByteNameDialog::done(int result)
{
    lastFolder() = shownFolder();
    QDialog::done(result);
}

void ByteNameDialog::showMenu(QAbstractItemView* view, const QPoint& at)
{
    const QModelIndex index = view->indexAt(at);
    QMenu menu(view);
    QAction* rename = menu.addAction(qtText("&Rename"), this, &ByteNameDialog::renameCurrent);
    QAction* remove = menu.addAction(qtText("&Delete"), this, &ByteNameDialog::deleteCurrent);
    rename->setEnabled(index.isValid());
    remove->setEnabled(index.isValid());
    menu.addSeparator();
    QAction* hidden = menu.addAction(qtText("Show &hidden files"), this, &ByteNameDialog::setShowHidden);
    hidden->setCheckable(true);
    hidden->setChecked(showsHidden());
    menu.addAction(qtText("&New Folder"), this, &ByteNameDialog::makeFolder);
    menu.exec(view->viewport()->mapToGlobal(at));
}

void ByteNameDialog::renameCurrent()
{
    QAbstractItemView* view = shownView();
    const QModelIndex index = view->currentIndex();
    if (index.isValid())
        view->edit(index.sibling(index.row(), 0));
}

// As Qt's dialog deletes: asked first; a folder only while it is empty.
void ByteNameDialog::deleteCurrent()
{
    const QModelIndex index = shownView()->currentIndex();
    const pellorin::FolderRow* row = rows_->row(index);
    if (!row)
        return;
    const std::string path = rows_->pathOf(*row);
    const QString question = qtText("Are you sure you want to delete '%1'?").arg(QString::fromStdU16String(row->shown));
    if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QPersistentModelIndex kept(index);
    bool removed = false;
    // The view moves its selection off the row that goes: nothing chosen by that.
    quiet_ = true;
    runCommand([&] {
        if (kept.isValid())
            rows_->remove(kept);
        removed = true;
    });
    quiet_ = false;
    if (!removed)
        return;
    selectQuietly({});
    // The name field no longer names what is gone.
    for (std::optional<Pointed>* pointed : {&pointed_, &proposal_})
        if (*pointed && (*pointed)->path == path) {
            if ((*pointed)->text == parts_.nameEdit->text())
                setName(QString());
            pointed->reset();
        }
    updateAcceptButton();
}

// A new folder in the folder shown, selected and opened for its name.
void ByteNameDialog::makeFolder()
{
    QModelIndex made;
    runCommand([&] { made = rows_->makeFolder(qtText("New Folder").toStdString()); });
    if (!made.isValid())
        return;
    QAbstractItemView* view = shownView();
    view->setFocus(Qt::OtherFocusReason);
    selectQuietly(made);
    view->edit(made);
}

// A row renamed: what pointed at it points at its new name.
void ByteNameDialog::followRename(const std::string& from, const std::string& to)
{
    const std::string was = pellorin::inFolder(shownFolder(), from);
    for (std::optional<Pointed>* pointed : {&pointed_, &proposal_}) {
        if (!*pointed || (*pointed)->path != was)
            continue;
        (*pointed)->path = pellorin::inFolder(shownFolder(), to);
        if ((*pointed)->text == parts_.nameEdit->text() && !(*pointed)->folder) {
            setName(shown(to));
            (*pointed)->text = shown(to);
        }
    }
}

bool ByteNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (!view || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key that a row's name editor (a child of the viewport) left: Enter
    // has committed the name there, and goes no further (to the dialog's
    // button).
    const QList<QWidget*> editors = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (std::ranges::any_of(editors, &QWidget::isVisible)) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return QDialog::eventFilter(watched, event);
        event->accept();
        return true;
    }
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The row the keys reached, as Qt's views take it, else what the
        // name field says.
        if (view->currentIndex().isValid())
            activate(view->currentIndex());
        else
            accept();
        return true;
    case Qt::Key_Backspace:
        goToParent();
        return true;
    case Qt::Key_Delete:
        deleteCurrent();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}
