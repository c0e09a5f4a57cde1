#pragma once

#include "lab_ui/lab_card_rows.h"

#include <QWidget>

#include <optional>

namespace vantle {

class LabCardHost;
class PolitePeer;
class RoleLabel;
class SettingsSwitch;

// The polite peer: its switch and the profiler it is yielding to.
class LabPeerCard : public QWidget {
    Q_OBJECT
public:
    static LabCardRows::Status statusFor(bool peerActive, const QString& peerName);

    LabPeerCard(LabCardHost& host, PolitePeer& peer, QWidget* parent = nullptr);

    SettingsSwitch* toggle() const { return m_switch; }
    RoleLabel* statusLabel() const { return m_status; }

private:
    void refresh();

    PolitePeer& m_peer;
    SettingsSwitch* m_switch;
    RoleLabel* m_status;
    std::optional<LabCardRows::Status> m_shown;
};

}  // namespace vantle
