/*
 * Turns the state of a battery monitor and a CPU monitor into three panels' contents and keeps
 * them current. readingsOf() gathers the values, panelsFor() decides texts and colours from those
 * values alone, and refresh() hands the results to the panels by index. A change in either monitor
 * or in the customization store runs that whole chain again.
 */
#include "monitor_ui/battery_cpu_power_row.h"

#include "battery/battery_monitor.h"
#include "sampling/cpu_monitor.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>

namespace vantle {

BatteryCpuPowerRow::Readings BatteryCpuPowerRow::readingsOf(const BatteryMonitor& bat, const CPUMonitor& monitor) {
    return {bat.snapshot(), bat.timeRemainingShortText(), bat.gaugeText(), monitor.snapshot()};
}

std::array<ExpandedStatPanel::Content, 3> BatteryCpuPowerRow::panelsFor(const Readings& r) {
    const BatterySnapshot& b = r.battery;
    // A compact remaining time such as "2h" becomes "left 2h"; without one the gauge text, if
    // there is one, takes its place.
    ExpandedStatPanel::Content battery{
        QStringLiteral("BATTERY"), b.isPresent ? QString::number(b.levelPercent) : ReadingText::dash,
        QStringLiteral("%"),
        r.compactRemainingText ? std::optional(QStringLiteral("left ") + *r.compactRemainingText) : r.gaugeText,
        b.isCharging ? ThemePalette::green() : ViewTheme::accent()};

    // The order of the tests matters: charging wins over being on AC, which wins over mere
    // presence. "desktop" stays only when none of the three holds.
    QString chargeSubtitle = QStringLiteral("desktop");
    if (b.isCharging) {
        chargeSubtitle = QStringLiteral("charging");
    } else if (b.isOnAC) {
        chargeSubtitle = QStringLiteral("plugged in");
    } else if (b.isPresent) {
        chargeSubtitle = QStringLiteral("on battery");
    }
    // The invalid QColor() is deliberate: ExpandedStatPanel then paints the value in the secondary
    // text colour.
    ExpandedStatPanel::Content charge{QStringLiteral("CHARGE"), b.isPresent ? b.chargeRateText : QStringLiteral("N/A"),
                                      QString(), chargeSubtitle, b.isCharging ? ThemePalette::orange() : QColor()};

    // Without a battery the subtitle is the load, so 37.4 reads "37% load"; a present battery
    // replaces it with the power source.
    QString cpuSubtitle = ReadingText::format("%.0f%% load", r.cpu.totalUsage);
    if (b.isPresent) {
        cpuSubtitle = b.isCharging ? QStringLiteral("charging")
                      : b.isOnAC   ? QStringLiteral("on AC")
                                   : QStringLiteral("on battery");
    }
    ExpandedStatPanel::Content cpu{QStringLiteral("CPU"), ReadingText::format("%.1f", r.cpu.packagePowerWatts),
                                   QStringLiteral("W"), cpuSubtitle, UICustomizationStore::cpuColor(r.cpu.totalUsage)};
    return {battery, charge, cpu};
}

double BatteryCpuPowerRow::spacing(bool compact) { return compact ? 8 : 12; }

BatteryCpuPowerRow::BatteryCpuPowerRow(BatteryMonitor& bat, CPUMonitor& monitor, std::function<void()> onBatteryTap,
                                       std::function<void()> onCpuPowerTap, QWidget* parent)
    : QWidget(parent), m_bat(bat), m_monitor(monitor), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(int(spacing(UIMetrics::of(this).compact)));
    // Same order as panelsFor(): both battery panels share one action, the CPU panel has its own.
    const std::array<std::function<void()>, 3> actions{onBatteryTap, onBatteryTap, onCpuPowerTap};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        // The panels start empty; the refresh() at the end of the constructor fills them.
        m_panels[i] = new ExpandedStatPanel({}, actions[i], this);
        m_layout->addWidget(m_panels[i], 1, Qt::AlignTop);
    }
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&bat);
    changes->observe(&monitor);
    // The colours come from the accent and the limits, read at each refresh.
    connect(&UICustomizationStore::shared(), &UICustomizationStore::changed, this, [this] { refresh(); });
    // Shows the current readings at once instead of waiting for the first change.
    refresh();
}

void BatteryCpuPowerRow::refresh() {
    const auto contents = panelsFor(readingsOf(m_bat, m_monitor));
    for (std::size_t i = 0; i < m_panels.size(); ++i) m_panels[i]->setContent(contents[i]);
}

bool BatteryCpuPowerRow::event(QEvent* event) {
    // The layout stores the spacing as a plain number, so it has to be set again when the metrics
    // change.
    if (ViewTheme::isMetricsChange(event)) m_layout->setSpacing(int(spacing(UIMetrics::of(this).compact)));
    return QWidget::event(event);
}

}  // namespace vantle
