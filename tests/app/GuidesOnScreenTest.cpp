// The window as an X server shows it, at the scale that the desktop sets:
// run by guides_on_screen.sh under Xvfb, with Xft.dpi set by xrdb and,
// for the fractional ratios, QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS.
// Every verdict comes from a screenshot's pixels; the widgets' geometry
// only says where to look.
#include "FormFixture.h"

#include "BuiltInTemplates.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

struct Ink {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
    double centreY() const { return (top + bottom + 1) / 2.0; }
    void add(int x, int y)
    {
        if (empty()) {
            *this = {x, y, x, y};
            return;
        }
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    void add(const Ink& other)
    {
        if (!other.empty())
            add(other.left, other.top), add(other.right, other.bottom);
    }
};

int difference(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// The colour most of `area` shows: the background that ink stands on.
QRgb background(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// A pixel is ink where it stands out from the background; the faint edge
// of a glyph's smoothing does not count.
constexpr int kInkContrast = 48;

Ink inkIn(const QImage& image, const QRect& area, QRgb ground)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (difference(image.pixel(x, y), ground) >= kInkContrast)
                ink.add(x, y);
    return ink;
}

// The connected pieces of ink in `area` (8-neighbourhood).
std::vector<Ink> inkPieces(const QImage& image, const QRect& area, QRgb ground)
{
    const int w = area.width(), h = area.height();
    std::vector<char> seen(size_t(w) * h, 0);
    auto isInk = [&](int x, int y) { return difference(image.pixel(area.left() + x, area.top() + y), ground) >= kInkContrast; };
    std::vector<Ink> pieces;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * w + x0] || !isInk(x0, y0))
                continue;
            Ink piece;
            stack.assign(1, QPoint(x0, y0));
            seen[size_t(y0) * w + x0] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                piece.add(area.left() + p.x(), area.top() + p.y());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y) * w + x] || !isInk(x, y))
                            continue;
                        seen[size_t(y) * w + x] = 1;
                        stack.emplace_back(x, y);
                    }
            }
            pieces.push_back(piece);
        }
    return pieces;
}

// A label's ink: the pieces in its box, up to column `right` where
// something covers the rest. A neighbour's glyph that reaches into the
// box is not the label's: the label's own ink lies wholly inside its box.
Ink labelInk(const QImage& shot, const QRect& box, int right, QRgb ground)
{
    const QRect around = QRect(QPoint(box.left() - box.height(), box.top() - box.height()), QPoint(right, box.bottom() + box.height())) & shot.rect();
    Ink ink;
    for (const Ink& piece : inkPieces(shot, around, ground))
        if (piece.top >= box.top() && piece.bottom <= box.bottom() && piece.left >= box.left())
            ink.add(piece);
    return ink;
}

// Where a widget lies on the screen, in device pixels.
QRect onScreen(const QWidget& widget, double ratio)
{
    const QPoint topLeft = widget.mapToGlobal(QPoint(0, 0));
    const int left = qRound(topLeft.x() * ratio), top = qRound(topLeft.y() * ratio);
    return QRect(left, top, qRound((topLeft.x() + widget.width()) * ratio) - left, qRound((topLeft.y() + widget.height()) * ratio) - top);
}

// The caption drawn whole, as nothing cuts it: the extent its ink should
// have on the screen. It is drawn as the label draws it, on its ground,
// from the top left,
// at the same fraction of a device pixel as the label's place in the window.
Ink wholeCaption(const QLabel& label, double ratio, QRgb ground)
{
    const QFontMetrics metrics(label.font());
    const int pad = 2 * metrics.height();
    const QPointF inWindow = QPointF(label.mapTo(label.window(), QPoint(0, 0))) * ratio;
    const QPointF start = (QPointF(pad, pad) + inWindow - QPointF(std::floor(inWindow.x()), std::floor(inWindow.y()))) / ratio;
    const QSizeF logical(metrics.horizontalAdvance(label.text()) + 2 * pad, metrics.height() + 2 * pad);
    QImage canvas((logical * ratio).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(ground);
    {
        QPainter painter(&canvas);
        painter.setFont(label.font());
        painter.setPen(label.palette().color(QPalette::WindowText));
        painter.drawText(QRectF(start, logical), Qt::AlignLeft | Qt::AlignTop, label.text());
    }
    return inkIn(canvas, canvas.rect(), ground);
}

// The built-in text's line numbers that hold text, in order.
std::vector<int> linesWithText(std::string_view text)
{
    std::vector<int> lines;
    int line = 1;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2, ++line)
        if (end > start)
            lines.push_back(line);
    return lines;
}

struct Measured {
    double pitch = 0;                // device pixels from line to line
    std::map<int, double> centres;   // line number -> centre of its ink, device y
};

// Finds each line's ink in the editor: every line of the built-in texts
// starts with "<", so the leftmost pieces of ink are the lines' first
// glyphs, one a line, top to bottom; every other piece belongs to the
// line whose first glyph lies nearest. An empty line lies halfway between
// its neighbours.
std::optional<Measured> measureLines(const QImage& shot, const QRect& text, std::string_view builtIn, QString& why)
{
    const QRgb ground = background(shot, text);
    std::vector<Ink> pieces = inkPieces(shot, text, ground);
    if (pieces.empty()) {
        why = QStringLiteral("no ink in the editor");
        return std::nullopt;
    }
    const int leftmost = std::min_element(pieces.begin(), pieces.end(), [](auto& a, auto& b) { return a.left < b.left; })->left;
    std::vector<Ink> firstGlyphs;
    for (const Ink& piece : pieces)
        if (piece.left <= leftmost + 1)
            firstGlyphs.push_back(piece);
    std::sort(firstGlyphs.begin(), firstGlyphs.end(), [](auto& a, auto& b) { return a.top < b.top; });
    std::vector<Ink> lineInk = firstGlyphs;
    for (const Ink& piece : pieces) {
        auto nearest = std::min_element(firstGlyphs.begin(), firstGlyphs.end(), [&](auto& a, auto& b) {
            return qAbs(a.centreY() - piece.centreY()) < qAbs(b.centreY() - piece.centreY());
        });
        lineInk[size_t(nearest - firstGlyphs.begin())].add(piece);
    }
    const std::vector<int> numbers = linesWithText(builtIn);
    Measured m;
    for (size_t i = 0; i < numbers.size() && i < lineInk.size(); ++i)
        m.centres[numbers[i]] = lineInk[i].centreY();
    // Only whole lines: the last one may lie half under the scroll bar.
    if (lineInk.size() < numbers.size() && !m.centres.empty())
        m.centres.erase(std::prev(m.centres.end()));
    for (size_t i = 1; i < numbers.size(); ++i)
        for (int empty = numbers[i - 1] + 1; empty < numbers[i]; ++empty)
            if (m.centres.count(numbers[i - 1]) && m.centres.count(numbers[i])) {
                const double a = m.centres[numbers[i - 1]], b = m.centres[numbers[i]];
                m.centres[empty] = a + (b - a) * (empty - numbers[i - 1]) / (numbers[i] - numbers[i - 1]);
            }
    if (m.centres.size() < 2) {
        why = QStringLiteral("fewer than two lines found in the editor");
        return std::nullopt;
    }
    m.pitch = (m.centres.rbegin()->second - m.centres.begin()->second) / (m.centres.rbegin()->first - m.centres.begin()->first);
    return m;
}

} // namespace

class GuidesOnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void guidesStandLevelWithTheirLines_data();
    void guidesStandLevelWithTheirLines();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void cleanupTestCase() { form.reset(); }

private:
    QImage screenshotOfPage(int page);
    QString scale() const;

    std::unique_ptr<TForm1> form;
    double ratio = 1;
    std::map<int, QImage> shots;
};

QString GuidesOnScreenTest::scale() const
{
    return QStringLiteral("ratio %1 (logical dpi %2)").arg(ratio).arg(form->screen()->logicalDotsPerInchY());
}

void GuidesOnScreenTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    form = showNewForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ratio = form->screen()->devicePixelRatio();
    qInfo("%s", qPrintable(scale()));
}

// The screen while `page` shows, once the window has stopped changing.
QImage GuidesOnScreenTest::screenshotOfPage(int page)
{
    if (shots.count(page))
        return shots[page];
    part<QTabWidget>(*form, "PageControl1")->setCurrentIndex(page);
    QImage shot, previous;
    for (int round = 0; round < 50; ++round) {
        QTest::qWait(100);
        shot = form->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (shot == previous)
            break;
        previous = shot;
    }
    if (const QString dir = qEnvironmentVariable("PELLORIN_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("ASX-%1.png").arg(page + 1)));
    return shots[page] = shot;
}

void GuidesOnScreenTest::guidesStandLevelWithTheirLines_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("memo");
    QTest::newRow("ASX-1") << 0 << QStringLiteral("Memo1");
    QTest::newRow("ASX-2") << 1 << QStringLiteral("Memo2");
}

void GuidesOnScreenTest::guidesStandLevelWithTheirLines()
{
    QFETCH(int, page);
    QFETCH(QString, memo);
    const QImage shot = screenshotOfPage(page);
    auto* editor = part<MemoEdit>(*form, qPrintable(memo));
    const QRect text = onScreen(*editor->viewport(), ratio).adjusted(1, 1, -1, -1) & shot.rect();
    QString why;
    const std::optional<Measured> lines = measureLines(shot, text, page == 0 ? pellorin::bannerTemplate() : pellorin::noBannerTemplate(), why);
    QVERIFY2(lines, qPrintable(why));

    // The guides stand left of the editor on the page's background.
    const QRect pageArea = onScreen(*editor->parentWidget(), ratio);
    const QRgb ground = background(shot, QRect(pageArea.topLeft(), QSize(onScreen(*editor, ratio).left() - pageArea.left(), pageArea.height())));
    QStringList figures, misplaced;
    int guides = 0;
    for (QLabel* label : editor->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int line = label->property("explainedLine").toInt();
        if (line == 0)
            continue;
        ++guides;
        const Ink ink = labelInk(shot, onScreen(*label, ratio), onScreen(*editor, ratio).left() - 1, ground);
        QVERIFY2(!ink.empty(), qPrintable(label->objectName() + QStringLiteral(" shows no ink")));
        QVERIFY2(lines->centres.count(line), qPrintable(QStringLiteral("line %1 not found in the editor").arg(line)));
        const double offset = ink.centreY() - lines->centres.at(line);
        figures << QStringLiteral("%1 (line %2) %3%4").arg(label->objectName()).arg(line).arg(offset > 0 ? "+" : "").arg(offset);
        // Level: within a quarter of a line, the most by which the layout's
        // own labels stand off their lines' centres at 96 dpi (3.5 of 15 px).
        if (qAbs(offset) > lines->pitch / 4)
            misplaced << label->objectName();
    }
    qInfo("%s, page %s: line pitch %.2f px (the layout's 15 px x %g = %.2f); label centre minus line centre: %s", qPrintable(scale()),
          QTest::currentDataTag(), lines->pitch, ratio, 15 * ratio, qPrintable(figures.join(QStringLiteral(", "))));
    QCOMPARE(guides, page == 0 ? 8 : 5);
    QVERIFY2(misplaced.isEmpty(), qPrintable(QStringLiteral("not level with their lines: ") + misplaced.join(QStringLiteral(", "))));
}

void GuidesOnScreenTest::captionsShowWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    for (const char* name : {"Label14", "Label20", "Label21", "Label23", "Label22", "Label24", "Label25", "Label26", "Label27", "Label28"})
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    for (const char* name : {"Label1", "Label19", "Label15", "Label16", "Label5", "Label17", "Label18"})
        QTest::newRow(name) << QString::fromLatin1(name) << 1;
    for (const char* name : {"Label3", "Label13"})
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
}

void GuidesOnScreenTest::captionsShowWhole()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    const QImage shot = screenshotOfPage(page);
    const QLabel* label = part<QLabel>(*form, qPrintable(name));
    const QWidget* parent = label->parentWidget();
    const QRect box = onScreen(*label, ratio);
    // What shows of the label: its box, less what a sibling covers.
    QRect shown = box & onScreen(*parent, ratio) & shot.rect();
    for (const QWidget* sibling : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (sibling != label && !qobject_cast<const QLabel*>(sibling) && sibling->isVisible()) {
            const QRect over = onScreen(*sibling, ratio);
            if (over.intersects(shown) && over.left() > shown.left())
                shown.setRight(std::min(shown.right(), over.left() - 1));
        }
    const QRgb ground = background(shot, box.adjusted(-2, -2, 2, 2) & shot.rect());
    const Ink ink = labelInk(shot, box, shown.right(), ground);
    const Ink whole = wholeCaption(*label, ratio, ground);
    qInfo("%s %s \"%s\": box %d x %d px, ink %d x %d px on the screen, %d x %d drawn whole", qPrintable(scale()), qPrintable(name), qPrintable(label->text()),
          box.width(), box.height(), ink.width(), ink.height(), whole.width(), whole.height());
    QVERIFY2(qAbs(ink.width() - whole.width()) <= 1 && qAbs(ink.height() - whole.height()) <= 1,
             qPrintable(QStringLiteral("\"%1\" shows %2 x %3 px of its %4 x %5").arg(label->text()).arg(ink.width()).arg(ink.height()).arg(whole.width()).arg(whole.height())));
}

QTEST_MAIN(GuidesOnScreenTest)
#include "GuidesOnScreenTest.moc"
