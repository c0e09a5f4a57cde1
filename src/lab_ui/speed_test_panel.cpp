/*
 * Drives a speed test and shows its live state, results and recent runs. displayFor() turns the
 * service's state into a plain Display value, and refresh() copies that value into widgets which
 * the constructor has built once and which are then reused. The button calls the service directly;
 * the panel changes when PublishedChanges reports something from the service or from the
 * customization store. Cells and recent lines are matched to their labels by index, so the order
 * in displayFor() is the order on screen.
 */
#include "lab_ui/speed_test_panel.h"

#include "foundation/number_text.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// A missing value becomes a dash without a unit, while a measured 0 still counts as a value. With
// no decimals and " ms", 23 gives "23 ms".
QString figure(const std::optional<double>& value, int decimals, const QString& unit) {
    return value ? NumberText::fixed(*value, decimals) + unit : QStringLiteral("—");
}

}  // namespace

QString SpeedTestPanel::recentLine(const SpeedTestService::SpeedTestResult& result) {
    return result.date.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") +
           NumberText::fixed(result.pingMs, 0) + QStringLiteral(" ms · ↓") + NumberText::fixed(result.downloadMbps, 1) +
           QStringLiteral(" · ↑") + NumberText::fixed(result.uploadMbps, 1) + QStringLiteral(" Mbps");
}

// Reads the service and touches no widget, but the accent colour comes from the customization
// store. That is why the panel observes the store as well as the service.
SpeedTestPanel::Display SpeedTestPanel::displayFor(const SpeedTestService& service) {
    Display d;
    const bool running = service.isRunning();
    d.buttonTitle = running ? QStringLiteral("Cancel") : QStringLiteral("Start speed test");
    d.buttonTint = running ? ThemePalette::red() : ThemePalette::purple();
    d.status = service.statusText();
    // A running test has a bar even at 0, and an idle service has one only while its progress is
    // above 0. The clamp keeps the value within the bar's range: 1.2 becomes 1.0.
    if (running || service.progress() > 0) d.progress = std::clamp(service.progress(), 0.0, 1.0);
    // These four entries fill the four columns the constructor makes, in this order. Jitter's
    // invalid colour makes refresh() use the secondary tone.
    d.cells = {
        {QStringLiteral("Ping"), figure(service.pingMs(), 0, QStringLiteral(" ms")),
         UICustomizationStore::shared().accentColor()},
        {QStringLiteral("Jitter"), figure(service.jitterMs(), 0, QStringLiteral(" ms")), QColor()},
        {QStringLiteral("↓ Down"), figure(service.downloadMbps(), 1, QStringLiteral(" Mbps")), ThemePalette::green()},
        {QStringLiteral("↑ Up"), figure(service.uploadMbps(), 1, QStringLiteral(" Mbps")), ThemePalette::orange()},
    };
    // Both conditions are needed: an error text left from an earlier run is not shown in another
    // phase, and a failed phase without a text shows no error.
    if (service.phase() == SpeedTestService::Phase::failed && service.lastError()) d.error = *service.lastError();
    d.source = QStringLiteral("Via ") + service.serverLabel() + QStringLiteral(" · results stay on this computer");
    // Takes entries from the front of the history and stops at the shorter of the two lengths: 6
    // runs give 4 lines, 2 runs give 2. The explicit qsizetype is needed because std::min wants
    // both arguments in one type.
    for (qsizetype i = 0; i < std::min<qsizetype>(service.history().size(), kRecentLines); ++i) {
        d.recent.append(recentLine(service.history()[i]));
    }
    return d;
}

SpeedTestPanel::SpeedTestPanel(SpeedTestService& service, QWidget* parent) : QWidget(parent), m_service(service) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // The phase at the moment of the click decides.
    m_button = new MinimalButton(QString(), [this] {
        if (m_service.isRunning()) {
            m_service.cancel();
        } else {
            m_service.start();
        }
    });
    header->addWidget(m_button);
    m_status = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    m_status->setElided(true);
    header->addWidget(m_status, 1);
    column->addLayout(header);

    m_progress = new QProgressBar;
    // The bar counts in whole numbers, so the 0 to 1 progress is spread over 1000 steps, a tenth
    // of a percent each.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    column->addWidget(m_progress);

    auto* cells = new QHBoxLayout;
    cells->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* label = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
        auto* value = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::custom);
        value->setElided(true);
        value->setMinimumScale(kValueMinimumScale);
        cell->addWidget(label);
        cell->addWidget(value);
        cells->addLayout(cell, 1);
        // Both lists grow together, so one index finds the label and the value of the same column.
        m_cellLabels.append(label);
        m_cellValues.append(value);
    }
    column->addLayout(cells);

    m_error = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::custom);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_source = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_source->setOpacity(0.85);
    m_source->setWordWrap(true);
    column->addWidget(m_source);

    // The heading and its lines share a widget of their own, so the whole block can be hidden
    // while there are no runs.
    m_recent = new QWidget;
    auto* recent = new QVBoxLayout(m_recent);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(2);
    recent->addWidget(
        new RoleLabel(QStringLiteral("Recent"), FontRole::micro, QFont::DemiBold, RoleLabel::Tone::secondary));
    for (int i = 0; i < kRecentLines; ++i) {
        auto* line = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
        recent->addWidget(line);
        m_recentLines.append(line);
    }
    column->addWidget(m_recent);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_service);
    changes->observe(&UICustomizationStore::shared());
    // Comes last because refresh() writes to all the widgets created above, which were made with
    // empty texts.
    refresh();
}

void SpeedTestPanel::refresh() {
    const Display d = displayFor(m_service);
    m_button->setText(d.buttonTitle);
    m_button->setTint(d.buttonTint);
    m_status->setText(d.status);
    m_progress->setVisible(d.progress.has_value());
    // Rounds instead of cutting off: 0.9996 gives 999.6 and so 1000, where a plain cast would stop
    // at 999. Without progress the hidden bar is set back to 0.
    m_progress->setValue(static_cast<int>(std::lround(d.progress.value_or(0) * 1000)));
    for (qsizetype i = 0; i < d.cells.size() && i < m_cellValues.size(); ++i) {
        m_cellLabels[i]->setText(d.cells[i].label);
        m_cellValues[i]->setText(d.cells[i].value);
        // The colour set by an earlier refresh stays on the label, so each pass sets either a
        // colour or the tone.
        if (d.cells[i].color.isValid()) {
            m_cellValues[i]->setColor(d.cells[i].color);
        } else {
            m_cellValues[i]->setTone(RoleLabel::Tone::secondary);
        }
    }
    m_error->setVisible(d.error.has_value());
    m_error->setText(d.error.value_or(QString()));
    m_error->setColor(ThemePalette::red());
    m_source->setText(d.source);
    m_recent->setVisible(!d.recent.isEmpty());
    for (qsizetype i = 0; i < m_recentLines.size(); ++i) {
        m_recentLines[i]->setVisible(i < d.recent.size());
        // value() returns an empty string past the end of the list, where indexing would be out of
        // range. With two runs, the third and fourth lines are hidden and emptied.
        m_recentLines[i]->setText(d.recent.value(i));
    }
}

}  // namespace vantle
