#pragma once

#include "ModalAnswerer.h"

#include <QPointer>
#include <QStringList>

#include <string>

// Plays the user at every file dialog and message box of the run, as the
// window's command tests do: types the planned full path into a dialog and
// presses Enter, or goes to its folder and clicks its row and then the
// dialog's button; answers a replace question, picks the planned file where
// the dialog asks which one a name means, presses OK in an error box.
// A dialog that is still open once its Enter has been handled (Qt's dialog
// goes into a folder rather than return it) is cancelled.
class DialogUser : public ModalAnswerer {
public:
    // What to do in the next action.
    // `bytes`: the path the system takes; `byRow`: chosen by its row.
    void plan(const QString& path, bool replace, const std::string& bytes = {}, bool byRow = false);

    // What happened in it.
    int dialogs() const { return dialogs_; }
    bool confirmed() const { return confirmed_; }
    const std::string& returned() const { return returned_; }
    bool stayedOpen() const { return stayedOpen_; }
    const QStringList& errorBoxes() const { return errorBoxes_; }
    const QStringList& questions() const { return questions_; }
    // Why a planned row could not be clicked; empty when it was.
    const QString& missedRow() const { return missedRow_; }

private:
    void answer(QMessageBox& box) override;
    void fill(ByteNameDialog& dialog) override;
    void cancelIfStillOpen(QPointer<ByteNameDialog> dialog);

    void clickRow(ByteNameDialog& dialog);

    QString path_;
    std::string bytes_;
    bool byRow_ = false;
    bool replace_ = true;
    int dialogs_ = 0;
    bool confirmed_ = false;
    std::string returned_;
    bool stayedOpen_ = false;
    QStringList errorBoxes_;
    QStringList questions_;
    QString missedRow_;
};
