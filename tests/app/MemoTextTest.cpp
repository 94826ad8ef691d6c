/*
 * Tests MemoText, which turns a MemoEdit's characters into the code-page-932 bytes that are saved
 * and puts such bytes back into the editor, together with loadInto and saveFrom. QtTest calls
 * init() before every test function and every data row, and cleanup() after it, so capacity, undo
 * limit and text never carry over between rows. One QTemporaryDir serves the whole run, and file()
 * writes into it in binary mode so line breaks reach the editor unchanged. The checks cover byte
 * round trips, the character capacity, when a load replaces the text and how it paints and
 * scrolls, undo across a load, and the Failure values that reading and loading throw.
 */
#include "editor/MemoText.h"

#include "text/EditorCodec.h"
#include "failures/Failure.h"
#include "text/LineBreaks.h"
#include "editor/MemoEdit.h"
#include "TemplateCommands.h"

#include <QApplication>
#include <QScrollBar>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <fstream>
#include <iterator>

using namespace std::string_view_literals;

class MemoTextTest : public QObject {
    Q_OBJECT

private slots:
    void init() { memo = std::make_unique<MemoEdit>(); }
    void cleanup() { memo.reset(); }

    void bytesSurviveTheWidget_data();
    void bytesSurviveTheWidget();
    void everyByteAndPairSurvivesTheWidget();
    void replacingShowsTheTextFromItsStart();
    void typedCharacterWithoutCodeFailsReading();
    void capacityCountsWhatTheEditorCounts_data();
    void capacityCountsWhatTheEditorCounts();
    void typingAndPastingStopAtTheCapacity();
    void loadReplacesATextThatCannotBeSaved();
    void loadReplacesOnlyATextThatDiffers();
    void loadReplacesWithoutPainting();
    void failedLoadLeavesTheEditorAsItWas();
    void undoTakesBackALoadInOneStep_data();
    void undoTakesBackALoadInOneStep();
    void loadOfTheSameTextAddsNoStep();
    void loadOverATextLongerThanUndoKeepsClearsTheUndo_data();
    void loadOverATextLongerThanUndoKeepsClearsTheUndo();

private:
    // Writes the bytes in binary, so no line break is translated, and returns the path in the form
    // loadInto and saveFrom take. A later call with the same name overwrites the earlier file.
    std::string file(const char* name, std::string_view bytes)
    {
        const std::string path = QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Creates an empty file, saves the editor into it, and reads every byte back. The result is
    // exactly what saveFrom wrote.
    std::string saved()
    {
        const std::string path = file("saved.asx", "");
        saveFrom(*memo, path);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Raw text keeps block breaks as U+2029 and keeps surrogate pairs, so undo checks compare the
    // exact characters, an emoji included.
    QString characters() const { return memo->document()->toRawText(); }
    // As the input method commits it: any character, an emoji too.
    void typeAtStart(const QString& typed)
    {
        // Typing always goes in front of the existing text, which is why the last test expects "t"
        // followed by the earlier bytes.
        memo->moveCursor(QTextCursor::Start);
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(memo.get(), &commit);
    }
    // With the default modifier, press(Qt::Key_Z) is Ctrl+Z and press(Qt::Key_Y) is Ctrl+Y.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) { QTest::keyClick(memo.get(), key, modifiers); }

    std::unique_ptr<MemoEdit> memo;
    QTemporaryDir dir;
};

void MemoTextTest::bytesSurviveTheWidget_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const struct {
        const char* name;
        std::string_view bytes;
    } rows[] = {
        {"CR LF breaks", "a\r\nb\r\n"sv},
        {"lone CR and LF", "a\rb\nc\n\r"sv},
        {"lead byte with CR", "\x83\r\x83\n\x83\r\n"sv},
        {"lead byte at the end", "end\x83"sv},
        {"no character", "\x80\xA0\xFD\xFE\xFF\x85\x40"sv},
        {"shared codes", "\x87\x90\x81\xE0\xED\x40\xFA\x5C\xFA\x4A\x87\x54"sv},
        {"user-defined area", "\xF0\x40\xF9\xFC"sv},
        {"controls", "\x01\x08\t\x0B\x0C\x1B\x7F"sv},
        {"UTF-8 with mark", "\xEF\xBB\xBF<ASX>\xE3\x81\x82"sv},
        {"no final break", "line\r\nlast"sv},
        {"empty lines", "\r\n\r\n\r\n"sv},
    };
    // As a load hands them over.
    for (const auto& row : rows)
        QTest::newRow(row.name) << QByteArray::fromStdString(pellorin::normalizeLineBreaks(row.bytes));
}

void MemoTextTest::bytesSurviveTheWidget()
{
    QFETCH(QByteArray, bytes);
    MemoText text(*memo);
    // replaceText must accept the bytes within the default capacity. text() must then return them
    // unchanged, lone lead bytes and unmapped pairs included.
    QVERIFY(text.replaceText(bytes.toStdString()));
    QCOMPARE(QByteArray::fromStdString(text.text()), bytes);
}

void MemoTextTest::everyByteAndPairSurvivesTheWidget()
{
    // Every single byte from 1 to 255 comes first, then every pair with a lead from 0x81 to 0xFF.
    // Each unit is followed by a space, so no unit runs into the next. That gives 255·2 +
    // 127·255·3 = 97665 bytes. Byte 0 is left out, because a zero byte ends what a load keeps.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += {static_cast<char>(b), ' '};
    for (int lead = 0x81; lead < 0x100; ++lead)
        for (int trail = 1; trail < 256; ++trail)
            all += {static_cast<char>(lead), static_cast<char>(trail), ' '};
    // As a load hands it over: a CR or LF on its own made a line break.
    all = pellorin::normalizeLineBreaks(all);
    MemoText text(*memo);
    QVERIFY(text.replaceText(all));
    QVERIFY(text.text() == all);
}

void MemoTextTest::replacingShowsTheTextFromItsStart()
{
    // The window is small and the lines are long, so both scroll bars have range. After the caret
    // is moved to the end and the view scrolled right, the vertical value is known to be above 0.
    memo->resize(200, 100);
    memo->show();
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "a long line that runs past the right edge of the editor " + std::to_string(i) + "\r\n";
    MemoText text(*memo);
    QVERIFY(text.replaceText(lines));
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
    memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
    QVERIFY(memo->verticalScrollBar()->value() > 0);

    // The new text differs from the shown one by a single trailing byte. Replacing it must still
    // put the caret and both scroll bars back at 0.
    QVERIFY(text.replaceText(lines + "x"));
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    QCOMPARE(memo->textCursor().position(), 0);
}

void MemoTextTest::typedCharacterWithoutCodeFailsReading()
{
    memo->setPlainText(QStringLiteral("first\nsecond 😀"));
    try {
        MemoText(*memo).text();
        QFAIL("read an emoji as Shift-JIS");
    } catch (const pellorin::Failure& failure) {
        QCOMPARE(failure.kind(), pellorin::FailureKind::NoCode);
        QCOMPARE(failure.character(), U'😀');
        QCOMPARE(failure.line(), std::size_t{2});
        // Where a selection of the raw text finds it.
        QCOMPARE(memo->document()->toRawText().mid(qsizetype(failure.position()), 2), QStringLiteral("😀"));
    }
    // For the same text, textIfSavable reports the missing code as nullopt instead of throwing.
    QCOMPARE(MemoText(*memo).textIfSavable(), std::nullopt);
    // The usual variants map to their code-page-932 codes.
    memo->setPlainText(QStringLiteral("〜−‖¢£¬≒"));
    QCOMPARE(MemoText(*memo).text(), std::string("\x81\x60\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x81\xE0"));
}

void MemoTextTest::capacityCountsWhatTheEditorCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    const struct {
        const char* name;
        std::string_view bytes; // into an editor of 10 characters
        bool fits;
    } rows[] = {
        {"ten ASCII", "0123456789"sv, true},
        {"eleven ASCII", "0123456789A"sv, false},
        // Two bytes of a character and CR LF are one character each.
        {"20 bytes, 10 characters", "\x93\xFA\x96\x7B\x8C\xEA\r\n\x93\xFA\x96\x7B\x8C\xEA\r\n\x93\xFA\x96\x7B"sv, true},
        {"22 bytes, 11 characters", "\x93\xFA\x96\x7B\x8C\xEA\r\n\x93\xFA\x96\x7B\x8C\xEA\r\n\x93\xFA\x96\x7B\x8C\xEA"sv, false},
        {"CR LF only, 12 bytes", "\r\n\r\n\r\n\r\n\r\n\r\n"sv, true},
        // A pair that is no character shows as its two bytes.
        {"pairs without a character", "\x85\x40\x85\x40\x85\x40\x85\x40\x85\x40\x85"sv, false},
        {"lone CRs", "\r\r\r\r\r\r\r\r\r\r"sv, true},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QByteArray(row.bytes.data(), static_cast<qsizetype>(row.bytes.size())) << row.fits;
}

void MemoTextTest::capacityCountsWhatTheEditorCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    // Capacity is 10 characters. "before" goes in first, so a refused replacement can be seen to
    // leave it in place. The comparison maps U+2029 to \n and checks against decodeEditorText of
    // whichever bytes should now be showing. Worked row: five unmapped pairs count as 10
    // characters, and the trailing lone byte makes 11, so that row is refused.
    memo->setCapacity(10);
    MemoText text(*memo);
    QVERIFY(text.replaceText("before"));
    QCOMPARE(text.replaceText(bytes.toStdString()), fits);
    const std::u16string shown = pellorin::decodeEditorText(fits ? bytes.toStdString() : std::string("before"));
    QCOMPARE(memo->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
             QString::fromStdU16String(shown));
    if (fits)
        QVERIFY(memo->document()->characterCount() - 1 <= memo->capacity());
}

void MemoTextTest::typingAndPastingStopAtTheCapacity()
{
    // The default capacity is at least 134217728 characters.
    QVERIFY(MemoEdit::kCapacity >= qsizetype(128) * 1024 * 1024);
    // Trace at capacity 10: "01234567" plus "abc" keeps only "ab". Return and the pasted "xyz" are
    // both dropped whole. Backspace leaves 9 characters, Shift+Left selects "a", and "Z" replaces
    // it, giving 9 characters again.
    memo->setCapacity(10);
    MemoText text(*memo);
    // Typing and pasting stop at the capacity; deleting and replacing a
    // selection by as much still work.
    QVERIFY(text.replaceText("01234567"));
    memo->show();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo.get(), QStringLiteral("abc"));
    QCOMPARE(text.text(), std::string("01234567ab"));
    QTest::keyClick(memo.get(), Qt::Key_Return);
    QCOMPARE(text.text(), std::string("01234567ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    memo->paste();
    QCOMPARE(text.text(), std::string("01234567ab"));
    QTest::keyClick(memo.get(), Qt::Key_Backspace);
    QTest::keyClick(memo.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(memo.get(), QStringLiteral("Z"));
    QCOMPARE(text.text(), std::string("01234567Z"));
}

void MemoTextTest::loadReplacesATextThatCannotBeSaved()
{
    const std::string path = file("t.asx", "plain\r\n");
    // While the emoji is shown, text() would throw. A load must still replace such a text.
    memo->setPlainText(QStringLiteral("typed 😀"));
    loadInto(*memo, path);
    QCOMPARE(MemoText(*memo).text(), std::string("plain\r\n"));
}

void MemoTextTest::loadReplacesOnlyATextThatDiffers()
{
    const struct {
        const char* what;
        std::string_view file;
        std::string_view shown;
        bool replacesAgain; // loading the same file a second time
    } cases[] = {
        {"LF breaks", "a\nb\n"sv, "a\r\nb\r\n"sv, false},
        // Equal up to a zero byte is not equal: such a file always replaces.
        {"zero byte", "kept\r\n\0dropped"sv, "kept\r\n"sv, true},
        {"only a zero byte", "\0"sv, ""sv, true},
    };
    for (const auto& c : cases) {
        const std::string path = file("t.asx", c.file);
        // Each case starts from "earlier", so the first load always changes the document. The spy
        // counts contentsChanged to tell whether a load replaced the text. LF breaks show as CR
        // LF, so reloading that file finds an equal text. Only the bytes before a zero byte are
        // shown, so a file containing one never equals what is shown.
        MemoText(*memo).replaceText("earlier");
        QSignalSpy changes(memo->document(), &QTextDocument::contentsChanged);
        loadInto(*memo, path);
        QVERIFY2(changes.count() > 0, c.what);
        QCOMPARE(MemoText(*memo).text(), std::string(c.shown));
        changes.clear();
        loadInto(*memo, path);
        QVERIFY2((changes.count() > 0) == c.replacesAgain, c.what);
        QCOMPARE(MemoText(*memo).text(), std::string(c.shown));
    }
}

void MemoTextTest::loadReplacesWithoutPainting()
{
    // The editor is exposed, so painting could really happen. The lambda records whether updates
    // were enabled at any content change. The load must keep them off while it replaces the text
    // and turn them back on afterwards.
    memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(memo.get()));
    const std::string path = file("t.asx", "new text\r\n");
    bool paintedWhileReplaced = false;
    connect(memo->document(), &QTextDocument::contentsChanged, memo.get(),
            [&] { paintedWhileReplaced |= memo->updatesEnabled(); });
    loadInto(*memo, path);
    QCOMPARE(MemoText(*memo).text(), std::string("new text\r\n"));
    QVERIFY(!paintedWhileReplaced);
    QVERIFY(memo->updatesEnabled());
}

void MemoTextTest::failedLoadLeavesTheEditorAsItWas()
{
    const std::string small = file("small.asx", "0123456789A");
    const struct {
        const char* what;
        std::string path;
        pellorin::FailureKind kind;
        int errnum;
    } cases[] = {
        {"missing", file("x", "") + ".missing", pellorin::FailureKind::Open, ENOENT},
        {"a folder", QFile::encodeName(dir.path()).toStdString(), pellorin::FailureKind::Open, EISDIR},
        {"past the capacity", small, pellorin::FailureKind::EditorRefused, 0},
    };
    // Capacity matters only for the third case. After every failure the text must still be "kept"
    // and updates must be enabled again.
    memo->setCapacity(10);
    for (const auto& c : cases) {
        MemoText(*memo).replaceText("kept");
        try {
            loadInto(*memo, c.path);
            QFAIL(c.what);
        } catch (const pellorin::Failure& failure) {
            QCOMPARE(failure.kind(), c.kind);
            QCOMPARE(failure.errnum(), c.errnum);
        }
        QCOMPARE(MemoText(*memo).text(), std::string("kept"));
        QVERIFY2(memo->updatesEnabled(), c.what);
    }
}

void MemoTextTest::undoTakesBackALoadInOneStep_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed");
    const struct {
        const char* name;
        std::string_view before;
        const char16_t* typed;
    } rows[] = {
        {"template", "<ASX version = \"3.0\">\r\n<title>\x83\x5E\x83\x43\x83\x67\x83\x8B</title>\r\n"sv, u"x"},
        {"byte stand-ins", "\x80\xA0\xFD\xFE\xFF\x85\x40\x83\r\r\nend\x83"sv, u"y"},
        {"empty", ""sv, u"z"},
        {"typed character without a code", "plain\r\n"sv, u"\U0001F600"},
        {"character that shares its code", "plain\r\n"sv, u"‖"}, // saved as ∥'s 81 61
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QByteArray(row.before.data(), static_cast<qsizetype>(row.before.size()))
                                << QString::fromUtf16(row.typed);
}

// Typing, then a load: Ctrl+Z brings back the typed text, the same bytes on
// saving, and then the text before the typing; Ctrl+Y and Ctrl+Shift+Z make
// both again. The text shows from its start after each step of the load.
void MemoTextTest::undoTakesBackALoadInOneStep()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    memo->resize(200, 100);
    memo->show();
    MemoText text(*memo);
    QVERIFY(text.replaceText(before.toStdString()));
    typeAtStart(typed);
    const QString typedText = characters();
    const std::optional<std::string> typedBytes = text.textIfSavable();
    QCOMPARE(typedBytes.has_value(), typed.size() == 1);
    std::string loaded;
    // The file uses LF breaks, which show as CR LF, so the shown bytes are one CR per line longer:
    // loaded.size() + 100.
    for (int i = 0; i < 100; ++i)
        loaded += "a long line of the loaded file, past the editor's right edge " + std::to_string(i) + "\n";
    loadInto(*memo, file("loaded.asx", loaded));
    const std::string shown = text.text();
    QCOMPARE(shown.size(), loaded.size() + 100);

    const auto showsFromStart = [&] {
        return memo->textCursor().position() == 0 && memo->verticalScrollBar()->value() == 0
               && memo->horizontalScrollBar()->value() == 0;
    };
    const auto scrollToEnd = [&] {
        memo->moveCursor(QTextCursor::End);
        memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
    };
    // Scrolling away before each undo or redo means showsFromStart can only pass if that step
    // itself reset the caret and the scroll bars.
    scrollToEnd();
    // The first Ctrl+Z takes back the whole load and restores the typed characters. The second
    // takes back the typing. Ctrl+Y and Ctrl+Shift+Z redo the two steps in that order.
    press(Qt::Key_Z);
    QCOMPARE(characters(), typedText);
    if (typedBytes)
        QVERIFY(saved() == *typedBytes);
    QVERIFY(showsFromStart());
    press(Qt::Key_Z);
    QCOMPARE(QByteArray::fromStdString(text.text()), before);

    press(Qt::Key_Y);
    QCOMPARE(characters(), typedText);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(text.text() == shown);
    QVERIFY(saved() == shown);
    QVERIFY(showsFromStart());
    scrollToEnd();
    press(Qt::Key_Z);
    QCOMPARE(characters(), typedText);
    QVERIFY(showsFromStart());
    press(Qt::Key_Y);
    QVERIFY(text.text() == shown);
    // After the load is redone nothing remains to redo, so the load was one step.
    QVERIFY(!memo->document()->isRedoAvailable());
}

void MemoTextTest::loadOfTheSameTextAddsNoStep()
{
    MemoText text(*memo);
    QVERIFY(text.replaceText("same\r\n"));
    typeAtStart(QStringLiteral("a"));
    // "asame\n" shows as "asame\r\n", which equals the text after typing "a". The load adds no
    // undo step, so Ctrl+Z takes back the typing.
    const int steps = memo->document()->availableUndoSteps();
    loadInto(*memo, file("same.asx", "asame\n"));
    QCOMPARE(memo->document()->availableUndoSteps(), steps);
    press(Qt::Key_Z);
    QCOMPARE(text.text(), std::string("same\r\n"));
}

void MemoTextTest::loadOverATextLongerThanUndoKeepsClearsTheUndo_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("undoable");
    // Ten characters with the typed one; a line break is one.
    QTest::newRow("as long as it keeps") << QByteArray("12345678\r\n") << true;
    QTest::newRow("one character longer") << QByteArray("123456789\r\n") << false;
}

void MemoTextTest::loadOverATextLongerThanUndoKeepsClearsTheUndo()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, undoable);
    // Undo keeps at most 10 characters. With the typed "t", "12345678\r\n" is 10 characters and is
    // kept. "123456789\r\n" is 11, so the load clears the undo stack and Ctrl+Z leaves "new".
    memo->setUndoKeepsAtMost(10);
    MemoText text(*memo);
    QVERIFY(text.replaceText(before.toStdString()));
    typeAtStart(QStringLiteral("t"));
    loadInto(*memo, file("new.asx", "new"));
    QCOMPARE(memo->document()->isUndoAvailable(), undoable);
    press(Qt::Key_Z);
    QCOMPARE(QByteArray::fromStdString(text.text()), undoable ? "t" + before : QByteArray("new"));
}

QTEST_MAIN(MemoTextTest)
#include "MemoTextTest.moc"
