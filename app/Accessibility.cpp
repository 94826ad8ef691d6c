#include "Accessibility.h"

#include "MemoEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <map>

namespace {

// The editor's text starts just inside its sunken frame.
constexpr int kFirstLineInset = 2;

bool isPage(const QWidget& widget)
{
    const QWidget* stack = widget.parentWidget();
    return stack && qobject_cast<const QStackedWidget*>(stack) && qobject_cast<const QTabWidget*>(stack->parentWidget());
}

QAccessibleInterface* pageInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && isPage(*widget))
        return new QAccessibleWidget(widget, QAccessible::PropertyPage);
    return nullptr;
}

// A guide label stands left of the editor with its text 2 to 5 px below
// the top of the line it explains; 0 for any other label.
int explainedLine(const QLabel& label, const MemoEdit& memo)
{
    const int lineHeight = memo.property("fontHeight").toInt();
    const int below = label.y() - (memo.y() + kFirstLineInset);
    if (lineHeight <= 0 || label.x() >= memo.x() || below < 0 || below % lineHeight < 2 || below % lineHeight > 5)
        return 0;
    return below / lineHeight + 1;
}

// A guide label's buddy is its editor: Qt's bridge then reports the label
// as label-for the editor, and the editor as labelled-by its guide labels.
// The captions hold no "&", so the buddy brings no shortcut.
void describePage(MemoEdit& memo, const QList<QLabel*>& labels)
{
    std::map<int, QString> guides;
    for (QLabel* label : labels)
        if (const int line = explainedLine(*label, memo)) {
            label->setAccessibleDescription(QStringLiteral("%1 行目の説明").arg(line));
            label->setBuddy(&memo);
            guides[line] = label->text();
        }
    QStringList lines;
    for (const auto& [line, caption] : guides)
        lines.append(QStringLiteral("%1 行目: %2").arg(line).arg(caption));
    memo.setAccessibleDescription(lines.join(QStringLiteral("、")));
}

} // namespace

void giveThePagesTheirRole()
{
    static const bool installed = [] {
        QAccessible::installFactory(pageInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void describePagesForAssistiveTechnology(QTabWidget& pages)
{
    for (int i = 0; i < pages.count(); ++i) {
        QWidget* page = pages.widget(i);
        if (auto* memo = page->findChild<MemoEdit*>())
            describePage(*memo, page->findChildren<QLabel*>());
    }
}
