/*
 * Lays out the legacy Monitor tab as a single column of padded sections and keeps it up to date.
 * The constructor builds the sections from top to bottom, then applies settings, insets and
 * readings, in that order. Afterwards refresh runs when the CPU, battery or Bitcoin monitor or the
 * customization store changes, and writes many of its values only if they differ from what is
 * shown. Optional sections are switched by applySettings, and margins and graph height follow the
 * metrics in applyInsets. The power row is the one part that is thrown away and rebuilt while the
 * column lives.
 */
#include "monitor_ui/legacy_monitor_column.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "monitor_ui/battery_cpu_power_row.h"
#include "monitor_ui/core_row.h"
#include "monitor_ui/core_row_stack.h"
#include "monitor_ui/estimated_temp_banner.h"
#include "monitor_ui/graph_view.h"
#include "monitor_ui/legacy_benchmark_block.h"
#include "monitor_ui/legacy_stress_row.h"
#include "monitor_ui/live_indicator.h"
#include "monitor_ui/network_monitor_row.h"
#include "monitor_ui/panel_background.h"
#include "monitor_ui/usage_bar_row.h"
#include "platform/appearance.h"
#include "platform/user_defaults.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/low_power_mode_badge.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/responsive_stat_grid.h"
#include "ui_kit/responsive_stat_grid.h"
#include "ui_kit/role_label.h"
#include "ui_kit/tap_gesture.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {
namespace {

// `content` inside margins: H on both sides, then top and bottom.
QWidget* inset(QWidget* content, int horizontal, int top, int bottom, QWidget* parent) {
    auto* holder = new QWidget(parent);
    // The holder always gets a layout of its own, which setHorizontalInset later relies on.
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(horizontal, top, horizontal, bottom);
    box->setSpacing(0);
    box->addWidget(content);
    return holder;
}

// A block 8 points apart under a heading: the title on the left, `reading` on the right.
std::pair<QWidget*, QVBoxLayout*> headedBlock(const QString& title, QWidget* reading, QWidget* parent) {
    // Returns the block together with its layout, so that the caller can add the body under the
    // heading.
    auto* block = new QWidget(parent);
    auto* box = new QVBoxLayout(block);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new RoleLabel(title, FontRole::label, QFont::Normal, RoleLabel::Tone::secondary));
    heading->addStretch(1);
    heading->addWidget(reading);
    box->addLayout(heading);
    // The title is captured by value, as the description may be asked for after this function has
    // returned.
    AccessibleDescription::describe(block, AccessibleDescription::Role::group, [title] { return title; });
    return {block, box};
}

void setHorizontalInset(QWidget* holder, int horizontal) {
    // Top and bottom differ between sections, so they are read back and kept while the sides
    // change. The holder must already have a layout.
    const QMargins m = holder->layout()->contentsMargins();
    holder->layout()->setContentsMargins(horizontal, m.top(), horizontal, m.bottom());
}

// A row repaints, and may animate, on every assignment: assign only what changed.
bool sameContent(const StatCell::Content& a, const StatCell::Content& b) {
    return a.title == b.title && a.value == b.value && a.unit == b.unit && a.color == b.color;
}

void assign(UsageBarRow* row, const UsageBarRow::Content& content) {
    // The same guard for usage bars, which bring a comparison of their own.
    if (!(row->content() == content)) row->setContent(content);
}

}  // namespace

QString LegacyMonitorColumn::coreCountsText(int physicalCores, int logicalCores) {
    // Physical cores come first and logical ones second: 8 and 16 give 8P / 16L.
    return QStringLiteral("%1P / %2L").arg(physicalCores).arg(logicalCores);
}

// The order is tied to statGrid, which gives each cell its tap action by position, while refresh
// pairs these contents with the cells by index. Moving an entry here means moving its kind there
// too, or a cell would open the wrong detail.
std::array<StatCell::Content, 4> LegacyMonitorColumn::statCellsFor(double baseClock, double boostClock,
                                                                   double temperature, int logicalCores) {
    return {{
        {QStringLiteral("BASE"), ReadingText::format("%.0f", baseClock), QStringLiteral("MHz"), QColor()},
        {QStringLiteral("BOOST"), ReadingText::format("%.0f", boostClock), QStringLiteral("MHz"),
         UICustomizationStore::shared().accentColor()},
        {QStringLiteral("TEMP"), ReadingText::format("%.0f", temperature), QStringLiteral("°C"),
         UICustomizationStore::temperatureColor(temperature)},
        {QStringLiteral("CORES"), QString::number(logicalCores), QStringLiteral("threads"), ThemePalette::green()},
    }};
}

QString LegacyMonitorColumn::diskLabel(const QString& volumeName) { return QStringLiteral("SSD · ") + volumeName; }

// Every section is built before the sources of change are connected and before the first refresh,
// because the update methods use the stored pointers without null checks.
LegacyMonitorColumn::LegacyMonitorColumn(const MonitorTabMonitors& monitors, std::function<void(StatDetailKind)> toggle,
                                         QWidget* parent)
    : QWidget(parent), m_monitors(monitors), m_toggle(std::move(toggle)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The insets of the header, banner, grid, power and network sections are stored because
    // applyInsets changes their sides later; the other sections keep the 16 given here.
    m_headerInset = inset(header(), 16, 12, 14, this);
    column->addWidget(m_headerInset);
    m_banner = new EstimatedTempBanner;
    m_bannerInset = inset(m_banner, 16, 0, 8, this);
    column->addWidget(m_bannerInset);
    column->addWidget(divider());
    m_gridInset = inset(statGrid(), 8, 12, 12, this);
    column->addWidget(m_gridInset);
    column->addWidget(divider());
    // The power row sits in a holder of its own, so it can be replaced without losing its place in
    // the column.
    m_powerHolder = new QWidget(this);
    auto* powerBox = new QVBoxLayout(m_powerHolder);
    powerBox->setContentsMargins(0, 0, 0, 0);
    m_powerInset = inset(m_powerHolder, 8, 12, 12, this);
    column->addWidget(m_powerInset);
    // Needs the holder and its layout, so it cannot be called any earlier.
    rebuildPowerRow();

    m_networkSection = new QWidget(this);
    auto* networkBox = new QVBoxLayout(m_networkSection);
    networkBox->setContentsMargins(0, 0, 0, 0);
    networkBox->setSpacing(0);
    // The divider is part of the section, so it disappears along with the network row and leaves
    // no stray line behind.
    networkBox->addWidget(divider());
    m_networkInset = inset(new NetworkMonitorRow(m_monitors.network), 16, 10, 10, m_networkSection);
    networkBox->addWidget(m_networkInset);
    column->addWidget(m_networkSection);

    column->addWidget(divider());
    column->addWidget(inset(cpuGraphRow(), 16, 14, 14, this));
    column->addWidget(divider());
    column->addWidget(inset(usageBars(), 16, 14, 14, this));
    column->addWidget(divider());
    column->addWidget(inset(coresRow(), 16, 14, 14, this));

    // Wraps a row and the divider above it in one holder and returns that holder. Hiding it
    // removes both, which is how the stress, benchmark and Bitcoin sections are switched.
    const auto section = [this, column](QWidget* row, int vertical) {
        auto* holder = new QWidget(this);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(divider());
        box->addWidget(inset(row, 16, vertical, vertical, holder));
        column->addWidget(holder);
        return holder;
    };
    m_stressRow = new LegacyStressRow(m_monitors.stress, m_monitors.bench);
    m_stressSection = section(m_stressRow, 12);
    m_benchmarkBlock = new LegacyBenchmarkBlock(m_monitors.bench, m_monitors.stress);
    m_benchmarkSection = section(m_benchmarkBlock, 14);
    column->addWidget(divider());
    m_bitcoinRow = new MonitorRow(QStringLiteral("Bitcoin"), QString());
    m_bitcoinSection = section(m_bitcoinRow, 10);
    column->addStretch(1);

    PanelBackground::fillTree(this);
    PanelBackground::paintColumn(this);

    // The network, stress and benchmark monitors are not observed here: their rows were handed
    // them directly, and refresh does not write to those rows.
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_monitors.cpu);
    changes->observe(&m_monitors.battery);
    changes->observe(&m_monitors.btc);
    // Accent and colour limits are read while rendering: show a change at once.
    connect(&UICustomizationStore::shared(), &UICustomizationStore::changed, this, [this] { refresh(); });
    onAnySettingChange(
        this, [this] { applySettings(); }, SettingsKeys::showNetworkUI, SettingsKeys::showStressUI,
        SettingsKeys::showBenchmarkUI);
    EstimatedTempBanner::showWhileEstimated(m_bannerInset, m_monitors.cpu);
    // Settings and insets are otherwise applied only on a change or an event, so the first pass is
    // made by hand.
    applySettings();
    applyInsets();
    refresh();
}

// Puts the product name, CPU name and version at the left and the badges at the right. The titles
// take the free width, and a CPU name too long for it is elided. Taps on the product name and on
// the version post the same request.
QWidget* LegacyMonitorColumn::header() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* product = new RoleLabel(QStringLiteral("Vantle"), FontRole::title, QFont::DemiBold);
    TapGesture::attach(product, [] { postEasterEggTap(); });
    titles->addWidget(product);
    m_cpuName = new RoleLabel(QString(), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary);
    m_cpuName->setElided(true);
    titles->addWidget(m_cpuName);
    auto* version = new RoleLabel(BuildChannel::appVersion(), FontRole::caption, QFont::Normal,
                                  RoleLabel::Tone::secondary);
    version->setOpacity(0.75);
    version->setToolTip(QStringLiteral("Tap five times…"));
    TapGesture::attach(version, [] { postEasterEggTap(); });
    titles->addWidget(version);
    row->addLayout(titles, 1);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    m_lowPowerBadge = new LowPowerModeBadge(true);
    badges->addWidget(m_lowPowerBadge);
    auto* live = new LiveIndicator(FontRole::caption, 6, 1);
    badges->addWidget(live);
    row->addLayout(badges);
    // An alignment can only be set on a layout the row already contains, so this has to follow
    // addLayout.
    row->setAlignment(badges, Qt::AlignTop);
    return header;
}

// Creates the cells empty, in the order of statCellsFor. The base and boost clocks share one kind,
// so both toggle the same detail.
QWidget* LegacyMonitorColumn::statGrid() {
    auto* grid = new ResponsiveStatGrid(this);
    const StatDetailKind kinds[] = {StatDetailKind::clock, StatDetailKind::clock, StatDetailKind::temperature,
                                    StatDetailKind::cores};
    for (StatDetailKind kind : kinds) {
        auto* cell = new StatCell({}, [this, kind] { m_toggle(kind); });
        m_cells.append(cell);
        grid->addCell(cell);
    }
    return grid;
}

// Only the frame is made here: refresh supplies the reading, history and colour, and applyInsets
// the graph's height.
QWidget* LegacyMonitorColumn::cpuGraphRow() {
    m_cpuUsage = new RoleLabel(QString(), FontRole::headline, QFont::DemiBold, RoleLabel::Tone::custom);
    m_cpuUsage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto [block, box] = headedBlock(QStringLiteral("CPU"), m_cpuUsage, this);
    m_cpuGraph = new GraphView;
    box->addWidget(m_cpuGraph);
    return block;
}

// The bars start with empty contents. A press toggles the memory detail on the first and the
// storage detail on the second.
QWidget* LegacyMonitorColumn::usageBars() {
    auto* block = new QWidget(this);
    auto* box = new QVBoxLayout(block);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    m_memoryBar = new UsageBarRow({}, [this] { m_toggle(StatDetailKind::memory); });
    m_diskBar = new UsageBarRow({}, [this] { m_toggle(StatDetailKind::storage); });
    box->addWidget(m_memoryBar);
    box->addWidget(m_diskBar);
    return block;
}

QWidget* LegacyMonitorColumn::coresRow() {
    m_coreCounts = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    auto [block, box] = headedBlock(QStringLiteral("Cores"), m_coreCounts, this);
    m_coreList = new CoreRowStack(6);
    box->addWidget(m_coreList);
    return block;
}

QWidget* LegacyMonitorColumn::divider() {
    auto* holder = new QWidget(this);
    auto* box = new QVBoxLayout(holder);
    // These side margins are fixed: dividers are not stored, so applyInsets leaves them as they
    // are.
    box->setContentsMargins(16, 0, 16, 0);
    box->addWidget(new MinimalDivider);
    return holder;
}

// Replaces the power row, since its battery action is handed over at construction. The presence of
// a battery is noted first, both to choose that action and to let refresh see when it changes.
void LegacyMonitorColumn::rebuildPowerRow() {
    // Without a battery the row gets no battery action, so its battery panels are disabled.
    m_powerRowHasBattery = m_monitors.battery.isPresent();
    // Deleting a widget also takes it out of its layout, so the holder never has two rows.
    delete m_powerRow;
    std::function<void()> onBattery;
    if (m_powerRowHasBattery) onBattery = [this] { m_toggle(StatDetailKind::battery); };
    m_powerRow = new BatteryCpuPowerRow(
        m_monitors.battery, m_monitors.cpu, std::move(onBattery), [this] { m_toggle(StatDetailKind::cpuPower); },
        m_powerHolder);
    m_powerHolder->layout()->addWidget(m_powerRow);
    // A row built after the constructor's pass over the whole column has missed that pass, so the
    // holder is gone over again.
    PanelBackground::fillTree(m_powerHolder);
}

// Pulls the current values from the monitors into the widgets. Many setters are guarded by a
// comparison, because this runs on every published sample and most of the column often stays the
// same.
void LegacyMonitorColumn::refresh() {
    const CPUMonitor& m = m_monitors.cpu;
    m_cpuName->setText(m.cpuName());
    m_lowPowerBadge->setVisible(m.isLowPowerModeEnabled());

    const auto cells = statCellsFor(m.baseClock(), m.boostClock(), m.temperature(), m.logicalCores());
    for (int i = 0; i < int(cells.size()); ++i) {
        if (!sameContent(m_cells[i]->content(), cells[i])) m_cells[i]->setContent(cells[i]);
    }

    // Rebuilding costs a whole row of widgets, so it happens only when a battery has appeared or
    // gone, not on every reading.
    if (m_monitors.battery.isPresent() != m_powerRowHasBattery) rebuildPowerRow();

    const QColor cpuColor = UICustomizationStore::cpuColor(m.totalUsage());
    // As wide as the widest reading: a new one asks no layout pass of the column.
    m_cpuUsage->setReading(ReadingText::format("%.1f%%", m.totalUsage()), 0, QStringLiteral("100.0%"));
    m_cpuUsage->setColor(cpuColor);
    // History and colour are compared separately, so a new sample within the same colour does not
    // set the colour again.
    if (m_cpuGraph->history() != m.usageHistory()) m_cpuGraph->setHistory(m.usageHistory());
    if (m_cpuGraph->color() != cpuColor) m_cpuGraph->setColor(cpuColor);

    assign(m_memoryBar,
           {QStringLiteral("RAM"), m.memoryUsedGB(), m.memoryFreeGB(), m.memoryTotalGB(), m.memoryUsedPercent()});
    assign(m_diskBar,
           {diskLabel(m.diskVolumeName()), m.diskUsedGB(), m.diskFreeGB(), m.diskTotalGB(), m.diskUsedPercent()});

    m_coreCounts->setText(coreCountsText(m.physicalCores(), m.logicalCores()));
    m_coreList->setCores(m.cores(), m.efficiencyCoreCount());

    const QString price = BTCPriceMonitor::priceText(m_monitors.btc.snapshot());
    // An empty price text hides the whole section with its divider. The row then keeps its last
    // price, which is replaced as soon as a different one arrives.
    m_bitcoinSection->setVisible(!price.isEmpty());
    if (!price.isEmpty() && m_bitcoinRow->value() != price) m_bitcoinRow->setValue(price);
}

const QList<CoreRow*>& LegacyMonitorColumn::coreRows() const { return m_coreList->rows(); }

// Switches whole sections, dividers included. The Bitcoin section is left out because refresh
// decides on it from the price.
void LegacyMonitorColumn::applySettings() {
    m_networkSection->setVisible(SettingsKeys::showNetworkUI.value());
    m_stressSection->setVisible(SettingsKeys::showStressUI.value());
    m_benchmarkSection->setVisible(SettingsKeys::showBenchmarkUI.value());
}

// Fits the stored sections to the current metrics. The header and banner use the metric padding,
// cut to whole pixels, while the grid and power row go from 8 to 6 and the network row from 16 to
// 10 in compact mode.
void LegacyMonitorColumn::applyInsets() {
    const UIMetrics metrics = UIMetrics::of(this);
    setHorizontalInset(m_headerInset, int(metrics.hPad));
    setHorizontalInset(m_bannerInset, int(metrics.hPad));
    setHorizontalInset(m_gridInset, metrics.compact ? 6 : 8);
    setHorizontalInset(m_powerInset, metrics.compact ? 6 : 8);
    setHorizontalInset(m_networkInset, metrics.compact ? 10 : 16);
    // The fraction is dropped here too: a height of 43.5 gives 43.
    m_cpuGraph->setFixedHeight(int(metrics.graphHeight));
}

bool LegacyMonitorColumn::event(QEvent* event) {
    // Polish, show: the column may have joined its reader's tree after it was built.
    if (ViewTheme::isMetricsChange(event) || event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        applyInsets();
    }
    // The base class still gets each event, including those that led to new insets.
    return QWidget::event(event);
}

}  // namespace vantle
