#pragma once

#include <QObject>

namespace vantle {

// Hushes the status item while a video-meeting application runs, when the
// user switched the cloak on. The scan for meeting applications is not
// running yet: no meeting is reported.
class MeetingCloak : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMeetingActive READ isMeetingActive NOTIFY isMeetingActiveChanged)
public:
    static MeetingCloak& shared();

    // The stored switch, read at each use; off when absent.
    static bool isEnabled();
    // The switch is on and a meeting application runs.
    bool shouldCloak() const;

    bool isMeetingActive() const { return m_isMeetingActive; }

    // Started at launch. The scan is not built yet: starting publishes that
    // nothing is running.
    void start();

Q_SIGNALS:
    void isMeetingActiveChanged();

private:
    MeetingCloak() = default;
    bool m_isMeetingActive = false;
};

}  // namespace vantle
