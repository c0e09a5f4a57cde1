#include "lab/process_name_snapshot.h"

#include "platform/process_table_reader.h"
#include "platform/serial_queue.h"

#include <QPointer>

namespace vantle {

ProcessNameSnapshot::Walker::Walker(QString root) : m_root(std::move(root)) {}

std::optional<QStringList> ProcessNameSnapshot::Walker::walk() {
    platform::ProcessTableReader reader(m_root);
    if (!reader.begin()) return std::nullopt;
    QStringList names;
    QHash<int, Known> seen;
    seen.reserve(m_known.size());
    platform::ProcessEntry entry;
    platform::ProcessStat process;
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
        names.append(known->name);
        seen.insert(entry.pid, *known);
    }
    // Only the living are remembered.
    m_known = std::move(seen);
    if (names.isEmpty()) return std::nullopt;
    return names;
}

ProcessNameSnapshot& ProcessNameSnapshot::shared() {
    static ProcessNameSnapshot* instance = new ProcessNameSnapshot;
    return *instance;
}

ProcessNameSnapshot::ProcessNameSnapshot(QString root)
    : m_queue(std::make_unique<platform::SerialQueue>(QStringLiteral("kelvas.lab.processes"))),
      m_walker(std::make_shared<Walker>(std::move(root))) {}

ProcessNameSnapshot::~ProcessNameSnapshot() = default;

const std::optional<QStringList>& ProcessNameSnapshot::names(Clock::time_point now) {
    if (!m_walking && (!m_walkedAt || now - *m_walkedAt >= kMaxAge || now < *m_walkedAt)) {
        m_walking = true;
        m_walkedAt = now;
        QPointer<ProcessNameSnapshot> self(this);
        m_queue->async([self, walker = m_walker] {
            std::optional<QStringList> names = walker->walk();
            platform::onMain([self, names = std::move(names)] {
                if (!self) return;
                self->m_names = names;
                self->m_walking = false;
                Q_EMIT self->namesChanged();
                // A use may ask again; it then waits for the next walk.
                std::vector<std::pair<QPointer<QObject>, NamesUse>> waiting;
                waiting.swap(self->m_waiting);
                for (const auto& [context, use] : waiting) {
                    if (context) use(self->m_names);
                }
            });
        });
    }
    return m_names;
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
