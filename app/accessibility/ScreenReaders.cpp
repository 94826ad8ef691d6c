#include "accessibility/ScreenReaders.h"

#include "editor/MemoEdit.h"
#include "platform/AtSpiEvents.h"
#include "platform/NotAsExpected.h"
#include "platform/QuietedEvents.h"
#include "platform/TextRangeExtents.h"
#include "accessibility/EditorAccessible.h"
#include "accessibility/MenuItemAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <utility>

namespace {

constexpr const char* kLayoutOnly = "pellorinLayoutOnly";


bool isPage(const QWidget& widget)
{
    const QWidget* stack = widget.parentWidget();
    return stack && qobject_cast<const QStackedWidget*>(stack) && qobject_cast<const QTabWidget*>(stack->parentWidget());
}

// The layout gives each guide label the editor line it explains.
constexpr char kExplainedLine[] = "explainedLine";

// What the editor beside a guide label is to it (Qt names the relation
// from the other's side): labelled by it, which makes the guide label-for,
// on Qt 6.4 with its Orca 43; described by it, description-for, from Qt 6.8
// on. Either keeps a guide out of a page's loose labels, but Orca 51 also
// leaves a label-for out of flat review and "say current line". One way
// only: a screen reader reads an object's labels in place of its name, so
// a labelled-by editor would be called by one guide's caption.
constexpr QAccessible::RelationFlag kGuideRelation =
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QAccessible::Labelled;
#else
    QAccessible::Described;
#endif

// A guide label: its caption, and kGuideRelation to the editor.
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
        if ((match & kGuideRelation) && page)
            if (auto* memo = page->findChild<MemoEdit*>(QString(), Qt::FindDirectChildrenOnly))
                found.append(qMakePair(QAccessible::queryAccessibleInterface(memo), QAccessible::Relation(kGuideRelation)));
        return found;
    }
};

// The stack of pages, its pages as its children in their order.
class PageStack : public QAccessibleWidget {
public:
    explicit PageStack(QStackedWidget* stack) : QAccessibleWidget(stack, kPageStackRole) {}

    int childCount() const override { return stack()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        QWidget* page = stack()->widget(index);
        return page ? QAccessible::queryAccessibleInterface(page) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? stack()->indexOf(qobject_cast<QWidget*>(child->object())) : -1;
    }

private:
    QStackedWidget* stack() const { return static_cast<QStackedWidget*>(widget()); }
};

bool isPageStack(const QWidget& widget)
{
    return qobject_cast<const QStackedWidget*>(&widget) && qobject_cast<const QTabWidget*>(widget.parentWidget());
}

QAccessibleInterface* pagePartInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && isPageStack(*widget))
        return new PageStack(static_cast<QStackedWidget*>(widget));
    if (widget && isPage(*widget))
        return new QAccessibleWidget(widget, QAccessible::PropertyPage);
    if (widget && widget->property(kLayoutOnly).toBool())
        return new QAccessibleWidget(widget, QAccessible::Pane);
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property(kExplainedLine).isValid())
        return new GuideLabel(label);
    if (auto* memo = qobject_cast<MemoEdit*>(object))
        return new EditorAccessible(memo);
    if (auto* action = qobject_cast<QAction*>(object))
        if (QWidget* owner = MenuItemAccessible::ownerOf(action))
            return new MenuItemAccessible(owner, action);
    return nullptr;
}

// A page that comes to the front, or goes behind the other, says so as
// "visible" as well as "showing".
class PageVisibility : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            sendVisibleChange(*static_cast<QWidget*>(watched), event->type() == QEvent::Show);
        return false;
    }
};

// Qt keeps the first interface it makes for an object; one made before the
// object was marked goes, so that the next is made anew.
void forgetInterface(QObject& object)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// As the caret comes onto a line with another guide, or none, the
// editor's description changes, and a screen reader speaks the new one
// after the line itself. Queued: the editor tells of the caret's move only
// after its signal.
void announceCaretLineGuides(MemoEdit& memo)
{
    auto* editor = static_cast<EditorAccessible*>(QAccessible::queryAccessibleInterface(&memo));
    QObject::connect(
        &memo, &QPlainTextEdit::cursorPositionChanged, &memo,
        [&memo, editor, said = editor->caretLineGuide()]() mutable {
            QString guide = editor->caretLineGuide();
            if (guide != said)
                sendDescriptionChange(memo, said = std::move(guide));
        },
        Qt::QueuedConnection);
}

void describePage(MemoEdit& memo, const QList<QLabel*>& labels)
{
    for (QLabel* label : labels)
        if (const int line = label->property(kExplainedLine).toInt()) {
            label->setAccessibleDescription(QStringLiteral("%1 行目の説明").arg(line));
            forgetInterface(*label);
        }
    announceCaretLineGuides(memo);
}

} // namespace

void installScreenReaderSupport()
{
    static const bool installed = [] {
        QAccessible::installFactory(pagePartInterface);
        measureTextRangesExactly();
        quietMisleadingAccessibilityEvents();
        return true;
    }();
    Q_UNUSED(installed);
}

void describePagesForAssistiveTechnology(QTabWidget& pages)
{
    // The stack that holds the pages, spoken on the way into a page: Qt's
    // own, which it does not give out.
    if (auto* stack = pages.findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        stack->setAccessibleName(QStringLiteral("ページ"));
    else
        qtNotAsExpected("ScreenReaders", QStringLiteral("a QTabWidget holds no QStackedWidget of its pages"));
    auto* visibility = new PageVisibility(&pages);
    for (int i = 0; i < pages.count(); ++i) {
        QWidget* page = pages.widget(i);
        page->installEventFilter(visibility);
        if (auto* memo = page->findChild<MemoEdit*>())
            describePage(*memo, page->findChildren<QLabel*>());
    }
}

void markLayoutOnly(QWidget& widget)
{
    widget.setProperty(kLayoutOnly, true);
    forgetInterface(widget);
}
