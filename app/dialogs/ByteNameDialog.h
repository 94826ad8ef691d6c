#pragma once

#include <QFileDialog>

#include <map>
#include <string>

class ByteNameRows;
class QLineEdit;

// Qt's file dialog for names that are bytes. Qt reads a folder's names as
// UTF-8 and leaves out the others; this dialog lists those too (ByteNameRows),
// lets them be chosen by mouse, keys or by typing the name as shown, enters
// such folders, and gives the path chosen as the exact bytes. A folder whose
// path Qt cannot hold is shown to Qt under its descriptor's name in
// /proc/self/fd, which the system resolves to the folder itself.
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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string systemPath(const QString& qtPath) const;
    bool showingByteFolder() const;
    void showFolder(const std::string& folder);
    void goToParent();
    void goToLookInEntry();
    void activate(const QModelIndex& index);
    void takeSelectedName();
    void nameShownFolder();
    void finish(const std::string& path);
    QLineEdit* nameEdit() const;

    ByteNameRows* rows_;
    std::map<int, std::string> folders_; // descriptor → folder it stands for
    std::string chosen_;
    struct {
        QString text;
        std::string folder;
        std::string path;
    } proposal_;
};
