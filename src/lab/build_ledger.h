#pragma once

#include "lab/build_ledger_entry.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace vantle {

// The finished builds the compile-farm detector saw, newest first, at most
// `kCapacity`, kept in the user defaults across launches. Main thread.
class BuildLedger : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<BuildLedgerEntry> entries READ entries NOTIFY entriesChanged)
public:
    static constexpr int kCapacity = 20;

    static BuildLedger& shared();
    // Reads the stored ledger; an entry that does not decode is left out, and
    // stored data that is no JSON array gives an empty ledger.
    BuildLedger();

    const QList<BuildLedgerEntry>& entries() const { return m_entries; }

    void record(const QDateTime& start, const QDateTime& end, const QStringList& tools, double peakTemp);
    void clear();
    // Minutes of the builds that started today (local calendar), at `now`.
    double todayMinutes(const QDateTime& now = QDateTime::currentDateTime()) const;

    static QList<BuildLedgerEntry> decode(const QByteArray& data);
    static QByteArray encode(const QList<BuildLedgerEntry>& entries);

Q_SIGNALS:
    void entriesChanged();

private:
    void save();
    QList<BuildLedgerEntry> m_entries;
};

}  // namespace vantle
