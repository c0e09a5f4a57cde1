/*
 * A small card whose single button writes the snapshot file and reports the outcome as a toast
 * through the card host.
 */
#include "lab_ui/lab_snapshot_card.h"

#include "lab/kelvas_snapshot_card.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

LabSnapshotCard::LabSnapshotCard(LabCardHost& host, ProcessMonitor& processes, QWidget* parent)
    : QWidget(parent), m_host(host), m_processes(processes) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.snapshot"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.snapshot.hint"))));
    column->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.snapshot.export")),
                                        [this] { exportSnapshot(); }),
                      0, Qt::AlignLeft);
}

void LabSnapshotCard::exportSnapshot() {
    // The card lists the top processes only from a list that is being sampled.
    m_processes.start();
    // The result arrives in the callback, possibly after this method has returned, so the card and
    // the host it refers to are still used later than the click. On failure the toast shows the
    // exporter's own error text, not a localized line of this card.
    KelvasSnapshotCard::exportAndShare(this, [this](const KelvasSnapshotCard::Written& written) {
        m_host.showToast(written.ok() ? DisplayPreferencesStore::localized(QStringLiteral("lab.snapshot.copied"))
                                      : written.error);
    });
}

}  // namespace vantle
