/*
 * Tells whether power saving is on by caching the profile each of two bus names reports and
 * falling back to a sysfs file. Once the bus is connected, each name gets an owner watch and a
 * gate; the gate switches the subscriptions on and off through listen and asks for the current
 * value through fetch. Replies, property signals and owner changes end in setProfile, which stores
 * the value and announces a change. isEnabled reads only the cache and, when no profile is known,
 * the file.
 */
#include "platform/low_power_mode_reader.h"

#include "platform/service_call.h"
#include "platform/service_signal_gate.h"

#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>

#include <algorithm>

namespace vantle::platform {

namespace {

struct Service {
    QString name;
    QString path;
    QString interface;
};

// The order is the precedence in isEnabled, and the index is shared with m_profiles, m_gates and
// m_ownerWatches, so all four must keep the same length and order.
const Service kServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveProfile = QStringLiteral("ActiveProfile");

}  // namespace

LowPowerModeReader::LowPowerModeReader(const QString& root, QObject* parent)
    : QObject(parent),
      m_platformProfile(root + "/sys/firmware/acpi/platform_profile"),
      m_hasPlatformProfile(QFile::exists(root + "/sys/firmware/acpi/platform_profile")) {
    // Set before the bus is asked for, so that isEnabled finds no indeterminate value and uses the
    // platform profile until a reply arrives.
    for (auto& profile : m_profiles) profile = Profile::unknown;
    ServiceCall::whenConnected(ServiceBus::system, this, [this](QDBusConnection bus) { follow(bus); });
}

void LowPowerModeReader::follow(QDBusConnection bus) {
    for (size_t i = 0; i < std::size(kServices); ++i) {
        auto* watch = new QDBusServiceWatcher(this);
        watch->setConnection(bus);
        watch->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this, &LowPowerModeReader::onOwnerChanged);
        // Stored before the gate starts, because listen reaches the watch through this array.
        m_ownerWatches[i] = watch;
        m_gates[i] = new ServiceSignalGate([this, bus, i](bool on) { listen(bus, i, on); }, [this, i] { fetch(i); }, this);
        m_gates[i]->start();
    }
}

void LowPowerModeReader::listen(QDBusConnection bus, size_t index, bool on) {
    const Service& service = kServices[index];
    const char* slot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage));
    if (on) {
        // Must name the same service, path, interface, signal and slot as the disconnect below, or
        // the subscription would stay in place while the gate has listening switched off.
        bus.connect(service.name, service.path, kProperties, QStringLiteral("PropertiesChanged"), this, slot);
        m_ownerWatches[index]->setWatchedServices({service.name});
    } else {
        bus.disconnect(service.name, service.path, kProperties, QStringLiteral("PropertiesChanged"), this, slot);
        m_ownerWatches[index]->setWatchedServices({});
    }
}

int LowPowerModeReader::pauseMs() const {
    int longest = 0;
    for (const ServiceSignalGate* gate : m_gates) {
        // Gates exist only after follow has run; until then the entries are null and the pause is
        // 0.
        if (gate) longest = std::max(longest, gate->pauseMs());
    }
    return longest;
}

void LowPowerModeReader::fetch(size_t index) {
    const Service& service = kServices[index];
    QDBusMessage get = QDBusMessage::createMethodCall(service.name, service.path, kProperties, QStringLiteral("Get"));
    get << service.interface << kActiveProfile;
    // Asking must not start a daemon the user does not run.
    get.setAutoStartService(false);
    ServiceCall::send(ServiceBus::system, get, this, [this, index](const QDBusMessage& reply) {
        // An error reply, as when nobody owns the name, clears the cached profile, so the next
        // name or the platform profile decides.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            setProfile(index, Profile::unknown);
            return;
        }
        // Properties.Get wraps its value in a variant, which has to be unpacked before the string
        // can be read.
        const QString profile = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
        setProfile(index, profile == QLatin1String("power-saver") ? Profile::powerSaver : Profile::other);
    });
}

void LowPowerModeReader::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated, const QDBusMessage& message) {
    for (size_t i = 0; i < std::size(kServices); ++i) {
        // Both names share this slot, so the object path and the interface together tell which
        // entry a signal belongs to.
        if (message.path() != kServices[i].path || interface != kServices[i].interface) continue;
        const bool said = changed.contains(kActiveProfile);
        // A property may be listed as invalidated without its new value; that case goes on to
        // fetch. Signals about other properties are dropped here, before they reach the gate.
        if (!said && !invalidated.contains(kActiveProfile)) continue;
        if (!m_gates[i]->admit()) continue;
        if (said) {
            setProfile(i, changed.value(kActiveProfile).toString() == QLatin1String("power-saver") ? Profile::powerSaver
                                                                                                   : Profile::other);
        } else {
            fetch(i);
        }
    }
}

void LowPowerModeReader::onOwnerChanged(const QString& service, const QString&, const QString& newOwner) {
    for (size_t i = 0; i < std::size(kServices); ++i) {
        if (service != kServices[i].name || !m_gates[i]->admit()) continue;
        // An empty new owner means the name was given up. A new owner may start with a different
        // profile, so it is asked afresh.
        if (newOwner.isEmpty()) {
            setProfile(i, Profile::unknown);
        } else {
            fetch(i);
        }
    }
}

void LowPowerModeReader::setProfile(size_t index, Profile profile) {
    // The exchange stores the value and yields the old one in a single step, so repeating the same
    // profile emits nothing.
    if (m_profiles[index].exchange(profile) != profile) Q_EMIT changed();
}

bool LowPowerModeReader::isEnabled() {
    for (const auto& profile : m_profiles) {
        const Profile value = profile.load();
        // The first known profile settles it: unknown then powerSaver gives true, other then
        // powerSaver gives false.
        if (value != Profile::unknown) return value == Profile::powerSaver;
    }
    if (!m_hasPlatformProfile) return false;
    // Callers on several threads share the one ProcFile, so its read and the use of the text it
    // returns stay under the lock.
    const std::lock_guard lock(m_fileLock);
    return text::trimmed(m_platformProfile.readAttribute()) == "low-power";
}

}  // namespace vantle::platform
