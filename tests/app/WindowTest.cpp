/*
 * Checks the shown main window against its layout, one aspect per slot. Each slot reads the form
 * the FormTestCase base provides and finds children by object name with part<T>(). Positions are
 * in the parent's logical pixels: the page control's are in the central widget's coordinates, and
 * the editors' and guide labels' are in their page's. Beyond geometry, the slots check fonts and
 * colours, editor settings and contents, the fixed size, recovery from larger window states, the
 * icon and the menu bar's overflow button.
 */
#include "FormFixture.h"

#include "BuiltInTemplates.h"
#include "editor/MemoText.h"

#include <QFontInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

class WindowTest : public FormTestCase {
    Q_OBJECT

private slots:
    void standsAtItsPlaceWithItsClientArea();
    void footerLabelsSitBelowThePages();
    void facesAndColoursAreTheLayouts();
    void guideLabelsStandLevelWithTheirLines();
    void labelsTakeTheirCaptionsWidth();
    void editorsFitInsideTheirPages();
    void editorsHoldTheTemplates();
    void cannotBeResizedOrMaximized();
    void takesItselfBackFromLargerStates_data();
    void takesItselfBackFromLargerStates();
    void carriesTheBlueIconAndItsVersion();
    void menuOverflowButtonDrawsTheStylesIcon();
};

void WindowTest::standsAtItsPlaceWithItsClientArea()
{
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Pellorin v1201"));
    // frameGeometry includes the window manager's frame, so (206, 148) is where the frame's corner
    // stands, not the client area's.
    QCOMPARE(form->frameGeometry().topLeft(), QPoint(206, 148));
    QCOMPARE(form->centralWidget()->size(), QSize(665, 377));
    // The client area starts right under the menu bar, with nothing between them.
    QCOMPARE(form->centralWidget()->y(), form->menuBar()->height());
    // A desktop's global menu would take the bar out of the window.
    QVERIFY(!form->menuBar()->isNativeMenuBar());
    // The pages leave a 16 px strip above them and end at 16 + 329 = 345. That leaves 32 px of the
    // 377 px client below them for the footer labels.
    QCOMPARE(part<QTabWidget>(*form, "PageControl1")->geometry(), QRect(0, 16, 665, 329));
}

void WindowTest::footerLabelsSitBelowThePages()
{
    QCOMPARE(part<QLabel>(*form, "Label3")->text(), QStringLiteral("Brisvane Co.,Ltd."));
    QCOMPARE(part<QLabel>(*form, "Label3")->pos(), QPoint(256, 362));
    QCOMPARE(part<QLabel>(*form, "Label13")->pos(), QPoint(540, 362));
    // Both stay inside the strip below the pages, descenders and all.
    for (const char* name : {"Label3", "Label13"})
        QVERIFY(QRect(0, 345, 665, 32).contains(part<QLabel>(*form, name)->geometry()));
    // Label3 belongs to the central widget, not to a page, so its position shares coordinates with
    // the page control and the strip below it.
    QCOMPARE(part<QLabel>(*form, "Label3")->parentWidget(), form->centralWidget());
}

void WindowTest::facesAndColoursAreTheLayouts()
{
    // QFontInfo reports the face and size actually matched, so a face that cannot be found, or a
    // size that does not resolve, fails here.
    QCOMPARE(QFontInfo(form->font()).family(), QStringLiteral("Pellorin Gothic"));
    QCOMPARE(QFontInfo(form->font()).pixelSize(), 12);
    QCOMPARE(QFontInfo(part<MemoEdit>(*form, "Memo1")->font()).pixelSize(), 15);
    QCOMPARE(QFontInfo(part<MemoEdit>(*form, "Memo2")->font()).family(), QStringLiteral("Pellorin Gothic"));
    QCOMPARE(QFontInfo(part<QLabel>(*form, "Label3")->font()).pixelSize(), 12);
    QCOMPARE(QFontInfo(part<QTabWidget>(*form, "PageControl1")->tabBar()->font()).pixelSize(), 12);

    for (QLabel* heading : {part<QLabel>(*form, "Label14"), part<QLabel>(*form, "Label1")}) {
        QVERIFY(heading->font().bold());
        QCOMPARE(QFontInfo(heading->font()).pixelSize(), 12);
        QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
    for (QLabel* guide : {part<QLabel>(*form, "Label21"), part<QLabel>(*form, "Label25"), part<QLabel>(*form, "Label28"), part<QLabel>(*form, "Label15"), part<QLabel>(*form, "Label18")}) {
        QVERIFY(!guide->font().bold());
        QCOMPARE(guide->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    }
    QCOMPARE(part<QLabel>(*form, "Label14")->text(), QStringLiteral("Baner On"));
    QCOMPARE(part<QLabel>(*form, "Label1")->text(), QStringLiteral("Baner Off"));
}

namespace {

// Top of line `n`'s band in page coordinates, as the editor lays it out.
int lineTop(MemoEdit& memo, int n)
{
    // findBlockByNumber counts from 0, so line n is block n - 1. cursorRect is in viewport
    // coordinates, and mapping from the viewport to the editor's parent puts the top in the page's
    // coordinates, the same ones the labels use.
    const QRect caret = memo.cursorRect(QTextCursor(memo.document()->findBlockByNumber(n - 1)));
    return memo.viewport()->mapTo(memo.parentWidget(), caret.topLeft()).y();
}

} // namespace

void WindowTest::guideLabelsStandLevelWithTheirLines()
{
    const struct {
        QLabel* label;
        MemoEdit* memo;
        int line;
    } rows[] = {
        {part<QLabel>(*form, "Label21"), part<MemoEdit>(*form, "Memo1"), 3}, {part<QLabel>(*form, "Label23"), part<MemoEdit>(*form, "Memo1"), 4}, {part<QLabel>(*form, "Label22"), part<MemoEdit>(*form, "Memo1"), 5},
        {part<QLabel>(*form, "Label24"), part<MemoEdit>(*form, "Memo1"), 7}, {part<QLabel>(*form, "Label25"), part<MemoEdit>(*form, "Memo1"), 8}, {part<QLabel>(*form, "Label26"), part<MemoEdit>(*form, "Memo1"), 9},
        {part<QLabel>(*form, "Label27"), part<MemoEdit>(*form, "Memo1"), 11}, {part<QLabel>(*form, "Label28"), part<MemoEdit>(*form, "Memo1"), 13},
        {part<QLabel>(*form, "Label15"), part<MemoEdit>(*form, "Memo2"), 3}, {part<QLabel>(*form, "Label16"), part<MemoEdit>(*form, "Memo2"), 4}, {part<QLabel>(*form, "Label5"), part<MemoEdit>(*form, "Memo2"), 5},
        {part<QLabel>(*form, "Label17"), part<MemoEdit>(*form, "Memo2"), 7}, {part<QLabel>(*form, "Label18"), part<MemoEdit>(*form, "Memo2"), 8},
    };
    for (MemoEdit* memo : {part<MemoEdit>(*form, "Memo1"), part<MemoEdit>(*form, "Memo2")}) {
        QCOMPARE(lineTop(*memo, 1), 25);
        for (int n = 2; n <= 11; ++n)
            QCOMPARE(lineTop(*memo, n) - lineTop(*memo, n - 1), 15);
    }
    for (const auto& row : rows) {
        const int below = row.label->y() - lineTop(*row.memo, row.line);
        QVERIFY2(below >= 2 && below <= 5, qPrintable(row.label->objectName() + QStringLiteral(" is %1 px below its line").arg(below)));
        // Just left of the editor; the substitute face's captions run a few
        // pixels longer than the layout's, never under the editor.
        QVERIFY2(row.label->geometry().right() + 1 >= 112 && row.label->geometry().right() + 1 <= row.memo->x(),
                 qPrintable(row.label->objectName() + QStringLiteral(" ends at %1").arg(row.label->geometry().right() + 1)));
    }
}

void WindowTest::labelsTakeTheirCaptionsWidth()
{
    // Every QLabel in the window, those on the hidden page included, is held to its caption's
    // size.
    for (QLabel* label : form->findChildren<QLabel*>()) {
        // The caption's extent, and room for whatever of its ink the
        // derived face's one-em cell does not hold: the tails of "p" and
        // "," hang below it.
        QVERIFY(label->width() >= label->sizeHint().width() && label->width() <= label->sizeHint().width() + 1);
        // horizontalAdvance is the pen's travel across the caption, which the width must cover
        // even where the ink is narrower.
        QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()));
        const QFontMetrics metrics(label->font());
        // tightBoundingRect is measured from the baseline. Shifting it down by the ascent places
        // it as drawn from the label's top, so descenders and overhangs must stay inside the
        // label.
        const QRect ink = metrics.tightBoundingRect(label->text()).translated(0, metrics.ascent());
        QVERIFY2(QRect(QPoint(), label->size()).contains(ink), qPrintable(label->objectName()));
        QVERIFY(label->height() >= 12 && label->height() <= 14);
    }
    // The widths the layout was drawn with, give or take the few pixels by
    // which the derived face's captions differ.
    QVERIFY(qAbs(part<QLabel>(*form, "Label21")->width() - 85) <= 4);
    QVERIFY(qAbs(part<QLabel>(*form, "Label25")->width() - 123) <= 4);
    QVERIFY(qAbs(part<QLabel>(*form, "Label14")->width() - 56) <= 4);
}

void WindowTest::editorsFitInsideTheirPages()
{
    for (MemoEdit* memo : {part<MemoEdit>(*form, "Memo1"), part<MemoEdit>(*form, "Memo2")}) {
        // Both editors take the same place on their pages, starting 128 px from the left. So a
        // label ending between 112 and 128 px sits just left of either one.
        QCOMPARE(memo->geometry(), QRect(128, 23, 529, 281));
        // The pages share the page area, hidden or not.
        const QWidget* pageArea = memo->parentWidget()->parentWidget();
        QVERIFY2(QRect(QPoint(), pageArea->size()).contains(memo->geometry()),
                 qPrintable(QStringLiteral("page area %1 x %2").arg(pageArea->width()).arg(pageArea->height())));
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!memo->isReadOnly());
    }
    // Only Memo1's bars are asked about visibility, because a widget on a page that is not shown
    // reports itself invisible whatever its policy.
    QVERIFY(part<MemoEdit>(*form, "Memo1")->verticalScrollBar()->isVisible());
    QVERIFY(part<MemoEdit>(*form, "Memo1")->horizontalScrollBar()->isVisible());
    const QRect hbar = part<MemoEdit>(*form, "Memo1")->horizontalScrollBar()->geometry();
    // The horizontal bar must lie within the editor's own rectangle, so the editor's size leaves
    // room for it.
    QVERIFY(part<MemoEdit>(*form, "Memo1")->rect().contains(hbar));
}

void WindowTest::editorsHoldTheTemplates()
{
    // MemoText reads each editor back as a std::string, which is compared with its built-in
    // template byte for byte.
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string(pellorin::bannerTemplate()));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), std::string(pellorin::noBannerTemplate()));
    // The text ends in a line break, so an empty line follows the last one.
    QCOMPARE(part<MemoEdit>(*form, "Memo1")->document()->blockCount(), 18);
    QCOMPARE(part<MemoEdit>(*form, "Memo1")->textCursor().position(), 0);
    QCOMPARE(part<MemoEdit>(*form, "Memo2")->textCursor().position(), 0);
}

void WindowTest::cannotBeResizedOrMaximized()
{
    // Equal minimum and maximum sizes fix the window's size. The flags keep minimize and close but
    // offer neither maximize nor a help button.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
}

// As when the window manager makes it fullscreen or maximized: the window
// returns to where and how large it was, keeping only a minimized state.
void WindowTest::takesItselfBackFromLargerStates_data()
{
    QTest::addColumn<Qt::WindowStates>("made");
    QTest::addColumn<Qt::WindowStates>("kept");
    QTest::newRow("fullscreen") << Qt::WindowStates(Qt::WindowFullScreen) << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("maximized") << Qt::WindowStates(Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("both") << (Qt::WindowFullScreen | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("minimized too") << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMinimized);
}

void WindowTest::takesItselfBackFromLargerStates()
{
    QFETCH(Qt::WindowStates, made);
    QFETCH(Qt::WindowStates, kept);
    // The frame is recorded before the change, so the geometry after settling is compared with
    // where the window stood.
    const QRect frame = form->frameGeometry();
    form->setWindowState(made);
    // The state may settle only after the window manager answers, so it is polled for up to 2 s. A
    // window that stays minimized has no geometry to compare.
    QVERIFY(QTest::qWaitFor([&] { return form->windowState() == kept; }, 2000));
    if (!(kept & Qt::WindowMinimized))
        QTRY_COMPARE(form->frameGeometry(), frame);
}

void WindowTest::carriesTheBlueIconAndItsVersion()
{
    // The window builds its icon in; the menu entry shows the installed
    // one. They must be the same picture.
    const QImage icon = form->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
    // Both images are converted to RGB32 before comparing, so a difference only in image format
    // does not fail. The installed file must itself be 32 by 32.
    const QImage installed = QImage(QStringLiteral(PELLORIN_ICON_32)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(installed.size(), QSize(32, 32));
    QCOMPARE(icon, installed);
    QCOMPARE(icon.pixelColor(0, 0), QColor(0, 0, 220));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2.0.1"));
    // The title bar's caption is the layout's, with nothing appended.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

void WindowTest::menuOverflowButtonDrawsTheStylesIcon()
{
    // Its icon is made only when drawn; then it must be the style's own.
    auto* button = form->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(button);
    // The Windows style is built only to draw its icon and is deleted by the unique_ptr at the
    // end. Normal and disabled pixmaps are compared at 16 and 32 px.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    const QIcon expected = windows->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->icon().availableSizes(), expected.availableSizes());
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        QCOMPARE(button->icon().pixmap(size).toImage(), expected.pixmap(size).toImage());
        QCOMPARE(button->icon().pixmap(size, QIcon::Disabled).toImage(), expected.pixmap(size, QIcon::Disabled).toImage());
    }
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
