#pragma once

#include "platform/wake_sharing.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace vantle {

// Watches, every 6 s, for another profiler or system monitor among the
// running processes or as the focused application, and lets the monitors
// sample more slowly while one runs. Main thread; `isPeerActive` is safe to
// read from any thread.
class PolitePeer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPeerActive READ isPeerActive NOTIFY isPeerActiveChanged)
    Q_PROPERTY(QString peerName READ peerName NOTIFY peerNameChanged)
public:
    static constexpr std::chrono::milliseconds kScanInterval{6000};

    static PolitePeer& shared();
    // The stored switch; on when absent.
    static bool isEnabled();
    static const QSet<QString>& peers();
    // The first peer among the process names by its short name, as
    // VisibleText::name shows it, else the focused application's name when
    // that is a peer. A table that could not be read finds none, without
    // asking for the focused application.
    static std::optional<QString> findPeer(const std::optional<QStringList>& processNames,
                                           const std::function<std::optional<QString>()>& frontmostName);
    // The name of the focused window's process (X11); none elsewhere.
    static std::optional<QString> frontmostApplicationName();

    bool isPeerActive() const { return m_isPeerActive.load(); }
    const QString& peerName() const { return m_peerName; }

    // Replaces the timer and scans at once while enabled; else clears the peer.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    void scan();
    // One scan over these process names and this way to the focused application.
    void scanNames(const std::optional<QStringList>& processNames,
                   const std::function<std::optional<QString>()>& frontmostName);
    // After the user flipped the switch: start, then re-time the monitors.
    void applyPreference();

Q_SIGNALS:
    void isPeerActiveChanged();
    void peerNameChanged();
    // The peer came or went, or the switch was applied: the monitors are to
    // be re-timed (the sampling flag is already written).
    void samplingReplanNeeded();

private:
    PolitePeer();
    // Tells sampling whether it should yield to a running peer.
    void publishPeer();
    void requestReplan();
    // Assigns both values; true when `isPeerActive` changed.
    bool publish(bool active, const QString& name);

    std::atomic<bool> m_isPeerActive{false};
    QString m_peerName;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
