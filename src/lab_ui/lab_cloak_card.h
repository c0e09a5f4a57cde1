#pragma once

#include "lab_ui/lab_card_rows.h"

#include <QWidget>

#include <optional>

namespace vantle {

class LabCardHost;
class MeetingCloak;
class RoleLabel;
class SettingsSwitch;

// The meeting cloak: its switch and whether a meeting hushes the menu bar now.
class LabCloakCard : public QWidget {
    Q_OBJECT
public:
    static LabCardRows::Status statusFor(bool cloakOn, bool meetingActive, const QString& matchedApp);

    LabCloakCard(LabCardHost& host, MeetingCloak& cloak, QWidget* parent = nullptr);

    SettingsSwitch* toggle() const { return m_switch; }
    RoleLabel* statusLabel() const { return m_status; }

private:
    void refresh();

    MeetingCloak& m_cloak;
    SettingsSwitch* m_switch;
    RoleLabel* m_status;
    std::optional<LabCardRows::Status> m_shown;
};

}  // namespace vantle
