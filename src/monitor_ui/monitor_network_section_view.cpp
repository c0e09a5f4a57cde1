/*
 * Shows network rates, address, Wi-Fi name and weather, and turns the monitor's histories into two
 * graphs and the header's sparkline. Changes of the monitor or the weather service arrive through
 * the base class's follow() and end in refresh(), which rereads both. Requests go the other way:
 * fetchWeather() only asks, and the answer comes back as a change of the service. The constructor
 * therefore builds rows with empty texts and leaves filling them to follow().
 */
#include "monitor_ui/monitor_network_section_view.h"

#include "foundation/snapshot_part.h"
#include "monitor_ui/mini_graph_view.h"
#include "monitor_ui/network_monitor_row.h"
#include "sampling/network_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {

// Samples of 20 and 40 give 100, samples of 30 and 250 give 250, and an empty history gives 100 as
// well. The floor keeps light traffic from being scaled up to look like a full line, and keeps the
// maximum above zero.
double MonitorNetworkSectionView::ratePeak(const QList<double>& history) {
    const double largest = history.isEmpty() ? 1 : *std::max_element(history.begin(), history.end());
    return std::max(largest, 100.0);
}

// A snapshot wins over isLoading, so the known weather stays on screen while a newer answer is
// fetched. With 21.6 degrees and the condition "Clear" the first value reads "22°C Clear".
QList<MonitorNetworkSectionView::WeatherRow> MonitorNetworkSectionView::weatherRowsFor(
    bool showWeather, const std::optional<WeatherService::Snapshot>& snapshot, bool isLoading) {
    if (!showWeather) return {};
    if (snapshot) {
        return {{QStringLiteral("row.weather"),
                 ReadingText::format("%.0f°C", snapshot->tempC) + u' ' + snapshot->condition},
                {QStringLiteral("row.location"), snapshot->city}};
    }
    if (isLoading)
        return {{QStringLiteral("row.weather"), DisplayPreferencesStore::localized(QStringLiteral("row.loading"))}};
    return {};
}

MonitorNetworkSectionView::MonitorNetworkSectionView(NetworkMonitor& net, WeatherService& weather, bool showWeather,
                                                     QWidget* parent)
    : MonitorSection(QString(), ThemePalette::blue(), SettingsKeys::sectionExpandedNetwork, parent),
      m_net(net),
      m_weatherService(weather),
      m_showWeather(showWeather) {
    content()->addWidget(new NetworkMonitorRow(m_net));
    m_ip = new MonitorRow(QString(), QString());
    m_wifi = new MonitorRow(QString(), QString());
    m_weather = new MonitorRow(QString(), QString());
    m_location = new MonitorRow(QString(), QString());
    for (MonitorRow* row : {m_ip, m_wifi, m_weather, m_location}) content()->addWidget(row);

    auto* graphs = new QHBoxLayout;
    graphs->setSpacing(8);
    // Takes the member pointers by reference and fills them in, so one call sets both the caption
    // and the graph. The equal stretch gives the two columns the same share of the width.
    const auto column = [graphs](RoleLabel*& caption, MiniGraphView*& graph, const QColor& color) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        caption = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
        graph = new MiniGraphView({}, color);
        graph->setFixedHeight(24);
        box->addWidget(caption);
        box->addWidget(graph);
        graphs->addLayout(box, 1);
    };
    column(m_downloadCaption, m_download, UICustomizationStore::shared().accentColor());
    column(m_uploadCaption, m_upload, ThemePalette::green());
    content()->addLayout(graphs);

    // Needs no refresh() of its own: the monitor is also followed below, and so is the service
    // that will answer.
    SnapshotPart::follow(
        m_net, this, [](const NetworkSnapshot& s) { return s.wifiSSID; }, [this] { fetchWeather(m_showWeather); });
    // Runs applyTexts() and refresh() right away, so every row, caption and graph has to exist by
    // now.
    follow({&m_net, &m_weatherService});
}

// The early return matters because the tab passes the value on after any of its settings change.
// The member is set before refresh() reads it, so switching off hides the rows without waiting for
// the service.
void MonitorNetworkSectionView::setShowWeather(bool showWeather) {
    if (showWeather == m_showWeather) return;
    m_showWeather = showWeather;
    fetchWeather(showWeather);
    refresh();
}

void MonitorNetworkSectionView::showEvent(QShowEvent* event) {
    MonitorSection::showEvent(event);
    // Only when the section itself comes on screen, not when its window does again.
    if (!event->spontaneous()) fetchWeather(m_showWeather);
}

// Also called with false: the service is told that weather is off and decides what to do with the
// request.
void MonitorNetworkSectionView::fetchWeather(bool enabled) {
    m_weatherService.fetchLocation(WeatherService::networkKey(m_net.wifiSSID(), m_net.interfaceName()), enabled);
}

void MonitorNetworkSectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.network")));
    m_ip->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.ip")));
    m_wifi->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.wifi")));
    m_downloadCaption->setText(DisplayPreferencesStore::localized(QStringLiteral("row.download")));
    m_uploadCaption->setText(DisplayPreferencesStore::localized(QStringLiteral("row.upload")));
}

// The summary and sparkline belong to the header and are updated even when the section is
// collapsed. The rest is skipped until it opens; the base class refreshes on expandedChanged, so
// the rows are filled then.
void MonitorNetworkSectionView::refresh() {
    const double downloadPeak = ratePeak(m_net.downloadHistory());
    setSummary(m_net.isAvailable() ? NetworkMonitor::formatRate(m_net.downloadMbps()) : ReadingText::dash);
    setSparkline(m_net.downloadHistory(), downloadPeak);
    if (!isExpanded()) return;
    m_ip->setValue(m_net.localIP());
    m_wifi->setVisible(!m_net.wifiSSID().isEmpty());
    m_wifi->setValue(m_net.wifiSSID());

    // The result has none, one or two entries for two fixed rows. While loading there is one, so
    // the weather row shows the loading text and the location row is hidden.
    const auto rows = weatherRowsFor(m_showWeather, m_weatherService.snapshot(), m_weatherService.isLoading());
    MonitorRow* const weatherRows[] = {m_weather, m_location};
    for (int i = 0; i < 2; ++i) {
        weatherRows[i]->setVisible(i < rows.size());
        if (i < rows.size()) {
            // The label is set here and not in applyTexts() because its key comes with the row; a
            // language change runs refresh() too, which translates it.
            weatherRows[i]->setLabel(DisplayPreferencesStore::localized(rows[i].labelKey));
            weatherRows[i]->setValue(rows[i].value);
        }
    }

    const QColor accent = UICustomizationStore::shared().accentColor();
    // The accent can change while the section lives, so it is read on each pass. The comparisons
    // here and below leave a graph alone when nothing about it changed.
    if (m_download->color() != accent) m_download->setColor(accent);
    if (m_download->maxValue() != downloadPeak) m_download->setMaxValue(downloadPeak);
    if (m_download->history() != m_net.downloadHistory()) m_download->setHistory(m_net.downloadHistory());
    // Each graph has its own maximum, for example 400 for download and 100 for upload, so equal
    // heights need not mean equal rates.
    const double uploadPeak = ratePeak(m_net.uploadHistory());
    if (m_upload->maxValue() != uploadPeak) m_upload->setMaxValue(uploadPeak);
    if (m_upload->history() != m_net.uploadHistory()) m_upload->setHistory(m_net.uploadHistory());
}

}  // namespace vantle
