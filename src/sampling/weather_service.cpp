#include "sampling/weather_service.h"

#include "foundation/json_reading.h"
#include "foundation/visible_text.h"
#include "sampling/network_monitor.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <charconv>

namespace vantle {

namespace {

// One network's cached weather. The network key is outside input (a Wi-Fi
// name), so it goes into the settings key hex-encoded.
Setting<QJsonObject> cacheSetting(const QString& networkKey) {
    return SettingsKeys::weatherCache(QString::fromLatin1(networkKey.toUtf8().toHex()));
}

// The shortest decimal text that reads back as the same double, in plain
// notation; an integral value ends in ".0".
QString coordinateText(double value) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.')) text += QLatin1String(".0");
    return text;
}

// A service address with a fixed path; invalid when the service has no host.
QUrl onService(const QUrl& service, const QString& path) {
    if (!service.isValid() || service.host().isEmpty()) return {};
    QUrl url = service;
    url.setPath(path);
    url.setQuery(QString());
    return url;
}

}  // namespace

WeatherService& WeatherService::shared() {
    // Kept for the life of the process, on the main thread.
    static WeatherService* instance = [] {
        auto* service = new WeatherService(PinnedSession::shared());
        if (auto* app = QCoreApplication::instance()) service->moveToThread(app->thread());
        return service;
    }();
    return *instance;
}

WeatherService::WeatherService(PinnedSession& session, Endpoints endpoints, PinnedSession::Limits limits,
                               std::function<Clock::time_point()> now, QObject* parent)
    : QObject(parent), m_session(session), m_endpoints(std::move(endpoints)), m_limits(limits), m_now(std::move(now)) {}

WeatherService::Endpoints WeatherService::defaultEndpoints() {
    return {QUrl(QStringLiteral("https://ipapi.co")), QUrl(QStringLiteral("https://api.open-meteo.com"))};
}

void WeatherService::fetchLocation(const QString& networkKey, bool enabled) {
    if (!enabled || networkKey.isEmpty()) {
        // Lookups under way are called off: nothing shows up after the weather went away.
        ++m_generation;
        if (m_isLoading) setIsLoading(false);
        setSnapshot(std::nullopt);
        return;
    }
    // Showing the section again while its lookup is under way (up to its deadlines) asks nothing more.
    if (m_isLoading && networkKey == m_lastNetworkKey) return;
    if (networkKey == m_lastNetworkKey && m_lastFetch && m_now() - *m_lastFetch < cacheTTL) {
        if (const std::optional<Snapshot> cached = cachedSnapshot(networkKey)) {
            setSnapshot(cached);
            return;
        }
    }
    if (networkKey != m_lastNetworkKey) {
        m_retryAt.reset();
        m_retryDelay = std::chrono::seconds(0);
    } else if (m_retryAt && m_now() < *m_retryAt) {
        // A host that keeps failing is not asked at every showing or network pass.
        return;
    }
    m_lastNetworkKey = networkKey;
    setIsLoading(true);
    ask(onService(m_endpoints.location, QStringLiteral("/json/")),
        [this, networkKey](const std::optional<QByteArray>& body) {
            const std::optional<Location> location = body ? parseLocation(*body) : std::nullopt;
            if (!location) {
                setIsLoading(false);
                lookupFailed(networkKey);
                return;
            }
            fetchWeather(location->city, networkKey, location->latitude, location->longitude);
        });
}

void WeatherService::fetchWeather(const QString& city, const QString& networkKey, double latitude, double longitude) {
    ask(forecastURL(m_endpoints.forecast, latitude, longitude),
        [this, city, networkKey](const std::optional<QByteArray>& body) {
            const std::optional<Snapshot> result = body ? parseForecast(*body, city) : std::nullopt;
            setIsLoading(false);
            if (!result) {
                lookupFailed(networkKey);
                return;
            }
            if (networkKey == m_lastNetworkKey) {
                m_retryAt.reset();
                m_retryDelay = std::chrono::seconds(0);
            }
            setSnapshot(result);
            m_lastFetch = m_now();
            cacheSetting(networkKey)
                .set(QJsonObject{{"city", result->city}, {"temp", result->tempC}, {"cond", result->condition}});
        });
}

void WeatherService::ask(const QUrl& url, std::function<void(const std::optional<QByteArray>&)> handle) {
    if (url.isEmpty()) {
        setIsLoading(false);
        return;
    }
    const quint64 generation = m_generation;
    m_session.get(
        url, this,
        [this, generation, handle = std::move(handle)](const PinnedSession::Response& response) {
            // An error page is no answer, whatever it holds.
            if (generation == m_generation) handle(response.succeeded() ? response.body : std::nullopt);
        },
        m_limits);
}

QString WeatherService::networkKey(const QString& wifiName, const QString& interfaceName) {
    if (!wifiName.isEmpty()) return wifiName;
    // The network monitor shows a dash while it knows no interface.
    if (interfaceName.isEmpty() || interfaceName == QStringLiteral("—")) return {};
    return QStringLiteral("wired-") + interfaceName;
}

QString WeatherService::currentNetworkKey() {
    const NetworkMonitor& monitor = NetworkMonitor::shared();
    return networkKey(monitor.wifiSSID(), monitor.interfaceName());
}

QString WeatherService::cacheKey(const QString& networkKey) { return cacheSetting(networkKey).key(); }

QString WeatherService::conditionText(qint64 code) {
    if (code == 0) return QStringLiteral("Clear");
    if (code >= 1 && code <= 3) return QStringLiteral("Partly cloudy");
    if (code == 45 || code == 48) return QStringLiteral("Fog");
    if (code >= 51 && code <= 67) return QStringLiteral("Rain");
    if (code >= 71 && code <= 77) return QStringLiteral("Snow");
    if (code >= 80 && code <= 82) return QStringLiteral("Showers");
    if (code >= 95 && code <= 99) return QStringLiteral("Storm");
    return QStringLiteral("Weather");
}

QUrl WeatherService::forecastURL(const QUrl& service, double latitude, double longitude) {
    QUrl url = onService(service, QStringLiteral("/v1/forecast"));
    const QString latitudeText = coordinateText(latitude);
    const QString longitudeText = coordinateText(longitude);
    if (url.isEmpty() || latitudeText.isEmpty() || longitudeText.isEmpty()) return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), latitudeText);
    query.addQueryItem(QStringLiteral("longitude"), longitudeText);
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    url.setQuery(query);
    return url;
}

std::optional<WeatherService::Location> WeatherService::parseLocation(const QByteArray& body) {
    const std::optional<QJsonObject> answer = json_reading::object(body);
    if (!answer) return std::nullopt;
    const std::optional<double> latitude = json_reading::finiteNumber(answer->value(QLatin1String("latitude")));
    const std::optional<double> longitude = json_reading::finiteNumber(answer->value(QLatin1String("longitude")));
    if (!latitude || !longitude) return std::nullopt;
    const QJsonValue city = answer->value(QLatin1String("city"));
    // A name from outside: on a label and into the cache in its shown form.
    return Location{city.isString() ? VisibleText::name(city.toString()) : QStringLiteral("Your location"), *latitude,
                    *longitude};
}

std::optional<WeatherService::Snapshot> WeatherService::parseForecast(const QByteArray& body, const QString& city) {
    const std::optional<QJsonObject> answer = json_reading::object(body);
    if (!answer) return std::nullopt;
    const QJsonValue current = answer->value(QLatin1String("current"));
    if (!current.isObject()) return std::nullopt;
    const std::optional<double> temperature = json_reading::finiteNumber(
        current.toObject().value(QLatin1String("temperature_2m")));
    if (!temperature || !isEarthlyTemperature(*temperature)) return std::nullopt;
    const qint64 code = json_reading::wholeNumber(current.toObject().value(QLatin1String("weather_code"))).value_or(0);
    return Snapshot{city, *temperature, conditionText(code)};
}

std::optional<WeatherService::Snapshot> WeatherService::cachedSnapshot(const QString& networkKey) const {
    const std::optional<QJsonObject> entry = cacheSetting(networkKey).stored();
    if (!entry) return std::nullopt;
    const QJsonValue city = entry->value(QLatin1String("city"));
    const std::optional<double> temperature = json_reading::finiteNumber(entry->value(QLatin1String("temp")));
    const QJsonValue condition = entry->value(QLatin1String("cond"));
    // An entry an older build wrote from a broken host is not shown either.
    if (!city.isString() || !temperature || !isEarthlyTemperature(*temperature) || !condition.isString()) {
        return std::nullopt;
    }
    // An older build cached the city as the service wrote it.
    return Snapshot{VisibleText::name(city.toString()), *temperature, condition.toString()};
}

bool WeatherService::isEarthlyTemperature(double celsius) {
    return celsius >= kLowestTemperatureC && celsius <= kHighestTemperatureC;
}

void WeatherService::lookupFailed(const QString& networkKey) {
    // A lookup of a network left meanwhile says nothing of the one now.
    if (networkKey != m_lastNetworkKey) return;
    m_retryDelay = m_retryDelay.count() == 0 ? kFirstRetryDelay : std::min(2 * m_retryDelay, std::chrono::duration_cast<std::chrono::seconds>(cacheTTL));
    m_retryAt = m_now() + m_retryDelay;
}

void WeatherService::setSnapshot(const std::optional<Snapshot>& snapshot) {
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
}

void WeatherService::setIsLoading(bool loading) {
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

}  // namespace vantle
