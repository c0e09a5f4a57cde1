#pragma once

#include "platform/proc_file.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <mutex>

class QDBusServiceWatcher;

namespace vantle::platform {

class ServiceSignalGate;

// Whether the machine runs in its power-saving mode: power-profiles-daemon's
// ActiveProfile is "power-saver" (org.freedesktop.UPower.PowerProfiles, or the
// older net.hadess.PowerProfiles) on the system bus; without the daemon, the
// ACPI platform profile is "low-power"; else off. The daemon is followed
// through its change signals and its name's owner changes, each name through a
// `ServiceSignalGate`, never polled, and never started by asking. Until the bus
// is connected (off the main thread) and the daemon has answered, the platform
// profile decides.
class LowPowerModeReader : public QObject {
    Q_OBJECT
public:
    // Lives on the thread that creates it, which needs an event loop.
    explicit LowPowerModeReader(const QString& root = QStringLiteral("/"), QObject* parent = nullptr);

    // Safe from any thread.
    bool isEnabled();

    // The pause under way (the longer one when both names flood); 0 while
    // every change is listened to.
    int pauseMs() const;

Q_SIGNALS:
    // The daemon's profile changed (or the daemon came or went).
    void changed();

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                             const QDBusMessage& message);
    void onOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    enum class Profile { unknown, powerSaver, other };
    void follow(QDBusConnection bus);
    void listen(QDBusConnection bus, size_t service, bool on);
    void fetch(size_t service);
    void setProfile(size_t index, Profile profile);

    // Newest name first: it wins when both answer.
    std::array<std::atomic<Profile>, 2> m_profiles;
    std::array<ServiceSignalGate*, 2> m_gates{};
    std::array<QDBusServiceWatcher*, 2> m_ownerWatches{};
    std::mutex m_fileLock;
    ProcFile m_platformProfile;
    const bool m_hasPlatformProfile;
};

}  // namespace vantle::platform
