#pragma once

#include "monitor_ui/stat_detail_binding.h"
#include "ui_kit/content_layout.h"

#include <QWidget>

class QScrollArea;

namespace vantle {

class BatteryMonitor;
class BenchmarkRunner;
class BTCPriceMonitor;
class CPUMonitor;
class LegacyMonitorColumn;
class NetworkMonitor;
class StressTester;

// The Monitor tab, in the popover and the main window alike: chooses the
// style the settings ask for and opens and closes detail popups through the
// root view's binding.
class MonitorTabContent : public QWidget {
    Q_OBJECT
public:
    // The monitors and tools the legacy style reads: the shared ones in the
    // program, fixture instances in tests.
    struct Monitors {
        CPUMonitor& cpu;
        BatteryMonitor& battery;
        NetworkMonitor& network;
        StressTester& stress;
        BenchmarkRunner& bench;
        BTCPriceMonitor& btc;
        static Monitors shared();
    };

    MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail, QWidget* parent = nullptr);
    MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail, const Monitors& monitors,
                      QWidget* parent = nullptr);

    ContentLayout contentLayout() const { return m_layout; }
    // Closes the popup of `kind` when it is open, else opens it in place of any other.
    void toggleDetail(StatDetailKind kind);

    QScrollArea* scrollArea() const { return m_scroll; }
    LegacyMonitorColumn* legacyColumn() const { return m_legacy; }

private:
    ContentLayout m_layout;
    StatDetailBinding m_statDetail;
    QScrollArea* m_scroll;
    LegacyMonitorColumn* m_legacy;
};

}  // namespace vantle
