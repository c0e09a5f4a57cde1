#include "lab/process_name_snapshot.h"

#include "platform/process_table_reader.h"

namespace vantle {

ProcessNameSnapshot& ProcessNameSnapshot::shared() {
    static ProcessNameSnapshot* instance = new ProcessNameSnapshot;
    return *instance;
}

ProcessNameSnapshot::ProcessNameSnapshot(QString root) : m_root(std::move(root)) {}

const std::optional<QStringList>& ProcessNameSnapshot::names(Clock::time_point now) {
    if (!m_readAt || now - *m_readAt >= kMaxAge || now < *m_readAt) {
        m_names = read(m_root);
        m_readAt = now;
    }
    return m_names;
}

std::optional<QStringList> ProcessNameSnapshot::read(const QString& root) {
    platform::ProcessTableReader reader(root);
    if (!reader.begin()) return std::nullopt;
    QStringList names;
    platform::ProcessStat process;
    while (names.size() < kMaxProcesses && reader.next(process)) {
        names.append(QString::fromUtf8(process.name.data(), static_cast<qsizetype>(process.name.size())));
    }
    if (names.isEmpty()) return std::nullopt;
    return names;
}

QStringView ProcessNameSnapshot::shortName(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView(name) : QStringView(name).mid(slash + 1);
}

}  // namespace vantle
