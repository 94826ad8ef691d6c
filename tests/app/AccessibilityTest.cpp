// What a screen reader finds in the window, asked as it asks: through the
// accessibility interfaces, from the window down.
#include "FormFixture.h"

#include "editor/MemoText.h"
#include "platform/AtSpiEvents.h"
#include "platform/TextRangeExtents.h"

#include <QAccessible>
#include <QStackedWidget>
#include <QTextBlock>

namespace {

// The interface of `widget` as a walk down the tree from `from` meets it.
QAccessibleInterface* walkTo(QAccessibleInterface* from, const QWidget* widget)
{
    if (!from)
        return nullptr;
    if (from->object() == widget)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QAccessibleInterface* found = walkTo(from->child(i), widget))
            return found;
    return nullptr;
}

// What the editor is to its guides, as the screen reader of each release
// needs it: labelled by them for Orca 43 (Qt 6.4); described by them from
// Qt 6.8 on, since Orca 51 leaves a label-for out of flat review.
constexpr QAccessible::RelationFlag kGuidesEditor =
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QAccessible::Labelled;
#else
    QAccessible::Described;
#endif

// The layout names of the parts that `relation` ties to `part`, each
// marked with the kind of tie where it is not a guide's.
QStringList related(const QWidget& part, QAccessible::Relation relation)
{
    QStringList names;
    for (const auto& [other, kind] : QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&part))->relations(relation)) {
        const QString name = other ? other->object()->objectName() : QStringLiteral("?");
        names.append(kind == kGuidesEditor ? name : QStringLiteral("%1 as %2").arg(name).arg(int(kind)));
    }
    return names;
}

} // namespace

class AccessibilityTest : public FormTestCase {
    Q_OBJECT

private slots:
    void partsHaveNamesRolesAndDescriptions_data();
    void partsHaveNamesRolesAndDescriptions();
    void guideLabelsAreTheLabelsOfTheirEditor_data();
    void guideLabelsAreTheLabelsOfTheirEditor();
    void separatorsHaveNoName();
    void menuItemsNameTheKeyThatWorksThere();
    void editorDescribesTheCaretLineByItsGuide_data();
    void editorDescribesTheCaretLineByItsGuide();
    void editorReadsLineByLineWhereEachCharacterStands_data();
    void editorReadsLineByLineWhereEachCharacterStands();
};

void AccessibilityTest::partsHaveNamesRolesAndDescriptions_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("page ASX-1") << "TabSheet1" << QAccessible::PropertyPage << "ASX-1 ページ（バナーあり）" << "";
    QTest::newRow("page ASX-2") << "TabSheet2" << QAccessible::PropertyPage << "ASX-2 ページ（バナーなし）" << "";
    // Line 1, where the caret starts, has no guide.
    QTest::newRow("editor ASX-1") << "Memo1" << QAccessible::EditableText << "ASX-1 のテキスト（バナーつきのエントリ）" << "";
    QTest::newRow("editor ASX-2") << "Memo2" << QAccessible::EditableText << "ASX-2 のテキスト（バナーなしのエントリ）" << "";
    // Named, in the role the screen reader of each release says by its name.
    QTest::newRow("page stack") << "qt_tabwidget_stackedwidget" << kPageStackRole << "ページ" << "";
    QTest::newRow("File menu") << "F1" << QAccessible::PopupMenu << "ファイル(F)" << "";
    QTest::newRow("guide line 3") << "Label21" << QAccessible::StaticText << "タイトル名を入力" << "3 行目の説明";
    QTest::newRow("guide line 13") << "Label28" << QAccessible::StaticText << "バナー画像メッセージ" << "13 行目の説明";
    QTest::newRow("guide line 8, ASX-2") << "Label18" << QAccessible::StaticText << "（拡張子は .asf .wmv等）" << "8 行目の説明";
    QTest::newRow("guide column heading") << "Label20" << QAccessible::StaticText << "- 説明 -" << "";
    QTest::newRow("page heading") << "Label14" << QAccessible::StaticText << "Baner On" << "";
}

void AccessibilityTest::partsHaveNamesRolesAndDescriptions()
{
    QFETCH(QString, part);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget* widget = ::part<QWidget>(*form, part.toLatin1().constData());
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(found);
    QCOMPARE(found->role(), role);
    QCOMPARE(found->text(QAccessible::Name), name);
    QCOMPARE(found->text(QAccessible::Description), description);
    // A screen reader walks there from the window.
    QCOMPARE(walkTo(QAccessible::queryAccessibleInterface(form.get()), widget), found);
}

void AccessibilityTest::guideLabelsAreTheLabelsOfTheirEditor_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("guides");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("ASX-1") << "Memo1"
                           << QStringList{"Label21", "Label23", "Label22", "Label24", "Label25", "Label26", "Label27", "Label28"}
                           << QStringList{"Label14", "Label20"};
    QTest::newRow("ASX-2") << "Memo2" << QStringList{"Label15", "Label16", "Label5", "Label17", "Label18"}
                           << QStringList{"Label1", "Label19"};
}

// Tied to the editor, one way only: a screen reader would read the
// labels of a labelled-by editor in place of its name.
void AccessibilityTest::guideLabelsAreTheLabelsOfTheirEditor()
{
    QFETCH(QString, editor);
    QFETCH(QStringList, guides);
    QFETCH(QStringList, headings);
    for (const QString& guide : guides)
        QCOMPARE(related(*part<QLabel>(*form, guide.toLatin1().constData()), QAccessible::AllRelations), QStringList{editor});
    for (const QString& heading : headings)
        QCOMPARE(related(*part<QLabel>(*form, heading.toLatin1().constData()), QAccessible::AllRelations), QStringList{});
    QCOMPARE(related(*part<MemoEdit>(*form, editor.toLatin1().constData()), QAccessible::AllRelations), QStringList{});
}

void AccessibilityTest::separatorsHaveNoName()
{
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(part<QMenu>(*form, "F1"));
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        items.append(item->role() == QAccessible::Separator ? "[" + item->text(QAccessible::Name) + "]"
                                                            : item->text(QAccessible::Name));
    }
    QCOMPARE(items, (QStringList{"ASX-1 読込(1)", "ASX-1 作成(2)", "[]", "ASX-2 読込(3)", "ASX-2 作成(4)", "[]", "閉じる(Z)"}));
}

// Inside the open menu an item's access key works alone, and is named so;
// "Alt+1" would type into the editor. On the menu bar Alt+F works.
void AccessibilityTest::menuItemsNameTheKeyThatWorksThere()
{
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(part<QMenu>(*form, "F1"));
    QStringList keys;
    for (int i = 0; i < menu->childCount(); ++i)
        keys.append(menu->child(i)->text(QAccessible::Accelerator));
    QCOMPARE(keys, (QStringList{"1", "2", "", "3", "4", "", "Z"}));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(part<QMenuBar>(*form, "MainMenu1"));
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("ファイル(F)"));
    QCOMPARE(bar->child(0)->text(QAccessible::Accelerator), QStringLiteral("Alt+F"));
    QCOMPARE(bar->child(0)->child(0), menu);
    QCOMPARE(menu->child(0)->parent(), menu);
}

void AccessibilityTest::editorDescribesTheCaretLineByItsGuide_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("guide");
    QTest::newRow("ASX-1 line 3") << "Memo1" << 3 << "タイトル名を入力";
    QTest::newRow("ASX-1 line 6, none") << "Memo1" << 6 << "";
    QTest::newRow("ASX-1 line 8") << "Memo1" << 8 << "（拡張子は .asf .wmv等）";
    QTest::newRow("ASX-1 line 13") << "Memo1" << 13 << "バナー画像メッセージ";
    QTest::newRow("ASX-2 line 7") << "Memo2" << 7 << "ビデオファイルの場所";
    QTest::newRow("ASX-2 line 9, none") << "Memo2" << 9 << "";
}

// The guide beside the caret's line, from the layout's explainedLine, at
// the end of that line as at its start.
void AccessibilityTest::editorDescribesTheCaretLineByItsGuide()
{
    QFETCH(QString, editor);
    QFETCH(int, line);
    QFETCH(QString, guide);
    auto* memo = part<MemoEdit>(*form, editor.toLatin1().constData());
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(memo);
    const QTextBlock block = memo->document()->findBlockByNumber(line - 1);
    for (const int at : {block.position(), block.position() + block.length() - 1}) {
        QTextCursor cursor(memo->document());
        cursor.setPosition(at);
        memo->setTextCursor(cursor);
        QCOMPARE(found->text(QAccessible::Description), guide);
    }
}

void AccessibilityTest::editorReadsLineByLineWhereEachCharacterStands_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("banner template") << QByteArray();
    // Shift-JIS kanji and kana, half-width kana, and bytes that are no
    // character, each shown as a box with its hex digits.
    QTest::newRow("Japanese and byte boxes")
        << QByteArray("\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67\r\n"
                      "abc\x80\xa0\xfd\xfe\xffxyz\r\n\r\n\xb1\xb2\xb3 end");
}

// Every line apart from the others, 15 px below the one before it; every
// character found again at its own place; no line, its break included,
// reaches into the next where it is measured as a range.
void AccessibilityTest::editorReadsLineByLineWhereEachCharacterStands()
{
    QFETCH(QByteArray, bytes);
    auto* memo = part<MemoEdit>(*form, "Memo1");
    if (!bytes.isEmpty())
        MemoText(*memo).replaceText(std::string_view(bytes.constData(), bytes.size()));
    memo->setFocus();
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(memo);
    QAccessibleTextInterface* text = editor->textInterface();
    QVERIFY(text);
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(text->characterCount(), memo->toPlainText().size());
    const QRect firstLine = text->characterRect(0);
    const QRect shown(memo->viewport()->mapToGlobal(QPoint(0, 0)), memo->viewport()->size());
    int start = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const QString withBreak = lines[n] + (n + 1 < lines.size() ? QStringLiteral("\n") : QString());
        for (const int at : {start, start + int(lines[n].size())}) {
            int from = -1, to = -1;
            QCOMPARE(text->textAtOffset(at, QAccessible::LineBoundary, &from, &to), withBreak);
            QCOMPARE(from, start);
            QCOMPARE(to, start + int(withBreak.size()));
        }
        const QRect measured = textRangeExtents(*editor, start, start + int(withBreak.size()), 0);
        if (withBreak.isEmpty()) {
            QVERIFY(measured.isNull());
        } else {
            QCOMPARE(measured.top(), firstLine.top() + 15 * n);
            QCOMPARE(measured.height(), firstLine.height());
            QCOMPARE(measured.left(), text->characterRect(start).left());
            QCOMPARE(measured.right(), text->characterRect(start + int(withBreak.size()) - 1).right());
            // In window coordinates, as far from the window's corner.
            QCOMPARE(textRangeExtents(*editor, start, start + int(withBreak.size()), 1),
                     measured.translated(-memo->window()->geometry().topLeft()));
        }
        for (int i = start; i < start + int(lines[n].size()); ++i) {
            const QRect place = text->characterRect(i);
            QCOMPARE(place.top(), firstLine.top() + 15 * n);
            QCOMPARE(place.height(), firstLine.height());
            QVERIFY2(place.width() > 0, qPrintable(QStringLiteral("line %1 offset %2").arg(n + 1).arg(i)));
            // Found where it is shown; past the editor's edge nothing is.
            QCOMPARE(text->offsetAtPoint(place.center()), shown.contains(place.center()) ? i : -1);
            if (i > start)
                QCOMPARE(place.left(), text->characterRect(i - 1).right() + 1);
        }
        start += int(withBreak.size());
    }
    // The line before and after the second.
    const int second = int(lines[0].size()) + 1;
    int from = -1, to = -1;
    QCOMPARE(text->textBeforeOffset(second, QAccessible::LineBoundary, &from, &to).section(QLatin1Char('\n'), 0, 0), lines[0]);
    QCOMPARE(from, 0);
    QCOMPARE(text->textAfterOffset(second, QAccessible::LineBoundary, &from, &to).section(QLatin1Char('\n'), 0, 0), lines[2]);
    QCOMPARE(from, second + int(lines[1].size()) + 1);
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
