#include "window/LayoutScaling.h"

#include "window/Faces.h"
#include "Scaling.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QtMath>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

using namespace pellorin::scaling;

namespace {

struct Density {
    double ratio;      // device pixels per logical pixel
    int ppi;           // the screen's effective pixels per inch
    double logicalDpi; // what Qt converts points with
    int textHeight;    // n: the window font's measured cell, device pixels
};

int layoutFontHeight(const QWidget& w)
{
    return w.property("fontHeight").toInt();
}

// A font of `devicePixels` device pixels; fractional points carry what a
// whole logical pixel size cannot.
void setDevicePixelSize(QFont& font, int devicePixels, const Density& d)
{
    font.setPointSizeF(devicePixels / d.ratio * 72.0 / d.logicalDpi);
}

int toLogical(int devicePixels, double ratio)
{
    return qRound(devicePixels / ratio);
}

// The controls the layout places, at any depth: the named children of the
// client area, and those of each page of a page control. Qt's own parts of
// a control (a tab bar's scroll buttons, say) are its children, not the
// area's, and the pages are sized by their page control.
QList<QWidget*> layoutControls(QWidget& container)
{
    QList<QWidget*> controls;
    for (QWidget* w : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName().isEmpty())
            continue;
        controls.append(w);
        if (auto* pages = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < pages->count(); ++i)
                controls.append(layoutControls(*pages->widget(i)));
    }
    return controls;
}

Density measure(QMainWindow& form, const QScreen& screen)
{
    Density d{};
    d.ratio = screen.devicePixelRatio();
    d.ppi = qRound(kLayoutPpi * d.ratio);
    d.logicalDpi = screen.logicalDotsPerInchY();
    QFont font = withStandInFace(form.font());
    font.setPixelSize(windowFontPixels(layoutFontHeight(form), d.ppi));
    d.textHeight = QFontMetrics(font).height();
    return d;
}

void scaleFonts(QMainWindow& form, const Density& d)
{
    QFont windowFont = withStandInFace(form.font());
    setDevicePixelSize(windowFont, windowFontPixels(layoutFontHeight(form), d.ppi), d);
    form.setFont(windowFont);
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const int height = layoutFontHeight(*w);
        if (height == 0)
            continue;
        const int pixels = d.textHeight == kLayoutTextHeight ? height
                           : qobject_cast<QLabel*>(w)   ? labelFontPixels(height, d.ppi, d.textHeight)
                                                        : ownFontPixels(height, d.ppi, d.textHeight);
        QFont own = withStandInFace(w->font());
        setDevicePixelSize(own, pixels, d);
        w->setFont(own);
    }
}

QRect scaledGeometry(const QRect& layout, const Density& d)
{
    Rect r{layout.x(), layout.y(), layout.width(), layout.height()};
    if (d.textHeight != kLayoutTextHeight)
        r = scaleRect(r, d.textHeight);
    const int left = toLogical(r.left, d.ratio);
    const int top = toLogical(r.top, d.ratio);
    return QRect(left, top, toLogical(r.left + r.width, d.ratio) - left, toLogical(r.top + r.height, d.ratio) - top);
}

int scaledClientLength(int layout, const Density& d)
{
    return toLogical(d.textHeight == kLayoutTextHeight ? layout : scaleLength(layout, d.textHeight), d.ratio);
}

// A label takes its caption's extent, grown where QLabel's own measure
// would cut the caption's ink: the derived face's one-em cell leaves the
// Latin descenders below it, and at fractional ratios the caption's
// fractional width is rounded down. Drawn from its top, the caption stays
// where a cell-high box centres it; the room is below.
void fitToCaption(QLabel& label)
{
    const QFontMetricsF metrics(label.font());
    const QRectF ink = metrics.tightBoundingRect(label.text()); // from the baseline
    const QSize cell = label.sizeHint();
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.resize(std::max(cell.width(), qCeil(ink.right())), cell.height() + std::max(0, qCeil(ink.bottom() - metrics.descent())));
}

// The layout's editors show their first line 2 px inside their top edge,
// inside the sunken border, and each line is their font's height.
constexpr int kLayoutTextTop = 2;

// A guide label and the editor line it explains; `below` is how far the
// layout puts the label's top below that line's top.
struct Guide {
    QLabel* label;
    const QPlainTextEdit* editor;
    int line;
    int below;
};

// Read from the layout, before anything is scaled.
std::vector<Guide> guidesOf(QWidget& clientArea)
{
    std::vector<Guide> guides;
    for (QLabel* label : clientArea.findChildren<QLabel*>()) {
        const int line = label->property("explainedLine").toInt();
        const auto* editor = label->parentWidget()->findChild<const QPlainTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (line < 1 || !editor)
            continue;
        const int lineTop = editor->y() + kLayoutTextTop + (line - 1) * layoutFontHeight(*editor);
        guides.push_back({label, editor, line, label->y() - lineTop});
    }
    return guides;
}

// Where the editor, showing its text from the start, has the top of
// `line`, in its parent's logical pixels; none when the text is shorter.
std::optional<double> lineTop(const QPlainTextEdit& editor, int line)
{
    const QTextDocument& document = *editor.document();
    double top = editor.y() + editor.contentsRect().top() + document.documentMargin();
    QTextBlock block = document.firstBlock();
    for (int n = 1; n < line; ++n, block = block.next()) {
        if (!block.isValid())
            return std::nullopt;
        top += document.documentLayout()->blockBoundingRect(block).height();
    }
    if (!block.isValid())
        return std::nullopt;
    return top;
}

// The editor's lines are as high as its font's cell, which the rule takes
// through whole points and Qt rounds again at its own ratio; the labels'
// tops scale by n/12 exactly, so they drift from their lines, by most of a
// line at line 13. Each guide is put where the editor's line really is,
// as far below its top as the layout has it, scaled.
void standBesideTheirLines(const std::vector<Guide>& guides, const Density& d)
{
    for (const Guide& guide : guides) {
        const std::optional<double> top = lineTop(*guide.editor, guide.line);
        if (!top)
            continue;
        const int below = d.textHeight == kLayoutTextHeight ? guide.below : scaleLength(guide.below, d.textHeight);
        guide.label->move(guide.label->x(), qRound(*top + below / d.ratio));
    }
}

} // namespace

void scaleToScreen(QMainWindow& form, const QScreen& screen)
{
    const Density d = measure(form, screen);
    scaleFonts(form, d);

    QWidget& clientArea = *form.centralWidget();
    const std::vector<Guide> guides = guidesOf(clientArea);
    for (QWidget* w : layoutControls(clientArea))
        w->setGeometry(scaledGeometry(w->geometry(), d));
    // Labels take their captions' extent in their final fonts.
    for (QLabel* label : clientArea.findChildren<QLabel*>())
        fitToCaption(*label);
    standBesideTheirLines(guides, d);

    const QSize client(scaledClientLength(form.property("clientWidth").toInt(), d),
                       scaledClientLength(form.property("clientHeight").toInt(), d));
    clientArea.setFixedSize(client);
    form.setFixedSize(client.width(), client.height() + form.menuBar()->sizeHint().height());
}

void placeAtLayoutPosition(QMainWindow& form)
{
    const QPoint device(form.property("left").toInt(), form.property("top").toInt());
    const QScreen* screen = form.screen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Qt maps logical to device positions by rounding; pick the logical
    // point whose device position is the layout's, where there is one.
    auto logical = [ratio](int target) {
        const int guess = qRound(target / ratio);
        for (int candidate : {guess, guess - 1, guess + 1})
            if (qRound(candidate * ratio) == target)
                return candidate;
        return guess;
    };
    form.move(logical(device.x()), logical(device.y()));
}
