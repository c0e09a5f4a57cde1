#pragma once

#include "monitor_ui/monitor_tab_monitors.h"
#include "monitor_ui/stat_detail_binding.h"
#include "ui_kit/content_layout.h"

#include <QWidget>

class QScrollArea;

namespace vantle {

class LegacyMonitorColumn;
class MonitorGlassDeckTabView;
class MonitorModernTabView;

// The Monitor tab, in the popover and the main window alike: chooses the
// style the settings ask for and opens and closes detail popups through the
// root view's binding.
class MonitorTabContent : public QWidget {
    Q_OBJECT
public:
    MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail, QWidget* parent = nullptr);
    MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail, const MonitorTabMonitors& monitors,
                      QWidget* parent = nullptr);

    ContentLayout contentLayout() const { return m_layout; }
    // Closes the popup of `kind` when it is open, else opens it in place of any other.
    void toggleDetail(StatDetailKind kind);

    QScrollArea* scrollArea() const { return m_scroll; }
    // The style shown; the others are none.
    LegacyMonitorColumn* legacyColumn() const { return m_legacy; }
    MonitorModernTabView* modernView() const { return m_modern; }
    MonitorGlassDeckTabView* glassDeckView() const { return m_glassDeck; }

private:
    // Builds the stored style's view, when it is not the one shown.
    void applyStyle();

    ContentLayout m_layout;
    StatDetailBinding m_statDetail;
    MonitorTabMonitors m_monitors;
    QScrollArea* m_scroll;
    LegacyMonitorColumn* m_legacy = nullptr;
    MonitorModernTabView* m_modern = nullptr;
    MonitorGlassDeckTabView* m_glassDeck = nullptr;
};

}  // namespace vantle
