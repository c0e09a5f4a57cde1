/*
 * Lets the user host, join or reset a stress duel and shows its status, results and winner. The
 * buttons only call the service; the panel is redrawn by refresh() when the service or the
 * customization store reports a change. displayFor() decides which buttons are enabled and which
 * rows exist, and refresh() copies that into a fixed set of row widgets, hiding those left over.
 */
#include "lab_ui/stress_duel_panel.h"

#include "foundation/number_text.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantle {

StressDuelPanel::Display StressDuelPanel::displayFor(const StressDuelService& duel) {
    using Phase = StressDuelService::Phase;
    Display d;
    d.status = duel.statusText();
    d.statusIsError = duel.phase() == Phase::failed;
    // Hosting blocks a second Host but leaves Join open, while racing blocks both. In the failed
    // phase both are enabled, so the user can try again.
    d.hostEnabled = duel.phase() != Phase::racing && duel.phase() != Phase::hosting;
    d.joinEnabled = duel.phase() != Phase::racing;
    // Rows are appended only when there is something to show, so the later ones move up: with a
    // local result but no room code, "You" is the first row.
    if (!duel.roomCode().isEmpty()) d.rows.append({QStringLiteral("Room"), duel.roomCode()});
    // The row is left out until there is a result. A score of 812, a peak of 91 and an average CPU
    // of 87 read "score 812 · peak 91° · CPU 87%".
    if (const auto& local = duel.localResult()) {
        d.rows.append({QStringLiteral("You"), QStringLiteral("score ") + NumberText::fixed(local->score, 0) +
                                                  QStringLiteral(" · peak ") + NumberText::fixed(local->peakTemp, 0) +
                                                  QStringLiteral("° · CPU ") + NumberText::fixed(local->avgCPU, 0) +
                                                  QStringLiteral("%")});
    }
    // The peer's row adds the host name in front and carries no CPU figure.
    if (const auto& peer = duel.peerResult()) {
        d.rows.append({QStringLiteral("Peer"), peer->hostName + QStringLiteral(" · score ") +
                                                   NumberText::fixed(peer->score, 0) + QStringLiteral(" · peak ") +
                                                   NumberText::fixed(peer->peakTemp, 0) + QStringLiteral("°")});
    }
    d.winner = duel.winnerText();
    return d;
}

StressDuelPanel::StressDuelPanel(StressDuelService& duel, QWidget* parent) : QWidget(parent), m_duel(duel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    column->addWidget(new RoleLabel(kTitle, FontRole::label, QFont::DemiBold));
    auto* hint = new RoleLabel(kHint, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_status = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_host = new MinimalButton(QStringLiteral("Host"), [this] { m_duel.host(); });
    controls->addWidget(m_host);
    m_code = new QLineEdit;
    m_code->setPlaceholderText(QStringLiteral("Room code"));
    m_code->setMaximumWidth(120);
    controls->addWidget(m_code);
    // The code is read from the field at the moment of the click and passed on as typed.
    m_join = new MinimalButton(QStringLiteral("Join"), [this] { m_duel.join(m_code->text()); });
    controls->addWidget(m_join);
    // Reset is available in each phase: refresh() disables only Host and Join.
    m_reset = new MinimalButton(QStringLiteral("Reset"), [this] { m_duel.reset(); });
    controls->addWidget(m_reset);
    controls->addStretch(1);
    column->addLayout(controls);

    // Three is the most displayFor() can append: room, own result and peer. A further kind of row
    // needs a higher count here, because refresh() walks these widgets and would leave it out.
    for (int i = 0; i < 3; ++i) {
        auto* row = new MonitorRow(QString(), QString());
        column->addWidget(row);
        m_rows.append(row);
    }
    m_winner = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::custom);
    m_winner->setWordWrap(true);
    column->addWidget(m_winner);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_duel);
    // The button tint is the accent colour from this store, so a new accent has to trigger a
    // refresh even when the duel stands still.
    changes->observe(&UICustomizationStore::shared());
    refresh();
}

void StressDuelPanel::refresh() {
    const Display d = displayFor(m_duel);
    m_status->setText(d.status);
    // The status label is reused, so the red of a failure has to be replaced by the tone once the
    // phase changes.
    if (d.statusIsError) {
        m_status->setColor(ThemePalette::red());
    } else {
        m_status->setTone(RoleLabel::Tone::secondary);
    }
    const QColor accent = UICustomizationStore::shared().accentColor();
    for (MinimalButton* button : {m_host, m_join, m_reset}) button->setTint(accent);
    m_host->setDisabled(!d.hostEnabled);
    m_join->setDisabled(!d.joinEnabled);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < d.rows.size();
        m_rows[i]->setVisible(shown);
        // Must come before the two lines below, which would otherwise index past the end of
        // d.rows. A hidden row keeps its old text until it is needed again.
        if (!shown) continue;
        m_rows[i]->setLabel(d.rows[i].first);
        m_rows[i]->setValue(d.rows[i].second);
    }
    // An empty winner text means there is nothing to announce, and the line then takes no space in
    // the layout.
    m_winner->setVisible(!d.winner.isEmpty());
    m_winner->setText(d.winner);
    m_winner->setColor(ThemePalette::orange());
}

}  // namespace vantle
