// What keys, pastes and drops put into the editors of the window: line
// breaks that every save can write, plain text, and no files.
#include "FormFixture.h"

#include "BuiltInTemplates.h"
#include "text/EditorCodec.h"
#include "editor/MemoText.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include <string>

namespace {

// Views the QString's UTF-16 units without copying. The view is valid only while the string lives,
// which is why saveWouldWrite keeps raw in a local.
std::u16string_view rawView(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool saveWouldWrite(const MemoEdit& memo)
{
    // toRawText keeps the document's own separators between blocks, so the check sees what the
    // editor really holds.
    const QString raw = memo.document()->toRawText();
    // A save counts as writable exactly when the encoder returns a value.
    return pellorin::tryEncodeEditorText(rawView(raw)).has_value();
}

// Drags `data` over the editor and drops it at its first character.
void drop(MemoEdit& memo, const QMimeData& data)
{
    QWidget* target = memo.viewport();
    // The cursor rectangle of a cursor at the document start gives a point over the first
    // character.
    const QPoint at = memo.cursorRect(QTextCursor(memo.document())).center();
    // Enter, move and drop are sent in the order a real drag delivers them, all offering both copy
    // and move.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

// The text that X11 gives a key press with these modifiers.
QString typedText(int key, Qt::KeyboardModifiers modifiers)
{
    // For letters, Ctrl gives the control character, e.g. Ctrl+M gives 0x4D & 0x1F = 0x0D, a
    // carriage return. Otherwise Shift gives the capital and no Shift the lower case, e.g. A
    // (0x41) + 32 = 0x61.
    if (key >= 'A' && key <= 'Z') {
        if (modifiers & Qt::ControlModifier)
            return QString(QChar(key & 0x1F));
        return QString(QChar(modifiers & Qt::ShiftModifier ? key : key + 32));
    }
    // Other printable keys type their own character whatever modifiers are held.
    if (key < 0x7F)
        return QString(QChar(key));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    // Any other key types nothing.
    default:
        return {};
    }
}

} // namespace

class EditorInputTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { form.reset(); }

    void everyEnterKeyBreaksTheLineOnce_data();
    void everyEnterKeyBreaksTheLineOnce();
    void noKeyCombinationTypesWhatASaveRefuses();
    void pastedLineBreaksBecomeTheEditorsOwn_data();
    void pastedLineBreaksBecomeTheEditorsOwn();
    void droppedTextIsInsertedAndDroppedFilesAreNot();

private:
    // memo is page 1's editor, which init focuses with its cursor at the start.
    std::unique_ptr<TForm1> form;
    MemoEdit* memo = nullptr;
};

void EditorInputTest::init()
{
    form = showNewForm();
    memo = part<MemoEdit>(*form, "Memo1");
    memo->setFocus();
    // Starting at the beginning puts typed, pasted or dropped text before the banner template,
    // which the comparisons rely on.
    memo->moveCursor(QTextCursor::Start);
}

void EditorInputTest::everyEnterKeyBreaksTheLineOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    } held[] = {{"", {}},
                {"Shift+", Qt::ShiftModifier},
                {"Ctrl+", Qt::ControlModifier},
                {"Ctrl+Shift+", Qt::ControlModifier | Qt::ShiftModifier}};
    // Eight rows: main and keypad Enter under each of four modifier sets. The keypad key also
    // carries KeypadModifier, as a press on the keypad does.
    for (const auto& h : held) {
        QTest::addRow("%sEnter", h.name) << Qt::Key_Return << h.modifiers;
        QTest::addRow("%skeypad Enter", h.name) << Qt::Key_Enter << (h.modifiers | Qt::KeypadModifier);
    }
}

void EditorInputTest::everyEnterKeyBreaksTheLineOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTest::keyClick(memo, key, modifiers);
    // Exactly one CR LF goes in before the template and the cursor lands on the second block,
    // whichever modifiers are held.
    QCOMPARE(MemoText(*memo).text(), "\r\n" + std::string(pellorin::bannerTemplate()));
    QCOMPARE(memo->textCursor().blockNumber(), 1);
}

// Every key with every combination of Shift, Ctrl, Alt and Meta, on the
// editor of the window: whatever it does to the text, a save can write it.
void EditorInputTest::noKeyCombinationTypesWhatASaveRefuses()
{
    // Gives the clipboard some text, so that paste keys hit during the sweep insert something.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QList<int> keys;
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
        if (key < 'a' || key > 'z') // Qt's keys are the capitals
            keys.append(key);
    // Adds the range of special keys from Key_Escape through Key_Direction_R.
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        keys.append(key);
    const Qt::KeyboardModifier held[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier};
    // The 16 values of a four-bit mask give every subset of the four modifiers, e.g. 5 = Shift and
    // Alt.
    for (int combination = 0; combination < 16; ++combination) {
        Qt::KeyboardModifiers modifiers;
        for (int i = 0; i < 4; ++i)
            if (combination & (1 << i))
                modifiers |= held[i];
        for (int key : keys) {
            QTest::sendKeyEvent(QTest::Click, memo, static_cast<Qt::Key>(key), typedText(key, modifiers), modifiers);
            // The check runs after every single key, so a failure names the first key that left
            // unwritable text.
            QVERIFY2(saveWouldWrite(*memo), qPrintable(QKeySequence(key | modifiers).toString()));
        }
    }
}

void EditorInputTest::pastedLineBreaksBecomeTheEditorsOwn_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("typed");
    // Each of five line breaks between "a" and "b", including U+2028 and U+2029, must paste as one
    // CR LF.
    for (const char16_t* lineBreak : {u"\u2028", u"\u2029", u"\r", u"\n", u"\r\n"}) {
        const QString text = QStringLiteral("a") + QString::fromUtf16(lineBreak) + QStringLiteral("b");
        // The row name is the first code unit, plus " U+000A" when a second unit follows, e.g.
        // "U+000D U+000A" for CR LF.
        QTest::addRow("U+%04X%s", unsigned(lineBreak[0]), lineBreak[1] ? " U+000A" : "")
            << QStringLiteral("text/plain") << text << QByteArray("a\r\nb");
    }
    // CR CR LF counts as two breaks: a lone CR, then a CR LF.
    QTest::newRow("CR CR LF") << QStringLiteral("text/plain") << QStringLiteral("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    // Clipboard data with only HTML: the two paragraphs paste as two plain lines and the bold is
    // dropped.
    QTest::newRow("rich text only") << QStringLiteral("text/html") << QStringLiteral("<p><b>a</b></p><p>b</p>")
                                    << QByteArray("a\r\nb");
}

void EditorInputTest::pastedLineBreaksBecomeTheEditorsOwn()
{
    QFETCH(QString, format);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, typed);
    // Created with new because the clipboard takes ownership of the data passed to setMimeData.
    auto* data = new QMimeData;
    if (format == QLatin1String("text/html"))
        data->setHtml(clipboard);
    else
        data->setText(clipboard);
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(MemoText(*memo).text(), typed.toStdString() + std::string(pellorin::bannerTemplate()));
}

void EditorInputTest::droppedTextIsInsertedAndDroppedFilesAreNot()
{
    QMimeData files;
    // A local-file URL that also carries its URL as text; neither the file nor that text may be
    // inserted.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
    files.setText(QStringLiteral("file:///etc/hostname"));
    drop(*memo, files);
    QCOMPARE(MemoText(*memo).text(), std::string(pellorin::bannerTemplate()));

    QMimeData text;
    // Plain text containing U+2028 is inserted at the start, with the separator turned into CR LF.
    text.setText(QStringLiteral("x\u2028y"));
    drop(*memo, text);
    QCOMPARE(MemoText(*memo).text(), "x\r\ny" + std::string(pellorin::bannerTemplate()));
}

QTEST_MAIN(EditorInputTest)
#include "EditorInputTest.moc"
