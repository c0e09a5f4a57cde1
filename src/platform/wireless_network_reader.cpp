/*
 * Finds out from sysfs whether an interface is wireless, and from NetworkManager over D-Bus which
 * network it has joined. The name takes a chain of three calls: interface to device path, device
 * to active access point, access point to SSID bytes. Each step needs the previous answer, and a
 * missing or mistyped one ends the chain with no name. The bytes then pass through displayName(),
 * which makes the text.
 */
#include "platform/wireless_network_reader.h"

#include "platform/network_route_reader.h"
#include "platform/service_call.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>

namespace vantle::platform {

namespace {

// Serves as the bus name and also as the interface name, to which ".Device.Wireless" and
// ".AccessPoint" are added below.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

// Blocks until the reply or a failure. An error and a reply without arguments both come back as
// nothing; further arguments are dropped.
std::optional<QVariant> call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = ServiceCall::wait(ServiceBus::system, message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first();
}

// Get wraps its answer in a D-Bus variant, so the value has to be unwrapped before callers can
// check its real type.
std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name) {
    const auto value = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {interface, name});
    if (!value || !value->canConvert<QDBusVariant>()) return std::nullopt;
    return value->value<QDBusVariant>().variant();
}

// NetworkManager gives the path "/" where there is no object, for example no active access point,
// so it counts as nothing.
std::optional<QString> objectPath(const std::optional<QVariant>& value) {
    if (!value || value->metaType() != QMetaType::fromType<QDBusObjectPath>()) return std::nullopt;
    const QString path = value->value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/")) return std::nullopt;
    return path;
}

}  // namespace

WirelessNetworkReader::WirelessNetworkReader(const QString& root) : m_root(root) {}

bool WirelessNetworkReader::isWireless(const QString& interfaceName) const {
    // The name becomes part of a file path below, so it is checked before it is joined.
    if (!NetworkRouteReader::isValidInterfaceName(interfaceName.toUtf8().toStdString())) return false;
    const QString device = m_root + "/sys/class/net/" + interfaceName;
    return QFileInfo::exists(device + "/wireless") || QFileInfo::exists(device + "/phy80211");
}

std::optional<QString> WirelessNetworkReader::joinedNetworkName(const QString& interfaceName) const {
    const auto device = objectPath(call(QStringLiteral("/org/freedesktop/NetworkManager"), kService,
                                        QStringLiteral("GetDeviceByIpIface"), {interfaceName}));
    if (!device) return std::nullopt;
    const auto accessPoint = objectPath(
        property(*device, kService + ".Device.Wireless", QStringLiteral("ActiveAccessPoint")));
    if (!accessPoint) return std::nullopt;
    const auto ssid = property(*accessPoint, kService + ".AccessPoint", QStringLiteral("Ssid"));
    // An SSID is sent as raw bytes; a value of another type is refused rather than converted.
    if (!ssid || ssid->metaType() != QMetaType::fromType<QByteArray>()) return std::nullopt;
    return displayName(ssid->toByteArray());
}

std::optional<QString> WirelessNetworkReader::displayName(const QByteArray& ssid) {
    // The cut to 32 comes before decoding because the limit counts bytes, not characters. A
    // character split by the cut decodes to a replacement character.
    QString name = QString::fromUtf8(ssid.left(32));
    qsizetype first = 0;
    qsizetype last = name.size();
    const auto blank = [&](qsizetype i) { return name[i] == u' ' || name[i] == u'\t'; };
    while (first < last && blank(first)) ++first;
    while (last > first && blank(last - 1)) --last;
    // For two spaces, "Cafe" and one space, the size is 7, first stops at 2 and last at 6, leaving
    // the four characters "Cafe". A name of blanks alone ends with first equal to last and comes
    // out empty.
    name = name.mid(first, last - first);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

}  // namespace vantle::platform
