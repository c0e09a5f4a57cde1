/*
 * Lists the processes the tracker has charged with the most CPU time, or a sampling notice while
 * there are none. The tracker owns the data: the refresh button has it sample the process monitor,
 * and its rowsChanged signal leads to showRows, which copies the list into widgets made once in
 * the constructor.
 */
#include "lab_ui/lab_ghost_card.h"

#include "foundation/number_text.h"
#include "lab/ghost_load_tracker.h"
#include "lab_ui/lab_card_rows.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

// 1.234 CPU minutes and a last load of 12.6 give "1.23 min · now 13%".
QString LabGhostCard::figuresFor(const GhostLoadRow& row) {
    return NumberText::fixed(row.cpuMinutes, 2) + QStringLiteral(" min · now ") +
           NumberText::fixed(row.lastPercent, 0) + QStringLiteral("%");
}

LabGhostCard::LabGhostCard(LabCardHost&, GhostLoadTracker& ghost, ProcessMonitor& processes, QWidget* parent)
    : QWidget(parent), m_ghost(ghost), m_processes(processes) {
    auto* column = LabCardRows::column(this);
    auto* header = new QHBoxLayout;
    header->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.ghost"))));
    header->addStretch(1);
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.detective.refresh")),
                                        [this] { refresh(); }));
    column->addLayout(header);
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.ghost.hint"))));
    m_sampling = new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("lab.sampling")), FontRole::caption,
                               QFont::Normal, RoleLabel::Tone::secondary);
    m_sampling->setWordWrap(true);
    column->addWidget(m_sampling);
    // The tracker never lists more than five: the rows are made once.
    for (int i = 0; i < GhostLoadTracker::kMaxRows; ++i) {
        // A row, its name and its figures share one index across the three lists, so they must be
        // appended together.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new RoleLabel(QString(), FontRole::caption);
        // The name takes the stretch and is elided, so a long one gives way to the figures instead
        // of widening the card.
        name->setElided(true);
        line->addWidget(name, 1);
        auto* figures = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
        line->addWidget(figures);
        column->addWidget(row);
        m_rows.append(row);
        m_names.append(name);
        m_figures.append(figures);
    }
    connect(&m_ghost, &GhostLoadTracker::rowsChanged, this, &LabGhostCard::showRows);
    // Shows what the tracker has already gathered; the signal reports only later changes.
    showRows();
}

void LabGhostCard::refresh() {
    // The list as it stands counts before the restart, which makes it old.
    m_ghost.sampleFrom(m_processes);
    // Nothing here waits for the restarted monitor, so what it brings is not part of the sample
    // just taken.
    m_processes.start();
}

void LabGhostCard::showRows() {
    const QList<GhostLoadRow>& rows = m_ghost.rows();
    m_sampling->setVisible(rows.isEmpty());
    // Runs over the widgets and not the data, so the index stays within the three lists whatever
    // the tracker returns. With two entries, rows 0 and 1 are filled and the rest are hidden.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool used = i < rows.size();
        if (used) {
            m_names[i]->setText(rows[i].name);
            m_figures[i]->setText(figuresFor(rows[i]));
        }
        m_rows[i]->setVisible(used);
    }
}

QList<std::pair<QString, QString>> LabGhostCard::shownRows() const {
    QList<std::pair<QString, QString>> shown;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Hidden rows may still hold text from an earlier, longer list, so they are skipped.
        // isHidden() also works while the card is off screen, when isVisible() would be false for
        // all of them.
        if (!m_rows[i]->isHidden()) shown.append({m_names[i]->text(), m_figures[i]->text()});
    }
    return shown;
}

}  // namespace vantle
