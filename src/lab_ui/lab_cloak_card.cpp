/*
 * Shows the switch of the meeting cloak and a status line under it. A click stores the setting and
 * has the cloak apply it. refresh() reads the setting and the cloak instead of the switch, so
 * changes made elsewhere show up too.
 */
#include "lab_ui/lab_cloak_card.h"

#include "lab/meeting_cloak.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

namespace vantle {

// An active meeting wins over the setting: "Off" appears only when the cloak is off and no meeting
// is active.
LabCardRows::Status LabCloakCard::statusFor(bool cloakOn, bool meetingActive, const QString& matchedApp) {
    if (meetingActive) return {QStringLiteral("Active: ") + matchedApp + QStringLiteral(" — menubar hushed"), true};
    return {cloakOn ? QStringLiteral("No meeting app detected") : QStringLiteral("Off"), false};
}

LabCloakCard::LabCloakCard(LabCardHost&, MeetingCloak& cloak, QWidget* parent) : QWidget(parent), m_cloak(cloak) {
    const auto rows = LabCardRows::switchCard(this, QStringLiteral("lab.cloak"),
                                              DisplayPreferencesStore::localized(QStringLiteral("lab.cloak")),
                                              SettingsKeys::meetingCloak, [this] { refresh(); });
    m_switch = rows.toggle;
    m_status = rows.status;
    // Only the user's flip acts: the status item is rebuilt after the cloak restarted.
    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool on) {
        // applyPreference() is not given the new value, so it has to be stored first.
        SettingsKeys::meetingCloak.set(on);
        m_cloak.applyPreference();
    });
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_cloak);
    refresh();
}

void LabCloakCard::refresh() {
    const bool on = MeetingCloak::isEnabled();
    if (m_switch->isChecked() != on) m_switch->setChecked(on);
    const LabCardRows::Status status = statusFor(on, m_cloak.isMeetingActive(), m_cloak.matchedApp());
    // m_shown starts empty and equals no status, so the first call fills the label.
    if (m_shown == status) return;
    m_shown = status;
    LabCardRows::show(m_status, status);
}

}  // namespace vantle
