#pragma once

#include "lab_ui/lab_card_rows.h"

#include <QStringView>
#include <QWidget>

#include <optional>

namespace vantle {

class CPUMonitor;
class LabCardHost;
class RoleLabel;
class SettingsSwitch;

// Throttle cosplay: its switch and the prefix the menu bar wears right now.
class LabCosplayCard : public QWidget {
    Q_OBJECT
public:
    // The prefix while there is one; else the idle line (micro size).
    static LabCardRows::Status statusFor(std::optional<QStringView> badge);

    LabCosplayCard(LabCardHost& host, CPUMonitor& cpu, QWidget* parent = nullptr);

    SettingsSwitch* toggle() const { return m_switch; }
    RoleLabel* statusLabel() const { return m_status; }

private:
    void refresh();

    CPUMonitor& m_cpu;
    SettingsSwitch* m_switch;
    RoleLabel* m_status;
    std::optional<LabCardRows::Status> m_shown;
};

}  // namespace vantle
