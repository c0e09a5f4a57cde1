/*
 * Keeps a switch and a status line in step with the polite peer. A click stores the setting and
 * then has the peer apply it, while changes published by the peer arrive through refresh(), which
 * reads the setting and the peer's state again.
 */
#include "lab_ui/lab_peer_card.h"

#include "lab/polite_peer.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

namespace vantle {

// An idle peer ignores the name. An active one with the name "X" gets " — X" after the translated
// text; an empty name leaves the dash out as well.
LabCardRows::Status LabPeerCard::statusFor(bool peerActive, const QString& peerName) {
    if (!peerActive) return {DisplayPreferencesStore::localized(QStringLiteral("lab.peer.idle")), false};
    QString text = DisplayPreferencesStore::localized(QStringLiteral("lab.peer.active"));
    if (!peerName.isEmpty()) text += QStringLiteral(" — ") + peerName;
    return {text, true};
}

LabPeerCard::LabPeerCard(LabCardHost&, PolitePeer& peer, QWidget* parent) : QWidget(parent), m_peer(peer) {
    const auto rows = LabCardRows::switchCard(this, QStringLiteral("lab.peer"),
                                              DisplayPreferencesStore::localized(QStringLiteral("lab.peer")),
                                              SettingsKeys::politePeer, [this] { refresh(); });
    m_switch = rows.toggle;
    m_status = rows.status;
    // The peer restarts or clears its scan and has the monitors re-timed at once.
    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool on) {
        // Stored first, because applyPreference() is not handed the new value.
        SettingsKeys::politePeer.set(on);
        m_peer.applyPreference();
    });
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_peer);
    refresh();
}

void LabPeerCard::refresh() {
    const bool on = PolitePeer::isEnabled();
    // Comes before the early return below, so a changed setting reaches the switch even when the
    // status text is the same.
    if (m_switch->isChecked() != on) m_switch->setChecked(on);
    const LabCardRows::Status status = statusFor(m_peer.isPeerActive(), m_peer.peerName());
    if (m_shown == status) return;
    m_shown = status;
    LabCardRows::show(m_status, status);
}

}  // namespace vantle
