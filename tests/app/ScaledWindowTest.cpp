// The window on a denser screen: run with QT_SCALE_FACTOR set (1.25 for a
// 120 dpi screen, 1.5 for 144 dpi, 1.75 and 2 for 168 and 192), which Qt
// treats as the screen's ratio.
#include "FormFixture.h"

#include <QFontInfo>
#include <QMenuBar>
#include <QScreen>

namespace {

struct Expected {
    double ratio;
    int textHeight;
    QSize client;
    QRect pageControl;
    QPoint label3;
    int editorFontPixels;
    int labelFontPixels;
};

// Device pixels, as the layout's scaling rule gives them.
const Expected kScreens[] = {
    {1.25, 15, {831, 471}, {0, 20, 831, 411}, {320, 453}, 18, 15},
    {1.5, 18, {998, 566}, {0, 24, 998, 494}, {384, 543}, 24, 18},
    {1.75, 21, {1164, 660}, {0, 28, 1164, 576}, {448, 634}, 26, 21},
    // Whole points would make the labels' 12 px 27 px here: 4.5 pt rounds
    // up to 5, and 10 pt at 192 dpi is 26.7 px. They keep the layout's
    // proportion instead, as the window font does.
    {2.0, 24, {1330, 754}, {0, 32, 1330, 658}, {512, 724}, 32, 24},
};

int device(int logical, double ratio)
{
    return qRound(logical * ratio);
}

double devicePixelSize(const QFont& font, double ratio)
{
    return font.pointSizeF() * 96.0 / 72.0 * ratio;
}

} // namespace

class ScaledWindowTest : public QObject {
    Q_OBJECT

private slots:
    void layoutFollowsTheMeasuredTextHeight();
};

void ScaledWindowTest::layoutFollowsTheMeasuredTextHeight()
{
    auto form = showNewForm();
    const double ratio = form->screen()->devicePixelRatio();
    const Expected* e = nullptr;
    for (const Expected& candidate : kScreens)
        if (qFuzzyCompare(candidate.ratio, ratio))
            e = &candidate;
    QVERIFY2(e, qPrintable(QStringLiteral("no figures for ratio %1").arg(ratio)));

    // The window font, measured at its device size, is the text height.
    QFont measured = form->font();
    measured.setPixelSize(qRound(devicePixelSize(form->font(), ratio)));
    QCOMPARE(QFontMetrics(measured).height(), e->textHeight);

    const QWidget* client = form->centralWidget();
    QCOMPARE(QSize(device(client->width(), ratio), device(client->height(), ratio)), e->client);
    const QRect pages = part<QTabWidget>(*form, "PageControl1")->geometry();
    QCOMPARE(QRect(device(pages.x(), ratio), device(pages.y(), ratio), device(pages.right() + 1, ratio) - device(pages.x(), ratio),
                   device(pages.bottom() + 1, ratio) - device(pages.y(), ratio)),
             e->pageControl);
    QCOMPARE(QPoint(device(part<QLabel>(*form, "Label3")->x(), ratio), device(part<QLabel>(*form, "Label3")->y(), ratio)), e->label3);
    QCOMPARE(devicePixelSize(part<MemoEdit>(*form, "Memo1")->font(), ratio), double(e->editorFontPixels));
    QCOMPARE(devicePixelSize(part<QLabel>(*form, "Label21")->font(), ratio), double(e->labelFontPixels));
    QCOMPARE(devicePixelSize(form->font(), ratio), double(e->textHeight));
    // The position is never scaled. Qt places windows at whole logical
    // pixels, so at 1.5 a device position of 148 lies between two of them
    // and the nearest is one device pixel off; at 1.25 both are exact.
    const int slack = e->ratio == 1.25 ? 0 : 1;
    QVERIFY(qAbs(device(form->frameGeometry().x(), ratio) - 206) <= slack);
    QVERIFY(qAbs(device(form->frameGeometry().y(), ratio) - 148) <= slack);
}

QTEST_MAIN(ScaledWindowTest)
#include "ScaledWindowTest.moc"
