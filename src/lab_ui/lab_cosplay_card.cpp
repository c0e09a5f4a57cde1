/*
 * Shows the throttle cosplay switch and the prefix that the current temperature and CPU load lead
 * to. Both a write of the setting and new readings from the monitor end in refresh(), which works
 * out the whole status anew from their current values.
 */
#include "lab_ui/lab_cosplay_card.h"

#include "foundation/snapshot_part.h"
#include "lab/throttle_cosplay.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include <tuple>

namespace vantle {

// The badge is only a view of text held elsewhere; toString() copies it, because m_shown keeps the
// status after this call.
LabCardRows::Status LabCosplayCard::statusFor(std::optional<QStringView> badge) {
    if (badge) return {QStringLiteral("Active prefix: ") + badge->toString(), true};
    return {DisplayPreferencesStore::localized(QStringLiteral("lab.idleSpicy")), false};
}

LabCosplayCard::LabCosplayCard(LabCardHost&, CPUMonitor& cpu, QWidget* parent) : QWidget(parent), m_cpu(cpu) {
    const auto rows = LabCardRows::switchCard(this, QStringLiteral("lab.cosplay"),
                                              DisplayPreferencesStore::localized(QStringLiteral("lab.cosplay.enable")),
                                              SettingsKeys::throttleCosplay, [this] { refresh(); });
    m_switch = rows.toggle;
    m_status = rows.status;
    connect(m_switch, &SettingsSwitch::clicked, this, [](bool on) { ThrottleCosplay::setEnabled(on); });
    // The prefix follows the readings it is worked out from, sample by sample.
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return std::tuple(s.temperature, s.totalUsage); },
        [this] { refresh(); });
    refresh();
}

void LabCosplayCard::refresh() {
    const bool on = ThrottleCosplay::isEnabled();
    if (m_switch->isChecked() != on) m_switch->setChecked(on);
    // While the switch is off no badge is asked for, so "off" and "on without a prefix" both show
    // the idle line.
    const std::optional<QStringView> badge = on ? ThrottleCosplay::badgeFor(m_cpu.temperature(), m_cpu.totalUsage())
                                                : std::nullopt;
    const LabCardRows::Status status = statusFor(badge);
    // Readings often move without changing the prefix; the label is then left alone.
    if (m_shown == status) return;
    m_shown = status;
    LabCardRows::show(m_status, status, status.active ? FontRole::caption : FontRole::micro);
}

}  // namespace vantle
