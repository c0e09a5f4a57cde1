/*
 * Builds a small card whose button runs a fresh investigation, passes the report on by signal and
 * puts its text on the clipboard.
 */
#include "lab_ui/lab_alibi_card.h"

#include "lab/lab_alibi.h"
#include "lab/thermal_detective.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "platform/pasteboard.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

// The host is kept by reference and used on a later click, so it must outlive the card.
LabAlibiCard::LabAlibiCard(LabCardHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.alibi"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.alibi.hint"))));
    column->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.alibi.copy")),
                                        [this] { copyAlibi(); }),
                      0, Qt::AlignLeft);
}

void LabAlibiCard::copyAlibi() {
    const DetectiveReport report = ThermalDetective::investigate();
    // Emitted before the copy, so listeners get the report even when the clipboard refuses the
    // text. The text is then built from this same report, which keeps the two in step.
    Q_EMIT reportRefreshed(report);
    const bool whisperOn = SettingsKeys::whisperMode.value();
    if (platform::Pasteboard::setString(LabAlibi::report(report, whisperOn))) {
        m_host.showToast(DisplayPreferencesStore::localized(QStringLiteral("lab.copied")));
    }
}

}  // namespace vantle
