/*
 * Paints a wrapped, localized notice on a tinted background and ties a widget's visibility to the
 * CPU monitor's estimate flag. The two are separate: showWhileEstimated() is static and can drive
 * a container as well as the banner.
 */
#include "monitor_ui/estimated_temp_banner.h"

#include "foundation/snapshot_part.h"
#include "monitor_ui/panel_background.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vantle {

EstimatedTempBanner::EstimatedTempBanner(QWidget* parent) : QWidget(parent) {
    PanelBackground::keepOwnBackground(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 8, 14, 8);
    m_label = new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("temp.estimatedBanner")),
                            FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    m_label->setWordWrap(true);
    box->addWidget(m_label);
    // The label holds finished text, so a language change has to look it up again.
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            [this] { m_label->setText(DisplayPreferencesStore::localized(QStringLiteral("temp.estimatedBanner"))); });
    ViewTheme::repaintOnThemeChanges(this);
}

void EstimatedTempBanner::showWhileEstimated(QWidget* row, const CPUMonitor& cpu) {
    // The same rule as the "~" after the status text's temperature.
    const auto apply = [row, &cpu] { row->setVisible(cpu.isTemperatureEstimated()); };
    SnapshotPart::follow(
        cpu, row, [](const CPUSnapshot& s) { return s.temperatureEstimated; }, apply);
    // Sets the right visibility now, without waiting for the flag to change.
    apply();
}

void EstimatedTempBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewTheme::withOpacity(ViewTheme::accent(), 0.08));
}

}  // namespace vantle
