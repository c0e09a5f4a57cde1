#pragma once

#include <QString>
#include <QWidget>

namespace vantle {

class CPUMonitor;
class GhostLoadTracker;
class LabCardHost;
class PowerReceiptStore;
class RoleLabel;

// The power receipt: the estimated energy of the session with its time on
// battery and on external power, the live package power, the receipt for the
// clipboard and a new session.
class LabReceiptCard : public QWidget {
    Q_OBJECT
public:
    // "%.2f Wh est. · batt %.0f min · AC %.0f min".
    static QString energyLine(double wattSeconds, double onBatterySeconds, double onACSeconds);
    // "Live package power: %.1f W".
    static QString liveLine(double packageWatts);

    LabReceiptCard(LabCardHost& host, PowerReceiptStore& receipt, GhostLoadTracker& ghost, CPUMonitor& cpu,
                   QWidget* parent = nullptr);

    void copyReceipt();
    void resetReceipt();

    RoleLabel* energyLabel() const { return m_energy; }
    RoleLabel* liveLabel() const { return m_live; }

private:
    void showEnergy();
    void showLive();

    LabCardHost& m_host;
    PowerReceiptStore& m_receipt;
    GhostLoadTracker& m_ghost;
    CPUMonitor& m_cpu;
    RoleLabel* m_energy;
    RoleLabel* m_live;
};

}  // namespace vantle
