/*
 * Asks UPower for its device list, then for every kept device's properties together with the
 * daemon-wide battery flag, and turns the answers into dictionaries. Each answer passes through
 * replyOf and a type check before it is decoded, so an error or an unexpected shape becomes an
 * empty optional. A failed listing fails the whole call, while a failed device answer costs only
 * that device. No state is kept between calls.
 */
#include "platform/power_source_reader.h"

#include "platform/service_call.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>
#include <vector>

namespace vantle::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's device types and states.
constexpr uint kTypeBattery = 2;
constexpr uint kTypeUps = 3;
constexpr uint kStateCharging = 1;
constexpr uint kStateDischarging = 2;

// The reply's first argument when it is a D-Bus container of the given signature.
std::optional<QDBusArgument> container(const QDBusMessage& reply, const char* signature) {
    // Needs a reply with at least one argument, which replyOf has established for its callers.
    const QVariant value = reply.arguments().first();
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    QDBusArgument argument = value.value<QDBusArgument>();
    // Checked before the cast, because qdbus_cast does not itself report a mismatched signature.
    if (argument.currentSignature() != QLatin1String(signature)) return std::nullopt;
    return argument;
}

// Passes on only a successful reply that carries something, so callers may take the first argument
// without checking again.
std::optional<QDBusMessage> replyOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply;
}

QDBusMessage askDeviceProperties(const QString& path) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, kPropertiesInterface,
                                                          QStringLiteral("GetAll"));
    message << kDeviceInterface;
    return message;
}

std::optional<QVariantMap> deviceProperties(const QDBusMessage& answer) {
    const auto reply = replyOf(answer);
    if (!reply) return std::nullopt;
    const auto properties = container(*reply, "a{sv}");
    if (!properties) return std::nullopt;
    return qdbus_cast<QVariantMap>(*properties);
}

QDBusMessage askOnBattery() {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kPropertiesInterface, QStringLiteral("Get"));
    message << kService << QStringLiteral("OnBattery");
    return message;
}

std::optional<bool> onBattery(const QDBusMessage& answer) {
    const auto reply = replyOf(answer);
    if (!reply) return std::nullopt;
    // Get wraps its value in a D-Bus variant. An argument of another type gives an invalid
    // QVariant here, which the Bool test below turns into none.
    const QVariant value = reply->arguments().first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

double number(const QVariantMap& properties, const char* key) {
    bool ok = false;
    const double value = properties.value(QLatin1String(key)).toDouble(&ok);
    // A missing, non-numeric, infinite or NaN property counts as 0, so the rounding and division
    // done later only see finite numbers.
    return ok && std::isfinite(value) ? value : 0.0;
}

// UPower gives seconds and 0 for unknown; the API gives minutes and -1.
qint64 minutesOrUnknown(double seconds) { return seconds > 0 ? std::llround(seconds / 60.0) : -1; }

// Expects a battery or a UPS: any type but battery is labelled "UPS", so the caller must filter
// first.
QVariantMap description(const QString& path, const QVariantMap& device, uint type, std::optional<bool> onBattery) {
    QVariantMap d;
    d.insert("Type", type == kTypeBattery ? QStringLiteral("InternalBattery") : QStringLiteral("UPS"));
    const QString nativePath = device.value("NativePath").toString();
    // Without a native path the last part of the object path serves, such as "battery_BAT0" from
    // ".../devices/battery_BAT0".
    d.insert("Name", nativePath.isEmpty() ? path.section('/', -1) : nativePath);
    d.insert("Is Present", device.value("IsPresent").toBool());

    // A present battery that has never been read reports 0 % with no energy at all.
    const double percentage = number(device, "Percentage");
    const bool neverRead = percentage <= 0 && number(device, "Energy") <= 0 && number(device, "EnergyFull") <= 0;
    // The key is left out when the charge is unknown or out of range. An empty battery that
    // reports EnergyFull above 0 still gets 0.
    if (!neverRead && percentage >= 0 && percentage <= 100) d.insert("Current Capacity", std::llround(percentage));
    // Capacity is given in percent, so the maximum is always 100.
    d.insert("Max Capacity", qint64(100));

    const uint state = device.value("State").toUInt();
    d.insert("Is Charging", state == kStateCharging);
    // One daemon-wide answer is used for every source; without it the key is absent.
    if (onBattery)
        d.insert("Power Source State", *onBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power"));
    // 5400 seconds become 90 minutes; a known time under 30 seconds rounds to 0, which stays
    // distinct from the -1 for unknown.
    d.insert("Time to Empty", minutesOrUnknown(number(device, "TimeToEmpty")));
    d.insert("Time to Full Charge", minutesOrUnknown(number(device, "TimeToFull")));

    // The API's current in mA, negative while discharging: UPower gives the rate in W and the voltage.
    const double watts = number(device, "EnergyRate");
    const double volts = number(device, "Voltage");
    // Both must be positive: a zero voltage cannot be divided by, and an unknown rate leaves the
    // key out instead of claiming 0 mA.
    if (watts > 0 && volts > 0) {
        // 15 W at 12 V is 1.25 A, so 1250, or -1250 while discharging.
        const qint64 milliamps = std::llround(watts / volts * 1000.0);
        d.insert("Current", state == kStateDischarging ? -milliamps : milliamps);
    }
    return d;
}

}  // namespace

std::optional<QList<QVariantMap>> PowerSourceReader::copyDescriptions() {
    const auto devices = replyOf(ServiceCall::wait(
        ServiceBus::system, QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("EnumerateDevices"))));
    // None means UPower could not be asked; a working daemon with no matching device gives an
    // empty list instead.
    if (!devices) return std::nullopt;
    const auto list = container(*devices, "ao");
    if (!list) return std::nullopt;
    QList<QDBusObjectPath> paths = qdbus_cast<QList<QDBusObjectPath>>(*list);
    if (paths.size() > kMaxDevices) paths.resize(kMaxDevices);

    // Sent together: a daemon that never answers costs one timeout for all.
    QList<QDBusMessage> questions{askOnBattery()};
    // The battery question holds index 0, so the device at paths[i] is question i + 1, and the
    // loop below reads the answers by that same offset.
    for (const QDBusObjectPath& path : paths) questions.append(askDeviceProperties(path.path()));
    const QList<QDBusMessage> answers = ServiceCall::waitAll(ServiceBus::system, questions);
    const std::optional<bool> daemonOnBattery = onBattery(answers.constFirst());

    QList<QVariantMap> sources;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto device = deviceProperties(answers.at(i + 1));
        if (!device) continue;
        const uint type = device->value("Type").toUInt();
        // PowerSupply separates a battery that feeds the machine from one inside a peripheral; a
        // UPS is accepted without it.
        const bool systemBattery = type == kTypeBattery && device->value("PowerSupply").toBool();
        if (!systemBattery && type != kTypeUps) continue;
        sources.append(description(paths[i].path(), *device, type, daemonOnBattery));
    }
    return sources;
}

}  // namespace vantle::platform
