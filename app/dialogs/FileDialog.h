#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <string>

class QWidget;

// One of the window's four file dialogs, a child of the window under its
// layout name. It remembers, until the program ends, the full path and the
// file type confirmed in its last successful run, and the size the user
// left it at; the dialog widget itself is built only when it runs.
class FileDialog : public QObject {
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    // Description and pattern pairs, all separated by "|".
    static constexpr const char* kFilter = "ASXファイル (*.asx)|*.asx|すべてのファイル (*.*)|*.*";
    static constexpr const char* kDefaultExt = "asx";

    FileDialog(QWidget* owner, Kind kind, const char* name);

    // Runs the dialog modally over the owner's window; true when the user
    // confirmed a name, which FileName() then holds: the path's bytes as the
    // system takes them, whatever their encoding.
    bool Execute();

    const std::string& FileName() const { return fileName_; }
    int FilterIndex() const { return filterIndex_; }

private:
    QWidget* owner_;
    Kind kind_;
    std::string fileName_;
    int filterIndex_ = 1;
    QSize size_;
};
