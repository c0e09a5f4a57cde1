#include "platform/low_power_mode_reader.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace vantle::platform {

namespace {

struct Service {
    QString name;
    QString path;
    QString interface;
};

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
    for (auto& profile : m_profiles) profile = Profile::unknown;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusServiceWatcher(this);
    watcher->setConnection(bus);
    watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    for (size_t i = 0; i < std::size(kServices); ++i) {
        const Service& service = kServices[i];
        watcher->addWatchedService(service.name);
        follow(i, true);
        fetch(i);
    }
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &LowPowerModeReader::onOwnerChanged);
}

void LowPowerModeReader::follow(size_t index, bool on) {
    const Service& service = kServices[index];
    QDBusConnection bus = QDBusConnection::systemBus();
    const char* slot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage));
    if (on) {
        bus.connect(service.name, service.path, kProperties, QStringLiteral("PropertiesChanged"), this, slot);
    } else {
        bus.disconnect(service.name, service.path, kProperties, QStringLiteral("PropertiesChanged"), this, slot);
    }
}

// A daemon that floods its changes is heard once per pause: meanwhile the bus
// routes none of its signals here, and one Get after it catches up. Each
// change heard within a pause's length of listening again doubles the pause:
// every time it listens again, the flood's backlog reaches this process.
void LowPowerModeReader::pause(size_t index) {
    if (m_paused[index]) return;
    m_paused[index] = true;
    const bool stillFlooding = m_listening[index].isValid() && m_listening[index].elapsed() < m_pauseMs[index];
    m_pauseMs[index] = stillFlooding ? std::min(m_pauseMs[index] * 2, kLongestPauseMs) : kPauseMs;
    follow(index, false);
    QTimer::singleShot(m_pauseMs[index], this, [this, index] {
        m_paused[index] = false;
        follow(index, true);
        m_listening[index].start();
        fetch(index);
    });
}

int LowPowerModeReader::pauseMs() const {
    int longest = 0;
    for (size_t i = 0; i < std::size(kServices); ++i) {
        if (m_paused[i]) longest = std::max(longest, m_pauseMs[i]);
    }
    return longest;
}

void LowPowerModeReader::fetch(size_t index) {
    const Service& service = kServices[index];
    QDBusMessage get = QDBusMessage::createMethodCall(service.name, service.path, kProperties, QStringLiteral("Get"));
    get << service.interface << kActiveProfile;
    // Asking must not start a daemon the user does not run.
    get.setAutoStartService(false);
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, index](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            setProfile(index, Profile::unknown);
        } else {
            const QString profile = reply.value().variant().toString();
            setProfile(index, profile == QLatin1String("power-saver") ? Profile::powerSaver : Profile::other);
        }
        finished->deleteLater();
    });
}

void LowPowerModeReader::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated, const QDBusMessage& message) {
    for (size_t i = 0; i < std::size(kServices); ++i) {
        if (message.path() != kServices[i].path || interface != kServices[i].interface) continue;
        if (m_paused[i]) continue;
        if (changed.contains(kActiveProfile)) {
            setProfile(i, changed.value(kActiveProfile).toString() == QLatin1String("power-saver") ? Profile::powerSaver
                                                                                                   : Profile::other);
        } else if (invalidated.contains(kActiveProfile)) {
            fetch(i);
        } else {
            continue;
        }
        pause(i);
    }
}

void LowPowerModeReader::onOwnerChanged(const QString& service, const QString&, const QString& newOwner) {
    for (size_t i = 0; i < std::size(kServices); ++i) {
        if (service != kServices[i].name) continue;
        if (newOwner.isEmpty()) {
            setProfile(i, Profile::unknown);
        } else {
            fetch(i);
        }
    }
}

void LowPowerModeReader::setProfile(size_t index, Profile profile) {
    if (m_profiles[index].exchange(profile) != profile) Q_EMIT changed();
}

bool LowPowerModeReader::isEnabled() {
    for (const auto& profile : m_profiles) {
        const Profile value = profile.load();
        if (value != Profile::unknown) return value == Profile::powerSaver;
    }
    if (!m_hasPlatformProfile) return false;
    const std::lock_guard lock(m_fileLock);
    return text::trimmed(m_platformProfile.readAttribute()) == "low-power";
}

}  // namespace vantle::platform
