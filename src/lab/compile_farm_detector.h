#pragma once

#include <QObject>

#include <atomic>

namespace vantle {

// Notices that the machine is compiling and boosts sampling meanwhile. The
// detection itself is not running yet: both flags stay false.
class CompileFarmDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)
    Q_PROPERTY(bool isCoolingDown READ isCoolingDown NOTIFY isCoolingDownChanged)
public:
    static inline const QString kModeKey = QStringLiteral("kelvas.compileFarmMode");

    static CompileFarmDetector& shared();
    // Prerelease builds only, and the mode not switched off (absent counts as on).
    static bool isEnabled();

    // Safe from any thread: the sampling queues read these.
    bool isBuilding() const { return m_isBuilding.load(); }
    bool isCoolingDown() const { return m_isCoolingDown.load(); }
    bool isBoosting() const;

Q_SIGNALS:
    void isBuildingChanged();
    void isCoolingDownChanged();

private:
    CompileFarmDetector() = default;
    std::atomic<bool> m_isBuilding{false};
    std::atomic<bool> m_isCoolingDown{false};
};

}  // namespace vantle
