#pragma once

#include "dialogs/FileDialogParts.h"
#include "files/TypedName.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class FolderModel;
class QAbstractItemView;

// The file dialog, for names that are bytes: Qt's public widgets (a
// look-in list, a sidebar, a list and a detail view, a name field with
// its completer, the file types, the buttons) over one model of the
// dialog's own (FolderModel), in which every name of a folder is a row of
// the same kind, whatever its encoding. It gives the path the user pointed
// at as its exact bytes: the row chosen by mouse or keys, whichever road
// confirms it, or the name typed (TypedName.h), asking which file is meant
// where it reads as more than one.
class ByteNameDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Open, Save };

    struct FileType {
        QString shownAs;
        std::vector<std::u16string> patterns;
    };

    using Parts = FileDialogParts;

    // `fileType`: the index of the type shown first; `defaultSuffix`: the
    // extension a typed name without one gets.
    ByteNameDialog(QWidget* parent, Mode mode, std::vector<FileType> types, int fileType, QString defaultSuffix);
    ~ByteNameDialog() override;

    // Proposes `path`: its folder shown, its name in the name field.
    void propose(const std::string& path);

    // After exec() accepted: the path confirmed, as the system takes it.
    const std::string& chosenPath() const { return chosen_; }

    // The folder shown, as the system takes it.
    std::string shownFolder() const;
    int fileType() const;
    void setShowHidden(bool shown);
    bool showsHidden() const;

    const Parts& parts() const { return parts_; }
    QAbstractItemView* shownView() const;
    FolderModel& rows() const { return *rows_; }

    void accept() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A file or folder, as the user pointed at it.
    struct Pointed {
        std::string path;
        bool folder = false;
        std::string in; // the folder shown then
        QString text;   // the name field then
    };

    void build();
    void showFolder(const std::string& folder);
    // By value: showing the folder resets what the caller may point into.
    void enter(std::string folder);
    void showView(QAbstractItemView* view);
    void goToParent();
    void goBack();
    void goForward();
    void fillLookIn();
    void resetLookIn();
    void pointAt(const QModelIndex& index);
    void pointAtSelection();
    void selectQuietly(const QModelIndex& index);
    void selectTyped(const QString& text);
    void keepProposalSelected();
    void activate(const QModelIndex& index);
    void showMenu(QAbstractItemView* view, const QPoint& at);
    void renameCurrent();
    void deleteCurrent();
    void makeFolder();
    void followRename(const std::string& from, const std::string& to);
    void useFileType(int index);
    void updateAcceptButton();
    void acceptTyped(const QString& text);
    std::optional<pellorin::TypedChoice> whichOf(const std::vector<pellorin::TypedChoice>& choices, const QString& typed);
    void finish(std::string path);
    void setName(const QString& text);
    QModelIndex selectedRow() const;

    Mode mode_;
    std::vector<FileType> types_;
    QString defaultSuffix_;
    FolderModel* rows_;
    Parts parts_;
    std::vector<std::string> lookInFolders_; // the look-in list's rows
    std::vector<std::string> backward_;
    std::vector<std::string> forward_;
    std::optional<Pointed> pointed_;
    std::optional<Pointed> proposal_;
    bool typed_ = false;
    bool quiet_ = false; // the dialog's own changes of the selection and name field
    std::string chosen_;
};
