/*
 * Builds the file dialog's widgets and lays them out in a grid of four rows. The rows are the
 * look-in box with its tool buttons, a splitter holding the places sidebar beside a stack of list
 * and detail views, the name field with the vertical button box, and the file-type box. Both views
 * take the one model passed in. layOutFileDialog returns the widgets in FileDialogParts,
 * unconnected, for the caller to wire. shownPath turns a folder's bytes into the text the look-in
 * box shows.
 */
#include "dialogs/FileDialogParts.h"

#include "accessibility/ScreenReaders.h"
#include "dialogs/Places.h"
#include "platform/QtCatalogTexts.h"
#include "text/NameText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStylePainter>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

// Converts each slash-separated part of the bytes on its own with nameText. For "/home/a", start 1
// finds the slash at 5 and adds "/home", start 6 runs to the end and adds "/a", and start 8 ends
// the loop. An empty string gives empty text, and a trailing slash adds a final empty part, so the
// text ends in "/".
QString shownPath(const std::string& folder)
{
    if (folder == "/")
        return QStringLiteral("/");
    QString path;
    std::size_t start = 1;
    while (start <= folder.size()) {
        const std::size_t slash = std::min(folder.find('/', start), folder.size());
        path += QLatin1Char('/') + QString::fromStdU16String(pellorin::nameText(folder.substr(start, slash - start)));
        start = slash + 1;
    }
    return path;
}

void LookInBox::showPopup()
{
    // The hook runs before Qt opens the list, so it can refill the box's items first; unset, the
    // popup just opens.
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

void LookInBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the frame and arrow first. The label then gets the current text cut in its
    // middle to the edit field's width, less the icon and 4 pixels, so a long path keeps its start
    // and its last folder in view.
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideMiddle, field.width() - option.iconSize.width() - 4);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

namespace {

QToolButton* toolButton(QWidget& parent, QStyle::StandardPixmap icon, const char* tip, const char* description)
{
    auto* button = new QToolButton(&parent);
    button->setIcon(parent.style()->standardIcon(icon, nullptr, &parent));
    button->setAutoRaise(true);
    // The tip doubles as the accessible name; all three texts go through qtText.
    button->setToolTip(qtText(tip));
    button->setAccessibleName(qtText(tip));
    button->setAccessibleDescription(qtText(description));
    return button;
}

// Qt's first widths of its columns, for short English texts; the file
// dialog widens them for a typical file's (FileDialog.cpp).
void setUpViews(QListView& list, QTreeView& details, QAbstractItemModel& rows, const QFont& font)
{
    list.setModel(&rows);
    details.setModel(&rows);
    list.setViewMode(QListView::ListMode);
    list.setFlow(QListView::TopToBottom);
    list.setWrapping(true);
    list.setResizeMode(QListView::Adjust);
    list.setUniformItemSizes(true);
    details.setRootIsDecorated(false);
    details.setItemsExpandable(false);
    details.setUniformRowHeights(true);
    // Sorting is on, with an initial ascending sort by the first column, so clicking a header
    // sorts again through the model's sort().
    details.setSortingEnabled(true);
    details.sortByColumn(0, Qt::AscendingOrder);
    const QFontMetrics metrics(font);
    QHeaderView* header = details.header();
    header->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwww")));
    header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("128.88 GB")));
    header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("mp3Folder")));
    header->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("10/29/81 02:02PM")));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&list), static_cast<QAbstractItemView*>(&details)}) {
        view->setAccessibleName(qtText("Files"));
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Renaming starts only from the edit key, not from clicks. The context menu is left to the
        // dialog through customContextMenuRequested, and rows can be dragged out but nothing
        // dropped in.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
    }
}

} // namespace

FileDialogParts layOutFileDialog(QDialog& dialog, QAbstractItemModel& rows, bool save, const QStringList& fileTypes)
{
    FileDialogParts parts;
    dialog.setWindowTitle(qtText(save ? "Save As" : "Open"));
    dialog.setSizeGripEnabled(true);
    auto* grid = new QGridLayout(&dialog);

    auto* lookInLabel = new QLabel(qtText("Look in:"), &dialog);
    parts.lookIn = new LookInBox(&dialog);
    // Ignored width with a 50-pixel floor: a long path never widens the dialog, and paintEvent
    // elides it instead.
    parts.lookIn->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed));
    parts.lookIn->setMinimumWidth(50);
    lookInLabel->setBuddy(parts.lookIn);
    parts.back = toolButton(dialog, QStyle::SP_ArrowBack, "Back", "Go back");
    parts.back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    parts.forward = toolButton(dialog, QStyle::SP_ArrowForward, "Forward", "Go forward");
    parts.forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    parts.toParent = toolButton(dialog, QStyle::SP_FileDialogToParent, "Parent Directory", "Go to the parent directory");
    parts.toParent->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    parts.newFolder = toolButton(dialog, QStyle::SP_FileDialogNewFolder, "Create New Folder", "Create a New Folder");
    parts.listMode = toolButton(dialog, QStyle::SP_FileDialogListView, "List View", "Change to list view mode");
    parts.detailMode = toolButton(dialog, QStyle::SP_FileDialogDetailedView, "Detail View", "Change to detail view mode");
    // Both mode buttons are checkable, with detail checked to match the details view shown first.
    parts.listMode->setCheckable(true);
    parts.detailMode->setCheckable(true);
    parts.detailMode->setChecked(true);
    auto* top = new QHBoxLayout;
    top->addWidget(parts.lookIn, 1);
    for (QToolButton* button : {parts.back, parts.forward, parts.toParent, parts.newFolder, parts.listMode, parts.detailMode})
        top->addWidget(button);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addLayout(top, 0, 1, 1, 2);

    auto* splitter = new QSplitter(Qt::Horizontal, &dialog);
    splitter->setChildrenCollapsible(false);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    parts.sidebar = new QListWidget(splitter);
    addPlaces(*parts.sidebar);
    parts.views = new QStackedWidget(splitter);
    parts.list = new QListView(parts.views);
    parts.details = new QTreeView(parts.views);
    parts.views->addWidget(parts.list);
    parts.views->addWidget(parts.details);
    parts.views->setCurrentWidget(parts.details);
    // It only shows one view or the other: no layered pane for a screen
    // reader to announce on the way into the list.
    markLayoutOnly(*parts.views);
    setUpViews(*parts.list, *parts.details, rows, dialog.font());
    splitter->addWidget(parts.sidebar);
    splitter->addWidget(parts.views);
    // Extra width goes to the views, not to the sidebar.
    splitter->setStretchFactor(1, 1);
    // As wide as its first place, as Qt's sidebar.
    splitter->setSizes({parts.sidebar->sizeHintForIndex(parts.sidebar->model()->index(0, 0)).width() + 2 * parts.sidebar->frameWidth(), 400});
    grid->addWidget(splitter, 1, 0, 1, 3);

    auto* nameLabel = new QLabel(qtText("File &name:"), &dialog);
    parts.nameEdit = new QLineEdit(&dialog);
    parts.nameEdit->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    nameLabel->setBuddy(parts.nameEdit);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(parts.nameEdit, 2, 1);

    parts.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, &dialog);
    parts.buttons->button(QDialogButtonBox::Ok)->setText(qtText(save ? "&Save" : "&Open"));
    parts.buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // The button box spans the name and file-type rows in the third column.
    grid->addWidget(parts.buttons, 2, 2, 2, 1);

    auto* typeLabel = new QLabel(qtText("Files of type:"), &dialog);
    parts.fileTypes = new QComboBox(&dialog);
    parts.fileTypes->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    parts.fileTypes->addItems(fileTypes);
    typeLabel->setBuddy(parts.fileTypes);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(parts.fileTypes, 3, 1);

    // Qt's order of the parts for Tab.
    QWidget* order[] = {parts.lookIn,  parts.back,    parts.forward, parts.toParent, parts.newFolder, parts.listMode, parts.detailMode,
                        parts.sidebar, parts.details, parts.list,    parts.nameEdit, parts.buttons,   parts.fileTypes};
    // Chains each widget to the next, so Tab walks the array from the look-in box to the file-type
    // box.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // This is only the starting size: the file dialog later widens the columns and the dialog, or
    // restores the size the user left.
    dialog.resize(521, 316);
    return parts;
}
