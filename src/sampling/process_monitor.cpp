/*
 * Ranks processes by CPU share and resident memory in time-limited passes over the process table,
 * and hands the lists to the main thread. A pass goes from sampleAt to collect, which reads on
 * from where the last one stopped; once the table ends, endWalk makes the ticks just read the
 * baseline for the next walk's shares. want and startIfWanted decide on the main thread whether
 * passes run. A stop publishes empty lists and drops the baseline, so the first walk after it
 * gives every process a CPU share of 0.
 */
#include "sampling/process_monitor.h"

#include "foundation/visible_text.h"
#include "sampling/monitor_activity.h"

#include <algorithm>
#include <utility>

namespace vantle {

namespace {
constexpr double kBytesPerMB = 1024.0 * 1024.0;
}  // namespace

ProcessMonitor& ProcessMonitor::shared() {
    // Kept for the life of the process.
    static ProcessMonitor* instance = new ProcessMonitor;
    return *instance;
}

ProcessMonitor::ProcessMonitor(const QString& root, Clock::duration passBudget)
    : SamplingMonitor(QStringLiteral("kelvas.processes")), m_reader(root), m_passBudget(passBudget) {}

// Shut down here, while the members and overrides a pass uses still exist; they are gone by the
// time the base destructor runs.
ProcessMonitor::~ProcessMonitor() { shutDown(); }

double ProcessMonitor::intervalFor(bool uiVisible) { return uiVisible ? 1.2 : 3.0; }

double ProcessMonitor::interval() const { return intervalFor(MonitorActivity::isUIVisible()); }

void ProcessMonitor::want(const QObject* who, bool wanted) {
    const auto known = std::find_if(m_wanters.begin(), m_wanters.end(),
                                    [who](const Wanter& w) { return w.who == who; });
    if (wanted) {
        if (known == m_wanters.end()) {
            m_wanters.push_back({who, connect(who, &QObject::destroyed, this, [this, who] { want(who, false); })});
        }
        // Also tried for a wanter already known, as the monitor may be stopped.
        startIfWanted();
        return;
    }
    if (known != m_wanters.end()) {
        disconnect(known->gone);
        m_wanters.erase(known);
    }
    if (!isWanted() && isRunning()) stop();
}

void ProcessMonitor::startIfWanted() {
    if (MonitorActivity::isUIVisible() && isWanted() && !isRunning()) start();
}

// At least 1, because 0 stands for no request. A newer ask replaces one that no walk has taken
// yet.
void ProcessMonitor::askNames(int maxNames) { m_namesAsked.store(std::max(maxNames, 1)); }

void ProcessMonitor::nameProcess(std::string_view name) {
    if (m_walkNames.size() >= m_namesCap) return;
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (m_walkNamed.contains(text)) return;
    m_walkNamed.insert(text);
    m_walkNames.append(std::move(text));
}

void ProcessMonitor::starting() {
    // areListsCurrent compares this with the start of the pass behind the lists.
    m_startedAt = Clock::now();
    m_isSampling = true;
}

void ProcessMonitor::stopped() {
    toMain([this] { publish({}, std::nullopt); });
    // On the queue, so a pass already under way finishes with its own baseline first.
    onQueue([this] { resetBaseline(); });
}

void ProcessMonitor::resetBaseline() {
    m_reader.end();
    // A walk cut short by the stop gathered its names for nothing: asked again.
    if (m_namesCap > 0) m_namesAsked.store(m_namesCap);
    m_namesCap = 0;
    m_walkNames.clear();
    m_walkNamed.clear();
    m_walkUnderway = false;
    m_lastTicks.clear();
    m_ticks.clear();
    m_walkRanking.clear();
    m_lastWalkCandidates.clear();
}

void ProcessMonitor::sample() { sampleAt(Clock::now()); }

void ProcessMonitor::sampleAt(Clock::time_point now) {
    const ProcessRanking ranking = collect(now);
    TopProcessesSnapshot lists{ranking.byCPU(), ranking.byMemory()};
    // Any user names their processes: every view and copy of these lists gets the shown form.
    for (QList<ProcessSnapshot>* list : {&lists.byCPU, &lists.byMemory}) {
        // Only these copies change; the candidates kept for the next walk hold the name as read.
        for (ProcessSnapshot& process : *list) process.name = VisibleText::name(process.name);
    }
    // The exchange empties m_walkedNames, so a walk's names are told once, after its lists are
    // published.
    toMain([this, lists = std::move(lists), now, names = std::exchange(m_walkedNames, std::nullopt)]() mutable {
        publish(std::move(lists), now);
        if (names) Q_EMIT namesWalked(*names);
    });
}

double ProcessMonitor::shareOf(const platform::ProcessStat& process, Clock::time_point now) const {
    // Binary search relies on endWalk having sorted the table by pid.
    const auto last = std::lower_bound(m_lastTicks.begin(), m_lastTicks.end(), process.pid,
                                       [](const Ticks& t, int pid) { return t.pid < pid; });
    // No baseline for a new process or a reused pid. A counter that went back would wrap around in
    // the unsigned subtraction below.
    if (last == m_lastTicks.end() || last->pid != process.pid || last->startTime != process.startTime ||
        process.cpuTicks < last->cpuTicks) {
        return 0;
    }
    const double elapsed = std::chrono::duration<double>(now - last->readAt).count();
    // Over a tiny interval a single tick looks huge: at 100 ticks per second, one tick in 0.01 s
    // would read as 100 %.
    if (elapsed <= 0.05) return 0;
    const double ticksPerSecond = static_cast<double>(platform::ProcessTableReader::ticksPerSecond());
    // At 100 ticks per second, 60 ticks over 1.2 s are 0.6 s of CPU time, a share of 50.
    return static_cast<double>(process.cpuTicks - last->cpuTicks) / ticksPerSecond / elapsed * 100.0;
}

ProcessRanking ProcessMonitor::collect(Clock::time_point now, const Visit& visit) {
    // The budget runs on the real clock; `now` may be a test's.
    const Clock::time_point deadline = Clock::now() + m_passBudget;
    // Ticks, ranking and names belong to the walk, not the pass, so they are reset only when a new
    // walk begins.
    if (!m_walkUnderway) {
        m_ticks.clear();
        m_walkRanking.clear();
        m_walkUnderway = m_reader.begin();
        // The request is taken only once the table has opened; otherwise it stays for a later
        // walk.
        m_namesCap = m_walkUnderway ? m_namesAsked.exchange(0) : 0;
        m_walkNames.clear();
        m_walkNamed.clear();
    }
    // A table that could not be opened counts as a finished walk over no processes: the lists come
    // out empty and endWalk clears the baseline.
    bool walked = !m_walkUnderway;
    platform::ProcessStat process;
    while (m_walkUnderway) {
        if (!m_reader.next(process)) {
            walked = true;
            break;
        }
        if (m_namesCap > 0) nameProcess(process.name);
        const double cpu = shareOf(process, now);
        // Also for processes left out below, so their next share has a baseline.
        m_ticks.push_back(Ticks{process.pid, process.startTime, process.cpuTicks, now});
        // Marked even if the process is too small to rank now, so its old reading is not offered
        // beside the new one.
        for (Candidate& candidate : m_lastWalkCandidates) {
            if (candidate.process.pid == process.pid) candidate.reached = true;
        }
        const double memoryMB = static_cast<double>(process.residentBytes) / kBytesPerMB;
        if (memoryMB >= 0.5 || cpu >= 0.05) {
            const ProcessSnapshot snapshot{
                process.pid, QString::fromUtf8(process.name.data(), static_cast<qsizetype>(process.name.size())),
                std::min(cpu, 999.0), memoryMB, process.startTime};
            m_walkRanking.offer(snapshot);
            if (visit) visit(snapshot);
        }
        // Checked after a process is handled, so even a spent budget moves the walk on by one.
        if (Clock::now() >= deadline) break;
    }
    ProcessRanking lists = m_walkRanking;
    if (walked) {
        endWalk();
    } else {
        // Leaders of the last whole walk that this one has not reached keep their old readings, so
        // they don't drop out of the lists just because the budget ran out.
        for (const Candidate& candidate : m_lastWalkCandidates) {
            if (!candidate.reached) lists.offer(candidate.process);
        }
    }
    return lists;
}

void ProcessMonitor::endWalk() {
    m_walkUnderway = false;
    if (m_namesCap > 0) {
        m_walkedNames = std::exchange(m_walkNames, {});
        m_walkNamed.clear();
        m_namesCap = 0;
    }
    // Processes that are gone leave the table here.
    std::sort(m_ticks.begin(), m_ticks.end(), [](const Ticks& a, const Ticks& b) { return a.pid < b.pid; });
    // The old table's storage is reused for the next walk's ticks.
    std::swap(m_lastTicks, m_ticks);
    m_ticks.clear();
    m_lastWalkCandidates.clear();
    // A process may lead both lists but is kept once, which leaves at most ten candidates with
    // topN at 5.
    for (const QList<ProcessSnapshot>* list : {&m_walkRanking.byCPU(), &m_walkRanking.byMemory()}) {
        for (const ProcessSnapshot& process : *list) {
            const bool known = std::any_of(m_lastWalkCandidates.begin(), m_lastWalkCandidates.end(),
                                           [&](const Candidate& c) { return c.process.pid == process.pid; });
            if (!known) m_lastWalkCandidates.push_back(Candidate{process});
        }
    }
}

bool ProcessMonitor::areListsCurrent() const {
    // A pass under way at a restart lands after it, with the old baseline.
    return isRunning() && m_startedAt && m_listsPassStart && *m_listsPassStart >= *m_startedAt;
}

void ProcessMonitor::publish(TopProcessesSnapshot lists, std::optional<Clock::time_point> passStart) {
    // Set before the signals, so that a slot calling areListsCurrent gets the answer for the lists
    // that just landed.
    m_listsPassStart = passStart;
    m_isSampling = false;
    if (m_published.take(std::move(lists))) Q_EMIT snapshotChanged();
    Q_EMIT passed();
}

}  // namespace vantle
