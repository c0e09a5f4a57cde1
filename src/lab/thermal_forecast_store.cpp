/*
 * Keeps a sliding window of CPU temperatures, fits a line through it and extends that line to the
 * chosen horizon. Each tick appends a sample and, once there are three, goes through slope,
 * forecast and outlook text to publish(), which sets the members and emits the signals. start()
 * and stop() only create and delete the timer; the window belongs to the store and outlasts both.
 */
#include "lab/thermal_forecast_store.h"

#include "foundation/number_text.h"
#include "lab/repeating_timer.h"
#include "sampling/cpu_monitor.h"
#include "settings/settings_keys.h"

#include <algorithm>
#include <cmath>

namespace vantle {

ThermalForecastStore& ThermalForecastStore::shared() {
    static ThermalForecastStore* instance = new ThermalForecastStore;
    return *instance;
}

void ThermalForecastStore::start() {
    if (m_timer) return;
    // Publishes a first value at once, where the timer alone would leave the defaults showing for
    // 20 s.
    tick();
    m_timer = startRepeatingTimer(this, kTickInterval, &ThermalForecastStore::tick);
}

void ThermalForecastStore::stop() {
    delete m_timer;
    // Needed after the delete: start() and isStarted() both go by this pointer.
    m_timer = nullptr;
}

void ThermalForecastStore::tick() {
    tickWith(CPUMonitor::shared().temperature(), SettingsKeys::forecastHorizonMin.value());
}

double ThermalForecastStore::horizonFrom(double stored) {
    // Checked before the clamp, which would let a value that is not a number through.
    if (!std::isfinite(stored)) return SettingsKeys::forecastHorizonMin.defaultValue();
    return std::clamp(stored, kMinHorizonMin, kMaxHorizonMin);
}

double ThermalForecastStore::slopeOf(const QList<double>& temps) {
    const double n = static_cast<double>(temps.size());
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (qsizetype i = 0; i < temps.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x;
        sy += temps[i];
        sxy += x * temps[i];
        sxx += x * x;
    }
    const double d = n * sxx - sx * sx;
    // The denominator is zero with no sample or a single one, where no line is defined.
    if (d == 0) return 0;
    // For 50, 51, 52 the sums give (3 * 155 - 3 * 153) / 6 = 1 °C per sample, so 3 °C per minute.
    return (n * sxy - sx * sy) / d * 3;  // three samples a minute
}

void ThermalForecastStore::tickWith(double temperature, double storedHorizonMin) {
    m_temps.append(temperature);
    m_temps.publish();
    if (m_temps.count() < 3) {
        // Too few samples for a trend: the slope keeps its last value and the forecast is the
        // reading itself.
        publish(m_slopePerMin, temperature, QStringLiteral("Warming up samples…"), QStringLiteral("🌤️"));
        return;
    }
    const double slope = slopeOf(temps());
    // In minutes, to match the slope. From 60 °C at 3 °C per minute, 10 minutes give 90, while 20
    // would give 120 and are cut to 110.
    const double horizon = horizonFrom(storedHorizonMin);
    // std::clamp would pass a reading that is no number through; it stays so.
    const double forecast = std::clamp(temps().last() + horizon * slope, kMinTemp, kMaxTemp);
    Outlook outlook = outlookFor(slope, forecast, horizon);
    publish(slope, forecast, std::move(outlook.text), std::move(outlook.emoji));
}

ThermalForecastStore::Outlook ThermalForecastStore::outlookFor(double slope, double forecast, double horizon) {
    const QString t = NumberText::whole(forecast);
    const QString h = NumberText::whole(horizon);
    // Slopes from -0.35 to 0.4 count as steady. One that is not a number fails both comparisons
    // and ends there too.
    if (slope > 0.4) {
        return {QStringLiteral("Heating · ~") + t + QStringLiteral("° in ") + h + QStringLiteral("m"),
                forecast > 85 ? QStringLiteral("⛈️") : QStringLiteral("🔥")};
    }
    if (slope < -0.35) {
        return {QStringLiteral("Cooling · ~") + t + QStringLiteral("° in ") + h + QStringLiteral("m"),
                QStringLiteral("🍃")};
    }
    return {QStringLiteral("Steady · ~") + t + QStringLiteral("°"), QStringLiteral("🌤️")};
}

void ThermalForecastStore::publish(double slope, double forecast, QString outlook, QString emoji) {
    m_slopePerMin = slope;
    m_forecastTemp = forecast;
    m_outlook = std::move(outlook);
    m_outlookEmoji = std::move(emoji);
    // Emitted after all four members are set, so a slot on any of these signals reads values of
    // the same tick.
    Q_EMIT slopePerMinChanged();
    Q_EMIT forecastTempChanged();
    Q_EMIT outlookChanged();
    Q_EMIT outlookEmojiChanged();
    Q_EMIT ticked();
}

}  // namespace vantle
