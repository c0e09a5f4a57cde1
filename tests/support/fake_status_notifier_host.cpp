/*
 * Plays the panel's side of the status item protocol over a separate bus connection. Construction
 * announces the host to the watcher; after that, property reads and clicks all go through
 * callAndWait, which sends the call and spins the event loop until the answer is in. Signals take
 * the other path: once listenTo has subscribed, onItemSignal stores each one and passes its name
 * on.
 */
#include "support/fake_status_notifier_host.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <atomic>

namespace vantle::test {

namespace {
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// Qt keeps connections by name, so each instance needs a fresh one; reusing a name would hand back
// the existing connection.
QString newConnectionName() {
    static std::atomic<int> instances{0};
    return QStringLiteral("fake-status-notifier-host-%1").arg(++instances);
}
}  // namespace

FakeStatusNotifierHost::FakeStatusNotifierHost()
    : m_connectionName(newConnectionName()),
      m_bus(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), m_connectionName)) {
    platform::registerStatusNotifierTypes();
    const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    m_bus.registerService(name);
    callAndWait(QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                               "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost")
                << name);
}

FakeStatusNotifierHost::~FakeStatusNotifierHost() { QDBusConnection::disconnectFromBus(m_connectionName); }

QDBusMessage FakeStatusNotifierHost::callAndWait(const QDBusMessage& call) {
    // A blocking call here would stop the main loop that the item needs to answer, and neither
    // side could go on. A failed call comes back as an error message, which is why callers check
    // the reply's type.
    QDBusPendingCall pending = m_bus.asyncCall(call);
    spinUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

std::optional<QVariant> FakeStatusNotifierHost::itemProperty(const QString& service, const QString& name) {
    const QDBusMessage reply = callAndWait(
        QDBusMessage::createMethodCall(service, kItemPath, "org.freedesktop.DBus.Properties", "Get")
        << kItemInterface << name);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // Get wraps its result in a D-Bus variant, so the value has to be taken out of that first.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

std::optional<platform::StatusNotifierPixmaps> FakeStatusNotifierHost::iconPixmap(const QString& service) {
    const auto value = itemProperty(service, "IconPixmap");
    // Qt leaves a structured value it has no built-in type for as a QDBusArgument. Checking for
    // that turns a property of another type, such as a plain string, into nothing instead of an
    // empty result.
    if (!value || value->metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    return qdbus_cast<platform::StatusNotifierPixmaps>(*value);
}

std::optional<platform::StatusNotifierToolTip> FakeStatusNotifierHost::toolTip(const QString& service) {
    const auto value = itemProperty(service, "ToolTip");
    if (!value || value->metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    return qdbus_cast<platform::StatusNotifierToolTip>(*value);
}

bool FakeStatusNotifierHost::click(const QString& service, const QString& method, int x, int y) {
    const QDBusMessage reply = callAndWait(QDBusMessage::createMethodCall(service, kItemPath, kItemInterface, method)
                                           << x << y);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void FakeStatusNotifierHost::listenTo(const QString& service) {
    for (const char* name : {"NewIcon", "NewToolTip", "XAyatanaNewLabel"}) {
        // Taking the whole QDBusMessage lets one slot serve signals with different arguments, and
        // keeps the member name to tell them apart.
        m_bus.connect(service, kItemPath, kItemInterface, name, this, SLOT(onItemSignal(QDBusMessage)));
    }
    // A round trip through the bus daemon: the match rules sent before it are in force after it.
    m_bus.interface()->isServiceRegistered(service);
}

int FakeStatusNotifierHost::heardCount(const QString& name) const {
    return static_cast<int>(
        std::count_if(m_heard.begin(), m_heard.end(), [&](const ItemSignal& heard) { return heard.name == name; }));
}

void FakeStatusNotifierHost::onItemSignal(const QDBusMessage& message) {
    // Stored before the emit, so a slot that calls heard() or heardCount() already finds this
    // signal counted.
    m_heard.append({message.member(), message.arguments()});
    Q_EMIT itemSignalHeard(message.member());
}

}  // namespace vantle::test
