/*
 * Shows the forecast's outlook and slope, and lets the user set how far ahead it looks. Changes in
 * the forecast store or the CPU temperature lead to refresh, which rewrites the labels when the
 * text differs. The horizon makes a round trip through the settings: the slider writes the key,
 * and a change of the key, from here or elsewhere, moves the slider through showStoredHorizon.
 */
#include "lab_ui/lab_forecast_card.h"

#include "foundation/number_text.h"
#include "foundation/snapshot_part.h"
#include "lab/thermal_forecast_store.h"
#include "lab_ui/lab_card_rows.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/page_slider.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {

// A slope of 0.254 at 63.7 degrees reads "Slope ~0.25 °C/min · now 64°".
LabForecastCard::Display LabForecastCard::displayFor(const QString& emoji, const QString& outlook, double slopePerMin,
                                                     double temperature) {
    return {emoji + QStringLiteral("  ") + outlook, QStringLiteral("Slope ~") + NumberText::fixed(slopePerMin, 2) +
                                                        QStringLiteral(" °C/min · now ") +
                                                        NumberText::fixed(temperature, 0) + QStringLiteral("°")};
}

// Stored 37 gives 37 / 5 = 7.4, rounded to 7, so 35; 38 gives 40, 5 gives 15 and 100 gives 60. The
// finite check comes first because std::clamp lets NaN through and lround has no defined result
// for it. Both limits are multiples of the step, so rounding after the clamp cannot leave the
// range.
int LabForecastCard::horizonMinutes(std::optional<double> stored) {
    const double minutes = stored && std::isfinite(*stored) ? *stored : kDefaultHorizon;
    const double clamped = std::clamp(minutes, double(kHorizonMinimum), double(kHorizonMaximum));
    return int(std::lround(clamped / kHorizonStep)) * kHorizonStep;
}

LabForecastCard::LabForecastCard(LabCardHost&, ThermalForecastStore& forecast, CPUMonitor& cpu, QWidget* parent)
    : QWidget(parent), m_forecast(forecast), m_cpu(cpu) {
    auto* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.forecast"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.forecast.hint"))));
    m_outlook = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold);
    m_outlook->setWordWrap(true);
    column->addWidget(m_outlook);
    m_slope = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    column->addWidget(m_slope);

    auto* horizonRow = new QHBoxLayout;
    const QString horizonLabel = DisplayPreferencesStore::localized(QStringLiteral("lab.horizon"));
    horizonRow->addWidget(new RoleLabel(horizonLabel, FontRole::micro));
    // One position per step of 5 minutes, so a drag stores only whole steps.
    m_horizon = new PageSlider(Qt::Horizontal);
    // Positions run from 15 / 5 = 3 to 60 / 5 = 12; the minutes are the position times 5.
    m_horizon->setRange(kHorizonMinimum / kHorizonStep, kHorizonMaximum / kHorizonStep);
    m_horizon->setSingleStep(1);
    m_horizon->setPageStep(1);
    m_horizon->setAccessibleName(horizonLabel);
    horizonRow->addWidget(m_horizon, 1);
    column->addLayout(horizonRow);

    // Must come after setRange: that call lifts the slider from 0 to 3 and would otherwise
    // overwrite the stored horizon with 15.
    connect(m_horizon, &QSlider::valueChanged, this,
            [](int position) { SettingsKeys::forecastHorizonMin.set(double(position * kHorizonStep)); });
    SettingsKeys::forecastHorizonMin.onChange(this, [this] { showStoredHorizon(); });
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_forecast);
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return s.temperature; }, [this] { refresh(); });
    showStoredHorizon();
    refresh();
}

void LabForecastCard::showStoredHorizon() {
    // During a drag the setting changes because of the slider itself, so the handle is left to the
    // user.
    if (m_horizon->isSliderDown()) return;
    const int position = horizonMinutes(SettingsKeys::forecastHorizonMin.stored()) / kHorizonStep;
    if (m_horizon->value() == position) return;
    // Without the blocker, setValue would write the rounded minutes back: a stored 37 would become
    // 35 just by being shown.
    const QSignalBlocker blocker(m_horizon);
    m_horizon->setValue(position);
}

void LabForecastCard::refresh() {
    const Display d = displayFor(m_forecast.outlookEmoji(), m_forecast.outlook(), m_forecast.slopePerMin(),
                                 m_cpu.temperature());
    // m_shown is empty before the first refresh and equals no Display then, so the first pass sets
    // the labels. The constructor makes that pass, which is why shown() can dereference it.
    if (m_shown == d) return;
    m_shown = d;
    m_outlook->setText(d.outlook);
    m_slope->setText(d.slope);
}

}  // namespace vantle
