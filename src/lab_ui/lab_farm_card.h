#pragma once

#include "lab/build_ledger_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vantle {

class BuildLedger;
class CompileFarmDetector;
class LabCardHost;
class MinimalDivider;
class RoleLabel;
class SettingsSwitch;

// The compile-farm detector's state with its switch (shared with the
// General settings page), and the build ledger: today's build minutes, the
// five newest builds and a button that clears them.
class LabFarmCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLedgerRows = 5;
    // Of the divider's own 0.35.
    static constexpr double kDividerOpacity = 0.4;

    // What the status line and the ledger show.
    struct Display {
        QString status;
        bool building = false;  // orange; else secondary
        QString today;
        QStringList ledgerRows;  // empty: the empty-ledger line instead
    };
    static Display displayFor(const CompileFarmDetector& farm, const BuildLedger& ledger, const QDateTime& now);
    // "%.1f min · peak %.0f° · tools".
    static QString ledgerRow(const BuildLedgerEntry& entry);

    LabFarmCard(LabCardHost& host, CompileFarmDetector& farm, BuildLedger& ledger, QWidget* parent = nullptr);

    void clearLedger();

    SettingsSwitch* modeSwitch() const { return m_switch; }
    RoleLabel* statusLine() const { return m_status; }
    RoleLabel* todayLine() const { return m_today; }
    const QList<RoleLabel*>& rows() const { return m_rows; }
    RoleLabel* emptyLine() const { return m_empty; }
    MinimalDivider* divider() const { return m_divider; }

private:
    void refresh();

    CompileFarmDetector& m_farm;
    BuildLedger& m_ledger;
    SettingsSwitch* m_switch;
    RoleLabel* m_status;
    RoleLabel* m_today;
    QList<RoleLabel*> m_rows;
    RoleLabel* m_empty;
    MinimalDivider* m_divider;
};

}  // namespace vantle
