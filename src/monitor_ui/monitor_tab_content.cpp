/*
 * Hosts one of three Monitor styles inside a scroll area and swaps it when the style setting
 * changes. applyStyle builds the wanted view, hands it to m_scroll, which then owns it, and
 * records it in the one matching pointer while the other two stay null. Each view gets the
 * monitors and a callback that leads through toggleDetail to the detail binding.
 */
#include "monitor_ui/monitor_tab_content.h"

#include "monitor_ui/glass_deck/monitor_glass_deck_tab_view.h"
#include "monitor_ui/legacy_monitor_column.h"
#include "monitor_ui/monitor_modern_tab_view.h"
#include "settings/monitor_ui_style_shown.h"
#include "settings/settings_keys.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantle {

MonitorTabContent::MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail, QWidget* parent)
    : MonitorTabContent(layout, std::move(statDetail), MonitorTabMonitors::shared(), parent) {}

// m_monitors is a copy of the struct, but its members are references, so the monitors passed in
// must outlive this widget.
MonitorTabContent::MonitorTabContent(ContentLayout layout, StatDetailBinding statDetail,
                                     const MonitorTabMonitors& monitors, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_statDetail(std::move(statDetail)), m_monitors(monitors) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The view is resized along with the viewport. With the horizontal bar off, content that
    // cannot narrow far enough is cut at the edge.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A slim, quiet scroll bar over the panel's own background.
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 90); border-radius: 3px;"
                       " min-height: 28px; margin: 2px; }"
                       "QScrollBar::handle:vertical:hover { background: rgba(128, 128, 128, 150); }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    box->addWidget(m_scroll);

    // Needs m_scroll in place, since applyStyle sets its scroll bar policy and its widget.
    applyStyle();
    SettingsKeys::uiStyle.onChange(this, [this] { applyStyle(); });
}

void MonitorTabContent::applyStyle() {
    const MonitorUIStyle style = currentMonitorUIStyle();
    // The pointer of the wanted style is null on the first call and after a change to another
    // style, so a view is built. A notification that leaves the style as it was keeps the view and
    // its scroll position.
    const QWidget* shown = style == MonitorUIStyle::modern   ? static_cast<QWidget*>(m_modern)
                           : style == MonitorUIStyle::legacy ? static_cast<QWidget*>(m_legacy)
                                                             : static_cast<QWidget*>(m_glassDeck);
    if (shown) return;
    // The glass deck scrolls without a scroll bar over its backdrop.
    m_scroll->setVerticalScrollBarPolicy(style == MonitorUIStyle::glassdeck ? Qt::ScrollBarAlwaysOff
                                                                            : Qt::ScrollBarAsNeeded);
    const auto toggle = [this](StatDetailKind kind) { toggleDetail(kind); };
    // The scroll area deletes the view it showed.
    m_legacy = nullptr;
    // All three are cleared before the switch sets one, so no accessor goes on returning the view
    // that setWidget deletes.
    m_modern = nullptr;
    m_glassDeck = nullptr;
    switch (style) {
    case MonitorUIStyle::modern:
        m_modern = new MonitorModernTabView(m_monitors, toggle);
        m_scroll->setWidget(m_modern);
        break;
    case MonitorUIStyle::legacy:
        m_legacy = new LegacyMonitorColumn(m_monitors, toggle);
        m_scroll->setWidget(m_legacy);
        break;
    case MonitorUIStyle::glassdeck:
        m_glassDeck = new MonitorGlassDeckTabView(m_monitors, toggle);
        m_scroll->setWidget(m_glassDeck);
        break;
    }
}

void MonitorTabContent::toggleDetail(StatDetailKind kind) { m_statDetail.toggle(kind); }

}  // namespace vantle
