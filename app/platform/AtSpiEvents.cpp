/*
 * Tells AT-SPI clients, over the D-Bus connection that Qt's accessibility bridge opened, of
 * visibility, selection and description changes, and routes spontaneous key presses and releases
 * through the AT-SPI registry before the widgets see them. Each entry point asks listeningBus, so
 * with no client listening nothing is sent and keys pass untouched. A held key's copy waits in one
 * shared queue; each asynchronous answer marks its entry, and deliverAnsweredKeys reposts the
 * answered entries at the front in arrival order, dropping those a screen reader took.
 */
#include "platform/AtSpiEvents.h"

#include "platform/NotAsExpected.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>

namespace {

// An AT-SPI object reference: the bus name of its application and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Marshals the reference as a D-Bus structure of a string and an object path, the "(so)" that
// AT-SPI events carry.
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

// Reads the same two fields in the same order; qDBusRegisterMetaType needs both operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QVariant::fromValue hold a reference, as sendObjectEvent and sendVisible need.
Q_DECLARE_METATYPE(ObjectReference)

namespace {

// The paths of Qt's bridge: its objects by their accessibility id, and the
// application's root.
constexpr char kObjectPath[] = "/org/a11y/atspi/accessible/";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

// Empty where the widget has no accessible interface, and callers then send nothing; an interface
// with id 42 gives ".../accessible/42".
QString pathOf(QWidget& widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
    return found ? QLatin1String(kObjectPath) + QString::number(QAccessible::uniqueId(found)) : QString();
}

// The connection when a client listens; else none. Qt's bridge tells
// that it is active only once its connection stands.
std::optional<QDBusConnection> listeningBus()
{
    if (!QAccessible::isActive())
        return std::nullopt;
    // Names the connection the bridge registered; it opens none, and where no such connection
    // exists isConnected is false.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        qtNotAsExpected("AtSpiEvents", QStringLiteral("accessibility active, but no connection named a11y"));
        return std::nullopt;
    }
    // Registered once, the first time a bus is handed out, so before any reference is marshalled.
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
    // The root reference carries this application's unique bus name, as every event from it must.
    const ObjectReference root{bus.baseService(), QDBusObjectPath(QLatin1String(kRootPath))};
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal << kind << detail << 0 << QVariant::fromValue(QDBusVariant(data)) << QVariant::fromValue(root);
    bus.send(signal);
}

// A widget without an accessible interface is skipped.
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
    // Descendants hidden on their own are left out; isVisibleTo asks whether each one shows
    // whenever `widget` does.
    for (QWidget* inside : widget.findChildren<QWidget*>())
        if (inside->isVisibleTo(&widget))
            sendVisible(*bus, *inside, visible);
}

void sendSelectedChange(QAccessibleInterface& object, bool selected)
{
    const std::optional<QDBusConnection> bus = listeningBus();
    if (!bus)
        return;
    // Built from the interface itself, so an item with no widget of its own, such as a list entry,
    // can be named.
    const QString path = QLatin1String(kObjectPath) + QString::number(QAccessible::uniqueId(&object));
    const ObjectReference source{bus->baseService(), QDBusObjectPath(path)};
    sendObjectEvent(*bus, path, QStringLiteral("StateChanged"), QStringLiteral("selected"), int(selected),
                    QVariant::fromValue(source));
}

void sendDescriptionChange(QWidget& widget, const QString& description)
{
    const std::optional<QDBusConnection> bus = listeningBus();
    const QString path = pathOf(widget);
    // Sent only where both a listening bus and the widget's path exist.
    if (bus && !path.isEmpty())
        sendObjectEvent(*bus, path, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"), 0,
                        description);
}

namespace {

// The name a screen reader knows a key by where its text does not name it,
// as Qt's bridge names them.
QString keyName(const QKeyEvent& key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Backtab: return QStringLiteral("Backtab");
    case Qt::Key_Control: return QStringLiteral("Control_L");
    case Qt::Key_Left: return keypad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
    case Qt::Key_Right: return keypad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
    case Qt::Key_Up: return keypad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
    case Qt::Key_Down: return keypad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
    case Qt::Key_PageUp: return keypad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
    case Qt::Key_PageDown: return keypad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
    case Qt::Key_Home: return keypad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
    case Qt::Key_End: return keypad ? QStringLiteral("KP_End") : QStringLiteral("End");
    case Qt::Key_Clear: return keypad ? QStringLiteral("KP_Begin") : key.text();
    case Qt::Key_Enter:
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Backspace: return QStringLiteral("BackSpace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Space: return QStringLiteral("space");
    case Qt::Key_CapsLock: return QStringLiteral("Caps_Lock");
    case Qt::Key_NumLock: return QStringLiteral("Num_Lock");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    // Keys without such a name send their text, which may be empty; the structure's last field
    // then tells the registry the name is no text.
    default: return key.text();
    }
}

// AT-SPI's modifier bits (shift, shift lock, control, alt, meta), a
// modifier key not counting as held while it is itself the key.
uint modifierBits(const QKeyEvent& key)
{
    // Bit 1 of the X11 state is the Lock mask; Qt has no modifier flag for it. Pressing Shift
    // alone gives bit 0 clear, so 0.
    constexpr uint kShiftLockX11 = 1u << 1;
    uint bits = 0;
    if ((key.modifiers() & Qt::ShiftModifier) && key.key() != Qt::Key_Shift)
        bits |= 1u << 0;
    if (key.nativeModifiers() & kShiftLockX11)
        bits |= 1u << 1;
    if ((key.modifiers() & Qt::ControlModifier) && key.key() != Qt::Key_Control)
        bits |= 1u << 2;
    if ((key.modifiers() & Qt::AltModifier) && key.key() != Qt::Key_Alt)
        bits |= 1u << 3;
    if ((key.modifiers() & Qt::MetaModifier) && key.key() != Qt::Key_Meta)
        bits |= 1u << 4;
    return bits;
}

// A key waiting for the screen readers' answer: where it goes, and the
// answer once it came (taken by a screen reader or not).
struct HeldKey {
    // Null once the receiver is destroyed while the answer is awaited; the key is then dropped.
    QPointer<QObject> receiver;
    // Owns the copy until release hands it to Qt's event queue.
    std::unique_ptr<QEvent> key;
    std::optional<bool> taken;
};

std::deque<HeldKey>& heldKeys()
{
    static std::deque<HeldKey> held;
    return held;
}

// Delivers, in order, the keys answered so far that no screen reader took.
void deliverAnsweredKeys()
{
    auto& held = heldKeys();
    // Stops at the first unanswered key, so keys keep their order: with A and B held and B
    // answered first, B waits until A's answer, then both go out in turn.
    while (!held.empty() && held.front().taken) {
        HeldKey next = std::move(held.front());
        held.pop_front();
        if (!*next.taken && next.receiver)
            QCoreApplication::postEvent(next.receiver, next.key.release());
    }
}

} // namespace

bool holdKeyForScreenReader(QObject* receiver, QEvent* event)
{
    // Posted keys are not spontaneous, so the copies reposted below reach their receiver without
    // being held again.
    if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const std::optional<QDBusConnection> bus = listeningBus();
    if (!bus)
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const QString name = keyName(key);
    QDBusArgument device;
    device.beginStructure();
    // As Qt's bridge sends it, "(uiiiisb)": at-spi2-core's registry takes
    // it so.
    device << uint(event->type() == QEvent::KeyPress ? 0 : 1) << int(key.nativeVirtualKey())
           << int(key.nativeScanCode()) << int(modifierBits(key)) << int(QDateTime::currentMSecsSinceEpoch()) << name
           << !name.isEmpty();
    device.endStructure();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
    call << QVariant::fromValue(device);
    // The watcher lives until its answer comes, an error or the timeout included, and deletes
    // itself then.
    auto* answer = new QDBusPendingCallWatcher(bus->asyncCall(call, kScreenReaderAnswerMs), QCoreApplication::instance());
    // A copy is held because the caller's event is gone once its dispatch ends.
    heldKeys().push_back({receiver, std::unique_ptr<QEvent>(event->clone()), std::nullopt});
    // The copy's heap address identifies this entry, and stays the same while the queue grows or
    // pops.
    QEvent* asked = heldKeys().back().key.get();
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [answer, asked] {
        const QDBusPendingReply<bool> reply = *answer;
        answer->deleteLater();
        // Searched, because answers come in any order and entries before this one may already have
        // left the queue.
        for (HeldKey& held : heldKeys())
            if (held.key.get() == asked)
                held.taken = reply.isValid() && reply.value();
        deliverAnsweredKeys();
    });
    // True tells the caller a copy is held and will be posted later, so the original must go no
    // further.
    return true;
}
