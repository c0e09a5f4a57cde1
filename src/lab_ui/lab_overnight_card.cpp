/*
 * Shows the overnight watch's readings in two lines and copies its morning report on request.
 * Changes published by the store run refresh(), which formats them through displayFor() and
 * touches the labels only when the strings differ from those on show. The report is fetched from
 * the store at the click and does not depend on the shown text.
 */
#include "lab_ui/lab_overnight_card.h"

#include "foundation/number_text.h"
#include "lab/overnight_watch_store.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "platform/pasteboard.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

// Works from its arguments alone, so it can be called without a card. A maximum of 71.5 and a load
// of 44 give "Max temp 71.5°C · max CPU 44%". The 80 in the second line is literal text and not an
// argument, so a different threshold has to be edited here too.
LabOvernightCard::Display LabOvernightCard::displayFor(double maxTemp, double maxCPU, double minutesAboveWarn,
                                                       qint64 samples, const QString& dayKey) {
    return {QStringLiteral("Max temp ") + NumberText::fixed(maxTemp, 1) + QStringLiteral("°C · max CPU ") +
                NumberText::fixed(maxCPU, 0) + QStringLiteral("%"),
            QStringLiteral("Minutes ≥ 80°C: ") + NumberText::fixed(minutesAboveWarn, 0) +
                QStringLiteral(" · samples: ") + QString::number(samples) + QStringLiteral(" · day ") + dayKey};
}

LabOvernightCard::LabOvernightCard(LabCardHost& host, OvernightWatchStore& watch, QWidget* parent)
    : QWidget(parent), m_host(host), m_watch(watch) {
    auto* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.overnight"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.overnight.hint"))));
    m_peaks = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold);
    column->addWidget(m_peaks);
    m_detail = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    m_copy = new MinimalButton(QStringLiteral("Copy morning report"), [this] { copyMorningReport(); });
    column->addWidget(m_copy, 0, Qt::AlignLeft);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_watch);
    // Fills the labels without waiting for a change and gives m_shown its first value, which
    // shown() depends on.
    refresh();
}

void LabOvernightCard::refresh() {
    const Display d = displayFor(m_watch.maxTemp(), m_watch.maxCPU(), m_watch.minutesAboveWarn(), m_watch.samples(),
                                 m_watch.dayKey());
    // An empty m_shown equals no Display, so the first call gets through to the labels.
    if (m_shown == d) return;
    m_shown = d;
    m_peaks->setText(d.peaks);
    m_detail->setText(d.detail);
}

void LabOvernightCard::copyMorningReport() {
    // Like every other confirmation it expires, and only a copy that took says so.
    if (platform::Pasteboard::setString(m_watch.morningReport())) {
        m_host.showToast(QStringLiteral("Overnight report copied"));
    }
}

}  // namespace vantle
