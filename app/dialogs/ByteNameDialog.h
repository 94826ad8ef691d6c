#pragma once

#include "dialogs/DescriptorFolders.h"
#include "files/TypedName.h"
#include "platform/QtFileDialogParts.h"

#include <QFileDialog>

#include <optional>
#include <string>
#include <vector>

class ByteNameRows;
class QFileSystemWatcher;

// Qt's file dialog for names that are bytes. Qt reads a folder's names as
// UTF-8 and leaves out the others; this dialog lists those too (ByteNameRows),
// and gives the path the user pointed at as its exact bytes: the row chosen
// by mouse or keys, whichever road confirms it, or the name typed, asking
// which file is meant where it reads as more than one. Folders named so are
// entered as any other. Each of the user's actions that Qt would answer
// from its model's text is answered here instead, through Qt's public
// signals; where a part of Qt's dialog is not found, Qt's answer stays.
class ByteNameDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit ByteNameDialog(QWidget* parent);
    ~ByteNameDialog() override;

    // Proposes `path`: its folder shown, its name in the name field.
    void propose(const std::string& path);

    // After exec() accepted: the path confirmed, as the system takes it.
    std::string chosenPath() const;

    // The folder shown, as the system takes it.
    std::string shownFolder() const;

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A file or folder, as the user pointed at it.
    struct Pointed {
        std::string path;
        bool folder = false;
        std::string in; // the folder shown then
        QString text;   // the name field then
    };

    std::optional<Pointed> rowAt(const QModelIndex& index) const;
    bool showingByteFolder() const;
    void showFolder(const std::string& folder);
    // By value: showing the folder resets what the caller may point into.
    void enter(std::string folder);
    void goToParent();
    void goToLookInEntry();
    void activate(const QModelIndex& index);
    void userSelected(const QItemSelection& selected);
    void pointAtSelection();
    void keepProposalSelected();
    void folderShown();
    void keepShowingFolder();
    void fillLookIn();
    void nameShownFolder();
    enum class Existence { Unchecked, Checked };
    void keepRealFoldersInHistory(Existence existence);
    void acceptTyped(const QString& text);
    std::optional<pellorin::TypedChoice> whichOf(const std::vector<pellorin::TypedChoice>& choices, const QString& typed);
    void finish(std::string path);
    void setName(const QString& text);

    QtFileDialogParts parts_;
    ByteNameRows* rows_;
    DescriptorFolders folders_;
    QFileSystemWatcher* watcher_;
    std::optional<Pointed> pointed_;
    std::optional<Pointed> proposal_;
    bool typed_ = false;
    bool settingName_ = false;
    bool userInList_ = false;
    bool echoesSelection_ = true; // Qt's own writing of the selected rows' names
    std::vector<std::string> lookInFolders_; // the look-in list's rows, when filled here
    std::string chosen_;
};
