#pragma once

#include "monitor_ui/monitor_section.h"
#include "sampling/weather_service.h"

#include <optional>

namespace vantle {

class MiniGraphView;
class MonitorRow;
class NetworkMonitor;
class RoleLabel;

// The modern style's network section: the rates, the address, the Wi-Fi name,
// the weather where the user is, and the download and upload graphs. It asks
// the weather service to look again when it comes on screen, when the Wi-Fi
// network changes and when the weather switch changes.
class MonitorNetworkSectionView : public MonitorSection {
    Q_OBJECT
public:
    // The largest sample (1 without samples), at least 100 Mbps.
    static double ratePeak(const QList<double>& history);
    // "Weather" and "Location" with their values; one "Loading…" row while the
    // first answer is awaited; none otherwise. Pairs of localisation key and value.
    struct WeatherRow {
        QString labelKey;
        QString value;
        bool operator==(const WeatherRow&) const = default;
    };
    static QList<WeatherRow> weatherRowsFor(bool showWeather, const std::optional<WeatherService::Snapshot>& snapshot,
                                            bool isLoading);

    MonitorNetworkSectionView(NetworkMonitor& net, WeatherService& weather, bool showWeather,
                              QWidget* parent = nullptr);

    bool showWeather() const { return m_showWeather; }
    // A change asks the weather service again with the new value.
    void setShowWeather(bool showWeather);

    MonitorRow* ipRow() const { return m_ip; }
    MonitorRow* wifiRow() const { return m_wifi; }
    MonitorRow* weatherRow() const { return m_weather; }
    MonitorRow* locationRow() const { return m_location; }
    MiniGraphView* downloadGraph() const { return m_download; }
    MiniGraphView* uploadGraph() const { return m_upload; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh() override;
    void applyTexts() override;
    void fetchWeather(bool enabled);

    NetworkMonitor& m_net;
    WeatherService& m_weatherService;
    bool m_showWeather;
    MonitorRow* m_ip;
    MonitorRow* m_wifi;
    MonitorRow* m_weather;
    MonitorRow* m_location;
    RoleLabel* m_downloadCaption;
    RoleLabel* m_uploadCaption;
    MiniGraphView* m_download;
    MiniGraphView* m_upload;
};

}  // namespace vantle
