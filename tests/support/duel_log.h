/*
 * Starts a fresh log with verbose logging on, then returns whatever follows "duel: " in its lines,
 * wherever in a line that stands; the destructor switches verbose logging off.
 */
#pragma once

#include "settings/developer_mode_store.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace vantle::test {

// The developer log, on and empty while it lives: the duel's lines in it.
struct DuelLog {
    DuelLog() {
        // Flushed before the removal, so lines still pending from earlier work don't turn up in
        // the new log.
        DeveloperModeStore::shared().flushLog();
        QFile::remove(DeveloperModeStore::logFileURL());
        DeveloperModeStore::shared().setVerboseLogging(true);
    }
    ~DuelLog() { DeveloperModeStore::shared().setVerboseLogging(false); }
    static QStringList lines() {
        DeveloperModeStore::shared().flushLog();
        QStringList duel;
        const QString prefix = QStringLiteral("duel: ");
        for (const QString& line : QString::fromUtf8(readFile(DeveloperModeStore::logFileURL())).split('\n')) {
            const qsizetype at = line.indexOf(prefix);
            if (at >= 0) duel << line.mid(at + prefix.size());
        }
        return duel;
    }
};

}  // namespace vantle::test
