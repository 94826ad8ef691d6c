/*
 * Checks keyboard focus and page switching on the main form, reaching its tab widget, two editors
 * and menus by object name through part<>. Most checks end by comparing an editor's bytes, read
 * through MemoText, with the built-in template it started with. That shows that keys used for
 * navigation typed nothing. The cases cover where focus starts, Ctrl+Tab and its PageUp/PageDown
 * forms, F10, Tab order, Enter, how a selection paints with and without focus, and a text set on
 * the page that is not shown.
 */
#include "FormFixture.h"

#include "BuiltInTemplates.h"
#include "editor/MemoText.h"

#include <QTabBar>

class PagesTest : public FormTestCase {
    Q_OBJECT

private slots:
    void focusStartsOnTheFirstTab();
    void ctrlTabFollowsWithTheFocusFromAnEditor_data();
    void ctrlTabFollowsWithTheFocusFromAnEditor();
    void f10OpensTheFileMenuAtItsFirstItem();
    void arrowKeysOnTheTabStripKeepTheFocusThere();
    void tabMovesTheFocusAndTypesNothing();
    void enterBreaksTheLine();
    void selectionShowsOnlyWithTheFocus();
    void hiddenPageTakesANewTextWithoutShowing();
    void editorsAreIndependent();

private:
    // The tab bar, which holds the focus when the form opens.
    QWidget* tabStrip() const { return part<QTabWidget>(*form, "PageControl1")->tabBar(); }
};

void PagesTest::focusStartsOnTheFirstTab()
{
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentWidget(), part<QWidget>(*form, "TabSheet1"));
    QCOMPARE(QApplication::focusWidget(), tabStrip());
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->tabText(0), QStringLiteral("ASX-1"));
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->tabText(1), QStringLiteral("ASX-2"));
}

// Ctrl+PageDown and Ctrl+PageUp, which Linux and Windows users both
// expect, do what Ctrl+Tab and Ctrl+Shift+Tab do.
void PagesTest::ctrlTabFollowsWithTheFocusFromAnEditor_data()
{
    QTest::addColumn<QKeyCombination>("next");
    QTest::addColumn<QKeyCombination>("previous");
    QTest::newRow("Ctrl+Tab") << QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)
                              << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
    QTest::newRow("Ctrl+PageDown") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown)
                                   << QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp);
}

void PagesTest::ctrlTabFollowsWithTheFocusFromAnEditor()
{
    QFETCH(QKeyCombination, next);
    QFETCH(QKeyCombination, previous);
    // When the switch starts from an editor, the focus moves into the editor of the page that
    // becomes current.
    part<MemoEdit>(*form, "Memo1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), next.key(), next.keyboardModifiers());
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentWidget(), part<QWidget>(*form, "TabSheet2"));
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo2"));
    // Wraps around in both directions.
    QTest::keyClick(QApplication::focusWidget(), next.key(), next.keyboardModifiers());
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentWidget(), part<QWidget>(*form, "TabSheet1"));
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo1"));
    QTest::keyClick(QApplication::focusWidget(), previous.key(), previous.keyboardModifiers());
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentWidget(), part<QWidget>(*form, "TabSheet2"));
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo2"));
    // Nothing was typed on the way.
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), std::string(pellorin::noBannerTemplate()));
}

// As Alt+F: the drop-down opens with its first item chosen, from the
// editor as from the tab strip, and nothing is typed.
void PagesTest::f10OpensTheFileMenuAtItsFirstItem()
{
    // The check runs once from the tab strip and once from Memo1. Each pass closes the menu and
    // waits until it is hidden, so the next pass starts with no menu open. After both passes,
    // Memo1 still holds its template.
    for (QWidget* from : {tabStrip(), static_cast<QWidget*>(part<MemoEdit>(*form, "Memo1"))}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F10);
        auto* menu = part<QMenu>(*form, "F1");
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->activeAction(), part<QAction>(*form, "C1"));
        QCOMPARE(part<QMenuBar>(*form, "MainMenu1")->activeAction(), menu->menuAction());
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));
}

void PagesTest::arrowKeysOnTheTabStripKeepTheFocusThere()
{
    // From the tab strip, Left, Right and Ctrl+Tab switch pages while the focus stays on the
    // strip. From an editor, Ctrl+Tab moves the focus with the page.
    QTest::keyClick(tabStrip(), Qt::Key_Right);
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), tabStrip());
    QTest::keyClick(tabStrip(), Qt::Key_Left);
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    QTest::keyClick(tabStrip(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), tabStrip());
}

void PagesTest::tabMovesTheFocusAndTypesNothing()
{
    // Tab and Shift+Tab move between the tab strip and the current page's editor in both
    // directions. Comparing with the template shows that no tab character was inserted.
    QTest::keyClick(tabStrip(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo1"));
    QTest::keyClick(part<MemoEdit>(*form, "Memo1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tabStrip());
    QTest::keyClick(tabStrip(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo1"));
    QTest::keyClick(part<MemoEdit>(*form, "Memo1"), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), tabStrip());
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));

    // On the second page the hidden first editor is skipped.
    QTest::keyClick(tabStrip(), Qt::Key_Right);
    QTest::keyClick(tabStrip(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), part<MemoEdit>(*form, "Memo2"));
    QTest::keyClick(part<MemoEdit>(*form, "Memo2"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tabStrip());
}

void PagesTest::enterBreaksTheLine()
{
    // Worked bytes: the first template line is 21 characters and its CR LF makes 23 bytes. End,
    // then "ab", then Return inserts "ab\r\n" before the original break, and substr(23) is the
    // text after that first line.
    part<MemoEdit>(*form, "Memo2")->setFocus();
    QTest::keyClick(part<MemoEdit>(*form, "Memo2"), Qt::Key_End);
    QTest::keyClicks(part<MemoEdit>(*form, "Memo2"), QStringLiteral("ab"));
    QTest::keyClick(part<MemoEdit>(*form, "Memo2"), Qt::Key_Return);
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), "<ASX version = \"3.0\">ab\r\n\r\n" + std::string(pellorin::noBannerTemplate().substr(23)));
}

void PagesTest::selectionShowsOnlyWithTheFocus()
{
    // The picture is grabbed before anything is selected. Selecting the first line while the
    // editor lacks focus must leave the picture the same. Focus must make it differ, and moving
    // the focus to the strip must restore it.
    const QImage plain = part<MemoEdit>(*form, "Memo1")->grab().toImage();
    QTextCursor firstLine(part<MemoEdit>(*form, "Memo1")->document());
    firstLine.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    part<MemoEdit>(*form, "Memo1")->setTextCursor(firstLine);
    QCOMPARE(part<MemoEdit>(*form, "Memo1")->grab().toImage(), plain);

    part<MemoEdit>(*form, "Memo1")->setFocus();
    QTRY_VERIFY(part<MemoEdit>(*form, "Memo1")->grab().toImage() != plain);
    // Receiving the focus selects nothing new and keeps the selection.
    QCOMPARE(part<MemoEdit>(*form, "Memo1")->textCursor().selectedText(), QStringLiteral("<ASX version = \"3.0\">"));

    tabStrip()->setFocus();
    QTRY_COMPARE(part<MemoEdit>(*form, "Memo1")->grab().toImage(), plain);
}

void PagesTest::hiddenPageTakesANewTextWithoutShowing()
{
    MemoText memo2(*part<MemoEdit>(*form, "Memo2"));
    // The text goes into the editor of the page that is not shown. The first page stays current,
    // the new text is read back unchanged with its caret at 0, and Memo1 keeps its template.
    QVERIFY(memo2.replaceText("line 1\r\nline 2"));
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    QCOMPARE(memo2.text(), std::string("line 1\r\nline 2"));
    QCOMPARE(part<MemoEdit>(*form, "Memo2")->textCursor().position(), 0);
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));
}

void PagesTest::editorsAreIndependent()
{
    // Deleting everything in Memo1 empties only Memo1, and Memo2 keeps its own template.
    part<MemoEdit>(*form, "Memo1")->selectAll();
    part<MemoEdit>(*form, "Memo1")->setFocus();
    QTest::keyClick(part<MemoEdit>(*form, "Memo1"), Qt::Key_Delete);
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string());
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), std::string(pellorin::noBannerTemplate()));
}

QTEST_MAIN(PagesTest)
#include "PagesTest.moc"
