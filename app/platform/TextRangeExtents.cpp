/*
 * Puts an object in front of Qt's AT-SPI bridge on the "a11y" D-Bus connection. The object answers
 * Text.GetRangeExtents for multi-line texts by uniting their character rectangles and passes every
 * other call to the bridge. measureTextRangesExactly installs an activation observer and schedules
 * the takeover, while the observer schedules it again on each activation.
 */
#include "platform/TextRangeExtents.h"

#include "platform/NotAsExpected.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

namespace {

// Qt's bridge: its connection to the accessibility bus, and the path under
// which it answers for every object (by accessibility id).
constexpr char kBridgeConnection[] = "a11y";
constexpr char kObjectsPath[] = "/org/a11y/atspi/accessible";
// AT-SPI's coordinate type for positions relative to the window; 0 would be the screen.
constexpr uint kWindowCoordinates = 1;

QAccessibleInterface* windowOf(QAccessibleInterface* text)
{
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    QAccessibleInterface* at = text;
    // Climbs from the text to a window or dialog, or to an object directly under the application.
    // The result is null when the chain ends first, and the range then stays in screen
    // coordinates.
    while (at && at->role() != QAccessible::Window && at->role() != QAccessible::Dialog && at->parent() != application)
        at = at->parent();
    return at;
}

// Stands at the bridge's place: answers the range extents of multi-line
// texts and hands every other call to the bridge.
class RangeExtentsAnswer : public QDBusVirtualObject {
public:
    // The bridge is the Qt parent, so this object goes with it; bridge_ is a QPointer, so later
    // calls are then neither introspected nor handled.
    RangeExtentsAnswer(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (QAccessibleInterface* text = multiLineTextAskedForExtents(message)) {
            const QVariantList asked = message.arguments();
            // The signature was checked as iiu, so all three arguments are there: start, end and
            // coordinate type.
            const QRect place =
                textRangeExtents(*text, asked.at(0).toInt(), asked.at(1).toInt(), asked.at(2).toUInt());
            // Four numbers, not one structure: what libatspi reads.
            connection.send(message.createReply(QVariantList{place.x(), place.y(), place.width(), place.height()}));
            return true;
        }
        return bridge_ && bridge_->handleMessage(message, connection);
    }

private:
    static QAccessibleInterface* multiLineTextAskedForExtents(const QDBusMessage& message)
    {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != QLatin1String("org.a11y.atspi.Text") ||
            message.member() != QLatin1String("GetRangeExtents") || message.signature() != QLatin1String("iiu"))
            return nullptr;
        const QString prefix = QLatin1String(kObjectsPath) + QLatin1Char('/');
        if (!message.path().startsWith(prefix))
            return nullptr;
        bool number = false;
        // A path such as /org/a11y/atspi/accessible/42 names id 42. A suffix that is not a number
        // gives no interface, and the call goes to the bridge.
        const auto id = QAccessible::Id(message.path().mid(prefix.size()).toUInt(&number));
        QAccessibleInterface* text = number ? QAccessible::accessibleInterface(id) : nullptr;
        if (!text || !text->isValid() || !text->textInterface() || !text->state().multiLine)
            return nullptr;
        return text;
    }

    QPointer<QDBusVirtualObject> bridge_;
};

// Puts the answer in the bridge's place once the bridge is there.
void standInForTheBridge()
{
    QDBusConnection bus{QString::fromLatin1(kBridgeConnection)};
    // No accessibility bus: no screen reader to answer.
    if (!bus.isConnected())
        return;
    const QString path = QLatin1String(kObjectsPath);
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
    // Already in place: a second activation or call does nothing.
    if (dynamic_cast<RangeExtentsAnswer*>(bridge))
        return;
    if (!bridge) {
        qtNotAsExpected("TextRangeExtents", QStringLiteral("no bridge object at ") + path + QStringLiteral(" on the a11y connection"));
        return;
    }
    auto* answer = new RangeExtentsAnswer(bridge, bridge);
    bus.unregisterObject(path);
    // SubPath lets one registration answer for every object path beneath kObjectsPath.
    if (!bus.registerVirtualObject(path, answer, QDBusConnection::SubPath)) {
        // Back to the bridge alone rather than to nothing.
        delete answer;
        bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
        qtNotAsExpected("TextRangeExtents", QStringLiteral("the bridge's place at ") + path + QStringLiteral(" cannot be taken"));
    }
}

// The bridge registers its objects right after it tells that it is
// active.
class BridgeStart : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        // Deferred to the event loop, because the bridge registers its object only after it tells
        // that it is active.
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), standInForTheBridge);
    }
};

} // namespace

QRect textRangeExtents(QAccessibleInterface& text, int start, int end, uint coordType)
{
    QAccessibleTextInterface* characters = text.textInterface();
    if (!characters)
        return {};
    if (end == -1)
        end = characters->characterCount();
    QRect place;
    // An end of -1 reaches the last character. Character rects are in screen coordinates:
    // (110,70,8,16) and (118,70,8,16) unite to (110,70,16,16), which a window at (100,50) turns
    // into (10,20,16,16). An empty range stays a null rect.
    for (int i = start; i < end; ++i)
        place |= characters->characterRect(i);
    if (place.isNull() || coordType != kWindowCoordinates)
        return place;
    if (QAccessibleInterface* window = windowOf(&text))
        return place.translated(-window->rect().topLeft());
    return place;
}

void measureTextRangesExactly()
{
    static BridgeStart observer;
    // The observer is installed only once, however often this runs. It sees only later changes,
    // hence the direct scheduling when accessibility is already active.
    static const bool installed = [] {
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
    if (QAccessible::isActive())
        QTimer::singleShot(0, QCoreApplication::instance(), standInForTheBridge);
}
