#include "sampling/process_monitor.h"

#include "foundation/visible_text.h"
#include "sampling/monitor_activity.h"

#include <algorithm>

namespace vantle {

namespace {
constexpr size_t kMaxProcesses = 4096;
constexpr double kBytesPerMB = 1024.0 * 1024.0;
}  // namespace

ProcessMonitor& ProcessMonitor::shared() {
    // Kept for the life of the process.
    static ProcessMonitor* instance = new ProcessMonitor;
    return *instance;
}

ProcessMonitor::ProcessMonitor(const QString& root)
    : SamplingMonitor(QStringLiteral("kelvas.processes")), m_reader(root) {}

ProcessMonitor::~ProcessMonitor() { shutDown(); }

double ProcessMonitor::intervalFor(bool uiVisible) { return uiVisible ? 1.2 : 3.0; }

double ProcessMonitor::interval() const { return intervalFor(MonitorActivity::isUIVisible()); }

void ProcessMonitor::starting() {
    m_startedAt = Clock::now();
    setIsSampling(true);
}

void ProcessMonitor::stopped() {
    toMain([this] { publish({}, {}, std::nullopt); });
    // On the queue, so a pass already under way finishes with its own baseline first.
    onQueue([this] { resetBaseline(); });
}

void ProcessMonitor::resetBaseline() {
    m_lastTicks.clear();
    m_lastSampleTime.reset();
}

void ProcessMonitor::sample() { sampleAt(Clock::now()); }

void ProcessMonitor::sampleAt(Clock::time_point now) {
    const std::vector<ProcessSnapshot> processes = collect(now);
    QList<ProcessSnapshot> byCPU = topBy(processes, &ProcessSnapshot::cpuPercent);
    QList<ProcessSnapshot> byMemory = topBy(processes, &ProcessSnapshot::memoryMB);
    // Any user names their processes: every view and copy of these lists gets the shown form.
    for (QList<ProcessSnapshot>* list : {&byCPU, &byMemory}) {
        for (ProcessSnapshot& process : *list) process.name = VisibleText::name(process.name);
    }
    toMain([this, byCPU = std::move(byCPU), byMemory = std::move(byMemory), now]() mutable {
        publish(std::move(byCPU), std::move(byMemory), now);
    });
}

std::vector<ProcessSnapshot> ProcessMonitor::collect(Clock::time_point now) {
    const double elapsed = m_lastSampleTime ? std::chrono::duration<double>(now - *m_lastSampleTime).count() : 0;
    const bool computeShares = m_lastSampleTime && elapsed > 0.05;
    const double ticksPerSecond = static_cast<double>(platform::ProcessTableReader::ticksPerSecond());
    // The listing is in pid order, so the previous table is searched by bisection.
    const bool lastSorted = std::is_sorted(m_lastTicks.begin(), m_lastTicks.end(),
                                           [](const Ticks& a, const Ticks& b) { return a.pid < b.pid; });
    if (!lastSorted) {
        std::sort(m_lastTicks.begin(), m_lastTicks.end(), [](const Ticks& a, const Ticks& b) { return a.pid < b.pid; });
    }

    std::vector<ProcessSnapshot> kept;
    m_ticks.clear();
    platform::ProcessStat process;
    if (m_reader.begin()) {
        while (m_ticks.size() < kMaxProcesses && m_reader.next(process)) {
            double cpu = 0;
            if (computeShares) {
                const auto last = std::lower_bound(m_lastTicks.begin(), m_lastTicks.end(), process.pid,
                                                   [](const Ticks& t, int pid) { return t.pid < pid; });
                if (last != m_lastTicks.end() && last->pid == process.pid && last->startTime == process.startTime &&
                    process.cpuTicks >= last->cpuTicks) {
                    cpu = static_cast<double>(process.cpuTicks - last->cpuTicks) / ticksPerSecond / elapsed * 100.0;
                }
            }
            // Also for processes left out below, so their next share has a baseline.
            m_ticks.push_back(Ticks{process.pid, process.startTime, process.cpuTicks});
            const double memoryMB = static_cast<double>(process.residentBytes) / kBytesPerMB;
            if (memoryMB < 0.5 && cpu < 0.05) continue;
            kept.push_back(ProcessSnapshot{
                process.pid, QString::fromUtf8(process.name.data(), static_cast<qsizetype>(process.name.size())),
                std::min(cpu, 999.0), memoryMB, process.startTime});
        }
    }
    // Processes that are gone leave the table with this swap.
    std::swap(m_lastTicks, m_ticks);
    m_lastSampleTime = now;
    return kept;
}

QList<ProcessSnapshot> ProcessMonitor::topBy(const std::vector<ProcessSnapshot>& processes,
                                             double ProcessSnapshot::*key) {
    std::vector<const ProcessSnapshot*> order;
    order.reserve(processes.size());
    for (const ProcessSnapshot& process : processes) order.push_back(&process);
    std::stable_sort(order.begin(), order.end(),
                     [key](const ProcessSnapshot* a, const ProcessSnapshot* b) { return a->*key > b->*key; });
    QList<ProcessSnapshot> top;
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(topN); ++i) top.append(*order[i]);
    return top;
}

bool ProcessMonitor::areListsCurrent() const {
    // A pass under way at a restart lands after it, with the old baseline.
    return isRunning() && m_startedAt && m_listsPassStart && *m_listsPassStart >= *m_startedAt;
}

void ProcessMonitor::publish(QList<ProcessSnapshot> byCPU, QList<ProcessSnapshot> byMemory,
                             std::optional<Clock::time_point> passStart) {
    m_listsPassStart = passStart;
    m_topByCPU = std::move(byCPU);
    Q_EMIT topByCPUChanged();
    m_topByMemory = std::move(byMemory);
    Q_EMIT topByMemoryChanged();
    setIsSampling(false);
}

void ProcessMonitor::setIsSampling(bool value) {
    m_isSampling = value;
    Q_EMIT isSamplingChanged();
}

}  // namespace vantle
