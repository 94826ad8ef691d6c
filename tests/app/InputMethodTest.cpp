#include "FormFixture.h"

#include "BuiltInTemplates.h"
#include "editor/MemoText.h"
#include "TemplateCommands.h"
#include "files/TemplateFile.h"

#include <QFile>
#include <QTextBlock>
#include <QTextLayout>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTextCharFormat>

#include <string>

using namespace std::string_literals;

// What an input method hands the editor with the focus, as Qt's platform
// input contexts (ibus, fcitx5) deliver it: a preedit shown while the word
// is being composed and converted, then the committed text. What is saved
// is the committed text as code page 932, in place of the selection.
class InputMethodTest : public FormTestCase {
    Q_OBJECT

private slots:
    void composedTextIsSavedAsCodePage932_data();
    void composedTextIsSavedAsCodePage932();
    void compositionIsCommittedWhenTheMenuIsReached_data();
    void compositionIsCommittedWhenTheMenuIsReached();
};

namespace {

void sendToFocus(QInputMethodEvent& event)
{
    QObject* focus = QGuiApplication::focusObject();
    QVERIFY(focus);
    QCoreApplication::sendEvent(focus, &event);
}

void compose(const QString& preedit)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent event(preedit, {
        {QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline},
        {QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()},
    });
    sendToFocus(event);
}

void commit(const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    sendToFocus(event);
}

std::string replaced(std::string_view text, const std::string& from, const std::string& to)
{
    std::string result(text);
    const auto at = result.find(from);
    if (at == std::string::npos)
        return {};
    return result.replace(at, from.size(), to);
}

} // namespace

void InputMethodTest::composedTextIsSavedAsCodePage932_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QStringList>("preedits");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QByteArray>("placeholderBytes");
    QTest::addColumn<QByteArray>("committedBytes");

    // The title of ASX-1, typed as "shinsakubideo" and converted; ① has a
    // code only in code page 932 (NEC row 13).
    QTest::newRow("ASX-1 title") << 0 << QStringLiteral("タイトル名")
        << QStringList{QStringLiteral("しんさく"), QStringLiteral("しんさくびでお"), QStringLiteral("新作ビデオ")}
        << QStringLiteral("新作ビデオ①")
        << QByteArray("\x83\x5E\x83\x43\x83\x67\x83\x8B\x96\xBC")
        << QByteArray("\x90\x56\x8D\xEC\x83\x72\x83\x66\x83\x49\x87\x40");
    // The author of ASX-2, with the wave dash U+301C that input methods on
    // Linux give for "~": code page 932 writes it 81 60.
    QTest::newRow("ASX-2 author") << 1 << QStringLiteral("制作権表示")
        << QStringList{QStringLiteral("ぶりすべーん"), QStringLiteral("ブリスベーン〜")}
        << QStringLiteral("ブリスベーン〜")
        << QByteArray("\x90\xA7\x8D\xEC\x8C\xA0\x95\x5C\x8E\xA6")
        << QByteArray("\x83\x75\x83\x8A\x83\x58\x83\x78\x81\x5B\x83\x93\x81\x60");
}

void InputMethodTest::composedTextIsSavedAsCodePage932()
{
    QFETCH(int, page);
    QFETCH(QString, placeholder);
    QFETCH(QStringList, preedits);
    QFETCH(QString, committed);
    QFETCH(QByteArray, placeholderBytes);
    QFETCH(QByteArray, committedBytes);

    MemoEdit* memo = page == 0 ? part<MemoEdit>(*form, "Memo1") : part<MemoEdit>(*form, "Memo2");
    const std::string_view builtIn = page == 0 ? pellorin::bannerTemplate() : pellorin::noBannerTemplate();
    part<QTabWidget>(*form, "PageControl1")->setCurrentIndex(page);
    memo->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QGuiApplication::focusObject(), static_cast<QObject*>(memo));

    // The editor asks for an input method and tells it where the caret is,
    // for the candidate window.
    QVERIFY(memo->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(memo->inputMethodQuery(Qt::ImEnabled).toBool());

    // The user selects the placeholder and types over it.
    const QTextCursor found = memo->document()->find(placeholder);
    QVERIFY(!found.isNull());
    memo->setTextCursor(found);
    QVERIFY(memo->inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());

    const std::string withoutPlaceholder = replaced(builtIn, placeholderBytes.toStdString(), ""s);
    QVERIFY(!withoutPlaceholder.empty());
    for (const QString& preedit : preedits) {
        compose(preedit);
        // Composing is not yet text: the editor holds the template less the
        // replaced selection.
        QCOMPARE(MemoText(*memo).text(), withoutPlaceholder);
    }
    commit(committed);
    QVERIFY(memo->toPlainText().contains(committed));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.asx"));
    saveFrom(*memo, QFile::encodeName(path).toStdString());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const std::string expected = replaced(builtIn, placeholderBytes.toStdString(), committedBytes.toStdString());
    QCOMPARE(saved.readAll().toStdString(), expected);
}

void InputMethodTest::compositionIsCommittedWhenTheMenuIsReached_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Alt+F") << "Alt+F";
    QTest::newRow("Alt alone") << "Alt";
    QTest::newRow("click on the menu title") << "click";
}

// As Windows input methods do: the word being composed goes into the text
// as shown, then the menu opens. An input method on Linux takes the F of
// Alt+F as part of the word unless the word is committed at Alt.
void InputMethodTest::compositionIsCommittedWhenTheMenuIsReached()
{
    QFETCH(QString, way);
    auto* memo = part<MemoEdit>(*form, "Memo1");
    auto* menu = part<QMenu>(*form, "F1");
    QMenuBar* bar = form->menuBar();
    memo->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QGuiApplication::focusObject(), static_cast<QObject*>(memo));
    const auto shown = [memo] { return memo->textCursor().block().layout()->preeditAreaText(); };

    compose(QStringLiteral("にほんご"));
    QCOMPARE(shown(), QStringLiteral("にほんご"));
    QCOMPARE(MemoText(*memo).text(), pellorin::bannerTemplate());

    if (way == "click") {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    } else {
        QTest::keyPress(memo, Qt::Key_Alt, Qt::AltModifier);
        if (way == "Alt+F")
            QTest::keyClick(memo, Qt::Key_F, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    }
    if (way == "Alt")
        QTRY_COMPARE(bar->activeAction(), menu->menuAction());
    else
        QTRY_VERIFY(menu->isVisible());

    QCOMPARE(shown(), QString());
    // にほんご in code page 932, where the caret was.
    QCOMPARE(MemoText(*memo).text(), "\x82\xC9\x82\xD9\x82\xF1\x82\xB2" + std::string(pellorin::bannerTemplate()));
}

QTEST_MAIN(InputMethodTest)
#include "InputMethodTest.moc"
