/*
 * Reads the accessible objects of another process over D-Bus. of() asks the session bus for the
 * accessibility bus's address, connects to it and waits for the connection whose process id
 * matches; nodes() then walks down from the root object through GetChildren. Nothing is cached:
 * each property, state or extent is a blocking call of its own, so a walk over a changing window
 * may mix older and newer values. A failed call reads as an empty value, not as an error.
 */
#include "support/accessible_tree.h"

#include "support/event_loop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <functional>

namespace vantle::test {
namespace {

constexpr char kAccessibleInterface[] = "org.a11y.atspi.Accessible";
constexpr char kTreeRoot[] = "/org/a11y/atspi/accessible/root";

// Waits at most 5 s. A timeout comes back as an error message, which firstArgument() turns into an
// invalid QVariant.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const char* interface,
                  const char* method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

// An error reply and a reply without arguments both give an invalid QVariant. Callers test
// isValid() or let the conversion yield an empty string or 0.
QVariant firstArgument(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first();
}

}  // namespace

AccessibleTree::AccessibleTree(QDBusConnection bus, QString service)
    : m_bus(std::move(bus)), m_service(std::move(service)) {}

std::optional<AccessibleTree> AccessibleTree::of(qint64 pid, int timeoutMs) {
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"), QDBus::Block,
        10000);
    if (address.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    // Qt keeps connections by name, so a later call in the same process gets the connection
    // already open under this name.
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(),
                                                        QStringLiteral("accessible-tree"));
    if (!bus.isConnected()) return std::nullopt;
    QString service;
    spinUntil(
        [&] {
            for (const QString& name : bus.interface()->registeredServiceNames().value()) {
                // Names that start with ':' are the unique ones the bus gives each connection;
                // well-known names of the same process are passed over.
                if (name.startsWith(u':') && bus.interface()->servicePid(name).value() == pid) service = name;
            }
            // On the bus and with its windows in the tree.
            return !service.isEmpty() &&
                   qvariant_cast<QDBusVariant>(
                       firstArgument(call(bus, service, kTreeRoot, "org.freedesktop.DBus.Properties", "Get",
                                          {QString::fromLatin1(kAccessibleInterface), QStringLiteral("ChildCount")})))
                           .variant()
                           .toInt() > 0;
        },
        timeoutMs);
    // Only a process that was not found gives none. One that was found but still has no children
    // when the time runs out is returned all the same.
    if (service.isEmpty()) return std::nullopt;
    return AccessibleTree(bus, service);
}

QList<AccessibleTree::Node> AccessibleTree::nodes() const {
    QList<Node> found;
    // A std::function rather than auto, because the lambda calls itself by name.
    const std::function<void(const QString&, const QString&, int)> walk = [&](const QString& path,
                                                                              const QString& parent, int depth) {
        Node node;
        node.path = path;
        node.parent = parent;
        node.name = qvariant_cast<QDBusVariant>(
                        firstArgument(call(m_bus, m_service, path, "org.freedesktop.DBus.Properties", "Get",
                                           {QString::fromLatin1(kAccessibleInterface), QStringLiteral("Name")})))
                        .variant()
                        .toString();
        node.role = firstArgument(call(m_bus, m_service, path, kAccessibleInterface, "GetRoleName")).toString();
        node.states = statesOf(path);
        node.extents = extentsOf(path);
        found.append(node);
        // Bounds the recursion should objects list each other as children. The root has depth 0,
        // so an object at depth 65 is still recorded but its children are not.
        if (depth > 64) return;
        const QVariant children = firstArgument(call(m_bus, m_service, path, kAccessibleInterface, "GetChildren"));
        if (!children.isValid()) return;
        // The reply is an array of (service, path) structures, which has to be unpacked by hand in
        // exactly this order.
        const QDBusArgument list = qvariant_cast<QDBusArgument>(children);
        QStringList paths;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            // A child may live on another connection; its path would mean nothing to m_service, so
            // it is left out.
            if (service == m_service) paths.append(child.path());
        }
        list.endArray();
        for (const QString& child : paths) walk(child, path, depth + 1);
    };
    walk(QString::fromLatin1(kTreeRoot), QString(), 0);
    return found;
}

quint64 AccessibleTree::statesOf(const QString& path) const {
    const QVariant reply = firstArgument(call(m_bus, m_service, path, kAccessibleInterface, "GetState"));
    if (!reply.isValid()) return 0;
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(reply);
    QList<uint> words;
    argument >> words;
    // The 64 state bits arrive as two 32-bit words, low word first: state 8 is bit 8 of words[0],
    // state 33 would be bit 1 of words[1]. The cast comes before the shift because shifting a
    // 32-bit value by 32 is undefined.
    return words.size() == 2 ? (quint64(words[1]) << 32) | words[0] : 0;
}

QRect AccessibleTree::extentsOf(const QString& path) const {
    // The unsigned literal matters: it makes the argument a D-Bus uint32, where a plain 0 would go
    // out as an int32.
    const QVariant box = firstArgument(call(m_bus, m_service, path, "org.a11y.atspi.Component", "GetExtents", {0U}));
    if (!box.isValid()) return {};
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(box);
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return width > 0 && height > 0 ? QRect(x, y, width, height) : QRect();
}

}  // namespace vantle::test
