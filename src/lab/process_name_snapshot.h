#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vantle {

// The names of the running processes in the order the process table lists
// them (at most 4096), as the compile-farm detector, the meeting cloak and
// the polite peer scan them. The three scans share one reading: a reading
// younger than `kMaxAge` (a little below the shortest scan period) is handed
// out again. Main thread.
class ProcessNameSnapshot {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMaxAge{3500};
    static constexpr int kMaxProcesses = 4096;

    static ProcessNameSnapshot& shared();
    // A snapshot of another root folder's process table (fixture trees in tests).
    explicit ProcessNameSnapshot(QString root = QStringLiteral("/"));

    // The names as of at most `kMaxAge` before `now`; none when the table
    // cannot be listed or lists no process.
    const std::optional<QStringList>& names(Clock::time_point now = Clock::now());
    // One reading of the table, invalid UTF-8 replaced.
    static std::optional<QStringList> read(const QString& root);
    // The text after the last "/", the whole name when there is none.
    static QStringView shortName(const QString& name);

private:
    QString m_root;
    std::optional<QStringList> m_names;
    std::optional<Clock::time_point> m_readAt;
};

}  // namespace vantle
