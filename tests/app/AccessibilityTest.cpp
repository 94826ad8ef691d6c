// What a screen reader finds in the window, asked as it asks: through the
// accessibility interfaces, from the window down.
#include "FormFixture.h"

#include <QAccessible>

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

// The layout names of the parts that `relation` ties to `part`, each
// marked with the kind of tie where it is not a label's.
QStringList related(const QWidget& part, QAccessible::Relation relation)
{
    QStringList names;
    for (const auto& [other, kind] : QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&part))->relations(relation)) {
        const QString name = other ? other->object()->objectName() : QStringLiteral("?");
        names.append(kind == QAccessible::Labelled ? name : QStringLiteral("%1 as %2").arg(name).arg(int(kind)));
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
};

void AccessibilityTest::partsHaveNamesRolesAndDescriptions_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("page ASX-1") << "TabSheet1" << QAccessible::PropertyPage << "ASX-1 ページ（バナーあり）" << "";
    QTest::newRow("page ASX-2") << "TabSheet2" << QAccessible::PropertyPage << "ASX-2 ページ（バナーなし）" << "";
    QTest::newRow("editor ASX-1")
        << "Memo1" << QAccessible::EditableText << "ASX-1 のテキスト（バナーつきのエントリ）"
        << "3 行目: タイトル名を入力、4 行目: 制作権表示、5 行目: 著作者表示、7 行目: ビデオファイルの場所、"
           "8 行目: （拡張子は .asf .wmv等）、9 行目: バナーの保存場所、11 行目: バナーのリンク先、"
           "13 行目: バナー画像メッセージ";
    QTest::newRow("editor ASX-2")
        << "Memo2" << QAccessible::EditableText << "ASX-2 のテキスト（バナーなしのエントリ）"
        << "3 行目: タイトル名を入力、4 行目: 制作権表示、5 行目: 著作者表示、7 行目: ビデオファイルの場所、"
           "8 行目: （拡張子は .asf .wmv等）";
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

// Label-for the editor, one way only: a screen reader would read the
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
    QCOMPARE(related(*part<MemoEdit>(*form, editor.toLatin1().constData()), QAccessible::Label), QStringList{});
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

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
