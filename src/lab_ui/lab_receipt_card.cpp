/*
 * Shows the session's estimated energy and the live package power, with buttons to copy the
 * receipt and to start over. The two lines refresh separately: the receipt store's changes rewrite
 * the energy line, the CPU monitor's power reading rewrites the live one. The copied text is put
 * together at the click from the receipt and the ghost tracker's rows, not from the labels.
 */
#include "lab_ui/lab_receipt_card.h"

#include "foundation/number_text.h"
#include "foundation/snapshot_part.h"
#include "lab/ghost_load_tracker.h"
#include "lab/power_receipt_store.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "platform/pasteboard.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

QString LabReceiptCard::energyLine(double wattSeconds, double onBatterySeconds, double onACSeconds) {
    // A watt-hour is 3600 watt-seconds, and the times go from seconds to minutes: 5400
    // watt-seconds, 1800 s on battery and 600 s on AC give "1.50 Wh est. · batt 30 min · AC 10
    // min".
    return NumberText::fixed(wattSeconds / 3600, 2) + QStringLiteral(" Wh est. · batt ") +
           NumberText::fixed(onBatterySeconds / 60, 0) + QStringLiteral(" min · AC ") +
           NumberText::fixed(onACSeconds / 60, 0) + QStringLiteral(" min");
}

QString LabReceiptCard::liveLine(double packageWatts) {
    return QStringLiteral("Live package power: ") + NumberText::fixed(packageWatts, 1) + QStringLiteral(" W");
}

// The four references are kept and used by later clicks and updates, so their objects must outlive
// the card.
LabReceiptCard::LabReceiptCard(LabCardHost& host, PowerReceiptStore& receipt, GhostLoadTracker& ghost, CPUMonitor& cpu,
                               QWidget* parent)
    : QWidget(parent), m_host(host), m_receipt(receipt), m_ghost(ghost), m_cpu(cpu) {
    auto* column = LabCardRows::column(this);
    auto* header = new QHBoxLayout;
    header->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.receipt"))));
    header->addStretch(1);
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.receipt.copy")),
                                        [this] { copyReceipt(); }));
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.receipt.reset")),
                                        [this] { resetReceipt(); }));
    column->addLayout(header);
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.receipt.hint"))));
    m_energy = new RoleLabel(QString(), FontRole::body, QFont::DemiBold);
    column->addWidget(m_energy);
    m_live = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    column->addWidget(m_live);

    auto* changes = new PublishedChanges(this, [this] { showEnergy(); });
    changes->observe(&m_receipt);
    // The first lambda picks the package power out of the snapshot as the part to follow, since
    // the live line depends on nothing else in it.
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return s.packagePowerWatts; }, [this] { showLive(); });
    // Both labels were created empty; these calls fill them before any change arrives.
    showEnergy();
    showLive();
}

void LabReceiptCard::showEnergy() {
    m_energy->setText(energyLine(m_receipt.wattSeconds(), m_receipt.onBatterySeconds(), m_receipt.onACSeconds()));
}

void LabReceiptCard::showLive() { m_live->setText(liveLine(m_cpu.packagePowerWatts())); }

void LabReceiptCard::copyReceipt() {
    // The toast depends on the clipboard accepting the text, so a failed copy is not confirmed.
    if (platform::Pasteboard::setString(m_receipt.markdown(m_ghost.rows()))) {
        m_host.showToast(DisplayPreferencesStore::localized(QStringLiteral("lab.copied")));
    }
}

void LabReceiptCard::resetReceipt() {
    // No label is written here; the energy line relies on the store publishing its change, which
    // leads to showEnergy().
    m_receipt.reset();
    m_host.showToast(QStringLiteral("Session reset"));
}

}  // namespace vantle
