/*
 * Plays the Avahi daemon on D-Bus from a list of instances held in memory. A lookup call is
 * answered with an object path, recorded, and then given its results as signals sent from that
 * path to the caller. announce() also signals the service browses already recorded, so an instance
 * may be added before or after the browse. An instance's position in the list, counted from 1, is
 * its interface number, by which later resolves and address queries find it again. One mutex
 * guards the lists and the connection.
 */
#include "support/avahi_stand_in.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutexLocker>
#include <QtEndian>

namespace vantle::test {

namespace {

const QString kServiceBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
const QString kServiceResolver = QStringLiteral("org.freedesktop.Avahi.ServiceResolver");
const QString kRecordBrowser = QStringLiteral("org.freedesktop.Avahi.RecordBrowser");
// The version the library of Avahi 0.8 asks for, and the state it waits for.
constexpr uint kApiVersion = 0x0203;
constexpr int kRunning = 2;
constexpr int kInet = 0;
constexpr ushort kTypeA = 1;

// The library's calls that start a lookup, by the interface its answers come on.
QString lookupInterface(const QString& member) {
    // Matches by prefix, so ServiceBrowserNew counts as a service browse. An empty result means
    // the call starts no lookup, and handleMessage() answers it with an error.
    if (member.startsWith(QLatin1String("ServiceBrowser"))) return kServiceBrowser;
    if (member.startsWith(QLatin1String("ServiceResolver"))) return kServiceResolver;
    if (member.startsWith(QLatin1String("RecordBrowser"))) return kRecordBrowser;
    return {};
}

// Names as the library may write them, with the root's dot or without.
bool sameName(const QString& asked, const QString& name) {
    // Only the asked name loses a final dot, so "Host1.local." matches "host1.local"; `name`
    // itself must come without one.
    const QString bare = asked.endsWith(QLatin1Char('.')) ? asked.chopped(1) : asked;
    return bare.compare(name, Qt::CaseInsensitive) == 0;
}

// Each interface has its own host name, so an address query can be checked against the interface
// it names.
QString hostOn(int interface) { return QStringLiteral("host%1.local").arg(interface); }

}  // namespace

class AvahiStandIn::Service : public QDBusVirtualObject {
public:
    explicit Service(AvahiStandIn& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto answer = [&](const QDBusMessage& reply) { return FakeServiceHost::reply(connection, reply); };
        QMutexLocker lock(&m_owner.m_mutex);
        // Signals go out on this connection later. It is set before any lookup is recorded, and
        // announceTo() and answer() run only for a lookup, so they always find it set.
        m_owner.m_connection = connection;
        const QString member = message.member();
        m_owner.m_calls << member;
        if (member == QLatin1String("GetAPIVersion")) return answer(message.createReply(kApiVersion));
        if (member == QLatin1String("GetState")) return answer(message.createReply(kRunning));
        if (lookupInterface(member).isEmpty()) {
            return answer(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("Not in the stand-in")));
        }
        // Lookups are never removed, so the count gives each a path of its own: the first is
        // /Client1/Lookup1.
        const Lookup lookup{QStringLiteral("/Client1/Lookup%1").arg(m_owner.m_lookups.size() + 1), message.service(),
                            member, message.arguments()};
        // The reply goes out before any result, because the caller learns from it which object the
        // signals will come from.
        answer(message.createReply(QVariant::fromValue(QDBusObjectPath(lookup.path))));
        // Recorded and answered under one lock: an instance announced meanwhile waits, then
        // reaches this browse through announce(), so it is neither lost nor sent twice.
        m_owner.m_lookups << lookup;
        m_owner.answer(lookup);
        return true;
    }

private:
    AvahiStandIn& m_owner;
};

AvahiStandIn::AvahiStandIn(const QString& busAddress) {
    // Found carries a list of byte arrays, which Qt can marshal only once the type is registered.
    qDBusRegisterMetaType<QList<QByteArray>>();
    // SubPath lets the one object at "/" also receive calls made to the lookup paths below it.
    m_host = std::make_unique<FakeServiceHost>(busAddress, QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"),
                                               new Service(*this), QDBusConnection::SubPath);
}

void AvahiStandIn::announce(const QString& name, const QString& type, const QHostAddress& address, quint16 port) {
    QMutexLocker lock(&m_mutex);
    m_instances << Instance{name, type, address, port};
    for (const Lookup& lookup : std::as_const(m_lookups)) {
        // After the append the list's size is the new instance's interface number.
        if (lookupInterface(lookup.member) == kServiceBrowser) announceTo(lookup, static_cast<int>(m_instances.size()));
    }
}

QStringList AvahiStandIn::calls() {
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void AvahiStandIn::announceTo(const Lookup& browser, int interface) {
    const Instance& instance = m_instances[interface - 1];
    if (!sameName(browser.arguments.value(2).toString(), instance.type)) return;
    QDBusMessage item = QDBusMessage::createTargetedSignal(browser.caller, browser.path, kServiceBrowser,
                                                           QStringLiteral("ItemNew"));
    item << interface << kInet << instance.name << instance.type << QStringLiteral("local") << uint{0};
    m_connection->send(item);
}

void AvahiStandIn::answer(const Lookup& lookup) {
    const QString interface = lookupInterface(lookup.member);
    const QList<QVariant>& arguments = lookup.arguments;
    const auto signal = [&](const QString& name) {
        return QDBusMessage::createTargetedSignal(lookup.caller, lookup.path, interface, name);
    };
    if (interface == kServiceBrowser) {
        for (int i = 1; i <= m_instances.size(); ++i) announceTo(lookup, i);
        return;
    }
    const int on = arguments.value(0).toInt();
    // A missing interface reads as 0 and, like any other number without an instance, gets no
    // answer.
    if (on < 1 || on > m_instances.size()) return;
    const Instance& instance = m_instances[on - 1];
    if (interface == kServiceResolver) {
        if (!sameName(arguments.value(2).toString(), instance.name) ||
            !sameName(arguments.value(3).toString(), instance.type)) {
            return;
        }
        QDBusMessage found = signal(QStringLiteral("Found"));
        // The D-Bus signature follows the C++ types: fromValue keeps the port a 16-bit unsigned,
        // where a plain QVariant would make it an int, and uint{0} keeps the flags unsigned.
        found << on << kInet << instance.name << instance.type << QStringLiteral("local") << hostOn(on) << kInet
              << instance.address.toString() << QVariant::fromValue(instance.port)
              << QVariant::fromValue(QList<QByteArray>()) << uint{0};
        m_connection->send(found);
        return;
    }
    // Only record browses get this far. A query for another host or for a type other than A is
    // left unanswered.
    if (!sameName(arguments.value(2).toString(), hostOn(on)) || arguments.value(4).value<ushort>() != kTypeA) {
        return;
    }
    QByteArray address(4, '\0');
    // An A record holds its four bytes most significant first, whatever the byte order of the
    // machine.
    qToBigEndian(instance.address.toIPv4Address(), address.data());
    QDBusMessage item = signal(QStringLiteral("ItemNew"));
    // Class and type are echoed as the very values of the call, which keeps their D-Bus types.
    item << on << kInet << hostOn(on) << arguments.value(3) << arguments.value(4) << address << uint{0};
    m_connection->send(item);
}

}  // namespace vantle::test
