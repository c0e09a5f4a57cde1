/*
 * Holds the finished builds in memory and mirrors them to one setting as a compact JSON array. The
 * constructor reads that setting back; record() and clear() change the list, emit entriesChanged()
 * and then write the whole list again, so a directly connected listener sees the new entries
 * before they are stored.
 */
#include "lab/build_ledger.h"

#include "settings/settings_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cmath>

namespace vantle {

BuildLedger& BuildLedger::shared() {
    // Never deleted, so no destructor runs for it at exit.
    static BuildLedger* instance = new BuildLedger;
    return *instance;
}

BuildLedger::BuildLedger() {
    if (const std::optional<QByteArray> data = SettingsKeys::buildLedger.stored()) {
        m_entries = decode(*data);
    }
}

QList<BuildLedgerEntry> BuildLedger::decode(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    QList<BuildLedgerEntry> entries;
    if (!document.isArray()) return entries;
    for (const QJsonValue& value : document.array()) {
        if (std::optional<BuildLedgerEntry> entry = BuildLedgerEntry::fromJson(value)) entries.append(*entry);
    }
    return entries;
}

QByteArray BuildLedger::encode(const QList<BuildLedgerEntry>& entries) {
    QJsonArray array;
    for (const BuildLedgerEntry& entry : entries) array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Times are stored as seconds with the milliseconds as a fraction: 1500 ms becomes 1.5.
void BuildLedger::record(const QDateTime& start, const QDateTime& end, const QStringList& tools, double peakTemp) {
    BuildLedgerEntry entry{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                           static_cast<double>(start.toMSecsSinceEpoch()) / 1000.0,
                           static_cast<double>(end.toMSecsSinceEpoch()) / 1000.0,
                           // JSON has no other numbers; a peak never read is 0.
                           std::isfinite(peakTemp) ? peakTemp : 0.0, tools};
    m_entries.prepend(std::move(entry));
    // The newest entry is at the front, so the cut drops the oldest.
    if (m_entries.size() > kCapacity) m_entries.resize(kCapacity);
    Q_EMIT entriesChanged();
    save();
}

void BuildLedger::clear() {
    m_entries.clear();
    Q_EMIT entriesChanged();
    save();
}

void BuildLedger::save() { SettingsKeys::buildLedger.set(encode(m_entries)); }

double BuildLedger::todayMinutes(const QDateTime& now) const {
    // Local midnight expressed as seconds since 1970, the same scale as the entries' times, so the
    // two compare directly.
    const double startOfToday = static_cast<double>(now.toLocalTime().date().startOfDay().toSecsSinceEpoch());
    double minutes = 0;
    for (const BuildLedgerEntry& entry : m_entries) {
        // A build belongs whole to the day it started: one from 23:50 to 00:10 adds nothing to the
        // new day.
        if (entry.start >= startOfToday) minutes += entry.durationMinutes();
    }
    return minutes;
}

}  // namespace vantle
