#include "platform/AtSpiEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QWidget>

#include <optional>

namespace {

// An AT-SPI object reference: the bus name of its application and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace {

// The paths of Qt's bridge: its objects by their accessibility id, and the
// application's root.
constexpr char kObjectPath[] = "/org/a11y/atspi/accessible/";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

QString pathOf(QWidget& widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
    return found ? QLatin1String(kObjectPath) + QString::number(QAccessible::uniqueId(found)) : QString();
}

// The connection when a client listens; else none.
std::optional<QDBusConnection> listeningBus()
{
    if (!QAccessible::isActive())
        return std::nullopt;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return std::nullopt;
    static const bool registered = [] {
        qDBusRegisterMetaType<ObjectReference>();
        return true;
    }();
    Q_UNUSED(registered);
    return bus;
}

// An event of org.a11y.atspi.Event.Object as Qt's bridge sends one: kind,
// two numbers, the event's data, and the application's root.
void sendObjectEvent(const QDBusConnection& bus, const QString& path, const QString& member, const QString& kind,
                     int detail, const QVariant& data)
{
    const ObjectReference root{bus.baseService(), QDBusObjectPath(QLatin1String(kRootPath))};
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal << kind << detail << 0 << QVariant::fromValue(QDBusVariant(data)) << QVariant::fromValue(root);
    bus.send(signal);
}

void sendVisible(const QDBusConnection& bus, QWidget& widget, bool visible)
{
    const QString path = pathOf(widget);
    if (path.isEmpty())
        return;
    const ObjectReference source{bus.baseService(), QDBusObjectPath(path)};
    sendObjectEvent(bus, path, QStringLiteral("StateChanged"), QStringLiteral("visible"), int(visible),
                    QVariant::fromValue(source));
}

} // namespace

void sendVisibleChange(QWidget& widget, bool visible)
{
    const std::optional<QDBusConnection> bus = listeningBus();
    if (!bus)
        return;
    sendVisible(*bus, widget, visible);
    for (QWidget* inside : widget.findChildren<QWidget*>())
        if (inside->isVisibleTo(&widget))
            sendVisible(*bus, *inside, visible);
}

void sendDescriptionChange(QWidget& widget, const QString& description)
{
    const std::optional<QDBusConnection> bus = listeningBus();
    const QString path = pathOf(widget);
    if (bus && !path.isEmpty())
        sendObjectEvent(*bus, path, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"), 0,
                        description);
}
