#include "lab/process_name_snapshot.h"

#include "platform/process_table_reader.h"
#include "platform/serial_queue.h"
#include "platform/wake_sharing.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"

#include <QPointer>
#include <QSet>

#include <atomic>
#include <mutex>

namespace vantle {

ProcessNameSnapshot::Walker::Walker(QString root) : m_root(std::move(root)) {}

std::optional<QStringList> ProcessNameSnapshot::Walker::walk() {
    platform::ProcessTableReader reader(m_root);
    if (!reader.begin()) return std::nullopt;
    QStringList names;
    QSet<QString> named;
    QHash<int, Known> seen;
    seen.reserve(m_known.size());
    platform::ProcessEntry entry;
    platform::ProcessStat process;
    // Each name once: a busy machine runs thousands of processes of a few
    // hundred names, and a cap on processes would cut off the newest, a
    // build just started among them.
    while (names.size() < kMaxProcesses && reader.nextEntry(entry)) {
        auto known = m_known.constFind(entry.pid);
        if (known == m_known.cend() || known->inode != entry.inode) {
            // A process that exits between the listing and this read is skipped.
            if (!reader.readEntry(process)) continue;
            ++m_processesRead;
            known = m_known.insert(
                entry.pid, Known{entry.inode,
                                 QString::fromUtf8(process.name.data(), static_cast<qsizetype>(process.name.size()))});
        }
        if (!named.contains(known->name)) {
            named.insert(known->name);
            names.append(known->name);
        }
        seen.insert(entry.pid, *known);
    }
    // Only the living are remembered.
    m_known = std::move(seen);
    if (names.isEmpty()) return std::nullopt;
    return names;
}

// A walk asked for, shared by the queue and the main thread.
struct ProcessNameSnapshot::Walk {
    // Set when the hand-over must wake the main thread.
    std::atomic<bool> hurry{false};
    std::mutex mutex;
    std::optional<std::optional<QStringList>> names;  // once walked
};

ProcessNameSnapshot& ProcessNameSnapshot::shared() {
    static ProcessNameSnapshot* instance = new ProcessNameSnapshot(QStringLiteral("/"), &CPUMonitor::shared().queue(),
                                                                   kWalkWithin, &ProcessMonitor::shared());
    return *instance;
}

ProcessNameSnapshot::ProcessNameSnapshot(QString root, platform::SerialQueue* queue,
                                         std::chrono::milliseconds walkWithin, ProcessMonitor* processes)
    : m_ownQueue(queue ? nullptr : std::make_unique<platform::SerialQueue>(QStringLiteral("kelvas.lab.processes"))),
      m_queue(queue ? queue : m_ownQueue.get()),
      m_walker(std::make_shared<Walker>(std::move(root))),
      m_processes(processes) {
    m_walkDeadline.setSingleShot(true);
    m_walkDeadline.setInterval(walkWithin);
    connect(&m_walkDeadline, &QTimer::timeout, this, &ProcessNameSnapshot::hurryWalk);
    if (processes) {
        connect(processes, &ProcessMonitor::namesWalked, this, &ProcessNameSnapshot::takeWalkedNames);
        connect(processes, &ProcessMonitor::passed, this, &ProcessNameSnapshot::processesPassed);
    }
}

ProcessNameSnapshot::~ProcessNameSnapshot() = default;

const std::optional<QStringList>& ProcessNameSnapshot::names(Clock::time_point now) {
    if (!m_walking && (!m_walkedAt || now - *m_walkedAt >= kMaxAge || now < *m_walkedAt)) {
        m_walkedAt = now;
        startWalk();
    }
    return m_names;
}

void ProcessNameSnapshot::startWalk() {
    m_walking = true;
    if (m_processes && m_processes->isRunning()) {
        m_sharingWalk = true;
        m_processes->askNames(kMaxProcesses);
        m_walkDeadline.start();
        return;
    }
    startOwnWalk();
}

void ProcessNameSnapshot::startOwnWalk() {
    m_sharingWalk = false;
    m_walk = std::make_shared<Walk>();
    QPointer<ProcessNameSnapshot> self(this);
    m_queue->whenAwake([self, walk = m_walk, walker = m_walker] {
        std::optional<QStringList> names = walker->walk();
        {
            std::lock_guard lock(walk->mutex);
            walk->names = std::move(names);
        }
        auto handOver = [self, walk] {
            if (self) self->takeNames(walk);
        };
        if (walk->hurry.load()) {
            platform::onMain(handOver);
        } else {
            platform::onMainWhenAwake(handOver);
        }
    });
    m_walkDeadline.start();
}

void ProcessNameSnapshot::takeWalkedNames(const QStringList& names) {
    if (!m_sharingWalk) return;
    m_sharingWalk = false;
    handOut(names.isEmpty() ? std::nullopt : std::optional<QStringList>(names));
}

void ProcessNameSnapshot::processesPassed() {
    // Stopped before its walk was whole: the names are walked here.
    if (m_sharingWalk && m_processes && !m_processes->isRunning()) startOwnWalk();
}

void ProcessNameSnapshot::hurryWalk() {
    if (m_sharingWalk) {
        // The monitor's walk is slower than a scan may wait: one of our own, at once.
        startOwnWalk();
        m_walk->hurry.store(true);
        m_queue->wakeUp();
        return;
    }
    if (!m_walk) return;
    // Either the names are in now, or the queue sees the hurry before it hands them over.
    m_walk->hurry.store(true);
    if (takeNames(m_walk)) return;
    m_queue->wakeUp();
}

bool ProcessNameSnapshot::takeNames(const std::shared_ptr<Walk>& walk) {
    if (!walk || walk != m_walk) return false;
    std::optional<QStringList> names;
    {
        std::lock_guard lock(walk->mutex);
        if (!walk->names) return false;
        names = std::move(*walk->names);
    }
    m_walk.reset();
    handOut(std::move(names));
    return true;
}

void ProcessNameSnapshot::handOut(std::optional<QStringList> names) {
    m_names = std::move(names);
    m_walking = false;
    m_walkDeadline.stop();
    Q_EMIT namesChanged();
    // A use may ask again; it then waits for the next walk.
    std::vector<std::pair<QPointer<QObject>, NamesUse>> waiting;
    waiting.swap(m_waiting);
    for (const auto& [context, use] : waiting) {
        if (context) use(m_names);
    }
}

void ProcessNameSnapshot::withNames(QObject* context, NamesUse use, Clock::time_point now) {
    const std::optional<QStringList>& current = names(now);
    if (!m_walking) {
        use(current);
        return;
    }
    m_waiting.emplace_back(context, std::move(use));
}

std::optional<QStringList> ProcessNameSnapshot::read(const QString& root) { return Walker(root).walk(); }

QStringView ProcessNameSnapshot::shortName(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView(name) : QStringView(name).mid(slash + 1);
}

}  // namespace vantle
