#pragma once

#include "platform/wake_sharing.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vantle {

// Hushes the status item while a video-meeting application runs, when the
// user switched the cloak on: every 5 s a scan of the process names, and a
// "kelvas.menuBarModeChanged" after each scan so the status item follows.
// Main thread.
class MeetingCloak : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMeetingActive READ isMeetingActive NOTIFY isMeetingActiveChanged)
    Q_PROPERTY(QString matchedApp READ matchedApp NOTIFY matchedAppChanged)
public:
    static constexpr std::chrono::milliseconds kScanInterval{5000};

    static MeetingCloak& shared();

    // The stored switch, read at each use; off when absent.
    static bool isEnabled();
    static const QSet<QString>& names();
    // The first meeting application among the process names, by its short
    // name as VisibleText::name shows it; none when there is none or the
    // table could not be read.
    static std::optional<QString> findMeeting(const std::optional<QStringList>& processNames);

    // The switch is on and a meeting application runs.
    bool shouldCloak() const;
    bool isMeetingActive() const { return m_isMeetingActive; }
    const QString& matchedApp() const { return m_matchedApp; }

    // Replaces the timer and scans at once while the switch is on; with it
    // off, clears what the last scan found.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    void scan();
    // One scan over these process names.
    void scanNames(const std::optional<QStringList>& processNames);
    // After the user flipped the switch: start, then re-render the status item.
    void applyPreference();

Q_SIGNALS:
    void isMeetingActiveChanged();
    void matchedAppChanged();

private:
    MeetingCloak() = default;
    void publish(bool active, const QString& app);

    bool m_isMeetingActive = false;
    QString m_matchedApp;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
