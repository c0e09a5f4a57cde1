#pragma once

#include <QObject>

#include <atomic>

namespace vantle {

// Notices that the machine is compiling and boosts sampling meanwhile. The
// detection itself is not running yet: every flag stays false.
class CompileFarmDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)
    Q_PROPERTY(bool isCoolingDown READ isCoolingDown NOTIFY isCoolingDownChanged)
    Q_PROPERTY(bool forceSpeaking READ forceSpeaking NOTIFY forceSpeakingChanged)
public:
    static CompileFarmDetector& shared();
    // Prerelease builds only, and the mode not switched off (absent counts as on).
    static bool isEnabled();

    // Safe from any thread: the sampling queues read these.
    bool isBuilding() const { return m_isBuilding.load(); }
    bool isCoolingDown() const { return m_isCoolingDown.load(); }
    // Asks whisper mode to speak.
    bool forceSpeaking() const { return m_forceSpeaking.load(); }

    // Started at launch, stopped at quit. The detection pass is not built yet,
    // so a started detector reports no build.
    void start();
    void stop();
    bool isStarted() const { return m_started; }
    bool isBoosting() const;

Q_SIGNALS:
    void isBuildingChanged();
    void isCoolingDownChanged();
    void forceSpeakingChanged();

private:
    bool m_started = false;
    CompileFarmDetector();
    // Tells sampling whether a build boosts it.
    void publishBoost();
    std::atomic<bool> m_isBuilding{false};
    std::atomic<bool> m_isCoolingDown{false};
    std::atomic<bool> m_forceSpeaking{false};
};

}  // namespace vantle
