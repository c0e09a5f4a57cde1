#pragma once

#include "platform/process_table_reader.h"
#include "sampling/process_snapshot.h"
#include "sampling/sampling_monitor.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

// The five processes with the highest CPU share and the five with the most
// resident memory, sampled every `intervalFor(visible)` seconds. A stop
// empties the lists.
class ProcessMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(QList<ProcessSnapshot> topByCPU READ topByCPU NOTIFY topByCPUChanged)
    Q_PROPERTY(QList<ProcessSnapshot> topByMemory READ topByMemory NOTIFY topByMemoryChanged)
    Q_PROPERTY(bool isSampling READ isSampling NOTIFY isSamplingChanged)

public:
    using Clock = std::chrono::steady_clock;
    static constexpr int topN = 5;

    static ProcessMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit ProcessMonitor(const QString& root = QStringLiteral("/"));
    ~ProcessMonitor() override;

    // One sampling pass; on the queue only.
    void sample();
    void sampleAt(Clock::time_point now);
    // The kept processes of one pass at `now`, in listing order, and the
    // baseline moved on; on the queue only.
    std::vector<ProcessSnapshot> collect(Clock::time_point now);

    // 1.2 s while the UI is visible, else 3 s.
    static double intervalFor(bool uiVisible);
    // The `topN` records with the highest value of `key`, highest first; equal
    // values keep their listing order.
    static QList<ProcessSnapshot> topBy(const std::vector<ProcessSnapshot>& processes, double ProcessSnapshot::*key);

    const QList<ProcessSnapshot>& topByCPU() const { return m_topByCPU; }
    // The lists come from a pass of the running monitor that began after its
    // latest start: false while it is stopped and after a start until such a
    // pass is published, when the lists are old (readers that integrate over
    // time skip them then).
    bool areListsCurrent() const;
    const QList<ProcessSnapshot>& topByMemory() const { return m_topByMemory; }
    bool isSampling() const { return m_isSampling; }

Q_SIGNALS:
    void topByCPUChanged();
    void topByMemoryChanged();
    void isSamplingChanged();

protected:
    double interval() const override;
    void pass() override { sample(); }
    void starting() override;
    void stopped() override;

private:
    // CPU time already counted for one process; the start time tells a reused pid apart.
    struct Ticks {
        int pid = 0;
        unsigned long long startTime = 0;
        std::uint64_t cpuTicks = 0;
    };
    void resetBaseline();
    // `passStart`: when the pass that made the lists began; none for the lists a stop empties.
    void publish(QList<ProcessSnapshot> byCPU, QList<ProcessSnapshot> byMemory,
                 std::optional<Clock::time_point> passStart);
    void setIsSampling(bool value);

    // Published: main thread only.
    QList<ProcessSnapshot> m_topByCPU;
    QList<ProcessSnapshot> m_topByMemory;
    bool m_isSampling = false;
    std::optional<Clock::time_point> m_startedAt;
    std::optional<Clock::time_point> m_listsPassStart;

    // Queue state. The tick table holds exactly the processes of the last pass.
    platform::ProcessTableReader m_reader;
    std::vector<Ticks> m_lastTicks;
    std::vector<Ticks> m_ticks;
    std::optional<Clock::time_point> m_lastSampleTime;  // none: no previous pass
};

}  // namespace vantle
