/*
 * Builds the glass dashboard once and afterwards only rewrites the widgets it made. The
 * constructor calls one builder per section, and each builder stores the pointers that later
 * updates need, so all of them must have run before the first update. A change in a monitor or in
 * the customization store leads to refresh, which takes a single Readings value and turns it into
 * tiles, bars, rows and process lines. Which cards show is decided apart from that in
 * applySettings, and the graph's height in applyGraphHeight, so new readings never alter either.
 */
#include "monitor_ui/glass_deck/monitor_glass_deck_tab_view.h"

#include "monitor_ui/process_list_demand.h"
#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "monitor_ui/glass_deck/deck_bar.h"
#include "monitor_ui/glass_deck/deck_font.h"
#include "monitor_ui/glass_deck/deck_glass_card.h"
#include "monitor_ui/glass_deck/deck_text.h"
#include "monitor_ui/graph_view.h"
#include "monitor_ui/pressable_container.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_panel.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

using Tone = DeckText::Tone;
using Design = DeckFont::Design;

// The heading is made without a parent; it gets one when the layout it is added to belongs to a
// widget.
DeckText* whiteHeading(const QString& text) {
    auto* heading = new DeckText(text, DeckFont::of(DeckFont::kHeadline, QFont::Bold), Tone::custom);
    heading->setColor(Qt::white);
    return heading;
}

// Margins are zeroed because a fresh layout takes them from the style. A caller that wants some
// sets them afterwards, as the header and the footer do.
QVBoxLayout* column(QWidget* holder, int spacing) {
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// The little coloured dot of a process line.
class Dot : public QWidget {
public:
    explicit Dot(double diameter) : m_diameter(diameter) {
        // The widget's size is whole pixels, so a fractional diameter is rounded up to keep the
        // circle from being cut: 4.5 gives a 5 by 5 widget with a 4.5 circle in it.
        setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
    }
    void setColor(const QColor& color) {
        // An unchanged colour asks for no repaint.
        if (color == m_color) return;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
    }

private:
    double m_diameter;
    QColor m_color;
};

bool showsNetwork() { return SettingsKeys::showNetworkUI.value(); }

}  // namespace

// The braces fill Readings by position, so this order must follow the order of the struct's
// fields.
MonitorGlassDeckTabView::Readings MonitorGlassDeckTabView::readingsOf(const MonitorTabMonitors& monitors) {
    return {monitors.cpu.snapshot(), monitors.cpu.usageHistory(), monitors.battery.snapshot(),
            monitors.gpu.usage(),    monitors.network.snapshot(), monitors.processes.topByCPU()};
}

// Turns one set of readings into the four visible places. The last place goes to the battery when
// there is one and to the GPU otherwise. Its missing tap kind is more than a detail: refresh uses
// it to tell which of the two it was given.
std::array<MonitorGlassDeckTabView::Tile, 4> MonitorGlassDeckTabView::tilesFor(const Readings& r) {
    const QString percent = QStringLiteral("%");
    Tile fourth =
        r.battery.isPresent
            ? Tile{{QStringLiteral("Battery"), QString::number(r.battery.levelPercent), percent,
                    r.battery.isCharging ? ThemePalette::green() : UICustomizationStore::shared().accentColor()},
                   StatDetailKind::battery}
            : Tile{{QStringLiteral("GPU"), ReadingText::format("%.0f", r.gpuUsage), percent, ThemePalette::green()},
                   std::nullopt};
    // refresh matches these entries to m_tiles by index, so the order has to stay CPU,
    // temperature, memory, then the shared place. Readings are rounded to whole numbers: a usage
    // of 41.6 shows as 42.
    return {{
        {{QStringLiteral("CPU"), ReadingText::format("%.0f", r.cpu.totalUsage), percent,
          UICustomizationStore::cpuColor(r.cpu.totalUsage)},
         StatDetailKind::cpuPower},
        {{QStringLiteral("Temp"), ReadingText::format("%.0f", r.cpu.temperature), QStringLiteral("°C"),
          UICustomizationStore::temperatureColor(r.cpu.temperature)},
         StatDetailKind::temperature},
        {{QStringLiteral("RAM"), ReadingText::format("%.0f", r.cpu.memoryUsedPercent), percent, ThemePalette::purple()},
         StatDetailKind::memory},
        fourth,
    }};
}

QColor MonitorGlassDeckTabView::pressureColor(const QString& pressure) { return ThemePalette::pressureColor(pressure); }

const std::array<QColor, MonitorGlassDeckTabView::kMaxProcesses>& MonitorGlassDeckTabView::processColors() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::array<QColor, kMaxProcesses> colors{
        QColor::fromRgbF(0.2f, 0.6f, 1.0f), QColor::fromRgbF(0.2f, 0.85f, 0.5f), QColor::fromRgbF(1.0f, 0.55f, 0.0f),
        QColor::fromRgbF(0.6f, 0.4f, 1.0f), QColor::fromRgbF(1.0f, 0.22f, 0.3f), QColor::fromRgbF(0.1f, 0.8f, 0.9f),
    };
    return colors;
}

// Keeps the order of the list it is given and does no sorting itself. Nine processes give six
// lines and two give two. An empty list gives no lines, which refresh takes as the sign to show
// the collecting text.
QList<MonitorGlassDeckTabView::ProcessLine> MonitorGlassDeckTabView::processLinesFor(
    const QList<ProcessSnapshot>& top) {
    QList<ProcessLine> lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(top.size(), kMaxProcesses); ++i) {
        const ProcessSnapshot& process = top.at(i);
        // The dot's colour belongs to the position, not to the process, so a process that moves up
        // changes its dot. The CPU text keeps the full figure while the colour is chosen from at
        // most 100: a process on several cores at 250 reads 250.0% but is coloured as 100.
        lines.append({processColors().at(size_t(i) % processColors().size()), process.name,
                      ReadingText::format("%.1f%%", process.cpuPercent),
                      UICustomizationStore::cpuColor(std::min(process.cpuPercent, 100.0)),
                      ReadingText::format("%.0f MB", process.memoryMB)});
    }
    return lines;
}

// Works in three stages: build every section, connect the sources of change, then apply the
// current state by hand. The first must be complete before the last, since applySettings,
// applyGraphHeight and refresh use the stored pointers without checking them for null.
MonitorGlassDeckTabView::MonitorGlassDeckTabView(const MonitorTabMonitors& monitors,
                                                 std::function<void(StatDetailKind)> toggle, QWidget* parent)
    : DeckBackdrop(parent), m_monitors(monitors), m_toggle(std::move(toggle)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(14);
    stack->addWidget(header());
    stack->addWidget(tileGrid());
    m_cpuCard = cpuCardWith();
    m_memoryCard = memoryCardWith();
    m_networkCard = networkCardWith();
    m_processCard = processCardWith();
    // The order of this list is the order of the cards from top to bottom.
    for (DeckGlassCard* card : {m_cpuCard, m_memoryCard, m_networkCard, m_processCard}) card->placeIn(stack);
    new ProcessListDemand(m_monitors.processes, m_processCard);
    auto* footer = new DeckText(QStringLiteral("New style layout — glass cards and metric tiles."),
                                DeckFont::of(10, QFont::Normal), Tone::secondary);
    footer->setOpacity(0.8);
    footer->setElided(true);
    auto* footerHolder = new QWidget;
    auto* footerBox = column(footerHolder, 0);
    footerBox->setContentsMargins(0, 2, 0, 10);
    footerBox->addWidget(footer);
    stack->addWidget(footerHolder);
    // The stretch takes up spare height, so a tall window leaves its gap below the footer instead
    // of spreading the cards.
    stack->addStretch(1);

    // One callback serves all sources, because refresh reads every monitor again whichever of them
    // changed. The customization store is among them since the accent and the reading colours come
    // from it.
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_monitors.cpu);
    changes->observe(&m_monitors.battery);
    changes->observe(&m_monitors.network);
    changes->observe(&m_monitors.processes);
    changes->observe(&m_monitors.gpu);
    changes->observe(&UICustomizationStore::shared());
    // Showing or hiding the process card is not part of refresh, so this setting needs a
    // connection of its own to applySettings.
    connect(&UICustomizationStore::shared(), &UICustomizationStore::showProcessesChanged, this,
            [this] { applySettings(); });
    SettingsKeys::showNetworkUI.onChange(this, [this] { applySettings(); });
    onPanelVisibilityChange(this, [this] { applySettings(); });
    // The handlers above run only on a change, so the starting state has to be set here once.
    applySettings();
    applyGraphHeight();
    refresh();
}

// Stacks the title and subtitle over a row with the live chip and the version label, both
// pressable. The stretch at the row's end keeps the two at the left.
QWidget* MonitorGlassDeckTabView::header() {
    auto* header = new QWidget;
    auto* box = column(header, 4);
    box->setContentsMargins(4, 0, 4, 0);
    auto* title = new DeckText(QStringLiteral("Vantle"), DeckFont::of(DeckFont::kTitle2, QFont::ExtraBold),
                               Tone::custom);
    title->setColor(Qt::white);
    title->setGradientEnd(QColor::fromRgbF(0.8f, 0.92f, 1.0f));
    box->addWidget(title);
    box->addWidget(new DeckText(QStringLiteral("New style · glass dashboard"),
                                DeckFont::of(DeckFont::kCaption, QFont::Medium), Tone::secondary));

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_live = new PressableContainer([] { postEasterEggReveal(); });
    auto* chip = new QHBoxLayout(m_live);
    chip->setContentsMargins(0, 0, 0, 0);
    chip->setSpacing(5);
    auto* dot = new Dot(5);
    dot->setColor(ThemePalette::green());
    chip->addWidget(dot, 0, Qt::AlignVCenter);
    auto* live = new DeckText(DisplayPreferencesStore::localized(QStringLiteral("live")),
                              DeckFont::of(10, QFont::Medium), Tone::secondary);
    chip->addWidget(live);
    // The label itself is the connection's context object, so the connection ends with the label
    // and the captured pointer is not used after that.
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, live,
            [live] { live->setText(DisplayPreferencesStore::localized(QStringLiteral("live"))); });
    row->addWidget(m_live);

    m_version = new PressableContainer([] { postEasterEggTap(); });
    auto* versionBox = new QHBoxLayout(m_version);
    versionBox->setContentsMargins(0, 0, 0, 0);
    auto* version = new DeckText(BuildChannel::appVersion(), DeckFont::of(10, QFont::Normal, Design::monospaced),
                                 Tone::secondary);
    version->setOpacity(0.75);
    versionBox->addWidget(version);
    m_version->setToolTip(QStringLiteral("Tap five times…"));
    row->addWidget(m_version);
    row->addStretch(1);
    box->addLayout(row);
    return header;
}

// Makes five tiles for four places. The battery and GPU tiles both exist from the start, so a
// battery that appears or goes away needs only a change of visibility in refresh, not a new
// layout.
QWidget* MonitorGlassDeckTabView::tileGrid() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(10);
    layout->setHorizontalSpacing(8);
    // Runs parallel to m_tiles. The empty last entry leaves the GPU tile without a button, so
    // m_tileButtons[4] stays null.
    const std::array<std::optional<StatDetailKind>, 5> taps{StatDetailKind::cpuPower, StatDetailKind::temperature,
                                                            StatDetailKind::memory, StatDetailKind::battery,
                                                            std::nullopt};
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i] = new DeckMetricTile({});
        QWidget* cell = m_tiles[i];
        if (const auto kind = taps[i]) {
            // The kind is copied into the lambda, because the loop's variable is gone by the time
            // of a press.
            m_tileButtons[i] = new PressableContainer([this, kind = *kind] { m_toggle(kind); });
            auto* holder = column(m_tileButtons[i], 0);
            holder->addWidget(m_tiles[i]);
            m_tileButtons[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // For a pressable tile the grid holds the button, not the tile, so hiding such a tile
            // means hiding its button.
            cell = m_tileButtons[i];
        }
        // The battery and the GPU share the fourth place.
        const int place = int(std::min<size_t>(i, 3));
        // Two places to a row: index 1 gives place 1 at row 0, column 1; index 2 gives row 1,
        // column 0. Indexes 3 and 4 both give place 3 at row 1, column 1, so refresh must keep one
        // of them hidden.
        layout->addWidget(cell, place / 2, place % 2);
    }
    // Equal stretch shares the free width evenly between the two columns.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

// Leaves the percentage, bar, graph and rows without readings; the refresh at the end of the
// constructor fills them in. The graph's height is set separately by applyGraphHeight.
DeckGlassCard* MonitorGlassDeckTabView::cpuCardWith() {
    auto* content = new QWidget;
    auto* box = column(content, 10);
    auto* title = new QHBoxLayout;
    title->addWidget(whiteHeading(QStringLiteral("CPU load")));
    title->addStretch(1);
    m_cpuPercent = new DeckText(QString(), DeckFont::of(DeckFont::kCaption, QFont::DemiBold, Design::monospaced),
                                Tone::custom);
    title->addWidget(m_cpuPercent);
    box->addLayout(title);
    m_cpuBar = new DeckBar(0, QColor());
    box->addWidget(m_cpuBar);
    m_graph = new GraphView;
    box->addWidget(m_graph);
    m_loadAverage = new MonitorRow(QStringLiteral("Load avg"), QString());
    box->addWidget(m_loadAverage);
    m_power = new MonitorRow(QStringLiteral("Power"), QString());
    box->addWidget(m_power);
    return new DeckGlassCard(content);
}

// Follows the CPU card's pattern, but its bar has a fixed purple, while the pressure row's text is
// coloured by refresh.
DeckGlassCard* MonitorGlassDeckTabView::memoryCardWith() {
    auto* content = new QWidget;
    auto* box = column(content, 10);
    auto* title = new QHBoxLayout;
    title->addWidget(whiteHeading(QStringLiteral("Memory")));
    title->addStretch(1);
    m_memoryUsed = new DeckText(QString(), DeckFont::of(DeckFont::kCaption, QFont::Normal, Design::monospaced),
                                Tone::secondary);
    title->addWidget(m_memoryUsed);
    box->addLayout(title);
    m_memoryBar = new DeckBar(0, ThemePalette::purple());
    box->addWidget(m_memoryBar);
    m_pressure = new MonitorRow(QStringLiteral("Pressure"), QString());
    box->addWidget(m_pressure);
    m_wired = new MonitorRow(QStringLiteral("Wired"), QString());
    box->addWidget(m_wired);
    m_swap = new MonitorRow(QStringLiteral("Swap"), QString());
    box->addWidget(m_swap);
    return new DeckGlassCard(content);
}

DeckGlassCard* MonitorGlassDeckTabView::networkCardWith() {
    auto* content = new QWidget;
    auto* box = column(content, 10);
    box->addWidget(whiteHeading(QStringLiteral("Network")));
    auto* row = new QHBoxLayout;
    // Builds one caption-over-value stack and hands the value label back through the reference,
    // which is how m_down and m_up get set. The returned layout has no parent until the row takes
    // it.
    const auto rate = [](const QString& caption, Qt::Alignment alignment, DeckText*& value) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(new DeckText(caption, DeckFont::of(DeckFont::kCaption2, QFont::Normal), Tone::secondary), 0,
                         alignment);
        value = new DeckText(QString(), DeckFont::of(DeckFont::kBody, QFont::DemiBold), Tone::custom);
        stack->addWidget(value, 0, alignment);
        return stack;
    };
    row->addLayout(rate(QStringLiteral("↓ Down"), Qt::AlignLeft, m_down));
    row->addStretch(1);
    row->addLayout(rate(QStringLiteral("↑ Up"), Qt::AlignRight, m_up));
    box->addLayout(row);
    return new DeckGlassCard(content);
}

// Creates all the process rows in advance, hidden. Updates then only fill, show or hide them, so
// no widgets are made or deleted while the list changes.
DeckGlassCard* MonitorGlassDeckTabView::processCardWith() {
    auto* content = new QWidget;
    auto* box = column(content, 8);
    box->addWidget(whiteHeading(QStringLiteral("Top processes")));
    m_collecting = new DeckText(QStringLiteral("Collecting…"), DeckFont::of(DeckFont::kCaption, QFont::Normal),
                                Tone::secondary);
    box->addWidget(m_collecting);
    for (int i = 0; i < kMaxProcesses; ++i) {
        // The row starts with an empty line. A real line always has CPU text, so it differs from
        // the empty one and the first refresh fills the row.
        ProcessRow row{};
        row.row = new QWidget;
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* dot = new Dot(7);
        // Stored as a plain QWidget because Dot is known only inside this source file; refresh
        // casts it back.
        row.dot = dot;
        line->addWidget(dot, 0, Qt::AlignVCenter);
        row.name = new DeckText(QString(), DeckFont::of(DeckFont::kCaption, QFont::Medium), Tone::primary);
        row.name->setElided(true);
        line->addWidget(row.name, 1);
        line->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        row.cpu = new DeckText(QString(), DeckFont::of(DeckFont::kCaption, QFont::DemiBold, Design::monospaced),
                               Tone::custom);
        line->addWidget(row.cpu);
        row.memory = new DeckText(QString(), DeckFont::of(10, QFont::Normal, Design::monospaced), Tone::secondary);
        row.memory->setAlignment(Qt::AlignRight);
        // A fixed width with right-aligned text lines up the memory figures from row to row,
        // whatever their number of digits.
        row.memory->setFixedWidth(52);
        line->addWidget(row.memory);
        // Hidden explicitly, because refresh and shownProcessLines go by this flag to tell which
        // rows are in use.
        row.row->hide();
        box->addWidget(row.row);
        m_processRows.append(row);
    }
    return new DeckGlassCard(content);
}

void MonitorGlassDeckTabView::applySettings() {
    // The cards of a reading area are its panel's; the tiles sum up every area and stay.
    m_cpuCard->setVisible(isPanelVisible(MonitorPanel::cpu));
    m_memoryCard->setVisible(isPanelVisible(MonitorPanel::memory));
    // The network card has two switches, its panel and the network setting, and either one alone
    // hides it.
    m_networkCard->setVisible(isPanelVisible(MonitorPanel::network) && showsNetwork());
    // The process card follows no panel, only the customization store's setting.
    m_processCard->setVisible(UICustomizationStore::shared().showProcesses());
}

void MonitorGlassDeckTabView::applyGraphHeight() {
    // The graph is 85% of the metric height, rounded up, with a floor of 36: a metric of 50 gives
    // 42.5 and so 43, while 40 gives 34 and so 36.
    m_graph->setFixedHeight(int(std::ceil(std::max(0.85 * UIMetrics::of(this).graphHeight, 36.0))));
}

bool MonitorGlassDeckTabView::event(QEvent* event) {
    // The height is derived from the metrics, so it is worked out again when they change. The
    // event still goes on to the base class.
    if (ViewTheme::isMetricsChange(event)) applyGraphHeight();
    return DeckBackdrop::event(event);
}

// Rewrites everything from one set of readings, so the CPU tile and the CPU card, for example,
// show the same sample. It touches contents and the choice between battery and GPU tile, but not
// the visibility of the cards.
void MonitorGlassDeckTabView::refresh() {
    const Readings r = readingsOf(m_monitors);
    const auto tiles = tilesFor(r);
    for (size_t i = 0; i < 3; ++i) m_tiles[i]->setContent(tiles[i].content);
    const bool battery = tiles[3].tap.has_value();
    // Only the tile about to show gets new content; the other keeps its old text while hidden.
    m_tiles[battery ? 3 : 4]->setContent(tiles[3].content);
    // The battery is hidden through its button and the GPU through the bare tile, as those are
    // what the grid holds. The two conditions are opposites, so the shared place always has
    // exactly one occupant.
    m_tileButtons[3]->setVisible(battery);
    m_tiles[4]->setVisible(!battery);

    const QColor cpuColor = UICustomizationStore::cpuColor(r.cpu.totalUsage);
    m_cpuPercent->setText(ReadingText::format("%.1f%%", r.cpu.totalUsage));
    m_cpuPercent->setColor(cpuColor);
    // The bar is given a fraction, not a percentage: 42 becomes 0.42.
    m_cpuBar->set(r.cpu.totalUsage / 100, cpuColor);
    m_graph->setHistory(r.usageHistory);
    m_graph->setColor(cpuColor);
    // Gives the averages over 1, 5 and 15 minutes in that order, such as 1.25 · 0.98 · 0.75.
    m_loadAverage->setValue(ReadingText::format("%.2f", r.cpu.loadAverage1) + QStringLiteral(" · ") +
                            ReadingText::format("%.2f", r.cpu.loadAverage5) + QStringLiteral(" · ") +
                            ReadingText::format("%.2f", r.cpu.loadAverage15));
    m_power->setValue(ReadingText::format("%.1f W", r.cpu.packagePowerWatts));

    // Used memory keeps one decimal and the total none, as in 11.3 / 16 GB.
    m_memoryUsed->setText(ReadingText::format("%.1f", r.cpu.memoryUsedGB) + QStringLiteral(" / ") +
                          ReadingText::format("%.0f GB", r.cpu.memoryTotalGB));
    m_memoryBar->set(r.cpu.memoryUsedPercent / 100, ThemePalette::purple());
    m_pressure->setValue(r.cpu.memoryPressure);
    m_pressure->setValueColor(pressureColor(r.cpu.memoryPressure));
    m_wired->setValue(ReadingText::format("%.1f GB", r.cpu.memoryWiredGB));
    m_swap->setValue(ReadingText::format("%.1f GB", r.cpu.memorySwapGB));

    m_down->setText(NetworkMonitor::formatRate(r.network.downloadMbps));
    m_down->setColor(ThemePalette::green());
    m_up->setText(NetworkMonitor::formatRate(r.network.uploadMbps));
    m_up->setColor(UICustomizationStore::shared().accentColor());

    const QList<ProcessLine> lines = processLinesFor(r.topByCPU);
    // The text stands in for the list only while there are no lines at all.
    m_collecting->setVisible(lines.isEmpty());
    for (qsizetype i = 0; i < m_processRows.size(); ++i) {
        ProcessRow& row = m_processRows[i];
        const bool shown = i < lines.size();
        // Lines are compared as formatted text, so a move from 3.14 to 3.12 percent is no change:
        // both read 3.1%. Rows beyond the end of the list are not compared and keep their last
        // line.
        if (shown && !(row.line == lines.at(i))) {
            row.line = lines.at(i);
            // The cast holds because processCardWith puts nothing but a Dot in this field.
            static_cast<Dot*>(row.dot)->setColor(row.line.dot);
            row.name->setText(row.line.name);
            row.cpu->setText(row.line.cpu);
            row.cpu->setColor(row.line.cpuColor);
            row.memory->setText(row.line.memory);
        }
        // isHidden is the row's own flag. isVisible would also be false while the card or the
        // whole tab is out of sight, and so would misjudge the row. Equal values here mean that
        // the row is in the wrong state.
        if (row.row->isHidden() == shown) row.row->setVisible(shown);
    }
}

// Filters by the row's own hidden flag, since a hidden row may still hold an old line. The result
// therefore does not depend on whether the card itself is on screen.
QList<MonitorGlassDeckTabView::ProcessLine> MonitorGlassDeckTabView::shownProcessLines() const {
    QList<ProcessLine> shown;
    for (const ProcessRow& row : m_processRows) {
        if (!row.row->isHidden()) shown.append(row.line);
    }
    return shown;
}

}  // namespace vantle
