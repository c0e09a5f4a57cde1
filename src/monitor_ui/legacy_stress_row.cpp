/*
 * Builds a row whose caption and button are redrawn from the state of a stress tester and a
 * benchmark runner. A change published by either one runs refresh(), which derives everything
 * again from both objects; the row stores no running flag of its own. Pressing the button goes
 * through MonitorToolActions and changes no widget directly.
 */
#include "monitor_ui/legacy_stress_row.h"

#include "settings/theme_palette.h"
#include "tools/benchmark_runner.h"
#include "tools/monitor_tool_actions.h"
#include "tools/stress_tester.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

// Whole minutes, then the remainder: 125 seconds give "02:05", and 6000 give "100:00".
QString LegacyStressRow::elapsedText(int seconds) { return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60); }

LegacyStressRow::LegacyStressRow(StressTester& stress, BenchmarkRunner& bench, QWidget* parent)
    : QWidget(parent), m_stress(stress), m_bench(bench) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new RoleLabel(QStringLiteral("Stress"), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary, this));
    m_elapsed = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    texts->addWidget(m_elapsed);
    row->addLayout(texts);
    row->addStretch(1);
    // The action reads the state when pressed, not when the row was drawn.
    m_button = new MinimalButton(
        QString(), [this] { MonitorToolActions::toggleStress(m_stress); }, QColor(), false, this);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    // Either object can change the button, so both are observed. The explicit refresh() afterwards
    // gives the button its first text, as it is created with an empty one.
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&stress);
    changes->observe(&bench);
    refresh();
}

void LegacyStressRow::refresh() {
    const bool running = m_stress.isRunning();
    // While nothing runs the caption is hidden and keeps its last text, which the next run
    // overwrites.
    m_elapsed->setVisible(running);
    if (running) m_elapsed->setText(elapsedText(m_stress.elapsedSeconds()));
    // Stop stays enabled while the benchmark runs, so a running load can always be ended here.
    const auto state = MonitorToolActions::stressButtonFor(running, m_bench.isRunning(), false);
    const bool stop = state.role == MonitorToolActions::StressButton::Role::Stop;
    m_button->setText(stop ? QStringLiteral("Stop") : QStringLiteral("Start"));
    m_button->setTint(stop ? ThemePalette::red() : ThemePalette::orange());
    m_button->setDisabled(state.disabled);
}

}  // namespace vantle
