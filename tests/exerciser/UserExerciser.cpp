/*
 * Drives the real window with a long seeded run of random user actions and checks each action's
 * effects. `main` first tries to enter a mount namespace of its own, then runs the one test
 * through QTest. Each action method sets `action_` to a description and returns a problem text,
 * where empty means fine; `afterEveryAction` then checks the window, and the loop fails with the
 * seed and the last thirty actions. File commands snapshot the target and both editors, let
 * `DialogUser` answer the dialog as planned, and compare the file, the folder and the editors
 * afterwards. `hugeTextAge_` makes sure a 1 MiB paste is saved at once and cleared a few actions
 * later.
 */
#include "ChildProcess.h"
#include "DialogUser.h"
#include "FormFixture.h"
#include "HostileFiles.h"
#include "Observations.h"
#include "UserKeys.h"

#include "files/FilePaths.h"
#include "text/LineBreaks.h"
#include "editor/MemoEdit.h"
#include "editor/MemoText.h"
#include "TemplateCommands.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <map>
#include <optional>
#include <unistd.h>

namespace {

quint64 seedOfThisRun()
{
    bool given = false;
    // `given` is false when the variable is unset or not a number, and only then does a fresh
    // random seed apply; a given 0 is used as is.
    const quint64 seed = qEnvironmentVariable("PELLORIN_EXERCISER_SEED").toULongLong(&given);
    if (given)
        return seed;
    std::random_device device;
    // Each `random_device` draw fills one 32-bit half of the 64-bit seed.
    return (quint64(device()) << 32) | device();
}

} // namespace

// Ten thousand random things a user does, each followed by the checks that
// must hold whatever was done: the program lives, at most one error box
// shows and is gone again, a save that succeeded wrote exactly the editor's
// bytes and loads back as the same bytes, a save that failed left the
// earlier file as it was and no temporary file, a load that succeeded shows
// the file and a load that failed changed nothing, and Ctrl+Z after a load
// brings back the text before it, Ctrl+Y the loaded one.
class UserExerciser : public QObject {
    Q_OBJECT

public:
    explicit UserExerciser(bool privateMounts) : privateMounts_(privateMounts) {}

private slots:
    void initTestCase();
    void tenThousandRandomUserActions();

private:
    bool hugeTextOutlived();
    void ageHugeText();
    QString clearHugeText();
    QString clickIntoEditor();
    QString keys();
    QString pasteText();
    QString fileCommand();
    QString saveHugeText();
    QString runFileCommand(int command, const HostileFiles::Choice& target, bool replace);
    QString undoAndRedoTheLoad(MemoEdit& memo, const QString& before);
    QString afterEveryAction() const;
    // Returns an empty problem text, so an action can end with `return tally(...)`.
    QString tally(const QString& what) { ++counts_[what]; return {}; }

    bool privateMounts_;
    // Every random choice of the run, including those made by `HostileFiles`, comes from this one
    // generator.
    Random random_;
    // The window's parts, found by their layout names.
    template <typename Part>
    Part* part(const char* name) const
    {
        Part* found = form_->findChild<Part*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the window has no %s", name);
        return found;
    }

    std::unique_ptr<TForm1> form_;
    MemoEdit* memo1_ = nullptr;
    MemoEdit* memo2_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::unique_ptr<HostileFiles> files_;
    std::unique_ptr<DialogUser> user_;
    // An editor outside the window, into which a saved file is loaded back and compared.
    std::unique_ptr<MemoEdit> spare_;
    QString action_;
    std::map<QString, int> counts_;
    // Error box texts cut to 100 characters, counted for the closing summary.
    std::map<QString, int> boxes_;
    // How many actions in a row have ended with an editor holding more than 200000 characters.
    int hugeTextAge_ = 0;
};

void UserExerciser::tenThousandRandomUserActions()
{
    const quint64 seed = seedOfThisRun();
    // `qEnvironmentVariableIntValue` gives 0 for a value that is no number, so such a setting runs
    // no actions.
    const int actions = qEnvironmentVariableIsSet("PELLORIN_EXERCISER_ACTIONS") ? qEnvironmentVariableIntValue("PELLORIN_EXERCISER_ACTIONS") : 10000;
    qInfo("seed %llu (PELLORIN_EXERCISER_SEED=%llu replays this run), %d actions", seed, seed, actions);
    // The generator is seeded before `HostileFiles` is built, so the files' own random parts
    // replay too.
    random_.seed(seed);
    files_ = std::make_unique<HostileFiles>(random_, privateMounts_);
    if (!files_->fullDiskMissing().isEmpty())
        qInfo("no full disk in this run: %s", qPrintable(files_->fullDiskMissing()));
    form_ = showNewForm();
    memo1_ = part<MemoEdit>("Memo1");
    memo2_ = part<MemoEdit>("Memo2");
    pages_ = part<QTabWidget>("PageControl1");
    user_ = std::make_unique<DialogUser>();
    spare_ = std::make_unique<MemoEdit>();

    QStringList history;
    std::multimap<qint64, QString> slowest;
    std::map<QString, qint64> timeBy;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < actions; ++i) {
        // Each action starts with a plan that names no path; only `runFileCommand` plans a target.
        user_->plan(QString(), true);
        QElapsedTimer actionClock;
        actionClock.start();
        const int roll = pick(random_, 100);
        // This must test the same conditions in the same order as the next line, so that the time
        // is booked under the kind that actually ran. Rolls 0–2 are clicks (3%), 3–79 keys (77%),
        // 80–91 pastes (12%) and 92–99 file commands (8%).
        const char* kind = hugeTextAge_ == 1 ? "saves of a huge text" : hugeTextOutlived() ? "clearings of a huge text" : roll < 3 ? "clicks" : roll < 80 ? "keys" : roll < 92 ? "pastes" : "file commands";
        QString problem = hugeTextAge_ == 1 ? saveHugeText() : hugeTextOutlived() ? clearHugeText() : roll < 3 ? clickIntoEditor() : roll < 80 ? keys() : roll < 92 ? pasteText() : fileCommand();
        // Runs pending deleteLater deletions now, so that objects the action let go of are gone
        // before the window is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Aging after the action: a huge paste gives age 1, the next action saves it and ages it
        // to 2, two random actions follow at ages 2 and 3, and the action after age 4 clears it.
        // Any action that removes the huge text resets the age to 0.
        ageHugeText();
        // Only the first problem is reported; the common checks run only when the action itself
        // found none.
        if (problem.isEmpty())
            problem = afterEveryAction();
        history.append(QStringLiteral("%1: %2").arg(i).arg(action_));
        slowest.emplace(actionClock.elapsed(), history.constLast().left(120));
        timeBy[QLatin1String(kind)] += actionClock.elapsed();
        // The multimap is ordered by milliseconds, so erasing the first entry keeps the five
        // slowest actions, this one included.
        if (slowest.size() > 5)
            slowest.erase(slowest.begin());
        if (history.size() > 30)
            history.removeFirst();
        for (const QString& box : user_->errorBoxes())
            ++boxes_[box.left(100)];
        // `QFAIL` returns from the test, so a run stops at its first problem; the message carries
        // the seed to replay it.
        if (!problem.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, action %2 (%3): %4\nthe last actions:\n  %5")
                                 .arg(seed).arg(i).arg(action_, problem, history.join(QStringLiteral("\n  ")))));
    }

    qInfo("%d actions in %.1f s, seed %llu", actions, clock.elapsed() / 1000.0, seed);
    for (const auto& [what, count] : counts_)
        qInfo("%6d  %s", count, qPrintable(what));
    for (const auto& [kind, ms] : timeBy)
        qInfo("%8.1f s in %s", ms / 1000.0, qPrintable(kind));
    for (const auto& [ms, what] : slowest)
        qInfo("%6lld ms for action %s", ms, qPrintable(what));
    for (const auto& [text, count] : boxes_)
        qInfo("%6d  error box: %s", count, qPrintable(text));
}

QString UserExerciser::afterEveryAction() const
{
    // The window must still be shown and must still hold both editors under their layout names.
    if (!form_->isVisible() || !form_->findChild<MemoEdit*>(QStringLiteral("Memo1")) || !form_->findChild<MemoEdit*>(QStringLiteral("Memo2")))
        return QStringLiteral("the window is gone");
    // One error box per action is allowed; two or more fail.
    if (user_->errorBoxes().size() > 1)
        return QStringLiteral("%1 error boxes: %2").arg(user_->errorBoxes().size()).arg(user_->errorBoxes().join(QStringLiteral(" | ")));
    // Any modal left open means no dialog was fully answered.
    if (QWidget* modal = QApplication::activeModalWidget())
        return QStringLiteral("%1 is still open").arg(QString::fromLatin1(modal->metaObject()->className()));
    return {};
}

QString UserExerciser::keys()
{
    // Keys go to the form's window handle, which must be the active window again after, for
    // instance, a dialog has closed.
    if (QApplication::activeWindow() != form_.get()) {
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_.get()))
            return QStringLiteral("the window does not become active again");
    }
    auto* memo = qobject_cast<MemoEdit*>(QApplication::focusWidget());
    // Measured before the keys, so that a save refusal already caused by an earlier paste is not
    // blamed on these keys.
    const bool couldSave = memo && encoded(rawText(*memo));
    const PressedKeys pressed = pressRandomKeys(random_, *form_->windowHandle());
    action_ = pressed.description + (memo ? QStringLiteral(" in ") + memo->objectName() : QString());
    tally(QStringLiteral("keys"));
    // Ctrl+Z and Ctrl+Y pass `typedOnly` false, so text they bring back from an earlier paste is
    // not held against them.
    if (pressed.typedOnly && couldSave && refusesOtherThanStandIn(rawText(*memo)))
        return QStringLiteral("keys gave %1 a character that a save refuses").arg(memo->objectName());
    return {};
}

// Qt's editor lays out a 1 MiB line again on every key, for most of a
// second; a user who pasted one clears it again after a while.
bool UserExerciser::hugeTextOutlived()
{
    return hugeTextAge_ > 3;
}

void UserExerciser::ageHugeText()
{
    constexpr int kHuge = 200000;
    // `characterCount` includes the final paragraph separator. The threshold sits far below the
    // 1,048,576 characters of a megabyte line.
    const bool huge = memo1_->document()->characterCount() > kHuge || memo2_->document()->characterCount() > kHuge;
    hugeTextAge_ = huge ? hugeTextAge_ + 1 : 0;
}

QString UserExerciser::clearHugeText()
{
    // The larger editor is the one to clear; on a tie it is Memo2.
    MemoEdit* memo = memo1_->document()->characterCount() > memo2_->document()->characterCount() ? memo1_ : memo2_;
    // The editor's page is shown first, so the click lands on a visible viewport and gives it the
    // focus before Ctrl+A and Del.
    pages_->setCurrentIndex(memo == memo1_ ? 0 : 1);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClick(form_->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form_->windowHandle(), Qt::Key_Delete);
    hugeTextAge_ = 0;
    action_ = QStringLiteral("click into %1, Ctrl+A, Del: clears the huge text").arg(memo->objectName());
    return tally(QStringLiteral("clearing of a huge text"));
}

QString UserExerciser::clickIntoEditor()
{
    auto* memo = pages_->currentIndex() == 0 ? memo1_ : memo2_;
    QWidget* area = memo->viewport();
    // A random point inside the viewport of the editor on the current page.
    const QPoint at(pick(random_, area->width()), pick(random_, area->height()));
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
    action_ = QStringLiteral("click into %1 at %2,%3").arg(memo->objectName()).arg(at.x()).arg(at.y());
    return tally(QStringLiteral("click into an editor"));
}

QString UserExerciser::pasteText()
{
    // One paste in 800 is a 1 MiB line.
    const bool huge = pick(random_, 800) == 0;
    const QString text = huge ? megabyteLine(random_) : hostileText(random_);
    QString shown;
    // A code as a number: since Qt 6.9 arg() takes a char16_t as a character.
    for (QChar c : text.left(40))
        shown += c.isPrint() && c != QChar(0x2028) && c != QChar(0x2029) ? QString(c) : QStringLiteral("<U+%1>").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    action_ = QStringLiteral("paste %1 characters: %2").arg(text.size()).arg(shown);
    paste(*form_->windowHandle(), text);
    return tally(huge ? QStringLiteral("paste of a 1 MiB line") : QStringLiteral("paste"));
}

QString UserExerciser::fileCommand()
{
    // Commands 0 and 2 load, 1 and 3 save. `replace` is true three times in four, to answer a
    // question about replacing a file.
    const int command = pick(random_, 4);
    const bool save = command % 2 == 1;
    const HostileFiles::Choice target = save ? files_->saveTarget(random_) : files_->loadSource(random_);
    return runFileCommand(command, target, pick(random_, 4) != 0);
}

// Saves the editor that holds a 1 MiB text to a new file.
QString UserExerciser::saveHugeText()
{
    const bool first = memo1_->document()->characterCount() > memo2_->document()->characterCount();
    // Command 1 saves Memo1 and command 3 saves Memo2. On a tie, Memo2 is saved, the same editor
    // that `clearHugeText` would pick.
    return runFileCommand(first ? 1 : 3, files_->newTarget(), true);
}

// Command 0 to 3: C1, ASX11, ASX21, ASX22.
QString UserExerciser::runFileCommand(int command, const HostileFiles::Choice& target, bool replace)
{
    const bool save = command % 2 == 1;
    // Commands 0 and 1 act on Memo1, 2 and 3 on Memo2; the other editor must stay as it was.
    MemoEdit& memo = command < 2 ? *memo1_ : *memo2_;
    MemoEdit& other = command < 2 ? *memo2_ : *memo1_;
    static const char* const items[] = {"C1", "ASX11", "ASX21", "ASX22"};
    // `part` stops the whole run through `qFatal` if the window lacks the action.
    QAction* item = part<QAction>(items[command]);
    action_ = QStringLiteral("%1 %2 (%3)%4").arg(item->objectName(), target.path, target.kind, save && !replace ? QStringLiteral(", would not replace") : QString());

    const QString folder = QFileInfo(target.path).path();
    // The target is looked up by the bytes the system takes, which for a Shift-JIS name differ
    // from the typed path.
    const PathState before = PathState::of(target.bytes);
    const QStringList entriesBefore = entries(folder);
    const QString textBefore = rawText(memo);
    const QString otherBefore = rawText(other);
    const int page = pages_->currentIndex();

    user_->plan(target.path, replace, target.bytes, target.byRow);
    item->trigger();
    // Lets queued events run before the dialog user's record and the editors are read.
    QCoreApplication::processEvents();

    const bool confirmed = user_->confirmed();
    const bool failed = !user_->errorBoxes().isEmpty();
    // An unconfirmed dialog is "replace declined" when a question was asked and `replace` was
    // false, otherwise "dialog stayed open, cancelled" or "cancelled". A confirmed one is "error
    // box", "saved" or "loaded".
    const QString outcome = !confirmed ? (!user_->questions().isEmpty() && !replace ? QStringLiteral("replace declined")
                                          : user_->stayedOpen() ? QStringLiteral("dialog stayed open, cancelled") : QStringLiteral("cancelled"))
                                       : failed ? QStringLiteral("error box") : save ? QStringLiteral("saved") : QStringLiteral("loaded");
    tally(QStringLiteral("%1 %2: %3").arg(save ? QStringLiteral("save to") : QStringLiteral("load from"), target.kind, outcome));

    // Every command must show exactly one file dialog.
    if (user_->dialogs() != 1)
        return QStringLiteral("%1 dialogs showed").arg(user_->dialogs());
    if (!user_->missedRow().isEmpty())
        return user_->missedRow();
    // A folder's row, then the button: the dialog goes into the folder.
    const bool folderRow = target.byRow && QFileInfo(target.path).fileName() == QStringLiteral("別");
    // Entering a folder by its row must neither confirm the dialog nor close it.
    if (folderRow && (confirmed || !user_->stayedOpen()))
        return QStringLiteral("the folder's row and the button did not go into the folder");
    // A confirmed dialog must hand back exactly the target's system bytes.
    if (confirmed && user_->returned() != target.bytes)
        return QStringLiteral("the dialog returned %1").arg(QString::fromStdString(pellorin::displayPath(user_->returned())));
    if (rawText(other) != otherBefore || pages_->currentIndex() != page)
        return QStringLiteral("the command changed the other page");
    const PathState after = PathState::of(target.bytes);
    if (!save) {
        // A load, whatever its outcome, must leave the file untouched.
        if (after != before)
            return QStringLiteral("a load changed the file");
        if (!confirmed || failed)
            return rawText(memo) == textBefore ? QString() : QStringLiteral("a load that did not happen changed the editor");
        std::string expected = pellorin::normalizeLineBreaks({before.bytes.constData(), std::size_t(before.bytes.size())});
        // A load shows the bytes only up to the first zero byte. With no zero byte, `find` gives
        // npos and the full size is kept; for bytes "ab\0cd" the expected text is "ab".
        expected.resize(std::min(expected.size(), expected.find('\0')));
        // Compared as re-encoded bytes, not as characters, so characters that share a code still
        // match.
        if (MemoText(memo).textIfSavable() != expected)
            return QStringLiteral("the editor does not show the loaded file");
        // Half the loads that changed the text go on to test undo and redo.
        return rawText(memo) != textBefore && pick(random_, 2) == 0 ? undoAndRedoTheLoad(memo, textBefore) : QString();
    }
    if (rawText(memo) != textBefore)
        return QStringLiteral("a save changed the editor");
    const QStringList entriesAfter = entries(folder);
    // A cancelled or failed save must leave the file as it was and no new entry, such as a
    // temporary file, in its folder.
    if (!confirmed || failed) {
        if (after != before)
            return QStringLiteral("a save that %1 changed the file").arg(failed ? QStringLiteral("failed") : QStringLiteral("was cancelled"));
        return entriesAfter == entriesBefore ? QString() : QStringLiteral("a save that did not happen left %1").arg(entriesAfter.join(QLatin1Char(' ')));
    }
    // After a successful save, the only new name allowed in the folder is the target's own.
    for (const QString& name : entriesAfter)
        if (!entriesBefore.contains(name) && name != QFileInfo(target.path).fileName())
            return QStringLiteral("a save left %1 beside the file").arg(name);
    const std::optional<std::string> bytes = encoded(textBefore);
    if (!bytes)
        return QStringLiteral("a save succeeded with a character that has no code");
    // A target that is still a folder, or whose bytes differ from the editor's encoding, fails.
    if (after.folder || after.bytes != QByteArray::fromStdString(*bytes))
        return QStringLiteral("the saved file (%1 bytes) is not the editor's text (%2 bytes)").arg(after.bytes.size()).arg(bytes->size());
    // Read back as the same bytes; 〜 may come back drawn as ～, its code's
    // own character.
    loadInto(*spare_, target.bytes);
    // The read-back is compared as bytes as well.
    if (MemoText(*spare_).textIfSavable() != bytes)
        return QStringLiteral("loading the saved file shows another text, ") + difference(textBefore, rawText(*spare_));
    return {};
}

// In the editor that a load changed: Ctrl+Z, which must bring back the
// text before the load, the same characters and so the same bytes; then,
// most times, Ctrl+Y or Ctrl+Shift+Z, which must show the loaded text again.
// A load over a text longer than the undo keeps must have cleared the undo.
QString UserExerciser::undoAndRedoTheLoad(MemoEdit& memo, const QString& before)
{
    // A load over a text longer than the undo keeps must have left nothing to undo, and undo is
    // not pressed.
    if (before.size() > memo.undoKeepsAtMost()) {
        if (memo.document()->isUndoAvailable())
            return QStringLiteral("a load over %1 characters left something to undo").arg(before.size());
        return tally(QStringLiteral("load over a text longer than the undo keeps"));
    }
    const QString loaded = rawText(memo);
    // The editor's page is shown and the editor clicked so that Ctrl+Z reaches it.
    pages_->setCurrentIndex(&memo == memo1_ ? 0 : 1);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton);
    QTest::keyClick(form_->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    action_ += QStringLiteral(", click into %1, Ctrl+Z").arg(memo.objectName());
    if (rawText(memo) != before)
        return QStringLiteral("Ctrl+Z after the load did not bring back the text (and so the bytes) before it, ")
               + difference(before, rawText(memo));
    // One time in three, the check stops after the undo; otherwise redo is pressed as Ctrl+Y (1)
    // or Ctrl+Shift+Z (2).
    const int redo = pick(random_, 3);
    if (redo == 0)
        return tally(QStringLiteral("load undone"));
    if (redo == 1)
        QTest::keyClick(form_->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    else
        QTest::keyClick(form_->windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    action_ += redo == 1 ? QStringLiteral(", Ctrl+Y") : QStringLiteral(", Ctrl+Shift+Z");
    if (rawText(memo) != loaded)
        return QStringLiteral("redo after undoing the load did not show the loaded text, ") + difference(loaded, rawText(memo));
    return tally(QStringLiteral("load undone and redone"));
}

namespace {

// A mount namespace of this process's own, made before any thread starts,
// so that every thread sees the tmpfs it mounts and nobody else does.
bool ownMountNamespace()
{
    // Only a process running with effective user ID 0 tries; any other runs without a full disk.
    if (geteuid() != 0)
        return false;
    try {
        enterPrivateMounts();
    } catch (const SystemRefused& refused) {
        // `enterPrivateMounts` reports a refusal through `SystemRefused`, whose reason is logged
        // before the run goes on without its own mounts.
        qInfo("no mount namespace: %s", refused.reason.c_str());
        return false;
    }
    return true;
}

// The offscreen platform says so each time a dialog's size limits change,
// thousands of times a run: the failure's own message would be lost in them.
QtMessageHandler qtTestsHandler = nullptr;

void dropSizeHintNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Every other message goes on to the handler that was installed before, QTest's own.
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        qtTestsHandler(type, context, message);
}

} // namespace

void UserExerciser::initTestCase()
{
    // `initTestCase` runs before the test function, so the filter is in place for every action.
    qtTestsHandler = qInstallMessageHandler(dropSizeHintNotices);
}

int main(int argc, char** argv)
{
    // Called before `QApplication` exists, so before Qt starts any thread.
    const bool privateMounts = ownMountNamespace();
    QApplication app(argc, argv);
    // Qt then assumes 96 DPI whatever the screen reports, so sizes stay the same from machine to
    // machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    UserExerciser test(privateMounts);
    return QTest::qExec(&test, argc, argv);
}

#include "UserExerciser.moc"
