#pragma once

#include "platform/proc_file.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <mutex>

namespace vantle::platform {

// Whether the machine runs in its power-saving mode: power-profiles-daemon's
// ActiveProfile is "power-saver" (org.freedesktop.UPower.PowerProfiles, or the
// older net.hadess.PowerProfiles) on the system bus; without the daemon, the
// ACPI platform profile is "low-power"; else off. The daemon is followed
// through its change signals, never polled, and never started by asking; after
// a change its signals are not listened to for kPauseMs (doubling up to
// kLongestPauseMs while changes keep coming), then it is asked once, so a
// flood of changes costs one signal and one call per pause.
class LowPowerModeReader : public QObject {
    Q_OBJECT
public:
    // Lives on the thread that creates it, which needs an event loop.
    explicit LowPowerModeReader(const QString& root = QStringLiteral("/"), QObject* parent = nullptr);

    // Safe from any thread.
    bool isEnabled();

    static constexpr int kPauseMs = 1000;
    static constexpr int kLongestPauseMs = 32000;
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
    void follow(size_t service, bool on);
    void pause(size_t service);
    void fetch(size_t service);
    void setProfile(size_t index, Profile profile);

    // Newest name first: it wins when both answer.
    std::array<std::atomic<Profile>, 2> m_profiles;
    std::array<bool, 2> m_paused{};
    std::array<int, 2> m_pauseMs{kPauseMs, kPauseMs};
    std::array<QElapsedTimer, 2> m_listening;
    std::mutex m_fileLock;
    ProcFile m_platformProfile;
    const bool m_hasPlatformProfile;
};

}  // namespace vantle::platform
