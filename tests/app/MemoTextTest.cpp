#include "MemoText.h"

#include "EditorCodec.h"
#include "Failure.h"
#include "MemoEdit.h"
#include "TemplateFile.h"

#include <QApplication>
#include <QScrollBar>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace std::string_view_literals;

class MemoTextTest : public QObject {
    Q_OBJECT

private slots:
    void init() { memo = std::make_unique<MemoEdit>(); }
    void cleanup() { memo.reset(); }

    void bytesSurviveTheWidget_data();
    void bytesSurviveTheWidget();
    void everyByteAndPairSurvivesTheWidget();
    void textStopsAtTheFirstZeroByte();
    void replacingShowsTheTextFromItsStart();
    void typedCharacterWithoutCodeFailsReading();
    void textPastTheCapacityIsRefused();
    void loadReplacesATextThatCannotBeSaved();
    void suspendedEditorDoesNotPaint();

private:
    std::unique_ptr<MemoEdit> memo;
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
    for (const auto& row : rows)
        QTest::newRow(row.name) << QByteArray(row.bytes.data(), static_cast<qsizetype>(row.bytes.size()));
}

void MemoTextTest::bytesSurviveTheWidget()
{
    QFETCH(QByteArray, bytes);
    MemoText text(*memo);
    QVERIFY(text.replaceText(bytes.toStdString()));
    QCOMPARE(QByteArray::fromStdString(text.text()), bytes);
}

void MemoTextTest::everyByteAndPairSurvivesTheWidget()
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += {static_cast<char>(b), ' '};
    for (int lead = 0x81; lead < 0x100; ++lead)
        for (int trail = 1; trail < 256; ++trail)
            all += {static_cast<char>(lead), static_cast<char>(trail), ' '};
    MemoText text(*memo);
    QVERIFY(text.replaceText(all));
    QVERIFY(text.text() == all);
}

void MemoTextTest::textStopsAtTheFirstZeroByte()
{
    MemoText text(*memo);
    QVERIFY(text.replaceText("kept\r\n\0dropped"sv));
    QCOMPARE(text.text(), std::string("kept\r\n"));
    QVERIFY(text.replaceText("\0"sv));
    QCOMPARE(text.text(), std::string());
}

void MemoTextTest::replacingShowsTheTextFromItsStart()
{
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
        QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("2 行目の文字 \"😀\" (U+1F600) は Shift-JIS で書けません"));
    }
    // The usual variants map to their code-page-932 codes.
    memo->setPlainText(QStringLiteral("〜−‖¢£¬≒"));
    QCOMPARE(MemoText(*memo).text(), std::string("\x81\x60\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x81\xE0"));
}

void MemoTextTest::textPastTheCapacityIsRefused()
{
    QVERIFY(MemoEdit::kCapacity >= qsizetype(128) * 1024 * 1024);
    memo->setCapacity(10);
    MemoText text(*memo);
    QVERIFY(text.replaceText("0123456789"));
    QVERIFY(!text.replaceText("0123456789A"));
    QCOMPARE(text.text(), std::string("0123456789"));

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
    QTemporaryDir dir;
    const std::string file = QFile::encodeName(dir.filePath(QStringLiteral("t.asx"))).toStdString();
    std::ofstream(file, std::ios::binary) << "plain\r\n";
    memo->setPlainText(QStringLiteral("typed 😀"));
    MemoText text(*memo);
    QVERIFY(!text.holds("typed "));
    pellorin::loadTemplateFile(text, file);
    QCOMPARE(text.text(), std::string("plain\r\n"));
    QVERIFY(text.holds("plain\r\n"));
}

void MemoTextTest::suspendedEditorDoesNotPaint()
{
    memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(memo.get()));
    MemoText text(*memo);
    text.suspendRepaint();
    QVERIFY(!memo->updatesEnabled());
    text.resumeRepaint();
    QVERIFY(memo->updatesEnabled());
}

QTEST_MAIN(MemoTextTest)
#include "MemoTextTest.moc"
