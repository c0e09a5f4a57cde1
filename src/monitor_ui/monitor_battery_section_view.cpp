/*
 * Shows power and battery readings in an expandable section: a power row, text rows, the busiest
 * processes, action buttons and two power graphs. The constructor builds every widget once, except
 * the power row, which is replaced when a battery appears or disappears. applyTexts() sets the
 * localized labels, while refresh() pulls current values from the monitors and hides what has
 * nothing to show. The static functions hold the rules for texts, visibility and graph scales,
 * free of widgets, and refresh() and refreshBatteryBlock() apply them.
 */
#include "monitor_ui/monitor_battery_section_view.h"

#include "monitor_ui/process_list_demand.h"
#include "battery/battery_monitor.h"
#include "monitor_ui/battery_cpu_power_row.h"
#include "monitor_ui/battery_parity_panel.h"
#include "monitor_ui/panel_background.h"
#include "monitor_ui/power_graph_view.h"
#include "monitor_ui/pressable_container.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "tools/tidewell_link.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace vantle {
namespace {

constexpr int kTopEnergyRows = 5;
const QColor kPowerSaverOn = QColor::fromRgbF(0.55f, 0.88f, 0.42f);
const QColor kSiblingGreen = QColor::fromRgbF(0.35f, 0.78f, 0.55f);
const QString kRemainingSource = QStringLiteral("Remaining source");
const QString kAtCurrentDraw = QStringLiteral("At current draw");

// The caller chooses the result for an empty history, because max_element would then return the
// end iterator, which must not be dereferenced.
double largest(const QList<double>& samples, double empty) {
    return samples.isEmpty() ? empty : *std::max_element(samples.begin(), samples.end());
}

QVBoxLayout* stackedColumn(QWidget* holder, int spacing) {
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

}  // namespace

// With a battery the summary is its level, such as "80%"; without one it is the package power with
// one decimal, so 12.34 W reads "12.3W".
QString MonitorBatterySectionView::summaryFor(bool isPresent, int levelPercent, double packageWatts) {
    return isPresent ? QString::number(levelPercent) + u'%' : ReadingText::format("%.1fW", packageWatts);
}

// The reference power sets the scale until a sample exceeds it: with a reference of 20 W, a peak
// of 12 gives 20 and a peak of 35 gives 35. An empty history counts as 1, so the result is never
// below 1.
double MonitorBatterySectionView::sparkMaximum(const QList<double>& powerHistory, double referenceWatts) {
    return std::max(largest(powerHistory, 1), referenceWatts);
}

// Gives a text only when the live estimate lies in 1 to 65534 minutes and differs from the other
// estimate by at least 8. For example, 135 against 100 gives "2h 15m", 45 against 60 gives "45
// min", and 100 against 107 gives nothing. Without a second estimate there is nothing to compare,
// so the result is empty too.
std::optional<QString> MonitorBatterySectionView::atCurrentDrawText(std::optional<int> live,
                                                                    std::optional<int> remaining) {
    if (!live || *live < 1 || *live > 65534 || !remaining || std::abs(*live - *remaining) < 8) return std::nullopt;
    if (*live < 60) return QString::number(*live) + QStringLiteral(" min");
    return QStringLiteral("%1h %2m").arg(*live / 60).arg(*live % 60);
}

// Both values are whole percents, so a difference below 1 means they are equal and the row would
// repeat the level. A gauge of 83 beside a level of 85 gives "83%".
std::optional<QString> MonitorBatterySectionView::chemicalGaugeText(std::optional<int> chemicalSoC, int levelPercent) {
    if (!chemicalSoC || std::abs(*chemicalSoC - levelPercent) < 1) return std::nullopt;
    return QString::number(*chemicalSoC) + u'%';
}

// Either part may be missing: 91 and 210 give "91% max · 210 cycles", 210 alone gives "210
// cycles", and the result is empty only when both are absent.
std::optional<QString> MonitorBatterySectionView::healthText(std::optional<int> healthPercent,
                                                             std::optional<int> cycleCount) {
    QStringList parts;
    if (healthPercent) parts << QString::number(*healthPercent) + QStringLiteral("% max");
    if (cycleCount) parts << QString::number(*cycleCount) + QStringLiteral(" cycles");
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// On AC without charging the list is hidden, whatever processes there are.
bool MonitorBatterySectionView::showsTopEnergy(bool hasProcesses, bool isOnAC, bool isCharging) {
    return hasProcesses && (!isOnAC || isCharging);
}

// The floor of 4 W keeps a small drain from filling the graph: a peak of 2.5 is drawn against 4, a
// peak of 11 against 11.
double MonitorBatterySectionView::packMaxWatts(const QList<double>& history) {
    return std::max(4.0, largest(history, 0));
}

// Leaves a fifth of headroom above the reference power, with a floor of 8 W. A reference of 20
// gives 24 until a sample passes it, and a peak of 30 then gives 30; a reference of 5 gives 6, so
// the floor of 8 applies.
double MonitorBatterySectionView::cpuGraphMaxWatts(const QList<double>& history, double referenceWatts) {
    return std::max({8.0, 1.2 * referenceWatts, largest(history, 0)});
}

MonitorBatterySectionView::MonitorBatterySectionView(BatteryMonitor& bat, CPUMonitor& monitor,
                                                     ProcessMonitor& processes, std::function<void()> onBatteryTap,
                                                     std::function<void()> onCpuPowerTap, QWidget* parent)
    : MonitorSection(QString(), ThemePalette::green(), SettingsKeys::batterySectionExpanded, parent),
      m_bat(bat),
      m_monitor(monitor),
      m_processes(processes),
      m_onBatteryTap(std::move(onBatteryTap)),
      m_onCpuPowerTap(std::move(onCpuPowerTap)) {
    // The holder keeps the power row's place at the top of the section, so a rebuilt row lands
    // where the old one was.
    m_powerHolder = new QWidget;
    stackedColumn(m_powerHolder, 0);
    content()->addWidget(m_powerHolder);

    m_chargeLine = new RoleLabel(QString(), FontRole::caption, QFont::Medium, RoleLabel::Tone::secondary);
    m_chargeLine->setToolTip(kChargeLineHelp);
    m_chargeLine->setContentsMargins(0, 2, 0, 0);
    content()->addWidget(m_chargeLine);
    m_lowPower = new MonitorRow(QString(), QString(), kPowerSaverOn);
    content()->addWidget(m_lowPower);

    m_batteryBlock = new QWidget;
    m_energyDemand = new ProcessListDemand(m_processes, m_batteryBlock);
    auto* block = stackedColumn(m_batteryBlock, 6);
    // The order is fixed, since applyTexts() and refreshBatteryBlock() reach these rows by index:
    // remaining source, current draw, chemical gauge, health. The first two get their labels here
    // and are not localized.
    for (int i = 0; i < 4; ++i) {
        m_rows.append(new MonitorRow(QString(), QString()));
        block->addWidget(m_rows.last());
    }
    m_rows[0]->setLabel(kRemainingSource);
    m_rows[1]->setLabel(kAtCurrentDraw);

    m_topEnergy = new QWidget;
    auto* energy = stackedColumn(m_topEnergy, 3);
    energy->setContentsMargins(0, 4, 0, 4);
    m_topEnergyCaption = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::secondary);
    energy->addWidget(m_topEnergyCaption);
    // A fixed pool of rows is created once, and refreshBatteryBlock() fills or hides them. The
    // three lists grow together, so one index means the same row in each.
    for (int i = 0; i < kTopEnergyRows; ++i) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* name = new RoleLabel(QString(), FontRole::caption);
        name->setElided(true);
        auto* load = new RoleLabel(QString(), FontRole::caption, QFont::Medium, RoleLabel::Tone::custom);
        line->addWidget(name, 1);
        line->addWidget(load);
        energy->addWidget(row);
        m_topEnergyRows.append(row);
        m_topEnergyNames.append(name);
        m_topEnergyLoads.append(load);
    }
    m_topEnergyHint = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_topEnergyHint->setOpacity(0.8);
    m_topEnergyHint->setWordWrap(true);
    energy->addWidget(m_topEnergyHint);
    block->addWidget(m_topEnergy);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->setContentsMargins(0, 6, 0, 6);
    m_compare = new PlainTextButton(kCompareTitle, FontRole::caption, [this] { m_bat.runParityCheck(); });
    m_compare->setToolTip(kCompareHelp);
    m_copyDiagnostics = new PlainTextButton(QString(), FontRole::caption, [this] { m_bat.copyDiagnostics(); });
    for (PlainTextButton* button : {m_compare, m_copyDiagnostics}) {
        button->setWeight(QFont::DemiBold);
        // The tint is passed as a function that asks the store for the accent colour when called,
        // instead of a colour fixed at construction.
        button->setTint([] { return UICustomizationStore::shared().accentColor(); });
        actions->addWidget(button);
    }
    actions->addStretch(1);
    block->addLayout(actions);

    m_parity = new BatteryParityPanel([this] { m_bat.copyParityReport(); });
    block->addWidget(m_parity);

    // The text in the sibling's green; the arrow at the far end keeps the secondary colour.
    m_sibling = new PressableContainer([] { TidewellLink::open(); });
    auto* sibling = new QHBoxLayout(m_sibling);
    sibling->setContentsMargins(0, 6, 0, 6);
    sibling->setSpacing(6);
    m_siblingText = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::custom);
    m_siblingText->setColor(kSiblingGreen);
    sibling->addWidget(m_siblingText);
    sibling->addStretch(1);
    sibling->addWidget(
        new RoleLabel(QStringLiteral("↗"), FontRole::micro, QFont::DemiBold, RoleLabel::Tone::secondary));
    block->addWidget(m_sibling);
    content()->addWidget(m_batteryBlock);

    m_packBlock = new QWidget;
    auto* pack = stackedColumn(m_packBlock, 4);
    m_packCaption = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    // The starting maximum of 4 here, and of 8 for the CPU graph below, equal the floors of
    // packMaxWatts() and cpuGraphMaxWatts().
    m_packGraph = new PowerGraphView({}, ThemePalette::orange(), 4);
    pack->addWidget(m_packCaption);
    pack->addWidget(m_packGraph);
    content()->addWidget(m_packBlock);
    m_cpuGraph = new PowerGraphView({}, QColor(), 8);
    content()->addWidget(m_cpuGraph);

    // Needs m_powerHolder and its layout, which are created at the top of this constructor.
    rebuildPowerRow();
    follow({&m_bat, &m_monitor});
}

void MonitorBatterySectionView::rebuildPowerRow() {
    // Without a battery the row gets no battery action, so its battery panels are disabled.
    m_powerRowHasBattery = m_bat.isPresent();
    // Deleting the widget also takes it out of the holder's layout. Pointers to the old row dangle
    // from here on.
    delete m_powerRow;
    std::function<void()> onBattery;
    // The callback is copied, not moved, because a later rebuild needs it again; only the local
    // copy is moved into the row.
    if (m_powerRowHasBattery) onBattery = m_onBatteryTap;
    m_powerRow = new BatteryCpuPowerRow(m_bat, m_monitor, std::move(onBattery), m_onCpuPowerTap, m_powerHolder);
    m_powerHolder->layout()->addWidget(m_powerRow);
    // Runs after the new row has joined the holder, so the row is part of the tree that is passed.
    PanelBackground::fillTree(m_powerHolder);
}

// Sets the texts that depend on the language alone. The sibling link's text also depends on
// whether that app is installed, so refreshBatteryBlock() sets it.
void MonitorBatterySectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized("section.battery"));
    m_lowPower->setLabel(DisplayPreferencesStore::localized("row.lowPower"));
    m_lowPower->setValue(DisplayPreferencesStore::localized("row.on"));
    m_rows[2]->setLabel(DisplayPreferencesStore::localized("row.chemicalGauge"));
    m_rows[3]->setLabel(DisplayPreferencesStore::localized("row.batteryHealth"));
    m_topEnergyCaption->setText(DisplayPreferencesStore::localized("row.topEnergy"));
    m_topEnergyHint->setText(DisplayPreferencesStore::localized("row.topEnergy.hint"));
    m_copyDiagnostics->setText(DisplayPreferencesStore::localized("battery.copyDiag"));
    m_copyDiagnostics->setToolTip(DisplayPreferencesStore::localized("battery.copyDiag.hint"));
    m_sibling->setToolTip(DisplayPreferencesStore::localized("tidewell.hint"));
    m_packCaption->setText(DisplayPreferencesStore::localized("row.packDrain"));
}

void MonitorBatterySectionView::refresh() {
    const double reference = CPUMonitor::referencePowerWatts(m_monitor.cpuName());
    setSummary(summaryFor(m_bat.isPresent(), m_bat.levelPercent(), m_monitor.packagePowerWatts()));
    setSparkline(m_monitor.powerHistory(), sparkMaximum(m_monitor.powerHistory(), reference));
    // The summary and sparkline above are updated even when the section is collapsed; the widgets
    // below keep their old contents until a refresh finds it expanded.
    if (!isExpanded()) return;

    // The row is rebuilt only when battery presence differs from what it was built for, not on
    // each refresh.
    if (m_bat.isPresent() != m_powerRowHasBattery) rebuildPowerRow();
    m_chargeLine->setVisible(m_bat.isPresent());
    m_chargeLine->setText(m_bat.summaryLine());
    m_lowPower->setVisible(m_monitor.isLowPowerModeEnabled());
    m_batteryBlock->setVisible(m_bat.isPresent());
    if (m_bat.isPresent()) refreshBatteryBlock();

    // The monitor keeps the pack power's magnitude: a discharge is no flat zero line.
    const QList<double>& pack = m_bat.powerHistory1h();
    m_packBlock->setVisible(!pack.isEmpty());
    const int graphHeight = int(UIMetrics::of(this).graphHeight);
    if (!pack.isEmpty()) {
        m_packGraph->setFixedHeight(graphHeight);
        const QColor color = m_bat.isCharging() ? ThemePalette::green() : ThemePalette::orange();
        // Colour, scale and history are each compared first, so a setter is called only for a
        // value that has changed. The CPU graph below follows the same pattern.
        if (m_packGraph->color() != color) m_packGraph->setColor(color);
        if (m_packGraph->maxWatts() != packMaxWatts(pack)) m_packGraph->setMaxWatts(packMaxWatts(pack));
        if (m_packGraph->history() != pack) m_packGraph->setHistory(pack);
    }
    const QList<double>& cpu = m_monitor.powerHistory();
    m_cpuGraph->setFixedHeight(graphHeight);
    const QColor load = UICustomizationStore::cpuColor(m_monitor.totalUsage());
    if (m_cpuGraph->color() != load) m_cpuGraph->setColor(load);
    const double cpuMax = cpuGraphMaxWatts(cpu, reference);
    if (m_cpuGraph->maxWatts() != cpuMax) m_cpuGraph->setMaxWatts(cpuMax);
    if (m_cpuGraph->history() != cpu) m_cpuGraph->setHistory(cpu);
}

// refresh() calls this only while the section is expanded and a battery is present.
void MonitorBatterySectionView::refreshBatteryBlock() {
    const QColor secondary = ViewTheme::secondaryText(this);
    m_rows[0]->setValue(m_bat.remainingSource());
    m_rows[0]->setValueColor(secondary);
    // Entry i belongs to m_rows[i + 1], since the first row has a value of its own and is not
    // hidden here. Adding or reordering an entry means changing the rows in the constructor and
    // the labels in applyTexts() as well.
    const std::optional<QString> texts[] = {
        atCurrentDrawText(m_bat.liveEstimateMinutes(), m_bat.timeRemainingMinutes()),
        chemicalGaugeText(m_bat.chemicalSoC(), m_bat.levelPercent()),
        healthText(m_bat.healthPercent(), m_bat.cycleCount()),
    };
    for (int i = 0; i < 3; ++i) {
        MonitorRow* row = m_rows[i + 1];
        row->setVisible(texts[i].has_value());
        // A row without a text is hidden and keeps its previous value. The health row, at i = 2,
        // is left out of the secondary colour.
        if (texts[i]) row->setValue(*texts[i]);
        if (i < 2) row->setValueColor(secondary);
    }

    // The list shows on battery power or while charging.
    m_energyDemand->setNeeded(showsTopEnergy(true, m_bat.isOnAC(), m_bat.isCharging()));
    const QList<ProcessSnapshot>& top = m_processes.topByCPU();
    const bool energy = showsTopEnergy(!top.isEmpty(), m_bat.isOnAC(), m_bat.isCharging());
    m_topEnergy->setVisible(energy);
    if (energy) {
        for (int i = 0; i < kTopEnergyRows; ++i) {
            // With three processes, rows 0 to 2 are filled and rows 3 and 4 are hidden.
            m_topEnergyRows[i]->setVisible(i < top.size());
            if (i >= top.size()) continue;
            m_topEnergyNames[i]->setText(top[i].name);
            m_topEnergyLoads[i]->setReading(ReadingText::format("%.0f%% CPU", top[i].cpuPercent));
            // Only the colour is capped at 100; the text keeps the full reading, so a process at
            // 250 reads "250% CPU" in the colour for 100.
            m_topEnergyLoads[i]->setColor(UICustomizationStore::cpuColor(std::min(top[i].cpuPercent, 100.0)));
        }
    }

    m_compare->setText(m_bat.parityRunning() ? kComparingTitle : kCompareTitle);
    // The button is disabled during a comparison, so a press cannot start a second one.
    m_compare->setDisabled(m_bat.parityRunning());
    m_parity->setVisible(m_bat.parityReport().has_value());
    if (m_bat.parityReport()) m_parity->setReport(*m_bat.parityReport());
    m_siblingText->setText(
        DisplayPreferencesStore::localized(TidewellLink::isInstalled() ? "tidewell.open" : "tidewell.discover"));
}

QString MonitorBatterySectionView::siblingAppText() const { return m_siblingText->text(); }

// Compares with the labels currently set, so the chemical gauge and health rows must be asked for
// in the language in use. Hidden rows are found as well, and an unknown label gives null.
MonitorRow* MonitorBatterySectionView::row(const QString& label) const {
    for (MonitorRow* row : m_rows) {
        if (row->label() == label) return row;
    }
    return nullptr;
}

QStringList MonitorBatterySectionView::topEnergyNames() const {
    QStringList out;
    // isHidden() tells whether a widget itself was hidden, so the names are also returned when the
    // window is not on screen; isVisible() would be false then.
    if (m_topEnergy->isHidden()) return out;
    for (int i = 0; i < kTopEnergyRows; ++i) {
        if (!m_topEnergyRows[i]->isHidden()) out << m_topEnergyNames[i]->text();
    }
    return out;
}

}  // namespace vantle
