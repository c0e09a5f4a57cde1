#pragma once

#include "battery/battery_snapshot.h"
#include "monitor_ui/glass_deck/deck_backdrop.h"
#include "monitor_ui/glass_deck/deck_metric_tile.h"
#include "monitor_ui/monitor_tab_monitors.h"
#include "monitor_ui/stat_detail_kind.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/network_snapshot.h"
#include "sampling/process_snapshot.h"

#include <QList>

#include <array>
#include <functional>
#include <optional>

namespace vantle {

class DeckBar;
class DeckGlassCard;
class DeckText;
class GraphView;
class MonitorRow;
class PressableContainer;

// The glass-deck style of the Monitor tab: on a dark gradient, a small
// header, four metric tiles (CPU, temperature, memory, and the battery or
// the GPU), frosted cards for CPU, memory, network and the top processes,
// and a footer. The CPU, memory and network cards show while their panels
// are visible (`MonitorPanel`). The tiles but the GPU's toggle their detail popups; the
// header's live chip and version label are the hidden alert's doors.
class MonitorGlassDeckTabView : public DeckBackdrop {
    Q_OBJECT
public:
    // What the deck shows: the monitors' snapshots, taken whole.
    struct Readings {
        CPUSnapshot cpu;
        QList<double> usageHistory;
        BatterySnapshot battery;
        double gpuUsage = 0;
        NetworkSnapshot network;
        QList<ProcessSnapshot> topByCPU;
    };
    static Readings readingsOf(const MonitorTabMonitors& monitors);

    struct Tile {
        DeckMetricTile::Content content;
        std::optional<StatDetailKind> tap;  // none: a bare tile
    };
    static std::array<Tile, 4> tilesFor(const Readings& readings);

    // Red for "Critical", orange for "Warning", green for any other text.
    static QColor pressureColor(const QString& pressure);

    static constexpr int kMaxProcesses = 6;
    static const std::array<QColor, kMaxProcesses>& processColors();
    struct ProcessLine {
        QColor dot;
        QString name;
        QString cpu;
        QColor cpuColor;
        QString memory;
        bool operator==(const ProcessLine&) const = default;
    };
    // The first six, busiest first, dotted in turn.
    static QList<ProcessLine> processLinesFor(const QList<ProcessSnapshot>& top);

    MonitorGlassDeckTabView(const MonitorTabMonitors& monitors, std::function<void(StatDetailKind)> toggle,
                            QWidget* parent = nullptr);

    // For whoever needs to find the parts (the tests, the benchmark).
    PressableContainer* liveChip() const { return m_live; }
    PressableContainer* versionLabel() const { return m_version; }
    // 0 CPU, 1 temperature, 2 memory, 3 battery, 4 GPU: one of the last two shows.
    DeckMetricTile* tile(int index) const { return m_tiles.at(size_t(index)); }
    // The pressable holder of a tile; none for the GPU tile.
    PressableContainer* tileButton(int index) const { return m_tileButtons.at(size_t(index)); }
    DeckGlassCard* cpuCard() const { return m_cpuCard; }
    DeckGlassCard* memoryCard() const { return m_memoryCard; }
    DeckGlassCard* networkCard() const { return m_networkCard; }
    DeckGlassCard* processCard() const { return m_processCard; }
    DeckBar* cpuBar() const { return m_cpuBar; }
    DeckBar* memoryBar() const { return m_memoryBar; }
    GraphView* cpuGraph() const { return m_graph; }
    MonitorRow* pressureRow() const { return m_pressure; }
    // The process lines shown now.
    QList<ProcessLine> shownProcessLines() const;
    DeckText* collectingText() const { return m_collecting; }

protected:
    bool event(QEvent* event) override;

private:
    QWidget* header();
    QWidget* tileGrid();
    DeckGlassCard* cpuCardWith();
    DeckGlassCard* memoryCardWith();
    DeckGlassCard* networkCardWith();
    DeckGlassCard* processCardWith();
    void refresh();
    void applySettings();
    void applyGraphHeight();

    struct ProcessRow {
        QWidget* row;
        QWidget* dot;
        DeckText* name;
        DeckText* cpu;
        DeckText* memory;
        ProcessLine line;
    };

    MonitorTabMonitors m_monitors;
    std::function<void(StatDetailKind)> m_toggle;
    PressableContainer* m_live = nullptr;
    PressableContainer* m_version = nullptr;
    std::array<DeckMetricTile*, 5> m_tiles{};  // CPU, temperature, memory, battery, GPU
    std::array<PressableContainer*, 5> m_tileButtons{};
    DeckGlassCard* m_cpuCard = nullptr;
    DeckText* m_cpuPercent = nullptr;
    DeckBar* m_cpuBar = nullptr;
    GraphView* m_graph = nullptr;
    MonitorRow* m_loadAverage = nullptr;
    MonitorRow* m_power = nullptr;
    DeckGlassCard* m_memoryCard = nullptr;
    DeckText* m_memoryUsed = nullptr;
    DeckBar* m_memoryBar = nullptr;
    MonitorRow* m_pressure = nullptr;
    MonitorRow* m_wired = nullptr;
    MonitorRow* m_swap = nullptr;
    DeckGlassCard* m_networkCard = nullptr;
    DeckText* m_down = nullptr;
    DeckText* m_up = nullptr;
    DeckGlassCard* m_processCard = nullptr;
    DeckText* m_collecting = nullptr;
    QList<ProcessRow> m_processRows;
};

}  // namespace vantle
