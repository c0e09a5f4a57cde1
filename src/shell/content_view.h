#pragma once

#include "monitor_ui/monitor_tab_content.h"
#include "monitor_ui/stat_detail_kind.h"
#include "shell/app_tab.h"
#include "ui_kit/content_layout.h"
#include "ui_kit/sheet_overlay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;

namespace vantle {

class AppTabSidebar;
class MetricsReader;

// The root view of the popover and of the main window: the tab sidebar, the
// selected tab's view, the detail popup (in place in the popover, as a sheet
// in the window), the popover's footer, the first-launch tips, the appearance
// and the low-battery dimming. Each host builds its own.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDimmedOpacity = 0.72;
    static constexpr double kPopoverCornerRadius = 16;

    ContentView(const QList<AppTab>& tabs, ContentLayout layout, QWidget* parent = nullptr);
    // With other monitors than the shared ones for the Monitor tab and its popups (tests).
    ContentView(const QList<AppTab>& tabs, ContentLayout layout, const MonitorTabMonitors& monitors,
                QWidget* parent = nullptr);

    const QList<AppTab>& tabs() const { return m_tabs; }
    ContentLayout contentLayout() const { return m_layout; }

    AppTab tab() const { return m_tab; }
    void setTab(AppTab tab);
    std::optional<StatDetailKind> statDetail() const { return m_statDetail; }
    void setStatDetail(std::optional<StatDetailKind> kind);
    // The Settings page a request for the main window named as it switched
    // to the Settings tab: the Settings view built for that switch opens on
    // it (the request reached no Settings view, none existed). None once
    // another tab is shown.
    std::optional<QString> pendingSettingsSection() const { return m_pendingSettingsSection; }
    bool showsFirstLaunchTips() const { return m_showTips; }
    // Turning the tips off seeds the menu bar and records that they were seen.
    void setShowFirstLaunchTips(bool show);

    // The content's opacity: dimmed while the low-battery automation asks for it.
    static double contentOpacity(bool lowPowerDim) { return lowPowerDim ? kDimmedOpacity : 1.0; }
    double targetOpacity() const { return m_targetOpacity; }

    AppTabSidebar* sidebar() const { return m_sidebar; }
    QWidget* tabContent() const { return m_tabContent; }
    // The popover's "Open main window" button; none in the window.
    QWidget* footerButton() const { return m_footerButton; }
    SheetOverlay* detailOverlay() const { return m_detailOverlay; }
    SheetOverlay* tipsOverlay() const { return m_tipsOverlay; }

Q_SIGNALS:
    void tabChanged();
    void statDetailChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTabContent();
    void applyDimming(bool animated);
    void openMainWindowRequested(const QVariantMap& userInfo);

    const QList<AppTab> m_tabs;
    const ContentLayout m_layout;
    const MonitorTabMonitors m_monitors;
    AppTab m_tab = AppTab::monitor;
    std::optional<StatDetailKind> m_statDetail;
    std::optional<QString> m_pendingSettingsSection;
    bool m_showTips;
    double m_targetOpacity = 1;

    MetricsReader* m_reader;
    QWidget* m_frame;
    QWidget* m_mainArea;
    AppTabSidebar* m_sidebar = nullptr;
    QWidget* m_tabHolder;
    QPointer<QWidget> m_tabContent;
    QWidget* m_footerButton = nullptr;
    QPointer<QGraphicsOpacityEffect> m_opacity;
    QPointer<SheetOverlay> m_detailOverlay;
    QPointer<SheetOverlay> m_tipsOverlay;
};

}  // namespace vantle
