#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

namespace vantle {

namespace platform {
class SerialQueue;
}
class ProcessMonitor;

// The names of the running processes in the order the process table lists
// them, each once (at most 4096 names), as the compile-farm detector, the meeting cloak and
// the polite peer scan them. The table is walked on a low-priority queue and
// the names handed to the main thread; the scans share a walk younger than
// `kMaxAge` (a little below the shortest scan period), and asking when the
// newest is older starts the next one. A process's name is read once,
// when its pid first shows with its folder, so a walk costs little more than
// listing the table. The walk and its hand-over wait for wakeups the queue
// and the main thread have anyway, for at most `walkWithin`: the shared
// snapshot walks on the CPU monitor's queue, which wakes for every sample.
// While the process monitor walks the table for the lists on screen, the
// names come from its next whole walk instead, so the table is walked once.
class ProcessNameSnapshot : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMaxAge{3500};
    static constexpr int kMaxProcesses = 4096;
    // Longer than the CPU monitor's sampling interval while nothing is shown.
    static constexpr std::chrono::milliseconds kWalkWithin{2000};

    // The queue side: the walk and the names it has read.
    class Walker {
    public:
        explicit Walker(QString root);
        // The names of the table now; none when it cannot be listed or lists
        // no process.
        std::optional<QStringList> walk();
        // How many processes were read since creation (the rest came from memory).
        quint64 processesRead() const { return m_processesRead; }

    private:
        struct Known {
            std::uint64_t inode = 0;
            QString name;
        };
        QString m_root;
        QHash<int, Known> m_known;
        quint64 m_processesRead = 0;
    };

    static ProcessNameSnapshot& shared();
    // A snapshot of `root`'s process table (fixture trees in tests), walked on
    // `queue`, or on a queue of its own when there is none.
    // While `processes` runs, its walks give the names.
    explicit ProcessNameSnapshot(QString root = QStringLiteral("/"), platform::SerialQueue* queue = nullptr,
                                 std::chrono::milliseconds walkWithin = kWalkWithin,
                                 ProcessMonitor* processes = nullptr);
    ~ProcessNameSnapshot() override;

    using NamesUse = std::function<void(const std::optional<QStringList>&)>;

    // The names of the newest walk; none before the first walk is in, or when
    // the table could not be listed. Starts a walk when that one is older
    // than `kMaxAge` at `now` and none is under way. Main thread.
    const std::optional<QStringList>& names(Clock::time_point now = Clock::now());
    // Hands `use` the names of a walk younger than `kMaxAge`: at once when
    // the newest is, else once the walk it starts (or the one under way) is
    // in, while `context` lives. What a scan calls. Main thread.
    void withNames(QObject* context, NamesUse use, Clock::time_point now = Clock::now());
    bool isWalking() const { return m_walking; }
    // One reading of the table, invalid UTF-8 replaced.
    static std::optional<QStringList> read(const QString& root);
    // The text after the last "/", the whole name when there is none.
    static QStringView shortName(const QString& name);

Q_SIGNALS:
    // A walk's names arrived on the main thread.
    void namesChanged();

private:
    struct Walk;
    void startWalk();
    void startOwnWalk();
    // Takes the walk's names when they are in; false while it is under way.
    bool takeNames(const std::shared_ptr<Walk>& walk);
    // The process monitor's walk is in, or it stopped before one was.
    void takeWalkedNames(const QStringList& names);
    void processesPassed();
    void handOut(std::optional<QStringList> names);
    void hurryWalk();

    std::unique_ptr<platform::SerialQueue> m_ownQueue;
    platform::SerialQueue* m_queue;
    std::shared_ptr<Walker> m_walker;  // used on the queue only
    std::shared_ptr<Walk> m_walk;      // the one under way
    QPointer<ProcessMonitor> m_processes;
    bool m_sharingWalk = false;  // waiting for the process monitor's walk
    QTimer m_walkDeadline;
    std::optional<QStringList> m_names;
    std::optional<Clock::time_point> m_walkedAt;
    bool m_walking = false;
    std::vector<std::pair<QPointer<QObject>, NamesUse>> m_waiting;
};

}  // namespace vantle
