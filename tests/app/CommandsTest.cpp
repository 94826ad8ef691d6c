/*
 * Drives the main window's File menu commands through a scripted user and checks their effects.
 * Each test starts from a freshly shown form and an empty temporary folder made in init, and
 * cleanup destroys the form before removing the folder, so no remembered dialog state or file
 * carries over between tests. A DialogDriver must exist before a command is invoked: it answers
 * the file dialog and any message box that follows, and its seen() record holds what the dialog
 * proposed, where it stood and which questions were asked. Commands are called through the form's
 * click handlers, and results are read from the editors, the FileDialog objects' remembered name
 * and filter, and the bytes on disk.
 */
#include "DialogDriver.h"
#include "FormFixture.h"

#include "BuiltInTemplates.h"
#include "editor/MemoText.h"
#include "platform/EditMenuActions.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <iterator>

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the failed stream yields no characters.
std::string readFile(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The path in Qt's file-name encoding as a std::string, the form in which FileDialog::FileName()
// is compared byte for byte.
std::string systemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

void writeFile(const QString& path, const std::string& bytes)
{
    // The temporary stream flushes and closes at the end of this statement, so the file is
    // complete before the next line loads it.
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
}

// The item that the editor's own context menu shows at `which` (Qt's undo
// or redo, as the program finds it), chosen; false where the menu has no
// such item: a Qt that renamed it.
bool chooseFromEditorsMenu(MemoEdit& memo, QAction* (*which)(const QMenu&), const QString& caption)
{
    // A mouse-reason context menu event at (20,20) of the viewport makes the editor build its
    // standard menu as its child, which findChild then returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), memo.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(memo.viewport(), &event);
    auto* menu = memo.findChild<QMenu*>();
    QAction* item = menu ? which(*menu) : nullptr;
    // Nothing is triggered when the caption does not begin with the expected text or the item is
    // disabled, for instance when there is nothing to undo.
    if (!item || !item->text().startsWith(caption) || !item->isEnabled())
        return false;
    // The editor's menu deletes itself once closed, so closing it and flushing deferred deletes
    // leaves no stale menu for a second call's findChild to pick up.
    item->trigger();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace

// Each slot runs on a form and folder made fresh by init; path() names a file inside that folder.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = showNewForm();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        form.reset();
        dir.reset();
    }

    void menuHoldsTheFiveCommandsInOrder();
    void noShortcutRunsACommand();
    void firstRunProposesNothingWithTheAsxType();
    void dialogsRememberTheirOwnConfirmedPathAndType();
    void cancelChangesNothing();
    void savedNameWithoutExtensionGetsAsx_data();
    void savedNameWithoutExtensionGetsAsx();
    void replacingAnExistingFileIsAskedFirst();
    void loadGoesToItsOwnPageWhicheverIsInFront();
    void missingFileEndsInTheOpenFailure();
    void editorsMenuUndoesAndRedoesALoad();
    void dialogStandsCentredAThirdDown();
    void refusedCharacterIsSelectedOnItsOwnPage_data();
    void refusedCharacterIsSelectedOnItsOwnPage();
    void byteJoinedWithTypedTextIsRefusedInTheUsersWords();
    void sharedCharacterBesideAByteSaves();
    void specialFileIsRefusedAndThePageKeepsItsText_data();
    void specialFileIsRefusedAndThePageKeepsItsText();
    void closeCommandClosesTheWindow();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> dir;
};

// The single File menu must hold exactly seven entries in this order, where an empty caption marks
// a separator (N1 at index 2, N3 at index 5). Every entry, separators included, must have no
// shortcut or icon, be uncheckable and be enabled.
void CommandsTest::menuHoldsTheFiveCommandsInOrder()
{
    QCOMPARE(part<QMenuBar>(*form, "MainMenu1")->actions().size(), 1);
    QCOMPARE(part<QMenu>(*form, "F1")->title(), QStringLiteral("ファイル(&F)"));
    const QList<QAction*> items = part<QMenu>(*form, "F1")->actions();
    const QStringList expected = {QStringLiteral("C1"), QStringLiteral("ASX11"), QStringLiteral("N1"), QStringLiteral("ASX21"),
                                  QStringLiteral("ASX22"), QStringLiteral("N3"), QStringLiteral("N2")};
    const QStringList captions = {QStringLiteral("ASX-1 読込(&1)"), QStringLiteral("ASX-1 作成(&2)"), QString(),
                                  QStringLiteral("ASX-2 読込(&3)"), QStringLiteral("ASX-2 作成(&4)"), QString(),
                                  QStringLiteral("閉じる(&Z)")};
    QCOMPARE(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->objectName(), expected[i]);
        QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
        if (!captions[i].isEmpty())
            QCOMPARE(items[i]->text(), captions[i]);
        QVERIFY(items[i]->shortcut().isEmpty());
        QVERIFY(items[i]->icon().isNull());
        QVERIFY(!items[i]->isCheckable());
        QVERIFY(items[i]->isEnabled());
    }
}

// A driver that cancels is made for each key, so a dialog that did open is recorded and closed
// rather than blocking the test.
void CommandsTest::noShortcutRunsACommand()
{
    part<MemoEdit>(*form, "Memo1")->setFocus();
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_O)}) {
        DialogDriver user{QString()}; // would cancel a dialog, had one opened
        QTest::keySequence(part<MemoEdit>(*form, "Memo1"), keys);
        QVERIFY(!user.seen().dialog);
    }
    // Neither dialog remembers a name, which a confirmed dialog would have left behind.
    QCOMPARE(part<FileDialog>(*form, "SaveDialog1")->FileName(), std::string());
    QCOMPARE(part<FileDialog>(*form, "OpenDialog1")->FileName(), std::string());
}

void CommandsTest::firstRunProposesNothingWithTheAsxType()
{
    // Member-function pointers to the four commands that open a file dialog; the close command N2
    // opens none.
    void (TForm1::*commands[])() = {&TForm1::C1Click, &TForm1::ASX11Click, &TForm1::ASX21Click, &TForm1::ASX22Click};
    for (auto command : commands) {
        DialogDriver user{QString()};
        (form.get()->*command)();
        QVERIFY(user.seen().dialog);
        QCOMPARE(user.seen().proposedPath, QString());
        // fileType is 1-based, so 1 is the first entry of the list compared below.
        QCOMPARE(user.seen().fileType, 1);
        QCOMPARE(user.seen().fileTypes, QStringList({QStringLiteral("ASXファイル (*.asx)"), QStringLiteral("すべてのファイル (*.*)")}));
    }
}

void CommandsTest::dialogsRememberTheirOwnConfirmedPathAndType()
{
    {
        // The first save confirms one.asx with the second file type.
        DialogDriver user(path(QStringLiteral("one.asx")), 2);
        form->ASX11Click();
    }
    {
        DialogDriver user(path(QStringLiteral("one.asx")));
        form->C1Click(); // the open dialog of the same page is another dialog
        QCOMPARE(user.seen().proposedPath, QString());
        QCOMPARE(user.seen().fileType, 1);
    }
    // Opening the save dialog of page 1 again must propose the path and type confirmed in it.
    DialogDriver again{QString()};
    form->ASX11Click();
    QCOMPARE(again.seen().proposedPath, path(QStringLiteral("one.asx")));
    QCOMPARE(again.seen().fileType, 2);
    QCOMPARE(part<FileDialog>(*form, "SaveDialog1")->FilterIndex(), 2);
    // OpenDialog1 holds the name confirmed in its own dialog by the second block, with filter
    // index 1 because that driver left the type as proposed. The second page's dialogs keep their
    // empty name and first filter.
    QCOMPARE(part<FileDialog>(*form, "OpenDialog1")->FileName(), systemPath(path(QStringLiteral("one.asx"))));
    QCOMPARE(part<FileDialog>(*form, "OpenDialog1")->FilterIndex(), 1);
    for (const FileDialog* other : {part<FileDialog>(*form, "OpenDialog2"), part<FileDialog>(*form, "SaveDialog2")}) {
        QCOMPARE(other->FileName(), std::string());
        QCOMPARE(other->FilterIndex(), 1);
    }
}

void CommandsTest::cancelChangesNothing()
{
    {
        DialogDriver user(path(QStringLiteral("kept.asx")), 2);
        form->ASX22Click();
    }
    const std::string saved = readFile(path(QStringLiteral("kept.asx")));
    MemoText(*part<MemoEdit>(*form, "Memo2")).replaceText("changed since");
    {
        // With an empty name the driver rejects the dialog before applying type 1, so the cancel
        // must leave the remembered name, filter index 2 and the file's bytes exactly as the first
        // save left them.
        DialogDriver user(QString(), 1);
        form->ASX22Click();
        QCOMPARE(user.seen().proposedPath, path(QStringLiteral("kept.asx")));
    }
    QCOMPARE(part<FileDialog>(*form, "SaveDialog2")->FileName(), systemPath(path(QStringLiteral("kept.asx"))));
    QCOMPARE(part<FileDialog>(*form, "SaveDialog2")->FilterIndex(), 2);
    QCOMPARE(readFile(path(QStringLiteral("kept.asx"))), saved);
    // The first save wrote the second page's initial text, the one noBannerTemplate() returns.
    QCOMPARE(saved, std::string(pellorin::noBannerTemplate()));
}

// Each row pairs a typed name and a 1-based file type with the name the save must write. .asx is
// appended under either type, an existing extension is kept, and a name with dots inside such as
// "Ver.1.0" is kept as typed.
void CommandsTest::savedNameWithoutExtensionGetsAsx_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("saved");
    QTest::newRow("asx type") << "plain" << 1 << "plain.asx";
    QTest::newRow("all files type") << "other" << 2 << "other.asx";
    QTest::newRow("with extension") << "given.txt" << 1 << "given.txt";
    QTest::newRow("dot inside") << "Ver.1.0" << 1 << "Ver.1.0";
}

void CommandsTest::savedNameWithoutExtensionGetsAsx()
{
    QFETCH(QString, typed);
    QFETCH(int, fileType);
    QFETCH(QString, saved);
    // Saving page 1 must write the banner template under the expected name and remember that name
    // in SaveDialog1. No question is asked, since no file existed there.
    DialogDriver user(path(typed), fileType);
    form->ASX11Click();
    QCOMPARE(part<FileDialog>(*form, "SaveDialog1")->FileName(), systemPath(path(saved)));
    QCOMPARE(readFile(path(saved)), std::string(pellorin::bannerTemplate()));
    QVERIFY(user.seen().questions.isEmpty());
}

void CommandsTest::replacingAnExistingFileIsAskedFirst()
{
    const QString target = path(QStringLiteral("old.asx"));
    writeFile(target, "earlier");
    {
        DialogDriver user(target, 0, false); // "No", then Cancel
        form->ASX11Click();
        // Exactly one question, naming the file, comes before anything is written.
        QCOMPARE(user.seen().questions.size(), 1);
        QVERIFY(user.seen().questions.first().contains(QStringLiteral("old.asx")));
        // Not cut to the name of the row Qt selects for it, which the shown
        // folder would then resolve.
        QCOMPARE(user.seen().nameSet, target);
    }
    // After No and then Cancel, the old bytes stay and the save dialog remembers no name, since
    // nothing was confirmed.
    QCOMPARE(readFile(target), std::string("earlier"));
    QCOMPARE(part<FileDialog>(*form, "SaveDialog1")->FileName(), std::string());
    {
        // Answering Yes replaces the file with page 1's text.
        DialogDriver user(target, 0, true);
        form->ASX11Click();
        QCOMPARE(user.seen().questions.size(), 1);
    }
    QCOMPARE(readFile(target), std::string(pellorin::bannerTemplate()));
}

void CommandsTest::loadGoesToItsOwnPageWhicheverIsInFront()
{
    const QString file = path(QStringLiteral("lf.asx"));
    writeFile(file, "<ASX>\n<Entry>\n");
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    {
        DialogDriver user(file);
        form->ASX21Click();
    }
    // Loading into page 2 while page 1 is in front keeps the tab index at 0. The LF line ends in
    // the file come back as CR LF in the editor's text, and page 1 keeps its template.
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), std::string("<ASX>\r\n<Entry>\r\n"));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));
    QCOMPARE(part<FileDialog>(*form, "SaveDialog2")->FileName(), std::string()); // loading proposes nothing to save

    // With page 2 in front, saving page 1 still writes page 1's text and does not switch tabs.
    part<QTabWidget>(*form, "PageControl1")->setCurrentIndex(1);
    {
        DialogDriver user(path(QStringLiteral("from-memo1.asx")));
        form->ASX11Click();
    }
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
    QCOMPARE(readFile(path(QStringLiteral("from-memo1.asx"))), std::string(pellorin::bannerTemplate()));
}

void CommandsTest::editorsMenuUndoesAndRedoesALoad()
{
    auto* memo = part<MemoEdit>(*form, "Memo1");
    const QString file = path(QStringLiteral("cr.asx"));
    // The file uses CR-only line ends, which the load turns into CR LF.
    writeFile(file, "<ASX>\r<Entry>\r");
    {
        DialogDriver user(file);
        form->C1Click();
    }
    // Saves page 1 to saved.asx and returns the bytes, so undo and redo are checked through what a
    // save actually writes.
    const auto saved = [&] {
        DialogDriver user(path(QStringLiteral("saved.asx")));
        form->ASX11Click();
        return readFile(path(QStringLiteral("saved.asx")));
    };
    QCOMPARE(MemoText(*memo).text(), std::string("<ASX>\r\n<Entry>\r\n"));
    // The cursor is put at the end first, so position 0 afterwards comes from the undo or redo
    // itself.
    memo->moveCursor(QTextCursor::End);
    QVERIFY(chooseFromEditorsMenu(*memo, undoAction, QStringLiteral("元に戻す")));
    QCOMPARE(memo->textCursor().position(), 0);
    // One undo takes back the whole load: the page again saves the banner template it showed
    // before.
    QCOMPARE(saved(), std::string(pellorin::bannerTemplate()));
    QVERIFY(chooseFromEditorsMenu(*memo, redoAction, QStringLiteral("やり直す")));
    QCOMPARE(memo->textCursor().position(), 0);
    // Redo restores the loaded text with its CR LF line ends.
    QCOMPARE(saved(), std::string("<ASX>\r\n<Entry>\r\n"));
}

void CommandsTest::missingFileEndsInTheOpenFailure()
{
    const QString missing = path(QStringLiteral("missing.asx"));
    DialogDriver user(missing);
    form->C1Click();
    // A failed open shows one message that begins with the quoted path and ends in the
    // open-failure phrase, and page 1's text stays unchanged.
    QCOMPARE(user.seen().questions.size(), 1);
    const QString text = user.seen().questions.first();
    QVERIFY2(text.startsWith(QStringLiteral("ファイル \"") + missing + QStringLiteral("\". ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" は開けません.")), qPrintable(text));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));

    // The failed path is proposed the next time, so the open dialog remembers a name even when its
    // load fails.
    DialogDriver again{QString()};
    form->C1Click();
    QCOMPARE(again.seen().proposedPath, missing);
}

void CommandsTest::dialogStandsCentredAThirdDown()
{
    DialogDriver user{QString()};
    form->C1Click();
    const QRect monitor = form->screen()->geometry();
    // By its outer edges, the frame counting.
    const QRect dialog = user.seen().frame;
    // Centred across the screen, with the gap above being one third of the spare height. For
    // example, a 1920x1080 screen and a 600x400 frame give x = (1920-600)/2 = 660 and y =
    // (1080-400)/3 = 226, integer division dropping the remainder.
    QCOMPARE(dialog.x(), monitor.x() + (monitor.width() - dialog.width()) / 2);
    QCOMPARE(dialog.y(), monitor.y() + (monitor.height() - dialog.height()) / 3);
}

// Two characters a save cannot write: one arrives as an ordinary key press and one as an
// input-method commit, so both input paths are covered.
void CommandsTest::refusedCharacterIsSelectedOnItsOwnPage_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("throughInputMethod");
    QTest::newRow("no-break space, typed") << QStringLiteral("\u00A0") << false;
    QTest::newRow("emoji, from the input method") << QStringLiteral("\U0001F600") << true;
}

// On the page not in front, a character that no save can write is typed
// into line 3; the save refuses it, and the editor then has it selected.
void CommandsTest::refusedCharacterIsSelectedOnItsOwnPage()
{
    QFETCH(QString, character);
    QFETCH(bool, throughInputMethod);
    auto* memo = part<MemoEdit>(*form, "Memo2");
    QTextCursor cursor(memo->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 7); // after "<title>"
    memo->setTextCursor(cursor);
    const int typedAt = cursor.position();
    if (throughInputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(memo, &commit);
    } else {
        // The key carries the character as its text, so the editor inserts it as it would a typed
        // key.
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_nobreakspace, character, Qt::NoModifier);
    }
    // The cursor is moved away, so any selection seen afterwards can only have been made by the
    // refused save.
    memo->moveCursor(QTextCursor::End);

    DialogDriver user{path(QStringLiteral("refused.asx"))};
    form->ASX22Click();
    // Expected outcome: one message starting with the line number, no file created, page 1 still
    // in front, and the typed character selected where it was typed.
    QCOMPARE(user.seen().questions.size(), 1);
    QVERIFY2(user.seen().questions.first().startsWith(QStringLiteral("3 行目")), qPrintable(user.seen().questions.first()));
    QVERIFY(!QFile::exists(path(QStringLiteral("refused.asx"))));
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    QCOMPARE(memo->textCursor().selectedText(), character);
    QCOMPARE(memo->textCursor().selectionStart(), typedAt);
}

// A file ending in a lone lead byte, and "A" typed after it: 83 41 would
// load back as "ア", so the save refuses, names the byte and selects it.
void CommandsTest::byteJoinedWithTypedTextIsRefusedInTheUsersWords()
{
    // The byte 0x83 comes last, after the five ASCII characters of "title".
    writeFile(path(QStringLiteral("lead.asx")), "title\x83");
    auto* memo = part<MemoEdit>(*form, "Memo1");
    {
        DialogDriver user(path(QStringLiteral("lead.asx")));
        form->C1Click();
    }
    memo->setFocus();
    // Ctrl+End puts the typed "A" directly after the byte.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("A"));

    DialogDriver user(path(QStringLiteral("joined.asx")));
    form->ASX11Click();
    QCOMPARE(user.seen().questions, QStringList{QStringLiteral("1 行目のバイト 83 と後ろの \"A\" は \"ア\" と読まれるため書けません.")});
    QVERIFY(!QFile::exists(path(QStringLiteral("joined.asx"))));
    // The editor holds the loaded byte 83 as the single character U+F783. The save selects that
    // character at offset 5, right after "title".
    QCOMPARE(memo->textCursor().selectedText(), QString(QChar(0xF783)));
    QCOMPARE(memo->textCursor().selectionStart(), 5);
}

// A byte that is no character, and a wave dash from the input method:
// each reads back as its own bytes.
void CommandsTest::sharedCharacterBesideAByteSaves()
{
    // The literal is split so that the hex escape \x80 does not also take in the B.
    writeFile(path(QStringLiteral("byte.asx")), "A\x80" "B");
    auto* memo = part<MemoEdit>(*form, "Memo2");
    {
        DialogDriver user(path(QStringLiteral("byte.asx")));
        form->ASX21Click();
    }
    memo->moveCursor(QTextCursor::End);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("〜"));
    QApplication::sendEvent(memo, &commit);

    DialogDriver user(path(QStringLiteral("saved.asx")));
    form->ASX22Click();
    QCOMPARE(user.seen().questions, QStringList());
    // The byte comes back unchanged and the wave dash is written as the two bytes 81 60.
    QCOMPARE(readFile(path(QStringLiteral("saved.asx"))), std::string("A\x80" "B\x81\x60"));
}

// Both a named pipe and a character device are loaded and saved onto. "why" is the expected
// message text after the quoted path.
void CommandsTest::specialFileIsRefusedAndThePageKeepsItsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("why");
    QTest::newRow("load a FIFO") << "pipe.asx" << false << "名前付きパイプです は開けません.";
    QTest::newRow("save into a FIFO") << "pipe.asx" << true << "名前付きパイプです を作成できません.";
    QTest::newRow("load a device") << "null.asx" << false << "キャラクタデバイスです は開けません.";
    QTest::newRow("save onto a device") << "null.asx" << true << "キャラクタデバイスです を作成できません.";
}

// A FIFO loaded as an empty text, and a save wrote into it; now each is
// refused with the reason, without first asking to replace it, and neither
// the page nor the folder changes.
void CommandsTest::specialFileIsRefusedAndThePageKeepsItsText()
{
    QFETCH(QString, name);
    QFETCH(bool, save);
    QFETCH(QString, why);
    // Every row makes the FIFO, the device node and the link, so each row starts from the same
    // folder.
    QVERIFY(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.asx"))).constData(), 0644) == 0);
    // A device of the test's own, never the machine's /dev/null: a save gone
    // wrong would replace or fill only this one.
    // The dialog lists it through a link, as it did the machine's.
    if (mknod(QFile::encodeName(path(QStringLiteral("null"))).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // Without the device node only the device rows are skipped. Pipe rows go on with the link
        // left dangling.
        if (name == QLatin1String("null.asx"))
            QSKIP("making a device node needs root");
    }
    // The link target is relative, so it resolves to the node inside the temporary folder.
    QVERIFY(QFile::link(QStringLiteral("null"), path(QStringLiteral("null.asx"))));
    auto* memo = part<MemoEdit>(*form, "Memo1");
    memo->setPlainText(QStringLiteral("unsaved typing"));
    // System and Hidden make the listing include the FIFO, the device and the link, so any entry
    // created or removed shows up as a difference.
    const QStringList before = QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    DialogDriver user(path(name));
    // Save rows run page 1's save command; load rows run its open command.
    save ? form->ASX11Click() : form->C1Click();

    QCOMPARE(user.seen().questions.size(), 1); // no replace question for what is refused anyway
    QCOMPARE(user.seen().questions.last(), QStringLiteral("ファイル \"") + path(name) + QStringLiteral("\". ") + why);
    QCOMPARE(memo->toPlainText(), QStringLiteral("unsaved typing"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
}

void CommandsTest::closeCommandClosesTheWindow()
{
    // Unsaved text does not hold the window open: triggering N2 hides the form, and no modal
    // question is left showing.
    part<MemoEdit>(*form, "Memo1")->setPlainText(QStringLiteral("typed, never saved"));
    part<QAction>(*form, "N2")->trigger();
    QVERIFY(!form->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
