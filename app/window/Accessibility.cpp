#include "window/Accessibility.h"

#include "editor/MemoEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <map>

namespace {

bool isPage(const QWidget& widget)
{
    const QWidget* stack = widget.parentWidget();
    return stack && qobject_cast<const QStackedWidget*>(stack) && qobject_cast<const QTabWidget*>(stack->parentWidget());
}

// The layout gives each guide label the editor line it explains.
constexpr char kExplainedLine[] = "explainedLine";

// A guide label: its caption, and label-for the editor beside it. The
// editor is not labelled-by in turn: a screen reader reads an object's
// labels in place of its name, so the editor would be called by one
// guide's caption.
class GuideLabel : public QAccessibleWidget {
public:
    explicit GuideLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        const QWidget* page = widget()->parentWidget();
        if ((match & QAccessible::Labelled) && page)
            if (auto* memo = page->findChild<MemoEdit*>(QString(), Qt::FindDirectChildrenOnly))
                found.append(qMakePair(QAccessible::queryAccessibleInterface(memo), QAccessible::Relation(QAccessible::Labelled)));
        return found;
    }
};

QAccessibleInterface* pagePartInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && isPage(*widget))
        return new QAccessibleWidget(widget, QAccessible::PropertyPage);
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property(kExplainedLine).isValid())
        return new GuideLabel(label);
    return nullptr;
}

// Qt keeps the first interface it makes for an object; one made before the
// object was marked goes, so that the next is made anew.
void forgetInterface(QObject& object)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void describePage(MemoEdit& memo, const QList<QLabel*>& labels)
{
    std::map<int, QString> guides;
    for (QLabel* label : labels)
        if (const int line = label->property(kExplainedLine).toInt()) {
            label->setAccessibleDescription(QStringLiteral("%1 行目の説明").arg(line));
            forgetInterface(*label);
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
        QAccessible::installFactory(pagePartInterface);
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
