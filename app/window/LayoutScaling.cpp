#include "window/LayoutScaling.h"

#include "window/Faces.h"
#include "Scaling.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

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

bool isLayoutName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The controls the layout places, at any depth: the named children of the
// client area, and those of each page of a page control. Qt's own parts of
// a control (a tab bar's scroll buttons, say) are not the layout's, and the
// pages are sized by their page control.
QList<QWidget*> layoutControls(QWidget& container)
{
    QList<QWidget*> controls;
    for (QWidget* w : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!isLayoutName(w->objectName()))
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
        const int pixels = d.textHeight == kLayoutTextHeight ? height : ownFontPixels(height, d.ppi, d.textHeight);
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

} // namespace

void scaleToScreen(QMainWindow& form, const QScreen& screen)
{
    const Density d = measure(form, screen);
    scaleFonts(form, d);

    QWidget& clientArea = *form.centralWidget();
    for (QWidget* w : layoutControls(clientArea))
        w->setGeometry(scaledGeometry(w->geometry(), d));
    // Labels take their captions' extent in their final fonts.
    for (QLabel* label : clientArea.findChildren<QLabel*>())
        label->resize(label->sizeHint());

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
