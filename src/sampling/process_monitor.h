#pragma once

#include "foundation/published_snapshot.h"
#include "platform/process_table_reader.h"
#include "sampling/process_ranking.h"
#include "sampling/process_snapshot.h"
#include "sampling/sampling_monitor.h"
#include "sampling/top_processes_snapshot.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

// The five processes with the highest CPU share and the five with the most
// resident memory, sampled every `intervalFor(visible)` seconds while the UI
// is visible and someone shows them (`want`). A stop empties the lists. Every process is ranked, however many there are: a pass
// reads the table for at most its budget and the next one goes on from there,
// so a table too large for one pass is ranked over a few.
class ProcessMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(TopProcessesSnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    using Clock = std::chrono::steady_clock;
    static constexpr int topN = 5;
    // A pass's reading of the table; a tenth of the shortest interval.
    static constexpr Clock::duration kPassBudget = std::chrono::milliseconds(120);
    using Visit = std::function<void(const ProcessSnapshot&)>;

    static ProcessMonitor& shared();
    // A monitor over another root folder (fixture trees in tests).
    explicit ProcessMonitor(const QString& root = QStringLiteral("/"), Clock::duration passBudget = kPassBudget);
    ~ProcessMonitor() override;

    // One sampling pass; on the queue only.
    void sample();
    void sampleAt(Clock::time_point now);
    // One pass at `now`: reads on from where the last pass stopped until the
    // table ends or the pass budget is spent (at least one process), hands
    // each kept process to `visit` in listing order, and ranks the whole
    // table: what this walk read, and for the part it has not reached yet,
    // the lists of the last whole walk. On the queue only.
    ProcessRanking collect(Clock::time_point now, const Visit& visit = {});
    // A walk the pass budget cut waits for the next pass; on the queue only.
    bool isWalkUnderway() const { return m_walkUnderway; }

    // 1.2 s while the UI is visible, else 3 s.
    static double intervalFor(bool uiVisible);

    // Who shows the lists (a view on screen, a Lab consumer) wants them or
    // no longer. While the UI is visible the monitor runs exactly while
    // someone wants the lists: the first want starts it at once, so a list
    // that comes on screen fills within one pass, and the last one gone
    // stops it. A wanter that is destroyed wants nothing. Main thread.
    void want(const QObject* who, bool wanted);
    bool isWanted() const { return !m_wanters.empty(); }
    // Starts the monitor when the UI is visible, someone wants the lists and
    // it is stopped (the UI's showing). Main thread.
    void startIfWanted();

    // Asks the next whole walk for the names of the processes it reads, in
    // listing order, each once (at most `maxNames`), told with
    // `namesWalked`: who needs the names shares the walk of the running
    // monitor instead of walking the table again. Any thread.
    void askNames(int maxNames);

    const TopProcessesSnapshot& snapshot() const { return m_published.get(); }
    const QList<ProcessSnapshot>& topByCPU() const { return m_published.get().byCPU; }
    // The lists come from a pass of the running monitor that began after its
    // latest start: false while it is stopped and after a start until such a
    // pass is published, when the lists are old (readers that integrate over
    // time skip them then).
    bool areListsCurrent() const;
    const QList<ProcessSnapshot>& topByMemory() const { return m_published.get().byMemory; }
    // From a start until the next lists land.
    bool isSampling() const { return m_isSampling; }

Q_SIGNALS:
    // Told when the lists that land differ from those published.
    void snapshotChanged();
    // Once per landing of lists (a stop's empty ones too), after the snapshot
    // is taken, whether or not they moved: what integrates over the time
    // between them follows this.
    void passed();
    // The names a whole walk read, after `askNames`.
    void namesWalked(const QStringList& names);

protected:
    double interval() const override;
    void pass() override { sample(); }
    void starting() override;
    void stopped() override;

private:
    // CPU time already counted for one process and when it was read; the start
    // time tells a reused pid apart.
    struct Ticks {
        int pid = 0;
        unsigned long long startTime = 0;
        std::uint64_t cpuTicks = 0;
        Clock::time_point readAt;
    };
    // A process in the last whole walk's lists, and whether this walk has read it yet.
    struct Candidate {
        ProcessSnapshot process;
        bool reached = false;
    };
    double shareOf(const platform::ProcessStat& process, Clock::time_point now) const;
    void endWalk();
    void resetBaseline();
    // `passStart`: when the pass that made the lists began; none for the lists a stop empties.
    void publish(TopProcessesSnapshot lists, std::optional<Clock::time_point> passStart);
    void nameProcess(std::string_view name);

    // Main thread: who wants the lists.
    struct Wanter {
        const QObject* who;
        QMetaObject::Connection gone;
    };
    std::vector<Wanter> m_wanters;

    // Published: main thread only.
    PublishedSnapshot<TopProcessesSnapshot> m_published;
    bool m_isSampling = false;
    std::optional<Clock::time_point> m_startedAt;
    std::optional<Clock::time_point> m_listsPassStart;

    // Queue state. The tick table holds exactly the processes of the last whole
    // walk, by pid; the walk under way builds the next one.
    platform::ProcessTableReader m_reader;
    const Clock::duration m_passBudget;
    bool m_walkUnderway = false;
    std::vector<Ticks> m_lastTicks;
    std::vector<Ticks> m_ticks;
    ProcessRanking m_walkRanking{topN};
    std::vector<Candidate> m_lastWalkCandidates;
    // The names asked for: the most a walk gathers, 0 when none are asked.
    std::atomic<int> m_namesAsked{0};
    int m_namesCap = 0;  // for the walk under way
    QStringList m_walkNames;
    QSet<QString> m_walkNamed;
    std::optional<QStringList> m_walkedNames;  // of the last whole walk, not yet handed over
};

}  // namespace vantle
