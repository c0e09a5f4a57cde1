#pragma once

#include "battery/battery_snapshot.h"
#include "sampling/cpu_snapshot.h"
#include "monitor_ui/stat_detail_kind.h"
#include "platform/thermal_state.h"
#include "sampling/core_info.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vantle {

class BatteryMonitor;
class CPUMonitor;
class MinimalDivider;
class PlainTextButton;
class PowerGraphView;

// The detail sheet of one reading of the Monitor tab: its title and Close,
// a hairline, and a scrolling list of label and value rows that explain the
// reading, under a power graph for the CPU power. Rebuilt whenever either
// monitor publishes. All its texts are English whatever the language.
class StatDetailPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 10;
    static constexpr int kRowSpacing = 8;
    static constexpr int kGraphSpacing = 6;
    static constexpr int kLabelMinimumWidth = 72;
    static constexpr int kLabelMaximumWidth = 120;
    static constexpr int kMaximumCoreRows = 8;

    struct Row {
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };

    // What the rows read of the monitors at one moment.
    struct Readings {
        CPUSnapshot cpu;
        QList<double> powerHistory;
        bool isMacOS26OrLater = false;
        BatterySnapshot battery;
        std::optional<QString> compactRemainingText;
    };

    static Readings readingsOf(const CPUMonitor& monitor, const BatteryMonitor& battery);
    static QString title(StatDetailKind kind);
    static QList<Row> rows(StatDetailKind kind, const Readings& readings);
    // The top of the power graph: the largest of 8 W, 1.2 × the chip's
    // reference power and the largest sample.
    static double powerGraphMaximum(const QString& cpuName, const QList<double>& powerHistory);
    // The label column takes half of a row's width, within 72 and 120 points;
    // the values take the rest.
    static int labelColumnWidth(int rowWidth);

    // Without `onClose`, Close closes the window the popup is shown in (the sheet).
    StatDetailPopup(StatDetailKind kind, CPUMonitor& monitor, BatteryMonitor& battery,
                    std::function<void()> onClose = {}, QWidget* parent = nullptr);

    StatDetailKind kind() const { return m_kind; }
    const QList<Row>& shownRows() const { return m_rows; }
    PlainTextButton* closeButton() const { return m_close; }
    // The power graph, for the CPU power only.
    PowerGraphView* powerGraph() const { return m_graph; }
    // The label and value of a shown row.
    QLabel* rowLabel(int index) const;
    QLabel* rowValue(int index) const;

    QSize sizeHint() const override { return {340, 400}; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyMetrics();
    void sizeLabelColumn();
    void close();

    StatDetailKind m_kind;
    CPUMonitor& m_monitor;
    BatteryMonitor& m_battery;
    std::function<void()> m_onClose;
    QList<Row> m_rows;

    QLabel* m_title;
    PlainTextButton* m_close;
    QLabel* m_graphCaption = nullptr;
    PowerGraphView* m_graph = nullptr;
    QWidget* m_content;
    QVBoxLayout* m_rowsLayout;
    QList<QWidget*> m_rowWidgets;
};

}  // namespace vantle
