#pragma once

#include "foundation/pinned_session.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace vantle {

// The outdoor weather where the machine is: the position from an
// IP-geolocation service, the current temperature and weather code there from
// the forecast service. Fetched on request only; a result is reused for 30
// minutes while the network stays the same. Failures are silent, and asked
// again only after a growing delay.
class WeatherService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<vantle::WeatherService::Snapshot> snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    struct Snapshot {
        QString city;
        double tempC = 0;
        QString condition;
        bool operator==(const Snapshot&) const = default;
    };
    // Where the two services live: scheme, host and port; the paths are fixed.
    struct Endpoints {
        QUrl location;
        QUrl forecast;
    };
    // What the location answer gives.
    struct Location {
        QString city;
        double latitude = 0;
        double longitude = 0;
    };
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds cacheTTL{1800};
    // A failed lookup is asked again no sooner than this, then twice as long
    // after each failure, up to the cache's life.
    static constexpr std::chrono::seconds kFirstRetryDelay{30};
    // What the Earth has seen, and a margin: a forecast outside is refused.
    static constexpr double kLowestTemperatureC = -100;
    static constexpr double kHighestTemperatureC = 70;
    // Each answer (a location, the current weather) is under a kilobyte.
    static constexpr PinnedSession::Limits kAnswerLimits{15'000, 16 * 1024};

    static WeatherService& shared();
    // A service asking other hosts, on another clock (loopback servers in tests).
    explicit WeatherService(PinnedSession& session, Endpoints endpoints = defaultEndpoints(),
                            PinnedSession::Limits limits = kAnswerLimits,
                            std::function<Clock::time_point()> now = Clock::now, QObject* parent = nullptr);

    static Endpoints defaultEndpoints();

    // Main thread. `networkKey` names the network the machine is on (see
    // networkKey()); `enabled` is the user's weather switch.
    void fetchLocation(const QString& networkKey, bool enabled);
    void fetchWeather(const QString& city, const QString& networkKey, double latitude, double longitude);

    // The Wi-Fi name when there is one, else "wired-" and the interface; empty
    // without a network.
    static QString networkKey(const QString& wifiName, const QString& interfaceName);
    // The key of the network the network monitor shows now.
    static QString currentNetworkKey();
    // The user-defaults key of a network's cached result; the network key is
    // outside input (a Wi-Fi name), so it goes in hex-encoded.
    static QString cacheKey(const QString& networkKey);
    static QString conditionText(qint64 code);
    static QUrl forecastURL(const QUrl& service, double latitude, double longitude);
    static std::optional<Location> parseLocation(const QByteArray& body);
    static std::optional<Snapshot> parseForecast(const QByteArray& body, const QString& city);
    static bool isEarthlyTemperature(double celsius);

    const std::optional<Snapshot>& snapshot() const { return m_snapshot; }
    bool isLoading() const { return m_isLoading; }
    const QString& lastNetworkKey() const { return m_lastNetworkKey; }

Q_SIGNALS:
    void snapshotChanged();
    void isLoadingChanged();

private:
    // Sends one step of a lookup; without an address the lookup ends here. The
    // body (none on failure) is handled unless the lookup was called off meanwhile.
    void ask(const QUrl& url, std::function<void(const std::optional<QByteArray>&)> handle);
    void setSnapshot(const std::optional<Snapshot>& snapshot);
    void setIsLoading(bool loading);
    std::optional<Snapshot> cachedSnapshot(const QString& networkKey) const;
    void lookupFailed(const QString& networkKey);

    std::optional<Snapshot> m_snapshot;
    bool m_isLoading = false;
    QString m_lastNetworkKey;
    std::optional<Clock::time_point> m_lastFetch;
    // After failed lookups of the last network: not asked again before then.
    std::optional<Clock::time_point> m_retryAt;
    std::chrono::seconds m_retryDelay{0};
    // Lookups started under an older generation were called off; their answers are dropped.
    quint64 m_generation = 0;

    PinnedSession& m_session;
    const Endpoints m_endpoints;
    const PinnedSession::Limits m_limits;
    const std::function<Clock::time_point()> m_now;
};

}  // namespace vantle
