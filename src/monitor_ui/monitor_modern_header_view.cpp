/*
 * Lays out one row in which the title takes the spare width and the other items follow it. The
 * constructor builds the row once; after that the snapshot subscription reruns refresh() for the
 * processor name and the power flag, and metrics or polish events rerun applyInsets(). A language
 * change touches only the lab button, whose text is the one this class looks up by key.
 */
#include "monitor_ui/monitor_modern_header_view.h"

#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "foundation/open_main_window_request.h"
#include "foundation/snapshot_part.h"
#include "monitor_ui/live_indicator.h"
#include "ui_kit/low_power_mode_badge.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/tap_gesture.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>

#include <tuple>

namespace vantle {

MonitorModernHeaderView::MonitorModernHeaderView(CPUMonitor& monitor, QWidget* parent)
    : QWidget(parent), m_monitor(monitor) {
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    m_title = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    m_title->setElided(true);
    row->addWidget(m_title, 1);
    // In other builds m_lab stays null, so labButton() can return null and each use has to check.
    if (BuildChannel::isPrerelease()) {
        m_lab = new PlainTextButton(DisplayPreferencesStore::localized(QStringLiteral("lab.open")), FontRole::micro,
                                    [] { postOpenMainWindow(QStringLiteral("Lab")); });
        m_lab->setWeight(QFont::DemiBold);
        m_lab->setTint([] { return ThemePalette::orange(); });
        row->addWidget(m_lab);
    }
    m_badge = new LowPowerModeBadge(true);
    row->addWidget(m_badge);

    auto* live = new LiveIndicator(FontRole::micro, 5, 0.85);
    row->addWidget(live);

    m_version = new RoleLabel(BuildChannel::appVersion(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_version->setOpacity(0.7);
    m_version->setToolTip(QStringLiteral("Tap five times…"));
    TapGesture::attach(m_version, [] { postEasterEggTap(); });
    row->addWidget(m_version);

    // The selector returns the two values refresh() shows; a further reading there needs its value
    // in this tuple too.
    SnapshotPart::follow(
        m_monitor, this, [](const CPUSnapshot& s) { return std::tuple(s.cpuName, s.isLowPowerModeEnabled); },
        [this] { refresh(); });
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this, [this] {
        if (m_lab) m_lab->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.open")));
    });
    applyInsets();
    refresh();
}

void MonitorModernHeaderView::refresh() {
    m_title->setText(m_monitor.cpuName());
    m_badge->setVisible(m_monitor.isLowPowerModeEnabled());
}

void MonitorModernHeaderView::applyInsets() {
    const int pad = int(UIMetrics::of(this).hPad);
    layout()->setContentsMargins(pad, 10, pad, 6);
}

bool MonitorModernHeaderView::event(QEvent* event) {
    // A header built without a parent is adopted by a layout only afterwards. Polish comes before
    // the first show, so the inset is read again with the parent in place.
    if (ViewTheme::isMetricsChange(event) || event->type() == QEvent::Polish) applyInsets();
    return QWidget::event(event);
}

}  // namespace vantle
